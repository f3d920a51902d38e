// Stand-in of the USB answering terminal: control commands set what the next polls report.
#include <cstdlib>
#include <vector>

#include "devsim.h"
#include "swind_api.h"

namespace {

using qrn::devsim::Command;

// Hook and recording are states that a poll reads as they are now: an "offhook" and "onhook"
// between two polls go unnoticed. The two texts wait until fetched.
struct Channel {
    std::string callerId;  // waiting for SW_ReceiveCID
    std::string dialled;   // waiting for SW_ReceiveDTMF
    bool offHook = false;
    bool recording = false;
    bool recordFull = false;
};

class Terminal {
  public:
    ~Terminal() { fifo_.stop(); }

    // Returns 1 for success and 0 for an absent device.
    int init() {
        std::lock_guard lock(m_);
        if (setup_.absent) return 0;
        channels_.assign(static_cast<size_t>(setup_.channels), Channel{});
        initialised_ = true;
        // The handler needs m_, so a line that arrives at once waits until init has finished.
        fifo_.start("swind", [this](const std::string& line) { control(line.c_str(), nullptr, 0); });
        return 1;
    }
    int free() {
        // Joined before locking, as the thread may be waiting for m_ in control.
        fifo_.stop();
        std::lock_guard lock(m_);
        initialised_ = false;
        // type_ and setup_ survive, so a later init starts with the same settings.
        channels_.clear();
        return 0;
    }
    int setType(int type) {
        std::lock_guard lock(m_);
        type_ = type;
        return 0;
    }
    int count() {
        std::lock_guard lock(m_);
        return initialised_ ? static_cast<int>(channels_.size()) : 0;
    }

    // Runs f on the channel under the lock; -1 for a failure or a channel that does not exist.
    template <class F>
    int onChannel(const char* function, int ch, F f) {
        // Checked first and without m_, as FailSwitch locks itself. A one-time failure is
        // therefore used up even when the channel is wrong.
        if (setup_.fails.fails(function)) return -1;
        std::lock_guard lock(m_);
        if (!initialised_ || ch < 0 || ch >= static_cast<int>(channels_.size())) return -1;
        // f runs with m_ held and must not call a locking method of terminal.
        return f(channels_[static_cast<size_t>(ch)]);
    }

    // Hands out a pending text into a 17-byte buffer; its length, 0 when none.
    static int takeText(std::string& pending, char* buffer) {
        if (pending.empty()) return 0;
        // Longer text comes in pieces: 20 keys are handed out as 16, then 4, and then 0 tells that
        // nothing is left.
        const std::string part = pending.substr(0, SW_TEXT_BUFFER - 1);
        pending.erase(0, part.size());
        qrn::devsim::copyText(buffer, SW_TEXT_BUFFER, part);
        return static_cast<int>(part.size());
    }

    int control(const char* text, char* out, int size);
    // For the functions that do not go through onChannel and have to ask for themselves.
    bool fails(const char* function) { return setup_.fails.fails(function); }

  private:
    std::mutex m_;
    std::vector<Channel> channels_;
    bool initialised_ = false;
    // One channel unless "channels" says otherwise before init.
    qrn::devsim::Setup setup_{1};
    int type_ = 0;
    qrn::devsim::ControlFifo fifo_;
};

Terminal terminal;

int Terminal::control(const char* text, char* out, int size) {
    Command c;
    if (!qrn::devsim::parseCommand(text, &c)) return -1;
    const std::string& v = c.verb;
    std::lock_guard lock(m_);
    // Set-up verbs and "type?" need no channel, so they are handled before the check and work
    // before SW_Init too.
    if (setup_.apply(c)) return 0;
    if (v == "type?") return qrn::devsim::reply(out, size, std::to_string(type_));
    // Refuses everything below until init has made channels. Negative numbers do not get past
    // parseCommand.
    if (c.channel >= static_cast<int>(channels_.size())) return -1;
    Channel& ch = channels_[static_cast<size_t>(c.channel)];
    // A new number replaces one not yet fetched, while "keys" adds to what is waiting: "keys 12"
    // and "keys 3" are received as "123".
    if (v == "number")
        ch.callerId = c.value;
    else if (v == "offhook")
        ch.offHook = true;
    else if (v == "onhook")
        ch.offHook = false;
    else if (v == "keys")
        ch.dialled += c.value;
    else if (v == "recordfull")
        ch.recordFull = true;
    else if (v == "recording?")
        return qrn::devsim::reply(out, size, ch.recording ? "1" : "0");
    else
        return -1;
    return 0;
}

}  // namespace

extern "C" {

int SW_Init(void) { return terminal.init(); }
int SW_Free(void) { return terminal.free(); }
int SW_SetType(int type) { return terminal.fails("SW_SetType") ? -1 : terminal.setType(type); }
// -1 is a switched-on failure, while 0 means not initialised or set up without channels.
int SW_GetCount(void) { return terminal.fails("SW_GetCount") ? -1 : terminal.count(); }
int SW_GetSN(int channel) {
    // The channel is added so that each channel reports a number of its own.
    return terminal.onChannel("SW_GetSN", channel, [channel](Channel&) { return 20240000 + channel; });
}
int SW_ReceiveCID(int channel, char* buffer) {
    return terminal.onChannel("SW_ReceiveCID", channel,
                              [buffer](Channel& c) { return Terminal::takeText(c.callerId, buffer); });
}
int SW_CheckOffHook(int channel) {
    return terminal.onChannel("SW_CheckOffHook", channel, [](Channel& c) { return c.offHook ? 1 : 0; });
}
int SW_ReceiveDTMF(int channel, char* buffer) {
    return terminal.onChannel("SW_ReceiveDTMF", channel,
                              [buffer](Channel& c) { return Terminal::takeText(c.dialled, buffer); });
}
int SW_StartFileRecord(int channel, const char* path, int) {
    return terminal.onChannel("SW_StartFileRecord", channel, [path](Channel& c) {
        c.recording = qrn::devsim::writeWav(path, 300);
        // A "recordfull" given before the start is forgotten, so it has to follow the start to end
        // this recording.
        c.recordFull = false;
        return c.recording ? 0 : -1;
    });
}
// 0 means that the recording has ended by itself, which takes both a running recording and
// "recordfull". Otherwise the answer is 1, also when nothing is being recorded.
int SW_CheckFileRecordEnd(int channel) {
    return terminal.onChannel("SW_CheckFileRecordEnd", channel,
                              [](Channel& c) { return c.recording && c.recordFull ? 0 : 1; });
}
int SW_StopFileRecord(int channel) {
    return terminal.onChannel("SW_StopFileRecord", channel, [](Channel& c) {
        // recordFull may stay set; without recording it has no effect, and the next start clears
        // it.
        c.recording = false;
        return 0;
    });
}
int qrnsim_control(const char* command, char* reply, int replySize) {
    return terminal.control(command, reply, replySize);
}

}  // extern "C"

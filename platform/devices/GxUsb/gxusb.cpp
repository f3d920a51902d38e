// Stand-in of the multi-channel telephone card: control commands queue messages, handed out one
// at a time by GX_GetMessageForWindows; numbers and keys wait per channel until fetched.
#include <cstdlib>
#include <deque>
#include <sstream>
#include <vector>

#include "devsim.h"
#include "gxusb_api.h"

namespace {

using qrn::devsim::Command;

// init builds these anew, so an open flag, a number or keys from an earlier session do not carry
// over.
struct Channel {
    int type = GX_CHANNEL_TRUNK;
    bool open = false;
    std::string callerId;
    std::string keys;
    bool recording = false;
};

// m_ guards the channels, messages, types and set-up, which API callers and the FIFO thread both
// reach. It is not recursive, so code that holds it must not call a public method of the class.
class Card {
  public:
    // Joins the control thread while the mutex and queues it uses still exist.
    ~Card() { fifo_.stop(); }

    // Returns 0 for success and 1 for an absent device. The channel count is read from setup_
    // here, so "channels 8" takes effect at the next call.
    short init() {
        std::lock_guard lock(m_);
        if (setup_.absent) return 1;
        channels_.assign(static_cast<size_t>(setup_.channels), Channel{});
        // Both bounds are needed, as the list may be shorter or longer than the channels. With 4
        // channels and "types 0,1" the first two become 0 and 1, and the others keep
        // GX_CHANNEL_TRUNK.
        for (size_t i = 0; i < channels_.size() && i < types_.size(); ++i) channels_[i].type = types_[i];
        // A FIFO line has no reply buffer. copyText skips a null one, so a query sent this way
        // gives no answer.
        fifo_.start("GxUsb", [this](const std::string& line) { control(line.c_str(), nullptr, 0); });
        return 0;
    }
    void closeSystem() {
        // Must come before the lock: stop joins the thread, which may be waiting for m_ in
        // control, and a join while holding m_ would then never end.
        fifo_.stop();
        std::lock_guard lock(m_);
        // types_ and setup_ stay, so the next init builds the same channels again.
        channels_.clear();
        messages_.clear();
    }
    short count() {
        std::lock_guard lock(m_);
        return static_cast<short>(channels_.size());
    }

    // Runs f on one channel under the lock and passes on its result. -1 also stands for a channel
    // that does not exist, which is the case for every number before init.
    template <class F>
    int onChannel(int ch, F f) {
        std::lock_guard lock(m_);
        if (ch < 0 || ch >= static_cast<int>(channels_.size())) return -1;
        return f(channels_[static_cast<size_t>(ch)]);
    }

    // Takes the oldest message of the whole card; its channel field tells whose it is. With a null
    // out the message stays queued.
    int nextMessage(GX_MESSAGE* out) {
        std::lock_guard lock(m_);
        if (messages_.empty() || !out) return -1;
        *out = messages_.front();
        messages_.pop_front();
        return 0;
    }

    int control(const char* text, char* out, int size);

  private:
    // The caller must hold m_.
    void post(int code, int ch) {
        messages_.push_back(GX_MESSAGE{static_cast<uint16_t>(code), static_cast<uint16_t>(ch), 0});
    }

    std::mutex m_;
    std::vector<Channel> channels_;
    std::deque<GX_MESSAGE> messages_;
    std::vector<int> types_;
    qrn::devsim::Setup setup_{4};
    qrn::devsim::ControlFifo fifo_;
};

Card card;

int Card::control(const char* text, char* out, int size) {
    Command c;
    if (!qrn::devsim::parseCommand(text, &c)) return -1;
    const std::string& v = c.verb;
    std::lock_guard lock(m_);
    // Set-up verbs and "types" are handled before the channel check, because they must work while
    // there are no channels yet.
    if (setup_.apply(c)) return 0;
    if (v == "types") {  // "types 2,2,0,1": channel types from channel 0 on
        types_.clear();
        std::istringstream in(c.value);
        // atoi turns an entry that is not a number into 0. Channels already built keep their type
        // until the next init.
        for (std::string t; std::getline(in, t, ',');) types_.push_back(std::atoi(t.c_str()));
        return 0;
    }
    // parseCommand refuses negative channels, so the upper bound is enough.
    if (c.channel >= static_cast<int>(channels_.size())) return -1;
    Channel& ch = channels_[static_cast<size_t>(c.channel)];
    if (v == "open?") return qrn::devsim::reply(out, size, ch.open ? "1" : "0");
    if (v == "recording?") return qrn::devsim::reply(out, size, ch.recording ? "1" : "0");
    if (v == "number") {
        // Replaces a number not yet fetched, though the messages of both stay queued.
        ch.callerId = c.value;
        post(GX_MSG_FSK_CALLERID, c.channel);
    } else if (v == "dtmfcid") {
        ch.callerId = c.value;
        post(GX_MSG_DTMF_CALLERID, c.channel);
    } else if (v == "keys") {
        // Keys add up under one message per command: "keys 123" posts a single GX_MSG_DTMF_KEY,
        // then three GX_GetDTMFKey calls give 1, 2 and 3, and a fourth returns -1.
        ch.keys += c.value;
        post(GX_MSG_DTMF_KEY, c.channel);
    } else if (v == "offhook")
        post(GX_MSG_OFFHOOK, c.channel);
    else if (v == "onhook")
        post(GX_MSG_ONHOOK, c.channel);
    else if (v == "reset")
        post(GX_MSG_LINE_RESET, c.channel);
    else
        return -1;
    return 0;
}

// Serves the calls that have no effect here beyond checking that the channel exists.
int plain(int channel) {
    return card.onChannel(channel, [](Channel&) { return 0; });
}

}  // namespace

extern "C" {

short GX_InitializeSystem(void) { return card.init(); }
short GX_GetTotalVoiceChannel(void) { return card.count(); }
int GX_GetChannelType(int channel) {
    return card.onChannel(channel, [](Channel& c) { return c.type; });
}
int GX_OpenChannel(int channel) {
    return card.onChannel(channel, [](Channel& c) { return c.open = true, 0; });
}
int GX_CloseChannel(int channel) {
    return card.onChannel(channel, [](Channel& c) { return c.open = false, 0; });
}
int GX_StopAllOperate(int channel) {
    return card.onChannel(channel, [](Channel& c) { return c.recording = false, 0; });
}
int GX_StartDetectCallerID(int channel) { return plain(channel); }
int GX_TrunkHookOn(int channel) { return plain(channel); }
int GX_StartDetectDTMF(int channel, int) { return plain(channel); }
int GX_StopRecordVoice(int channel) {
    return card.onChannel(channel, [](Channel& c) { return c.recording = false, 0; });
}
void GX_CloseSystem(void) { card.closeSystem(); }
int GX_GetMessageForWindows(int, GX_MESSAGE* message) { return card.nextMessage(message); }
// Returns 0 even when no number is waiting and then writes an empty one, whereas
// GX_GetDTMFCallerID returns -1 and leaves the buffer alone. Either call uses the number up.
int GX_GetFskCallerID(int channel, char* dateTime, char* number, char* name) {
    return card.onChannel(channel, [&](Channel& c) {
        qrn::devsim::copyText(dateTime, GX_TEXT_BUFFER, "01011200");
        qrn::devsim::copyText(number, GX_TEXT_BUFFER, c.callerId);
        qrn::devsim::copyText(name, GX_TEXT_BUFFER, "");
        c.callerId.clear();
        return 0;
    });
}
int GX_GetDTMFCallerID(int channel, char* number) {
    return card.onChannel(channel, [&](Channel& c) {
        if (c.callerId.empty()) return -1;
        qrn::devsim::copyText(number, GX_TEXT_BUFFER, c.callerId);
        c.callerId.clear();
        return 0;
    });
}
int GX_GetDTMFKey(int channel, int, char* key) {
    return card.onChannel(channel, [&](Channel& c) {
        if (c.keys.empty() || !key) return -1;
        // Only key[0] is written, with no terminating zero.
        key[0] = c.keys[0];
        c.keys.erase(0, 1);
        return 0;
    });
}
int GX_StartRecordWaveFile(int channel, const char* path, int, int, int) {
    return card.onChannel(channel, [path](Channel& c) {
        // The whole 300 ms file is written before the call returns. The flag stays set until a
        // stop call, or goes false when the file cannot be written.
        c.recording = qrn::devsim::writeWav(path, 300);
        return c.recording ? 0 : -1;
    });
}
int qrnsim_control(const char* command, char* reply, int replySize) {
    return card.control(command, reply, replySize);
}

}  // extern "C"

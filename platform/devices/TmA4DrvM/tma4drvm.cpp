// Stand-in of the two-channel telephone box: control commands queue events per channel, which
// TV_GetEvent hands out one at a time.
#include <cstdlib>
#include <deque>
#include <vector>

#include "devsim.h"
#include "tma4drvm_api.h"

namespace {

using qrn::devsim::Command;

// An event waits here until TV_GetEvent copies it into the fixed-size TV_EVENT record.
struct Event {
    int code;
    std::string text;
};

struct Channel {
    std::deque<Event> events;
    // -1 while nothing is being recorded.
    int recording = -1;  // handle of the running recording
};

class Box {
  public:
    ~Box() { fifo_.stop(); }

    // Returns 1 for success and 0 for an absent device. Assigning fresh channels also drops unread
    // events and running recordings.
    int init() {
        std::lock_guard lock(m_);
        if (setup_.absent) return 0;
        channels_.assign(static_cast<size_t>(setup_.channels), Channel{});
        fifo_.start("TmA4DrvM", [this](const std::string& line) { control(line.c_str(), nullptr, 0); });
        return 1;
    }
    void disable() {
        // The thread is joined before m_ is taken, since its handler locks m_ too and a join under
        // the lock could wait forever.
        fifo_.stop();
        std::lock_guard lock(m_);
        // The event queues live in the channels and go with them; setup_ and lastHandle_ are kept
        // for the next init.
        channels_.clear();
    }
    short channels() {
        std::lock_guard lock(m_);
        return static_cast<short>(channels_.size());
    }

    // Returns 1 when a record was filled. An unknown channel, an empty queue and a null out all
    // give 0, and in the last case the event is kept.
    int nextEvent(int ch, TV_EVENT* out) {
        std::lock_guard lock(m_);
        Channel* c = channel(ch);
        if (!c || c->events.empty() || !out) return 0;
        // Copied, because pop_front destroys the element that front refers to.
        const Event ev = c->events.front();
        c->events.pop_front();
        *out = TV_EVENT{};
        out->channel = ch;
        out->code = ev.code;
        // Keeps at most 46 characters and a zero in the 48-byte field; longer text is cut.
        qrn::devsim::copyText(out->text, TV_EVENT_TEXT + 1, ev.text);
        return 1;
    }

    int startRecording(int ch, const char* path) {
        // FailSwitch has its own mutex, so this needs no m_. A one-time failure is used up here
        // even if the channel turns out not to exist.
        if (setup_.fails.fails("TV_StartRecordFile")) return -1;
        std::lock_guard lock(m_);
        Channel* c = channel(ch);
        if (!c || !qrn::devsim::writeWav(path, 300)) return -1;
        // Handles count up across both channels and sessions, the first being 101. A failed write
        // leaves the channel's earlier handle in place.
        c->recording = ++lastHandle_;
        return c->recording;
    }
    int stopRecording(int ch, int handle) {
        std::lock_guard lock(m_);
        Channel* c = channel(ch);
        // Only the latest handle counts: after starts that gave 101 and 102 on one channel,
        // stopping 101 returns -1 and 102 goes on.
        if (!c || c->recording != handle) return -1;
        c->recording = -1;
        return 0;
    }
    // Serves the settings calls, which check the channel and store nothing.
    int known(int ch) {
        std::lock_guard lock(m_);
        return channel(ch) ? 0 : -1;
    }

    int control(const char* text, char* out, int size);

  private:
    // The caller must hold m_ and drop the pointer before releasing it, because init and disable
    // replace the elements it points to.
    Channel* channel(int ch) {
        return ch >= 0 && ch < static_cast<int>(channels_.size()) ? &channels_[static_cast<size_t>(ch)]
                                                                  : nullptr;
    }

    std::mutex m_;
    std::vector<Channel> channels_;
    qrn::devsim::Setup setup_{2};
    int lastHandle_ = 100;
    qrn::devsim::ControlFifo fifo_;
};

Box box;

int Box::control(const char* text, char* out, int size) {
    Command c;
    if (!qrn::devsim::parseCommand(text, &c)) return -1;
    const std::string& v = c.verb;
    std::lock_guard lock(m_);
    // Comes before the channel lookup, so that "absent" or "channels 1" can be given before init
    // has made any channels.
    if (setup_.apply(c)) return 0;
    Channel* ch = channel(c.channel);
    if (!ch) return -1;
    // Answers with the handle itself, such as "101", or "-1" when idle.
    if (v == "recording?") return qrn::devsim::reply(out, size, std::to_string(ch->recording));
    // Verbs whose event carries no text. A verb with a value needs its own branch below and an
    // entry in takesValue.
    static const std::pair<const char*, int> plain[] = {{"offhook", TV_EVENT_LOCAL_OFFHOOK},
                                                        {"onhook", TV_EVENT_LOCAL_ONHOOK},
                                                        {"remotehangup", TV_EVENT_REMOTE_HANGUP},
                                                        {"cancel", TV_EVENT_NO_ANSWER},
                                                        {"stopring", TV_EVENT_INCOMING_STOP},
                                                        {"unplug", TV_EVENT_REMOVED},
                                                        {"plug", TV_EVENT_ATTACHED},
                                                        {"busy", TV_EVENT_BUSY}};
    for (const auto& [verb, code] : plain) {
        if (v == verb) {
            ch->events.push_back({code, {}});
            return 0;
        }
    }
    if (v == "number")
        ch->events.push_back({TV_EVENT_CALLERID, c.value});
    else if (v == "dtmf")
        ch->events.push_back({TV_EVENT_LINE_DTMF, c.value});
    else if (v == "keys") {
        // The box reports each key with the keys so far; the client takes the last character.
        std::string so_far;
        // "keys 123" queues three events with the texts "1", "12" and "123"; each push copies
        // so_far as it is at that moment.
        for (char k : c.value) ch->events.push_back({TV_EVENT_LOCAL_KEY, so_far += k});
    } else
        return -1;
    return 0;
}

}  // namespace

extern "C" {

int TV_InitializeEX(int, int) { return box.init(); }
short TV_GetChannels(void) { return box.channels(); }
int TV_SetDTMFParam(int channel, int, int, int, int) { return box.known(channel); }
int TV_SetCheckDTMFLevel(int channel, int) { return box.known(channel); }
int TV_EnableEchoCanceller(int channel, int) { return box.known(channel); }
int TV_GetEvent(int channel, TV_EVENT* event) { return box.nextEvent(channel, event); }
int TV_StartRecordFile(int channel, const char* path, int, int) { return box.startRecording(channel, path); }
int TV_StopRecordFile(int channel, int handle, int) { return box.stopRecording(channel, handle); }
void TV_Disable(void) { box.disable(); }
int qrnsim_control(const char* command, char* reply, int replySize) {
    return box.control(command, reply, replySize);
}

}  // extern "C"

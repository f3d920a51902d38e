// Stand-in of the one-line caller-ID box: control commands queue line events, which a thread of
// the library delivers to the callback given to ubox_open, one after the other.
#include <chrono>
#include <condition_variable>
#include <deque>

#include "devsim.h"
#include "phonic_ubox_api.h"

namespace {

using qrn::devsim::Command;

// Wider than 32 bits, so that a client that cuts the handle is caught.
constexpr intptr_t kHandle = static_cast<intptr_t>(0x5A5A00001234LL);

// text is used for the caller number alone; the other events pass param.
struct Event {
    int id;
    std::string text;  // caller number of UBOX_EVENT_CALLERID
    intptr_t param = 0;
};

// API callers, the FIFO thread and the worker meet at m_. cv_ serves two kinds of waiter, the
// worker waiting for events and sync waiting for the queue to drain, hence notify_all throughout.
class Box {
  public:
    ~Box() { close(); }

    int open(ubox_event_callback cb) {
        std::unique_lock lock(m_);
        if (absent_) return -1;
        // A second open succeeds but keeps the first callback.
        if (running_) return 0;
        callback_ = cb;
        running_ = true;
        worker_ = std::thread([this] { run(); });
        // Queued directly because push would lock m_ again. As the first entry, it makes
        // UBOX_EVENT_FOUND, which brings the client its handle, arrive before any other event.
        queue_.push_back({UBOX_EVENT_FOUND, {}});
        cv_.notify_all();
        // Released first, because fifo_.start joins an earlier FIFO thread, whose handler may need
        // m_.
        lock.unlock();
        fifo_.start("phonic_ubox", [this](const std::string& line) { control(line.c_str(), nullptr, 0); });
        return 0;
    }

    // Events not yet delivered are dropped, but a callback in progress is waited for. It must not
    // be called from the callback, as the worker cannot join itself.
    void close() {
        // Ends the source of control lines before the worker goes, and outside m_, which the
        // handler may be waiting for.
        fifo_.stop();
        {
            std::lock_guard lock(m_);
            if (!running_) return;
            running_ = false;
            queue_.clear();
            cv_.notify_all();
        }
        // Outside the lock, since the worker has to take m_ again to see that running_ is false.
        worker_.join();
    }

    // Sets error only when it returns false. A closed box is reported as UBOX_ERR_NOT_OPEN
    // whatever the handle.
    bool isOpen(intptr_t handle, int* error) {
        std::lock_guard lock(m_);
        if (!running_)
            *error = UBOX_ERR_NOT_OPEN;
        else if (handle != kHandle)
            *error = UBOX_ERR_NO_DEVICE;
        else
            return true;
        return false;
    }

    int record(intptr_t handle, const char* path) {
        int error = 0;
        // isOpen takes and releases m_ itself, so the lock below can only follow it.
        if (!isOpen(handle, &error)) return error;
        std::lock_guard lock(m_);
        // The path is remembered even if the file cannot be written, and stays after
        // ubox_stop_record, which only checks the handle.
        recording_ = path ? path : "";
        return qrn::devsim::writeWav(path, 300) ? 0 : -1;
    }

    int dial(intptr_t handle, const char* digits) {
        int error = 0;
        if (!isOpen(handle, &error)) return error;
        std::lock_guard lock(m_);
        // Digits add up over calls: sending "1" and then "23" makes "dialled?" answer "123".
        dialled_ += digits ? digits : "";
        return 0;
    }

    int product() {
        std::lock_guard lock(m_);
        return product_;
    }
    void setLogfile(int on) {
        std::lock_guard lock(m_);
        logfile_ = on;
    }
    void softHookOff() {
        std::lock_guard lock(m_);
        ++softHookOffs_;
    }

    int control(const char* text, char* reply, int size);

  private:
    // Takes m_ itself, so the caller must not hold it. While the box is closed the event is
    // dropped, yet control still returns 0.
    void push(int id, std::string textValue = {}, intptr_t param = 0) {
        std::lock_guard lock(m_);
        if (!running_) return;
        queue_.push_back({id, std::move(textValue), param});
        cv_.notify_all();
    }

    // Waits until every queued event has been delivered.
    void sync() {
        std::unique_lock lock(m_);
        // An empty queue is not enough, since the last event may still be in its callback. Called
        // from within the callback, this waits the full 5 seconds.
        cv_.wait_for(lock, std::chrono::seconds(5), [this] { return queue_.empty() && !delivering_; });
    }

    void run() {
        std::unique_lock lock(m_);
        while (true) {
            cv_.wait(lock, [this] { return !queue_.empty() || !running_; });
            // Checked before the queue is touched, so nothing more is delivered after close.
            if (!running_) return;
            // Moved into a local, so that the text outlives the queue entry. The pointer handed
            // out below is valid only until the callback returns.
            Event ev = std::move(queue_.front());
            queue_.pop_front();
            // Set while m_ is still held, or sync could see an empty queue and return before the
            // callback has run.
            delivering_ = true;
            // The callback may call functions such as ubox_send_dtmf, which take m_ and would
            // block if it were held here.
            lock.unlock();
            const intptr_t param =
                ev.id == UBOX_EVENT_CALLERID ? reinterpret_cast<intptr_t>(ev.text.c_str()) : ev.param;
            callback_(kHandle, ev.id, param, 0, 0, 0);
            lock.lock();
            delivering_ = false;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Event> queue_;
    std::thread worker_;
    bool running_ = false;
    bool delivering_ = false;
    ubox_event_callback callback_ = nullptr;
    bool absent_ = false;
    int product_ = 2;
    int logfile_ = 0;
    int softHookOffs_ = 0;
    std::string dialled_;
    std::string recording_;
    qrn::devsim::ControlFifo fifo_;
};

Box box;

// m_ is taken branch by branch, because push and sync lock it themselves. Setup is not used, so
// "fail" and "channels" are refused here.
int Box::control(const char* text, char* out, int size) {
    Command c;
    if (!qrn::devsim::parseCommand(text, &c) || c.channel != 0) return -1;
    const std::string& v = c.verb;
    if (v == "ring")
        push(UBOX_EVENT_RING);
    else if (v == "number")
        push(UBOX_EVENT_CALLERID, c.value);
    else if (v == "keys") {
        // One event for each key. The cast keeps bytes from 0x80 up positive when widened to
        // intptr_t.
        for (char k : c.value) push(UBOX_EVENT_KEY, {}, static_cast<unsigned char>(k));
    } else if (v == "offhook")
        push(UBOX_EVENT_OFFHOOK);
    else if (v == "onhook")
        push(UBOX_EVENT_ONHOOK);
    else if (v == "cancel")
        push(UBOX_EVENT_RING_CANCELLED);
    else if (v == "stopring")
        push(UBOX_EVENT_RING_STOP);
    else if (v == "unplug")
        push(UBOX_EVENT_REMOVED);
    else if (v == "sync")
        sync();
    else if (v == "absent") {
        std::lock_guard lock(m_);
        // Read only by open, so a box already open goes on working.
        absent_ = true;
    } else if (v == "product") {
        std::lock_guard lock(m_);
        product_ = std::atoi(c.value.c_str());
    } else {
        std::lock_guard lock(m_);
        if (v == "dialled?") return qrn::devsim::reply(out, size, dialled_);
        if (v == "recording?") return qrn::devsim::reply(out, size, recording_);
        if (v == "logfile?") return qrn::devsim::reply(out, size, std::to_string(logfile_));
        if (v == "softhookoff?") return qrn::devsim::reply(out, size, std::to_string(softHookOffs_));
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" {

// A null callback is refused here, because run calls it without a check.
int ubox_open(ubox_event_callback callback, int) { return callback ? box.open(callback) : -1; }
int ubox_open_logfile(int on) {
    box.setLogfile(on);
    return 0;
}
void ubox_close(void) { box.close(); }
int ubox_record_file(intptr_t handle, const char* path, int) { return box.record(handle, path); }
int ubox_stop_record(intptr_t handle) {
    int error = 0;
    return box.isOpen(handle, &error) ? 0 : error;
}
int ubox_get_product_ID(intptr_t) { return box.product(); }
int ubox_soft_hook_off(intptr_t) {
    box.softHookOff();
    return 0;
}
int ubox_send_dtmf(intptr_t handle, const char* digits) { return box.dial(handle, digits); }
int qrnsim_control(const char* command, char* reply, int replySize) {
    return box.control(command, reply, replySize);
}

}  // extern "C"

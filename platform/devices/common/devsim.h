#pragma once
// Pieces shared by the stand-in device libraries: control command lines, the control FIFO, failure
// switches, short WAV recordings and file paths handed over in GBK.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace qrn::devsim {

// One control line: "verb [value] [channel]". Whether the verb takes a value decides how the
// words are read, so "keys 123 1" is keys "123" on channel 1 and "offhook 1" is channel 1.
struct Command {
    std::string verb;
    std::string value;
    int channel = 0;
};
// False for an empty line or a channel that is not a number.
bool parseCommand(const char* text, Command* out);

// Copies text into a caller's buffer of size bytes (always zero-terminated). Returns 0.
int reply(char* buffer, int size, const std::string& text);
// Copies at most size - 1 bytes of text and a terminating zero into buffer.
void copyText(char* buffer, int size, const std::string& text);

// "fail all" makes every function of the library fail until "fail off"; "fail <function>" makes
// the next call of that function fail once.
class FailSwitch {
  public:
    void set(const std::string& what);
    bool fails(const char* function);

  private:
    std::mutex m_;
    bool all_ = false;
    std::multiset<std::string> once_;
};

// The set-up commands the polled stand-ins share: "absent" (the device is not there),
// "channels <n>" (how many it reports when opened) and "fail ...". Applied under the device's lock.
struct Setup {
    explicit Setup(int defaultChannels) : channels(defaultChannels) {}
    // True when the command was one of these.
    bool apply(const Command& c);

    bool absent = false;
    int channels;
    FailSwitch fails;
};

// Reads control lines from the FIFO <QRN_DEVICE_CONTROL>/<name>.ctl on a thread of its own, when
// the variable names a folder; without it nothing is started.
class ControlFifo {
  public:
    ~ControlFifo() { stop(); }
    void start(const std::string& name, std::function<void(const std::string&)> handle);
    void stop();

  private:
    void run(int fd);
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::string path_;
};

// A WAV file of a short tone (8 kHz, 16-bit mono) at a path given in GBK. False when the file
// cannot be written.
bool writeWav(const char* gbkPath, int milliseconds);
// A GBK path as the file system spells it (UTF-8).
std::string localPath(const char* gbkPath);

}  // namespace qrn::devsim

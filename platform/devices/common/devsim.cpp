/*
 * Turns text lines into actions on a simulated device and supplies the files and failures that go
 * with them. ControlFifo reads lines on its own thread and passes each to the device's handler,
 * which is expected to split it with parseCommand and may offer the result to Setup::apply before
 * trying its own verbs. FailSwitch has its own mutex, as device calls query it while control lines
 * change it. Text leaves through copyText, which bounds it to the caller's buffer, and writeWav
 * sends its path through localPath before opening the file.
 */
#include "devsim.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace qrn::devsim {

namespace {

// A new verb with a value must be listed here; otherwise its value is read as a channel, and a
// word that is not a number gets the line refused.
bool takesValue(const std::string& verb) {
    static const std::set<std::string> verbs = {"number",   "dtmfcid", "keys",    "dtmf",
                                                "channels", "types",   "product", "fail"};
    return verbs.count(verb) > 0;
}

// Shifting makes the byte order independent of the host: 8000 is 0x1F40 and goes out in 4 bytes as
// 40 1F 00 00.
void putLe(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// "number 139 1" gives value "139" on channel 1, and "number 139" the same value on channel 0.
// Further words are ignored. When the channel is refused, out has already been overwritten.
bool parseCommand(const char* text, Command* out) {
    if (!text) return false;
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return false;
    *out = Command{};
    out->verb = words[0];
    size_t next = 1;
    if (takesValue(out->verb) && next < words.size()) out->value = words[next++];
    if (next < words.size()) {
        char* end = nullptr;
        const long ch = std::strtol(words[next].c_str(), &end, 10);
        // *end catches trailing characters as in "1x". An overflowing number comes back as the
        // largest or smallest long and fails the range check.
        if (*end || ch < 0 || ch > 10000) return false;
        out->channel = static_cast<int>(ch);
    }
    return true;
}

void copyText(char* buffer, int size, const std::string& text) {
    if (!buffer || size <= 0) return;
    // One byte is kept for the zero: a size of 17 passes 16 bytes of text.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int reply(char* buffer, int size, const std::string& text) {
    copyText(buffer, size, text);
    return 0;
}

void FailSwitch::set(const std::string& what) {
    std::lock_guard lock(m_);
    if (what == "all") {
        all_ = true;
    } else if (what == "off") {
        all_ = false;
        once_.clear();
    } else {
        // A multiset, so naming a function twice makes its next two calls fail.
        once_.insert(what);
    }
}

bool FailSwitch::fails(const char* function) {
    std::lock_guard lock(m_);
    // Named one-time failures are not used up while "all" is on.
    if (all_) return true;
    auto it = once_.find(function);
    if (it == once_.end()) return false;
    // Erasing by iterator removes one entry; erasing by name would remove every repeat.
    once_.erase(it);
    return true;
}

// Only stores the values; a device reads them when it is next opened or called. A channel count
// that is not a number becomes 0.
bool Setup::apply(const Command& c) {
    if (c.verb == "fail")
        fails.set(c.value);
    else if (c.verb == "absent")
        absent = true;
    else if (c.verb == "channels")
        channels = std::atoi(c.value.c_str());
    else
        return false;
    return true;
}

void ControlFifo::start(const std::string& name, std::function<void(const std::string&)> handle) {
    // Assigning to a std::thread that is still joinable would end the program, so an earlier
    // thread is joined first.
    stop();
    const char* folder = std::getenv("QRN_DEVICE_CONTROL");
    if (!folder || !*folder) return;
    path_ = std::string(folder) + "/" + name + ".ctl";
    // A FIFO left from an earlier run is used again.
    if (mkfifo(path_.c_str(), 0600) != 0 && errno != EEXIST) return;
    // Opened for reading and writing, so that the FIFO never reports an end when a writer leaves.
    const int fd = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // Set before the thread exists, since its loop ends as soon as it sees false.
    running_ = true;
    thread_ = std::thread([this, fd, handle = std::move(handle)] {
        std::string pending;
        char buf[512];
        while (running_) {
            pollfd p{fd, POLLIN, 0};
            // The 100 ms limit lets the loop notice stop even when nobody writes.
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) continue;
            pending.append(buf, static_cast<size_t>(n));
            // A read may end inside a line or hold several. "offh" waits in pending until "ook 1"
            // and its newline arrive.
            for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                handle(pending.substr(0, eol));
                pending.erase(0, eol + 1);
            }
        }
        close(fd);
    });
}

// Waits for a handler in progress, so the caller must not hold a lock the handler needs, nor call
// this from the handler. Without a thread it does nothing.
void ControlFifo::stop() {
    if (!thread_.joinable()) return;
    running_ = false;
    thread_.join();
    unlink(path_.c_str());
}

std::string localPath(const char* gbkPath) {
    std::string in = gbkPath ? gbkPath : "";
    iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    // A GBK character of one or two bytes becomes at most three in UTF-8, so three times the input
    // is enough room.
    std::string out(in.size() * 3 + 1, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Bytes that are not valid GBK leave the path as it was given. iconv moves only src, so in is
    // still whole.
    if (r == static_cast<size_t>(-1)) return in;
    out.resize(out.size() - dstLeft);
    return out;
}

bool writeWav(const char* gbkPath, int milliseconds) {
    constexpr uint32_t rate = 8000;
    // Multiplied first, as 300 / 1000 would be 0 in integers: 300 ms gives 2400 samples.
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    std::ofstream out(localPath(gbkPath), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes: 2400 samples give 36 + 4800 = 4836 in a file of 4844
    // bytes.
    putLe(out, 36 + samples * 2, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, rate, 4);
    putLe(out, rate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        const double v = 8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate);
        // Going through int16_t keeps the two's complement bits of negative samples: -1 is written
        // as FF FF.
        putLe(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
    }
    return static_cast<bool>(out);
}

}  // namespace qrn::devsim

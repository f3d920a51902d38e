/*
 * Plays one WAV file at a time through an aplay child process. playwav() goes through
 * soundPlayer(), which picks the installed player or else a system player built on first use.
 * Playing does not block: play() returns while aplay runs, and proc_ keeps the process until the
 * next stop().
 */
#include "soundplayer.h"

#include <QProcess>
#include <QStandardPaths>

namespace qrn::client {

namespace {

class SystemPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override {
        stop();
        const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        if (aplay.isEmpty()) return;
        proc_ = std::make_unique<QProcess>();
        proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_->start(aplay, {QStringLiteral("-q"), file});
    }
    void stop() override {
        if (!proc_) return;
        // The wait, one second at most, lets the killed process end before its QProcess is
        // destroyed.
        if (proc_->state() != QProcess::NotRunning) {
            proc_->kill();
            proc_->waitForFinished(1000);
        }
        proc_.reset();
    }
    ~SystemPlayer() override { stop(); }

  private:
    std::unique_ptr<QProcess> proc_;
};

SoundPlayer* installed = nullptr;

}  // namespace

SoundPlayer& soundPlayer() {
    static SystemPlayer system;
    return installed ? *installed : system;
}

// p is not owned: it must stay alive until another player or nullptr is installed.
void setSoundPlayer(SoundPlayer* p) { installed = p; }

void playwav(const QString& file) {
    soundPlayer().stop();
    soundPlayer().play(file);
}

}  // namespace qrn::client

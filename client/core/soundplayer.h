#pragma once
// The small sound interface of the desk: play one WAV file, stop it. The program's player hands
// the file to the system's command-line player (aplay) when there is one; tests install their own.
#include <QString>
#include <memory>

namespace qrn::client {

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
};

// The installed player (the system one until another is installed); install nullptr to go back.
SoundPlayer& soundPlayer();
void setSoundPlayer(SoundPlayer* p);

// Stops what plays and plays file.
void playwav(const QString& file);

}  // namespace qrn::client

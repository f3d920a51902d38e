#pragma once
// The animated assistant of the desk ("鹦鹉八哥"): a character loaded from a file of the program
// folder and shown in a small frameless window of its own. Our layer draws the character file
// as a picture; a file that cannot be read loads nothing.
#include <QString>
#include <memory>

class QLabel;

namespace qrn::client {

class Assistant {
  public:
    Assistant();
    ~Assistant();
    // Loads the character; false (and nothing shown) when the file cannot be read as a picture.
    bool load(const QString& file);
    // Halves the character's height and width.
    void halve();
    // Shows it with its top-left corner at (x, y).
    void moveTo(int x, int y);
    // Says the line (as the window's tool tip) and plays the sound file.
    void speak(const QString& line, const QString& sound);
    // Hides and unloads the character.
    void unload();
    bool loaded() const;
    QLabel* window() const { return window_.get(); }

  private:
    std::unique_ptr<QLabel> window_;
};

}  // namespace qrn::client

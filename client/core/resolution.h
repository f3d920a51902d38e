#pragma once
// The display size: read from the screen, changed through xrandr where it exists. Without xrandr
// (or a display it can reach) nothing changes and the reason is given.
#include <QString>

namespace qrn::client {

// Width and height of the primary screen in pixels joined with "*"; "0*0" without a screen.
QString getresolution();
// Switches the primary output to width x height; false with *why when nothing was changed.
bool setresolution(int width, int height, QString* why = nullptr);
// Stores the current size as 分辨率 and, when it is not 1024*768, offers to switch to it.
QString bestresolution();
// Offers to switch back to the size stored as 分辨率 when the current one differs.
void restoreresolution();

// "W*H" as two numbers; false when the text is not two whole numbers joined by "*".
bool parseResolution(const QString& text, int* width, int* height);

}  // namespace qrn::client

#pragma once
// The skins of the desk: Qt style sheets in skins/<name>/skin.ini beside the program.
#include <QString>

namespace qrn::client {

// Loads the skin file (a Qt style sheet) into the application, applied to every form at once, and
// stores its name as 皮肤文件; a missing file changes nothing. True when it was loaded.
bool setskin(const QString& path, const QString& name);

// The skin setting of the window's creation: with 设置皮肤 "1" the skin named by 皮肤文件 is
// loaded, "Modern" for a name shorter than 3 bytes; a name of exactly 3 bytes loads nothing.
void applyskinsetting();

}  // namespace qrn::client

/*
 * Fills the settings from PC.INI with blanks trimmed, and builds the recording file names from
 * them.
 */
#include "callersettings.h"

#include "inifile.h"

namespace qrn::callerid {

CallerIdSettings CallerIdSettings::read(const QString& programFolder, const QString& deviceLogFile) {
    CallerIdSettings s;
    // Kept because seatCondition() goes back to PC.INI long after this read.
    s.programFolder = programFolder;
    auto local = [&](const char* key, const QString& def) {
        return readinistr(programFolder, QString::fromUtf8(key), def).trimmed();
    };
    s.choice = local("来电选择", QStringLiteral("2"));
    s.comm = readinistr(programFolder, QStringLiteral("comm"), QString()).trimmed();
    s.record = local("电话录音", QStringLiteral("0"));
    s.showOutgoing = local("出电显示", QStringLiteral("0"));
    // Without an entry, recordings go to "wav" under the program folder.
    s.recordFolder = local("录音路径", folderFile(programFolder, QStringLiteral("wav")));
    s.deviceType = local("来电类型", QStringLiteral("2"));
    s.deviceLogFile = deviceLogFile.trimmed();
    return s;
}

QString CallerIdSettings::seatCondition() const {
    return readinistr(programFolder, QStringLiteral("座席号码"), QStringLiteral("0")).trimmed();
}

// Key 1234 gives wav1234.wav in recordFolder; a different key keeps recordings apart.
QString CallerIdSettings::recordingFile(qint64 key) const {
    return folderFile(recordFolder, QStringLiteral("wav%1.wav").arg(key));
}

}  // namespace qrn::callerid

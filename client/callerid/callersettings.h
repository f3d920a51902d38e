#pragma once
// The PC.INI settings the caller-ID paths use, read once when a path opens (the seat condition is
// read again at every poll, as it may be changed while the program runs).
#include <QString>
#include <QStringList>

namespace qrn::callerid {

struct CallerIdSettings {
    QString programFolder;        // the program folder, home of PC.INI
    QString choice = "2";         // 来电选择: "0" serial, "1" modem, "2" USB boxes, "4" seat mode
    QString comm;                 // comm: port number, or a device path such as /dev/ttyUSB0
    QString record = "0";         // 电话录音: "1" records on the phonic_ubox and swind lines
    QString showOutgoing = "0";   // 出电显示: "1" hands dialled numbers over as "去" calls
    QString recordFolder;         // 录音路径: folder of the recordings
    QString deviceType = "2";     // 来电类型: device type for SW_SetType
    QString deviceLogFile = "0";  // 来电日志 (shared setting): "1" asks phonic_ubox for its log file
    // Where the device libraries are looked for before the library path; empty: the program folder.
    QStringList libraryFolders;

    // Reads the local settings from programFolder's PC.INI, writing missing ones back with their
    // defaults. The shared setting 来电日志 comes from the caller.
    static CallerIdSettings read(const QString& programFolder, const QString& deviceLogFile);
    // 座席号码 from PC.INI: the SQL condition that selects this station's seat rows ("0" none).
    QString seatCondition() const;
    // 录音路径 + "wav" + key + ".wav".
    QString recordingFile(qint64 key) const;
};

}  // namespace qrn::callerid

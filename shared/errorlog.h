#pragma once
// The error log PCERRORLOG.INI: one section per entry, named origin word + local time
// "yyyymmddhhmmss" (+ "-1", "-2", "-3" for the parts of a three-part entry), value under "substr".
// Entries are never removed or overwritten: a second entry whose name is taken gets the mark
// "#2", "#3", ... after its time (before any "-n" suffix), which cannot be mistaken for a part suffix.
#include <QString>
#include <QStringList>

namespace qrn {

inline const QString kOriginServer = QStringLiteral("服务器信息");
inline const QString kOriginClient = QStringLiteral("客户端信息");

class ErrorLog {
  public:
    // folder: the program folder; origin: kOriginServer or kOriginClient.
    ErrorLog(QString folder, QString origin);
    // One entry; returns the section name written (empty when the file cannot be written).
    QString write(const QString& value);
    // A three-part entry: sections time + "-1", "-2", "-3" (each takes the time at its own write).
    QStringList write3(const QString& v1, const QString& v2, const QString& v3);
    QString path() const;

  private:
    QString writePart(const QString& value, const QString& suffix);
    QString folder_;
    QString origin_;
};

}  // namespace qrn

/*
 * Tries both folders for the wanted name before turning to the fallback; empty names are skipped
 * and a directory does not count as found.
 */
#include "templatefiles.h"

#include <QDir>
#include <QFileInfo>

namespace qrn::report {

QString findfr3(const QString& appDir, const QString& name, const QString& fallback) {
    const QDir dir(appDir);
    for (const QString& n : {name, fallback}) {
        if (n.isEmpty()) continue;
        for (const QString& path : {dir.filePath(n), dir.filePath(QStringLiteral("fr3/") + n)})
            if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

}  // namespace qrn::report

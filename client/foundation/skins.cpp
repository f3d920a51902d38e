/*
 * Applies a style sheet file to the whole application and remembers its name; applyskinsetting
 * reads the stored choice and hands it to setskin.
 */
#include "skins.h"

#include <QApplication>
#include <QFile>

#include "definevar.h"
#include "gbktext.h"
#include "settings.h"

namespace qrn::client {

bool setskin(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(f.readAll()));
    // Stored only after the file was opened, so a failed load keeps the earlier name.
    writeini(QStringLiteral("皮肤文件"), name);
    return true;
}

void applyskinsetting() {
    readini(QStringLiteral("设置皮肤"), QStringLiteral("1"));
    if (readini(QStringLiteral("设置皮肤"), QStringLiteral("0")).trimmed() != QLatin1String("1")) return;
    QString name = readini(QStringLiteral("皮肤文件"), {}).trimmed();
    // A Chinese character takes two bytes in GBK, so a one-character name counts 2 and becomes
    // Modern.
    if (gbkLength(name) < 3) name = QStringLiteral("Modern");
    if (gbkLength(name) > 3)
        setskin(appdir + QStringLiteral("skins/") + name + QStringLiteral("/skin.ini"), name);
}

}  // namespace qrn::client

/*
 * Reads the primary screen's size through Qt and changes it by running xrandr as a child process.
 * bestresolution stores the present size before it offers 1024*768, and restoreresolution later
 * reads that text back to offer the return. Both ask the operator first and show the reason when
 * the switch fails.
 */
#include "resolution.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

#include "iclass_qrn.h"
#include "messenger.h"
#include "settings.h"

namespace qrn::client {

namespace {

const QString kResolutionKey = QStringLiteral("分辨率");

// Runs xrandr with args; false with *why when it cannot run or fails.
bool xrandr(const QStringList& args, QString* output, QString* why) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
    if (exe.isEmpty()) {
        *why = QStringLiteral("没有找到 xrandr");
        return false;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        *why = QStringLiteral("xrandr 需要 X 显示");
        return false;
    }
    QProcess p;
    p.start(exe, args);
    // waitForFinished is also false when the process did not start or still runs after ten
    // seconds. The exit code means something only after a normal exit, so that is tested first.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("xrandr: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        // Only a timeout leaves the process running at this point.
        if (p.state() != QProcess::NotRunning) p.kill();
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

void sayUnchanged(const QString& why) { showmsg(QStringLiteral("分辨率没有改变: ") + why, 2, kMsgNo); }

}  // namespace

// Splits at the first star, so a second one makes the height unreadable and the result false.
// Without a star the outputs stay untouched; with one, a part that is no number is written as 0.
bool parseResolution(const QString& text, int* width, int* height) {
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0) return false;
    bool ow = false, oh = false;
    *width = text.left(star).trimmed().toInt(&ow);
    *height = text.mid(star + 1).trimmed().toInt(&oh);
    return ow && oh;
}

QString getresolution() {
    // The cast gives null when no application object exists or it has no GUI, and then no screen
    // is asked for.
    const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen()
                           : nullptr;
    if (!s) return QStringLiteral("0*0");
    const QSize z = s->size();
    return QStringLiteral("%1*%2").arg(z.width()).arg(z.height());
}

bool setresolution(int width, int height, QString* why) {
    QString dummy;
    // A caller may pass no why; the reason then lands in dummy, so the code below can write it
    // unconditionally.
    QString& reason = why ? *why : dummy;
    QString out;
    if (!xrandr({QStringLiteral("--current")}, &out, &reason)) return false;
    // The primary output, else the first connected one.
    static const QRegularExpression line(QStringLiteral("^(\\S+) connected( primary)?"),
                                         QRegularExpression::MultilineOption);
    QString output;
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // The first connected output is taken as a fallback; a later one marked primary replaces
        // it and ends the search. Lines saying "disconnected" do not match, because the pattern
        // wants a blank right before "connected".
        if (output.isEmpty() || !m.captured(2).isEmpty()) output = m.captured(1);
        if (!m.captured(2).isEmpty()) break;
    }
    if (output.isEmpty()) {
        reason = QStringLiteral("xrandr 没有列出已连接的显示器");
        return false;
    }
    return xrandr({QStringLiteral("--output"), output, QStringLiteral("--mode"),
                   QStringLiteral("%1x%2").arg(width).arg(height)},
                  &out, &reason);
}

QString bestresolution() {
    const QString now = getresolution();
    // Stored before the question, because after a switch the former size could no longer be read
    // from the screen.
    writeini(kResolutionKey, now);
    if (now != QLatin1String("1024*768") &&
        askyesno(
            QStringLiteral("当前分辨率") + now +
                QStringLiteral(",本系统最佳分辨率1024*768'是(Y)'设为最佳分辨率,选择'否(N)'不设为最佳分辨率"),
            QStringLiteral("提示"))) {
        QString why;
        if (!setresolution(1024, 768, &why)) sayUnchanged(why);
    }
    return kResultYes;
}

void restoreresolution() {
    const QString stored = readini(kResolutionKey, QStringLiteral("0"));
    int w = 0, h = 0;
    // The default "0" has no star, so with nothing stored the operator is not asked.
    if (!parseResolution(stored, &w, &h)) return;
    // Comparing as text works because the stored value was written in the form getresolution
    // returns.
    if (getresolution() == stored) return;
    if (!askyesno(
            QStringLiteral("是否恢复分辨率") + stored + QStringLiteral(",'是(Y)'恢复,选择'否(N)'不恢复"),
            QStringLiteral("提示")))
        return;
    QString why;
    if (!setresolution(w, h, &why)) sayUnchanged(why);
}

}  // namespace qrn::client

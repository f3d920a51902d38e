#pragma once
// Refusal texts of a login attempt that the server does not check now (server/loginguard.h), and
// how long a client may wait before it tries again.
#include <QRegularExpression>
#include <QString>

namespace qrn {

inline const QString kLoginBusy = QStringLiteral("该代码或地址的另一次登录正在验证,请稍后再试。");
inline const QString kLoginDelayed = QStringLiteral("登录失败次数过多,请 %1 秒后再试。");
inline const QString kVerifyBusy = QStringLiteral("服务器正忙于验证其他密码,请稍后再试。");
// A check that could not run: the process had no memory for it (see the setting named).
inline const QString kVerifyNoMemory = QStringLiteral("服务器内存不足,无法验证密码 (登录前内存上限)。");

// The seconds a refusal asks the client to wait (0 for "soon"), -1 when text is no such refusal.
inline int loginRetrySeconds(const QString& text) {
    if (text == kLoginBusy || text == kVerifyBusy) return 0;
    static const QRegularExpression delayed = [] {
        const qsizetype at = kLoginDelayed.indexOf(QStringLiteral("%1"));
        return QRegularExpression(QRegularExpression::escape(kLoginDelayed.left(at)) + QStringLiteral("(\\d+)") +
                                  QRegularExpression::escape(kLoginDelayed.mid(at + 2)));
    }();
    const auto m = delayed.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace qrn

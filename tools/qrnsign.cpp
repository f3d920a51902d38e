// qrnsign: the publisher's side of the desk client's updater.
//   qrnsign keygen PUBLIC_FILE SECRET_FILE        a new key pair (the secret file mode 0600)
//   qrnsign sign SECRET_FILE VERSION PROGRAM      writes PROGRAM.sig for the version label
//   qrnsign verify PUBLIC_FILE VERSION PROGRAM    checks PROGRAM.sig as the updater does
// Keys and signatures are base64 text files of one line.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "updatesign.h"

namespace {

int usage() {
    std::fputs(
        "usage: qrnsign keygen PUBLIC_FILE SECRET_FILE\n"
        "       qrnsign sign SECRET_FILE VERSION PROGRAM\n"
        "       qrnsign verify PUBLIC_FILE VERSION PROGRAM\n",
        stderr);
    return 2;
}

int fail(const QString& text) {
    std::fprintf(stderr, "qrnsign: %s\n", text.toUtf8().constData());
    return 1;
}

bool readFile(const QString& path, QByteArray* out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *out = f.readAll();
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.setPermissions(perms)) return false;
    return f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (a.size() == 3 && a[0] == QLatin1String("keygen")) {
        QString pk, sk;
        if (!qrn::makeUpdateKeys(&pk, &sk)) return fail(QStringLiteral("libsodium could not start"));
        if (!writeFile(a[2], sk.toLatin1() + '\n', owner))
            return fail(QStringLiteral("cannot write ") + a[2]);
        if (!writeFile(a[1], pk.toLatin1() + '\n', owner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
            return fail(QStringLiteral("cannot write ") + a[1]);
        std::printf("%s\n", pk.toLatin1().constData());
        return 0;
    }
    if (a.size() != 4 || (a[0] != QLatin1String("sign") && a[0] != QLatin1String("verify"))) return usage();
    QByteArray key, program;
    if (!readFile(a[1], &key)) return fail(QStringLiteral("cannot read ") + a[1]);
    if (!readFile(a[3], &program)) return fail(QStringLiteral("cannot read ") + a[3]);
    const QString sigFile = a[3] + QStringLiteral(".sig");
    if (a[0] == QLatin1String("sign")) {
        const QString sig = qrn::signUpdate(a[2], program, QString::fromLatin1(key));
        if (sig.isEmpty()) return fail(QStringLiteral("the secret key is malformed"));
        if (!writeFile(sigFile, sig.toLatin1() + '\n',
                       owner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
            return fail(QStringLiteral("cannot write ") + sigFile);
        return 0;
    }
    QByteArray sig;
    if (!readFile(sigFile, &sig)) return fail(QStringLiteral("cannot read ") + sigFile);
    // Checked piece by piece, as the updater checks a download.
    qrn::UpdateVerifier v;
    for (qsizetype at = 0; at < program.size(); at += 65536) v.add(program.mid(at, 65536));
    QString why;
    if (!v.finish(a[2], QString::fromLatin1(sig), QString::fromLatin1(key), &why)) return fail(why);
    std::puts("good signature");
    return 0;
}

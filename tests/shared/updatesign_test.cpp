// Signatures of published builds: a signature holds for its program and version under its key
// only; the signing tool's keys and signatures are what the updater checks.
#include "updatesign.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace qrn;

TEST(UpdateSign, ASignatureHoldsForItsProgramVersionAndKeyOnly) {
    QString pk, sk, otherPk, otherSk;
    ASSERT_TRUE(makeUpdateKeys(&pk, &sk));
    ASSERT_TRUE(makeUpdateKeys(&otherPk, &otherSk));
    const QByteArray program(5000, 'p');
    const QString sig = signUpdate("3.2", program, sk);
    // An empty signature is how signUpdate reports failure, so the checks below would mean nothing
    // without this one.
    ASSERT_FALSE(sig.isEmpty());
    EXPECT_TRUE(verifyUpdate("3.2", program, sig, pk));
    EXPECT_TRUE(verifyUpdate(" 3.2 ", program, sig + "\n", " " + pk + "\n"));  // blanks around are no part
    QByteArray tampered = program;
    // The last byte is changed, which shows that the signature covers the program to its end.
    tampered[4999] = 'q';
    const struct {
        const char* what;
        QString version;
        QByteArray program;
        QString signature, key;
    } refused[] = {
        {"one byte changed", "3.2", tampered, sig, pk},
        {"a byte more", "3.2", program + 'x', sig, pk},
        {"another version", "3.3", program, sig, pk},
        {"another key", "3.2", program, sig, otherPk},
        {"no key", "3.2", program, sig, {}},
        {"a malformed key", "3.2", program, sig, "not base64!"},
        {"a malformed signature", "3.2", program, sig.left(20), pk},
        {"no signature", "3.2", program, {}, pk},
    };
    // Each row departs from the accepted call in one argument, so a refusal can be traced to that
    // argument. The reason text must be filled in too, even for missing or malformed input.
    for (const auto& r : refused) {
        QString why;
        EXPECT_FALSE(verifyUpdate(r.version, r.program, r.signature, r.key, &why)) << r.what;
        EXPECT_FALSE(why.isEmpty()) << r.what;
    }
    EXPECT_TRUE(signUpdate("3.2", program, pk).isEmpty());  // a public key signs nothing
}

TEST(UpdateSign, TheToolMakesKeysSignsAndVerifies) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // Runs the real program and hands back its exit code: 0 for success, 1 for a failed operation,
    // 2 for wrong usage.
    const auto tool = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(QRNSIGN_PATH), args);
        p.waitForFinished(10000);
        return p.exitCode();
    };
    ASSERT_EQ(tool({"keygen", d + "pub", d + "sec"}), 0);
    // The mask picks out reading by group and others; neither bit may be set on the secret key
    // file.
    EXPECT_EQ(QFile::permissions(d + "sec") & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile f(d + "qrncmain");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4000, 'b'));
    // Closing flushes the buffered bytes, which the tool must find on disk because it reads the
    // file from another process.
    f.close();
    ASSERT_EQ(tool({"sign", d + "sec", "3.2", d + "qrncmain"}), 0);
    EXPECT_EQ(tool({"verify", d + "pub", "3.2", d + "qrncmain"}), 0);
    EXPECT_EQ(tool({"verify", d + "pub", "3.1", d + "qrncmain"}), 1);
    // Two arguments are neither a keygen nor a sign call, so the tool prints its usage and returns
    // 2.
    EXPECT_EQ(tool({"sign", d + "sec"}), 2);
    // What the tool signed, the updater's check accepts with the public key file's text.
    QFile pub(d + "pub"), sig(d + "qrncmain.sig");
    // Both files end in a newline written by the tool; the check has to ignore it, as the texts
    // are passed on untrimmed.
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly) && sig.open(QIODevice::ReadOnly));
    EXPECT_TRUE(verifyUpdate("3.2", QByteArray(4000, 'b'), QString::fromLatin1(sig.readAll()),
                             QString::fromLatin1(pub.readAll())));
}

// The check over a build that arrives in pieces agrees with the check over the whole file.
TEST(UpdateSign, PiecesAreCheckedAsTheWholeFile) {
    QString pk, sk;
    ASSERT_TRUE(qrn::makeUpdateKeys(&pk, &sk));
    QByteArray program;
    // The pattern repeats every 256 bytes and runs through all byte values, zero included, so
    // nothing may treat the data as text.
    for (int i = 0; i < 70000; ++i) program += char(i * 7);
    const QString sig = qrn::signUpdate("3.2", program, sk);
    // Covers single bytes, uneven remainders and one whole piece: with 4096 the last of 18 pieces
    // has 368 bytes, with 65536 the second has 4464.
    for (const int piece : {1, 4096, 65536, 70000}) {
        // A verifier serves one check, so each piece size needs a new one.
        qrn::UpdateVerifier v;
        for (int at = 0; at < program.size(); at += piece) v.add(program.mid(at, piece));
        EXPECT_EQ(v.size(), program.size());
        QString why;
        EXPECT_TRUE(v.finish("3.2", sig, pk, &why)) << piece << why.toStdString();
        EXPECT_FALSE(v.finish("3.2", sig, pk, &why));  // once only
    }
    qrn::UpdateVerifier cut;
    // A download that stops one byte short must be refused like any other mismatch.
    cut.add(program.left(program.size() - 1));
    QString why;
    EXPECT_FALSE(cut.finish("3.2", sig, pk, &why));
    EXPECT_EQ(why, "签名与程序或版本不符");
    qrn::UpdateVerifier other;
    other.add(program);
    EXPECT_FALSE(other.finish("3.3", sig, pk, &why));  // signed for another version

    bool ok = false;
    // Parts compare as numbers: 10 is above 9, where a comparison as text would put "3.10" first.
    EXPECT_EQ(qrn::compareVersions("3.10", "3.9", &ok), 1);
    EXPECT_TRUE(ok);
    // A missing part counts as zero.
    EXPECT_EQ(qrn::compareVersions("3.2", "3.2.0"), 0);
    EXPECT_EQ(qrn::compareVersions("2024-03-05", "2024-11-01"), -1);
    // A label without numbers cannot be ordered; the flag tells that, so callers must look at it
    // before using the result.
    qrn::compareVersions("新版", "3.2", &ok);
    EXPECT_FALSE(ok);
}

/*
 * Checks text measured in GBK bytes rather than in characters, and the decoding of bytes that may
 * be UTF-8 or GBK. One table drives length, cut and fit together, so the three functions have to
 * agree with each other.
 */
#include "gbktext.h"

#include <gtest/gtest.h>

#include "qtprint.h"

using namespace qrn;

TEST(GbkText, LengthAndCuts) {
    struct Case {
        QString text;
        int length;
        int cutAt;
        QString cut;
    };
    const Case cases[] = {
        {"", 0, 4, ""},
        {"abc", 3, 2, "ab"},
        {"张三李四", 8, 3, "张"},  // never half a character
        {"张三李四", 8, 4, "张三"},
        {"a张b", 4, 2, "a"},
        {"a张b", 4, 3, "a张"},
        {"abc", 3, 0, ""},
        {"abc", 3, -1, ""},
        {"😀a", 3, 1, ""},  // a surrogate pair is one character
        {"😀a", 3, 2, "😀"},
        {"１２", 4, 9, "１２"},  // full-width forms are 2 bytes too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " @" + std::to_string(c.cutAt));
        EXPECT_EQ(gbkLength(c.text), c.length);
        EXPECT_EQ(gbkLeft(c.text, c.cutAt), c.cut);
        // Fitting is inclusive: a 4-byte text fits a limit of 4.
        EXPECT_EQ(gbkFits(c.text, c.cutAt), c.length <= c.cutAt);
        // A negative limit gives an empty text of length 0, hence the clamp to 0.
        EXPECT_LE(gbkLength(gbkLeft(c.text, c.cutAt)), std::max(c.cutAt, 0));
    }
}

TEST(GbkText, DecodesUtf8OrGbk) {
    // D5 would open a two-byte UTF-8 sequence, but C5 cannot continue it, so these bytes can only
    // pass as GBK.
    const QByteArray gbk = QByteArray::fromHex("d5c5c8fd") + "A" + QByteArray::fromHex("80");  // 张三A€
    EXPECT_EQ(fromGbk(gbk), QStringLiteral("张三A€"));
    EXPECT_EQ(decodeUtf8OrGbk(gbk), QStringLiteral("张三A€"));
    EXPECT_EQ(decodeUtf8OrGbk(QByteArray("张三")), QStringLiteral("张三"));
    // The UTF-8 byte order mark must vanish, or it would stick to the first section's bracket.
    EXPECT_EQ(decodeUtf8OrGbk(QByteArray("\xEF\xBB\xBF[a]")), QStringLiteral("[a]"));
    // A byte that is not GBK, and a cut last character.
    EXPECT_EQ(fromGbk(QByteArray("a\xFF"
                                 "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(fromGbk(QByteArray("a\xD5")), QStringLiteral("a\uFFFD"));
}

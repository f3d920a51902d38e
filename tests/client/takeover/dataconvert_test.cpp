// The joining rules of the customer import.
#include "dataconvert.h"

#include <gtest/gtest.h>

using qrn::client::joinnotes;
using qrn::client::joinphones;

TEST(DataConvertRules, EachPhoneColumnHasItsOwnThreshold) {
    const struct {
        QStringList in;
        const char* out;
    } cases[] = {
        {{" 111 ", "22", "333", "4444", "55555"}, "111"},                          // none past its threshold
        {{"111", "222", "3333", "44444", "555555"}, "111/222/3333/44444/555555"},  // each one longer
        {{"111", "", "3333", "", ""}, "111/3333"},                                 // gaps skipped
        {{"", " 222 ", "", "", ""}, "/222"},                                       // trimmed, no first number
        {{"111", "22"}, "111"},                                                    // the dBase table's two
    };
    for (const auto& c : cases) EXPECT_EQ(joinphones(c.in), c.out) << c.in.join('|').toStdString();
}

TEST(DataConvertRules, NotesLongerThanOneCharacterAreJoined) {
    EXPECT_EQ(joinnotes({"a", "b", "cc", " d", "ee"}, false), "a/cc/ d/ee");
    EXPECT_EQ(joinnotes({" a ", " d"}, true), "a");
}

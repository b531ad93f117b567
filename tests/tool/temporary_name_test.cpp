// The temporary file's name fits the longest name a folder takes, on both systems.
#include "tools/quorpel/files/temporary_name.h"

#include <gtest/gtest.h>

namespace tooltest {
namespace {

using quorpel::kNameMax;
using quorpel::TemporaryName;

TEST(TemporaryName, IsTheHiddenNameWithItsMarkWhereItFits) {
    EXPECT_EQ(TemporaryName("out.rm", "1234"), ".out.rm.quorpel-1234");
    const std::string fits(kNameMax - std::string(". .quorpel-1234").size() + 1, 'a');
    EXPECT_EQ(TemporaryName(fits, "1234"), "." + fits + ".quorpel-1234");
}

TEST(TemporaryName, CutsALongNameToFitAndKeepsTheSuffixThatMakesItUnique) {
    const std::string name(255, 'a');
    for (const std::string suffix : {"XXXXXX", "1f3c-18c2b6e4a11-0"}) {
        const std::string temp = TemporaryName(name, suffix);
        EXPECT_EQ(temp.size(), kNameMax) << suffix;
        EXPECT_EQ(temp,
                  "." + name.substr(0, temp.size() - 10 - suffix.size()) + ".quorpel-" + suffix);
    }
    EXPECT_NE(TemporaryName(name, "1"), TemporaryName(name, "2"));
    // Windows' A calls take fewer than 260 characters in the whole path: the folder's leave less.
    EXPECT_EQ(TemporaryName(name, "12", 40), "." + name.substr(0, 28) + ".quorpel-12");
}

// A name in UTF-8 is cut before a character, never inside one: "日" is three bytes.
TEST(TemporaryName, CutsAtTheStartOfACharacter) {
    std::string name = "x";
    while (name.size() < 250)
        name += "\xe6\x97\xa5";
    const std::string temp = TemporaryName(name, "12");
    ASSERT_LE(temp.size(), kNameMax);
    EXPECT_GT(temp.size(), kNameMax - 3);
    const std::string kept = temp.substr(1, temp.size() - 1 - std::string(".quorpel-12").size());
    EXPECT_EQ(name.substr(0, kept.size()), kept);
    EXPECT_EQ((kept.size() - 1) % 3, 0u);
}

} // namespace
} // namespace tooltest

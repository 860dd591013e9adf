#include "rtl/utf8.h"

#include <gtest/gtest.h>

namespace rtl {
namespace {

TEST(Utf8, LengthCountsCharacters) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"abc", 3},
                                         {"ação", 4},
                                         {"Março", 5},
                                         {"\xC3", 1},
                                         {"a\xFF"
                                          "b",
                                          3},
                                         {"€", 1}}) {
    EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
  }
}

TEST(Utf8, SubstrCutsOnCharacters) {
  EXPECT_EQ(Utf8Substr("ação", 1, 2), "çã");
  EXPECT_EQ(Utf8Substr("ação", 3), "o");
  EXPECT_EQ(Utf8Substr("ação", 9, 2), "");
  EXPECT_EQ(Utf8Substr("ação", 2, 100), "ão");
}

TEST(Utf8, DecodeAndEncodeRoundTrip) {
  std::string text = "São Paulo – 10€ ✓";
  std::vector<char32_t> cps = Utf8Decode(text);
  EXPECT_EQ(cps.size(), Utf8Length(text));
  EXPECT_EQ(Utf8Encode(std::u32string(cps.begin(), cps.end())), text);
}

}  // namespace
}  // namespace rtl

#include "rtl/text.h"

#include <gtest/gtest.h>

namespace rtl {
namespace {

TEST(Text, TrimDropsEveryControlCharacter) {
  struct Case {
    std::string text, trim, left, right;
  };
  const Case cases[] = {
      {"  abc  ", "abc", "abc  ", "  abc"},
      {"\t\r\n abc\x01\x1f ", "abc", "abc\x01\x1f ", "\t\r\n abc"},
      {std::string("\0x\0", 3), "x", std::string("x\0", 2), std::string("\0x", 2)},
      {" \t ", "", "", ""},
      {"", "", "", ""},
      {" ação ", "ação", "ação ", " ação"},
      // A no-break space is above code 32 and stays.
      {"\u00a0x\u00a0", "\u00a0x\u00a0", "\u00a0x\u00a0", "\u00a0x\u00a0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trim);
    EXPECT_EQ(TrimLeft(c.text), c.left);
    EXPECT_EQ(TrimRight(c.text), c.right);
  }
}

TEST(Text, CaseMappingKnowsAccentedLetters) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"ação", "AÇÃO"},
      {"não é fácil, avô", "NÃO É FÁCIL, AVÔ"},
      {"àáâãäçèéêëìíîïñòóôõöùúûüý", "ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ"},
      {"ÿ œ ł", "Ÿ Œ Ł"},
      {"x÷y 123 ß", "X÷Y 123 ß"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase(c.lower), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
  }
  // Malformed bytes pass through untouched.
  EXPECT_EQ(UpperCase("a\xC3(b\xFF"), "A\xC3(B\xFF");
  EXPECT_TRUE(SameText("Ação", "AÇÃO"));
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
}

TEST(Text, PositionsCountCharacters) {
  EXPECT_EQ(Length("ação"), 4);
  EXPECT_EQ(Length(""), 0);
  struct Case {
    int index, count;
    const char* expected;
  };
  const Case cases[] = {{1, 2, "aç"},  {2, 3, "ção"}, {3, 10, "ão"}, {0, 1, "a"},
                        {-5, 2, "aç"}, {5, 1, ""},    {2, 0, ""},    {2, -1, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Copy("ação", c.index, c.count), c.expected) << c.index << "," << c.count;
  }
  EXPECT_EQ(Pos("ão", "Emissão não"), 6);
  EXPECT_EQ(Pos("x", "ação"), 0);
  EXPECT_EQ(Pos("", "ação"), 0);
}

TEST(Text, StringReplaceFlags) {
  using F = ReplaceFlags;
  const std::string text = "Ação, ação e AÇÃO";
  EXPECT_EQ(StringReplace(text, "ação", "x", F::None), "Ação, x e AÇÃO");
  EXPECT_EQ(StringReplace(text, "ação", "x", F::ReplaceAll), "Ação, x e AÇÃO");
  EXPECT_EQ(StringReplace(text, "ação", "x", F::IgnoreCase), "x, ação e AÇÃO");
  EXPECT_EQ(StringReplace(text, "ação", "x", F::ReplaceAll | F::IgnoreCase), "x, x e x");
  // What was inserted is not scanned again.
  EXPECT_EQ(StringReplace("aaa", "a", "aa", F::ReplaceAll), "aaaaaa");
  EXPECT_EQ(StringReplace("abc", "", "x", F::ReplaceAll), "abc");
  EXPECT_EQ(StringReplace("a,b", ",", "", F::ReplaceAll), "ab");
}

TEST(Text, QuotedStrDoublesQuotes) {
  EXPECT_EQ(QuotedStr("D'Ávila"), "'D''Ávila'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(QuotedStr("''"), "''''''");
}

}  // namespace
}  // namespace rtl

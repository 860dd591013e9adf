#include "rtl/codepage.h"

#include <gtest/gtest.h>

namespace rtl {
namespace {

TEST(CodePage, Windows1252BothWays) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"abc", "abc"},
                                         {"ação", "a\xE7\xE3o"},
                                         {"€ – “x”", "\x80 \x96 \x93x\x94"},
                                         {"Ÿž", "\x9F\x9E"},
                                         {"\xC2\x81", "\x81"}}) {
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8) << c.utf8;
  }
}

TEST(CodePage, OutsideTheCodePageAndCuts) {
  EXPECT_EQ(Utf8ToWindows1252("Ωx😀"), "?x?");
  EXPECT_EQ(Utf8ToWindows1252("ação", 2), "a\xE7");
  EXPECT_EQ(Utf8ToWindows1252(std::string(300, 'a'), 255).size(), 255u);
}

TEST(CodePage, Utf16BothWays) {
  const std::string text = "Ação € 😀";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Ação € 😀");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
}

}  // namespace
}  // namespace rtl

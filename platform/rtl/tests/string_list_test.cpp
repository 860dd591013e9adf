#include "rtl/string_list.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

TEST(StringList, IndexErrorsCarryTheLibraryText) {
  TStringList list;
  try {
    list.Delete(3);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
}

TEST(StringList, TextJoinsAndSplitsLines) {
  TStringList list;
  list.SetText("SELECT *\r\nFROM DUAL\nWHERE 1=1\r/* x */");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], "/* x */");
  EXPECT_EQ(list.Text(), "SELECT *\nFROM DUAL\nWHERE 1=1\n/* x */\n");
  list.Insert(0, "--");
  list.Delete(4);
  EXPECT_EQ(list.Text(), "--\nSELECT *\nFROM DUAL\nWHERE 1=1\n");
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  list.Add("SERVER NAME=DEMO");
  list.Add("USER NAME=navir");
  list.Add("EMPTY=");
  EXPECT_EQ(list.Values("server name"), "DEMO");
  EXPECT_EQ(list.Names(1), "USER NAME");
  EXPECT_EQ(list.Values("MISSING"), "");
  list.SetValues("LANGUAGE", "2");
  EXPECT_EQ(list[3], "LANGUAGE=2");
  list.SetValues("USER NAME", "");
  EXPECT_EQ(list.IndexOfName("USER NAME"), -1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, SortedWithDuplicateRules) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b");
  list.Add("A");
  EXPECT_EQ(list.Add("a"), 0);  // ignored, the existing "A" is found
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "A");
  EXPECT_EQ(list.IndexOf("B"), 1);
  list.SetDuplicates(Duplicates::Error);
  EXPECT_THROW(list.Add("b"), EStringListError);
  list.SetDuplicates(Duplicates::Accept);
  list.Add("b");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
}

TEST(StringList, ObjectsTravelWithTheirLines) {
  int a = 1;
  int b = 2;
  TStringList list;
  list.SetSorted(true);
  list.AddObject("z", &a);
  list.AddObject("m", &b);
  EXPECT_EQ(list.Objects(0), &b);
  EXPECT_EQ(list.IndexOfObject(&a), 1);
}

}  // namespace
}  // namespace rtl

namespace rtl {
namespace {

TEST(StringList, CaseInsensitiveLookupKnowsAccents) {
  TStringList list;
  list.Add("AÇÃO=1");
  list.Add("Órgão");
  EXPECT_EQ(list.Values("ação"), "1");
  EXPECT_EQ(list.IndexOf("ÓRGÃO"), 1);
  list.SetSorted(true);
  list.SetDuplicates(Duplicates::Error);
  EXPECT_THROW(list.Add("órgão"), EStringListError);
}

}  // namespace
}  // namespace rtl

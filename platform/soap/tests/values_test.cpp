#include <gtest/gtest.h>

#include "soap/remotable.h"

namespace soap {
namespace {

TEST(XSDateTime, ReadsAndWritesTheSchemaForm) {
  struct Row {
    const char* in;
    const char* out;
  };
  for (const Row& r : {Row{"2024-02-29T23:59:58", "2024-02-29T23:59:58"},
                       Row{"2024-01-05T08:00:00.5Z", "2024-01-05T08:00:00.500Z"},
                       Row{"2023-12-31T00:00:00-03:00", "2023-12-31T00:00:00-03:00"}}) {
    TXSDateTime d;
    d.XSToNative(r.in);
    EXPECT_EQ(d.NativeToXS(), r.out) << r.in;
  }
  TXSDateTime d;
  d.XSToNative("2023-12-31T10:20:30+05:30");
  EXPECT_EQ(d.ZoneOffset(), 330);
  for (const char* bad :
       {"", "2023-02-29T00:00:00", "2023-01-01", "2023-01-01T24:00:00", "2023-01-01T00:00:00.",
        "2023-01-01T00:00:00+3", "x2023-01-01T00:00:00"}) {
    try {
      d.XSToNative(bad);
      ADD_FAILURE() << bad;
    } catch (const ESOAPError& e) {
      EXPECT_EQ(e.Message(), "\"" + std::string(bad) + "\" is not a valid dateTime value");
    }
  }
  EXPECT_EQ(d.NativeToXS(), "2023-12-31T10:20:30+05:30");  // unchanged by the failures
}

TEST(XSDecimal, KeepsEveryDigit) {
  TXSDecimal d;
  EXPECT_EQ(d.DecimalString(), "0");
  for (const char* good : {"12345678901234567890.0123456789", "-0.5", "+7", ".25", "3."}) {
    d.XSToNative(good);
    EXPECT_EQ(d.DecimalString(), good);
  }
  for (const char* bad : {"", "-", ".", "1,5", "1e3", " 1"}) {
    EXPECT_THROW(d.XSToNative(bad), ESOAPError) << bad;
  }
  EXPECT_EQ(d.DecimalString(), "3.");
}

TEST(TArray, CopiesShareAndClearDropsOneReference) {
  TArray<int> a;
  EXPECT_EQ(a.Length(), 0);
  a.SetLength(2);
  TArray<int> b = a;
  b[1] = 9;
  EXPECT_EQ(a[1], 9);
  b.Clear();
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(a.Length(), 2);
  try {
    a[2] = 1;
    FAIL();
  } catch (const ESOAPError& e) {
    EXPECT_EQ(e.Message(), "Array index 2 out of range (length 2)");
  }
}

TEST(XMLDocument, HoldsItsText) {
  IXMLDocumentRef doc = NewXMLDocument("<a/>");
  IXMLDocumentRef same = doc;
  same->SetXML("<b/>");
  EXPECT_EQ(doc->XML(), "<b/>");
}

}  // namespace
}  // namespace soap

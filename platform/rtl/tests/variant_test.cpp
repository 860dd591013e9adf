#include "rtl/variant.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

class VariantTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFormatSettings(TFormatSettings{}); }
};

TEST_F(VariantTest, TypeClasses) {
  struct Case {
    Variant value;
    TVarType type;
    const char* name;
  };
  const Case cases[] = {
      {Variant(), varEmpty, "Empty"},
      {Variant::Null(), varNull, "Null"},
      {Variant(std::int8_t{-1}), varShortInt, "ShortInt"},
      {Variant(std::int16_t{1}), varSmallint, "Smallint"},
      {Variant(1), varInteger, "Integer"},
      {Variant(std::int64_t{1}), varInt64, "Int64"},
      {Variant(1LL), varInt64, "Int64"},
      {Variant(std::uint8_t{1}), varByte, "Byte"},
      {Variant(std::uint16_t{1}), varWord, "Word"},
      {Variant(1u), varLongWord, "LongWord"},
      {Variant(std::uint64_t{1}), varUInt64, "UInt64"},
      {Variant(1.5f), varSingle, "Single"},
      {Variant(1.5), varDouble, "Double"},
      {Variant(Currency{15000}), varCurrency, "Currency"},
      {Variant(EncodeDate(2024, 1, 2)), varDate, "Date"},
      {Variant("texto"), varUString, "UnicodeString"},
      {Variant::NarrowString("texto"), varString, "String"},
      {Variant::WideString("texto"), varOleStr, "OleStr"},
      {Variant(true), varBoolean, "Boolean"},
      {Variant::ByteArray("\x01\x02"), varByteArray, "Array Byte"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VarType(c.value), c.type) << c.name;
    EXPECT_EQ(VarTypeAsText(c.type), c.name);
  }
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_FALSE(VarIsNull(Variant("")));
}

TEST_F(VariantTest, VarToStr) {
  struct Case {
    Variant value;
    const char* expected;
  };
  const Case cases[] = {
      {Variant::Null(), ""},
      {Variant(), ""},
      {Variant(-42), "-42"},
      {Variant(std::uint64_t{18446744073709551615ULL}), "18446744073709551615"},
      {Variant(2.5), "2,5"},
      {Variant(3.0), "3"},
      {Variant(0.1f), "0,1"},
      {Variant(Currency{12500}), "1,25"},
      {Variant(EncodeDate(2024, 2, 29)), "29/02/2024"},
      {Variant(EncodeDate(2024, 2, 29) + 0.5), "29/02/2024 12:00:00"},
      {Variant(true), "True"},
      {Variant("ação"), "ação"},
  };
  for (const Case& c : cases) EXPECT_EQ(VarToStr(c.value), c.expected) << c.expected;
}

TEST_F(VariantTest, ConversionErrorsNameBothTypes) {
  try {
    Variant("abc").AsDouble();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (UnicodeString) into type (Double)");
  }
  try {
    Variant::Null().AsInteger();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Integer)");
  }
  try {
    Variant(std::int64_t{1} << 40).AsInteger();
    FAIL();
  } catch (const EVariantOverflowError& e) {
    EXPECT_EQ(e.Message(), "Overflow while converting variant of type (Int64) into type (Integer)");
  }
  try {
    Variant("12 kg").AsInteger();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (UnicodeString) into type (Integer)");
  }
  EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
  EXPECT_THROW(Variant("31/02/2024").AsDateTime(), EVariantTypeCastError);
  EXPECT_THROW(Variant("talvez").AsBoolean(), EVariantTypeCastError);
  EXPECT_THROW(Variant("1.5").AsDouble(), EVariantTypeCastError);
}

TEST_F(VariantTest, Conversions) {
  EXPECT_DOUBLE_EQ(Variant("1,5").AsDouble(), 1.5);
  EXPECT_EQ(Variant(" 42").AsInteger(), 42);
  EXPECT_EQ(Variant("$FF").AsInteger(), 255);
  EXPECT_EQ(Variant("2,5").AsInteger(), 2);  // halves to even, as the library rounds
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(Currency{25000}).AsInteger(), 2);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant("29/02/2024 10:00:00").AsDateTime(), EncodeDate(2024, 2, 29) + 10.0 / 24);
  EXPECT_EQ(Variant(45351.0).AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(Variant("1,25").AsCurrency(), Currency{12500});
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("False").AsBoolean());
  EXPECT_TRUE(Variant("2").AsBoolean());
  EXPECT_FALSE(Variant(0.0).AsBoolean());
  EXPECT_EQ(Variant(7).AsString(), "7");
}

TEST_F(VariantTest, ByteArrayReadsOnlyAsItsBytes) {
  const Variant blob = Variant::ByteArray(std::string("a\0b", 3));
  EXPECT_EQ(VarToStr(blob), std::string("a\0b", 3));
  EXPECT_EQ(blob.RawText(), std::string("a\0b", 3));
  EXPECT_FALSE(blob.IsText());
  try {
    blob.AsDouble();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Array Byte) into type (Double)");
  }
  EXPECT_THROW(blob.AsBoolean(), EVariantTypeCastError);
  EXPECT_EQ(Variant(12).RawText(), "");
}

// Copies and moves between a text and a number keep both sides whole (the
// text and the number share one slot).
TEST_F(VariantTest, CopiesAndMovesAcrossKinds) {
  const std::string long_text(100, 'x');
  Variant a(long_text), b(2.5), c = Variant::Null();
  a = b;
  EXPECT_EQ(a, Variant(2.5));
  b = Variant(long_text);
  EXPECT_EQ(b.ToText(), long_text);
  c = std::move(b);
  EXPECT_EQ(c.ToText(), long_text);
  Variant d(std::move(c));
  EXPECT_EQ(d.ToText(), long_text);
  d = Variant(7);
  EXPECT_EQ(d.AsInteger(), 7);
  Variant e = Variant::ByteArray("zz");
  std::swap(d, e);
  EXPECT_EQ(d, Variant::ByteArray("zz"));
  EXPECT_EQ(e, Variant(7));
  EXPECT_EQ(sizeof(Variant), 40u);
}

TEST_F(VariantTest, EqualityIsSameTypeAndValue) {
  EXPECT_EQ(Variant("1"), Variant("1"));
  EXPECT_NE(Variant("1"), Variant(1));
  EXPECT_NE(Variant(1), Variant(std::int64_t{1}));
  EXPECT_NE(Variant("a"), Variant::NarrowString("a"));
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_NE(Variant::Null(), Variant());
  EXPECT_EQ(Variant(EncodeDate(2024, 1, 2)), Variant(EncodeDate(2024, 1, 2)));
  EXPECT_NE(Variant(EncodeDate(2024, 1, 2)), Variant(EncodeDate(2024, 1, 2).Value()));
}

}  // namespace
}  // namespace rtl

#include "soap/attribute_list.h"

#include <gtest/gtest.h>

#include "soap/errors.h"

namespace soap {
namespace {

TEST(AttributeList, TextAsTheRegistriesTakeIt) {
  EXPECT_EQ(AttributeList({}), "");
  EXPECT_EQ(AttributeList({{"ReturnName", "AdicionarCargaResult"}}),
            "[ReturnName=\"AdicionarCargaResult\"]");
  EXPECT_EQ(AttributeList({{"Namespace", "urn:a/b"}, {"ArrayItemName", "int"}}),
            "[Namespace=\"urn:a/b\", ArrayItemName=\"int\"]");
  EXPECT_EQ(AttributeList({{"ArrayItemName", ""}}), "[ArrayItemName=\"\"]");
}

TEST(AttributeList, QuoteInValueIsRefused) {
  try {
    AttributeList({{"Namespace", "a\"b"}});
    FAIL();
  } catch (const ESOAPError& e) {
    EXPECT_EQ(e.Message(), "The value of attribute Namespace contains a double quote");
  }
}

TEST(AttributeList, ValuesReadBack) {
  std::string text = "[Namespace=\"urn:x\", ArrayItemName=\"fields\"]";
  EXPECT_EQ(AttributeValue(text, "ArrayItemName"), "fields");
  EXPECT_EQ(AttributeValue(text, "Namespace"), "urn:x");
  EXPECT_EQ(AttributeValue(text, "ReturnName"), std::nullopt);
  EXPECT_EQ(AttributeValue("", "Namespace"), std::nullopt);
  EXPECT_EQ(AttributeValue("name[ArrayItemName=\"\"]", "ArrayItemName"), "");
  EXPECT_EQ(WithoutAttributes("name[ArrayItemName=\"x\"]"), "name");
  EXPECT_EQ(WithoutAttributes("[ArrayItemName=\"x\"]"), "");
  EXPECT_EQ(WithoutAttributes("plain"), "plain");
}

}  // namespace
}  // namespace soap

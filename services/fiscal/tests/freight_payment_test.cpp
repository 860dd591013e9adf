// The freight-payment contracts: specified flags and release of the field list.
#include <gtest/gtest.h>

#include <map>

#include "WS_PamCard.h"

namespace WS_PamCard {
namespace {

TEST(FreightPayment, FlagsFalseWhenNewAndSetByEmptyWrites) {
  requestTO request;
  fieldTO field;
  EXPECT_FALSE(request.IscontextStored());
  EXPECT_FALSE(request.IsfieldsStored());
  EXPECT_FALSE(field.IskeyStored());
  EXPECT_FALSE(field.IsvalueStored());
  request.Setcontext("");
  field.Setkey("codigo");
  EXPECT_TRUE(request.IscontextStored());
  EXPECT_FALSE(request.IsfieldsStored());
  EXPECT_TRUE(field.IskeyStored());
  EXPECT_FALSE(field.IsvalueStored());
  request.Setfields(responseTO{});
  EXPECT_TRUE(request.IsfieldsStored());
}

TEST(FreightPayment, MembersAndTheirXMLOptions) {
  const auto props = requestTO::ClassInfo().props;
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0].name, "context");
  EXPECT_EQ(props[0].xml_options, soap::kOptional | soap::kUnqualified);
  EXPECT_EQ(props[1].name, "fields");
  EXPECT_EQ(props[1].xml_options,
            soap::kOptional | soap::kUnbounded | soap::kNillable | soap::kUnqualified);
  EXPECT_EQ(props[1].type, &typeinfo::responseTO);
  EXPECT_EQ(typeinfo::responseTO.item, &typeinfo::fieldTO);
  const auto field_props = fieldTO::ClassInfo().props;
  ASSERT_EQ(field_props.size(), 2u);
  EXPECT_EQ(field_props[0].field, "Fkey");
  EXPECT_EQ(field_props[0].specified_field, "Fkey_Specified");
  EXPECT_EQ(field_props[1].field, "Fvalue");
  EXPECT_EQ(field_props[1].specified_field, "Fvalue_Specified");
}

TEST(FreightPayment, ReleasingARequestFreesItsFieldsInIndexOrder) {
  std::map<const soap::TRemotable*, int> index;
  std::vector<int> order;
  soap::TRemotable::SetReleaseHook([&](const soap::TRemotable* object) {
    auto it = index.find(object);
    order.push_back(it == index.end() ? -1 : it->second);
  });
  responseTO fields;
  {
    auto request = std::make_unique<requestTO>();
    index[request.get()] = 99;
    fields.SetLength(3);
    for (int i = 0; i < 3; ++i) {
      fields[i] = std::make_unique<fieldTO>();
      index[fields[i].get()] = i;
    }
    request->Setfields(fields);
  }
  soap::TRemotable::SetReleaseHook({});
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 99}));
  ASSERT_EQ(fields.Length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fields[i], nullptr);
}

}  // namespace
}  // namespace WS_PamCard

// Test helpers for the bindings of the transport-management ports: arrays of
// contracts built from a list, the parameter registrations an operation made,
// and where a parameter of one name is registered across a port's operations.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "soap/attribute_list.h"
#include "soap/invoke_registry.h"
#include "soap/remotable.h"
#include "soap/type_info.h"

namespace soap::testing {

// An array of T holding `items`, in order.
template <typename T, typename Item>
TArray<std::unique_ptr<T>> Items(std::vector<std::unique_ptr<Item>> items) {
  TArray<std::unique_ptr<T>> array;
  array.SetLength(static_cast<int>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) array[static_cast<int>(i)] = std::move(items[i]);
  return array;
}

// What a parameter registers: name, namespace (empty: none), item name and
// XML options.
struct ParamRegistration {
  std::string name, ns, items;
  int options;
};
using ParamCases = std::vector<std::pair<std::string, std::vector<ParamRegistration>>>;

// Expects each operation of `cases` to have registered exactly its listed
// parameters, in order, and then its result element.
inline void ExpectParams(const TInvokableRegistry& inv, const TInterfaceInfo& port,
                         const ParamCases& cases) {
  for (const auto& [op, expected] : cases) {
    const auto method = inv.MethodInfo(port, op);
    ASSERT_TRUE(method) << op;
    ASSERT_EQ(method->params.size(), expected.size() + 1) << op;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const ParamRegistration& want = expected[k];
      const TParamRegistration& got = method->params[k];
      EXPECT_EQ(got.internal_name, want.name) << op;
      std::vector<Attribute> attributes;
      if (!want.ns.empty()) attributes.push_back({"Namespace", want.ns});
      if (!want.items.empty()) attributes.push_back({"ArrayItemName", want.items});
      EXPECT_EQ(got.namespace_attributes, AttributeList(attributes)) << op << "." << want.name;
      EXPECT_EQ(got.xml_options, want.options) << op << "." << want.name;
    }
    EXPECT_EQ(method->params.back().internal_name, op + "Result");
  }
}

// For each parameter named `name` of the port's operations, the namespace it
// is registered in ("none" where it has no registration), counted; an int
// parameter of that name is expected to have none.
inline std::map<std::string, int> WhereRegistered(const TInvokableRegistry& inv,
                                                  const TInterfaceInfo& port,
                                                  const std::string& name) {
  std::map<std::string, int> where_count;
  for (const TMethodInfo& m : port.methods) {
    for (const TParamInfo& p : m.params) {
      if (p.name != name) continue;
      const auto method = inv.MethodInfo(port, m.name);
      std::string where = "none";
      for (const TParamRegistration& r : method->params) {
        if (r.internal_name == name) {
          where = AttributeValue(r.namespace_attributes, "Namespace").value_or("?");
        }
      }
      if (p.type == &kIntegerInfo) {
        EXPECT_EQ(where, "none") << m.name;
      }
      ++where_count[where];
    }
  }
  return where_count;
}

}  // namespace soap::testing

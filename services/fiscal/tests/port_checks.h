// Test checks shared by the fiscal-document ports' tests (NF-e, CT-e, MDF-e):
// the type registrations of a run of groups, each operation's method and
// result registration, the members of the contracts a registration holds, and
// the guard of a binding's initialization.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "call_counts.h"
#include "soap/attribute_list.h"
#include "soap/call_log.h"
#include "soap/registries.h"

namespace fiscal_testing {

// The namespaces of the transport-management ports, from the roots the build
// gave.
inline const std::string kDataContracts = std::string(OST_SOAP_DATA_CONTRACT_ROOT) + "2004/07/";
inline const std::string kService = OST_SOAP_SERVICE_ROOT;
inline const std::string kEnvelopes = kDataContracts + "ZEZ.WebService";
inline const std::string kArrays =
    std::string(OST_SOAP_SERIALIZATION_ROOT) + "2003/10/Serialization/Arrays";
inline const std::string kMessage = std::string(OST_SOAP_SERIALIZATION_ROOT) + "Message";

// A data-contract namespace by its path.
inline std::string Ns(const std::string& path) { return kDataContracts + path; }

// Expects `log` to open with the three port-type calls of `port`: namespace
// ServiceRoot and encoding "utf-8", the default action, document style.
inline void ExpectPortTypeCalls(const std::vector<std::string>& log, const std::string& port) {
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "RegisterInterface(" + port + ", " + soap::Quoted(kService) +
                        ", \"utf-8\", \"\", \"\")");
  EXPECT_EQ(log[1], "RegisterDefaultSOAPAction(" + port + ", " +
                        soap::Quoted(kService + port + "/%operationName%") + ")");
  EXPECT_EQ(log[2], "RegisterInvokeOptions(" + port + ", ioDocument)");
}

// A contract's class, not the runtime's dateTime or decimal class.
inline bool IsContract(const soap::TTypeInfo* t) {
  return t->kind == soap::TypeKind::kClass && t != &soap::kTXSDateTimeInfo &&
         t != &soap::kTXSDecimalInfo;
}

// Arrays and enumerations, classes (type and element) and item names of one
// group of type registrations.
using GroupFigures = std::tuple<int, int, int>;

// Expects the groups to follow one another in `log` from `first` and to end
// with it.
inline void ExpectGroups(const std::vector<std::string>& log, std::size_t first,
                         const std::vector<GroupFigures>& groups) {
  std::size_t at = first;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto [infos, classes, items] = groups[g];
    const std::size_t end = at + infos + classes + items;
    std::map<std::string, int> want;
    if (infos) want["RegisterXSInfo"] = infos;
    if (classes) want["RegisterXSClass"] = classes;
    if (items) want["RegisterExternalPropName"] = items;
    EXPECT_EQ(CountCalls(log, at, end), want) << "group " << g + 1;
    at = end;
  }
  EXPECT_EQ(at, log.size());
}

// An operation and the XML name of its result envelope (empty: not checked).
using Operation = std::pair<std::string, std::string>;

// Expects the port's operations to be `operations` in slot order, each with
// the action `service` + port + "/" + its name, its result element "<op>Result"
// with options 5, the result's parameter registration in `envelopes` with
// options 4, and its result type registered under the envelope's XML name.
inline void ExpectOperations(const soap::TInvokableRegistry& inv,
                             const soap::TRemotableClassRegistry& rem,
                             const soap::TInterfaceInfo& port, const std::string& service,
                             const std::string& envelopes,
                             const std::vector<Operation>& operations) {
  EXPECT_EQ(inv.Namespace(port), service);
  ASSERT_EQ(port.methods.size(), operations.size());
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const auto& [op, envelope] = operations[i];
    EXPECT_EQ(port.methods[i].name, op);
    EXPECT_EQ(inv.SOAPAction(port, op), service + std::string(port.name) + "/" + op);
    const auto method = inv.MethodInfo(port, op);
    ASSERT_TRUE(method) << op;
    EXPECT_EQ(method->xml_options, 5) << op;
    EXPECT_EQ(method->return_attributes, soap::AttributeList({{"ReturnName", op + "Result"}}));
    ASSERT_FALSE(method->params.empty()) << op;
    const soap::TParamRegistration& result = method->params.back();
    EXPECT_EQ(result.internal_name, op + "Result");
    EXPECT_EQ(result.namespace_attributes, soap::AttributeList({{"Namespace", envelopes}}));
    EXPECT_EQ(result.xml_options, 4) << op;
    if (envelope.empty()) continue;
    const auto xsd = rem.XSDInfo(*port.methods[i].result);
    ASSERT_TRUE(xsd) << op;
    EXPECT_EQ(std::tie(xsd->name_space, xsd->xml_name), std::tie(envelopes, envelope)) << op;
  }
}

// The contracts (type classes) that `registration` registers on fresh
// registries and their members; expects every member optional and every
// string, array and contract member nillable, as in every transport-management
// port but the cargo port's booking contracts.
inline std::pair<int, int> ContractsAndMembers(soap::Registration registration) {
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  registration(inv, rem);
  int contracts = 0, members = 0;
  for (const soap::TRemRegEntry& e : rem.Entries()) {
    if (!IsContract(e.info)) continue;
    const auto* cls = static_cast<const soap::TClassInfo*>(e.info);
    if (cls->parent != &soap::kTRemotableInfo) continue;
    ++contracts;
    for (const soap::TPropInfo& p : cls->props) {
      ++members;
      EXPECT_TRUE(p.Optional()) << e.name << "." << p.name;
      if (p.type->kind == soap::TypeKind::kString || p.type->kind == soap::TypeKind::kDynArray ||
          IsContract(p.type)) {
        EXPECT_EQ(p.xml_options & 4, 4) << e.name << "." << p.name;
      }
    }
  }
  return {contracts, members};
}

// The member of `cls` named `name`; a missing member throws.
inline const soap::TPropInfo& Member(const soap::TClassInfo& cls, std::string_view name) {
  for (const soap::TPropInfo& p : cls.props) {
    if (p.name == name) return p;
  }
  throw std::runtime_error(std::string(cls.name) + " has no member " + std::string(name));
}

// Expects each contract class of `declared` to be created with its own class
// and with every presence test false.
inline void ExpectNewContractsStoreNothing(std::span<const soap::TDeclaredType> declared) {
  for (const soap::TDeclaredType& t : declared) {
    if (t.create == nullptr) continue;
    std::unique_ptr<soap::TRemotable> object(t.create());
    EXPECT_EQ(&object->ClassType(), t.info);
    for (const soap::TPropInfo& p : static_cast<const soap::TClassInfo*>(t.info)->props) {
      EXPECT_FALSE(p.is_stored(*object)) << t.info->name << "." << p.name;
    }
  }
}

// Expects the initialization to add `calls` lines to the process's log once,
// however often it runs, with the finalization re-arming the guard without
// unregistering `port`.
inline void ExpectGuardRegistersOnce(void (*initialization)(), void (*finalization)(),
                                     const soap::TInterfaceInfo& port, std::size_t calls) {
  const soap::RegistryRecorder recorder;
  const std::size_t before = recorder.Size();
  initialization();
  EXPECT_EQ(recorder.Size(), before + calls);
  initialization();
  finalization();
  initialization();
  EXPECT_EQ(recorder.Size(), before + calls);
  EXPECT_TRUE(soap::InvRegistry().Registered(port));
  finalization();
  finalization();
}

}  // namespace fiscal_testing

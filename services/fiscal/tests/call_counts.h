// Test helpers for the transport-management ports' registrations: the number of
// calls of each kind (RegisterXSClass, RegisterParamInfo, ...) that a call log
// holds over a range of positions, and what each type registration registers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "soap/registries.h"

namespace fiscal_testing {

// Calls by kind in log[first, last); a range past the end stops at the end.
inline std::map<std::string, int> CountCalls(const std::vector<std::string>& log, std::size_t first,
                                             std::size_t last) {
  std::map<std::string, int> counts;
  for (std::size_t i = first; i < std::min(last, log.size()); ++i) {
    ++counts[log[i].substr(0, log[i].find('('))];
  }
  return counts;
}

// The call and its first argument (a type's or port's name) of a log line.
inline std::pair<std::string, std::string> KindAndSubject(const std::string& line) {
  const std::size_t open = line.find('(');
  const std::size_t end = line.find_first_of(",)", open);
  return {line.substr(0, open), line.substr(open + 1, end - open - 1)};
}

// What a type registration registers.
enum class TypeCall { kArray, kEnumeration, kContract, kElement, kItemName };

// The type registrations that `registration` makes on fresh registries, in
// call order; a contract is a type class, an element an element class. The
// port type's, methods' and parameters' calls are left out.
inline std::vector<TypeCall> TypeCalls(soap::Registration registration) {
  soap::CallLog log;
  soap::TInvokableRegistry inv(&log);
  soap::TRemotableClassRegistry rem(&log);
  registration(inv, rem);
  const std::vector<soap::TRemRegEntry> entries = rem.Entries();
  std::size_t next = 2;  // past the runtime's own dateTime and decimal
  std::vector<TypeCall> calls;
  for (const std::string& line : log.Lines()) {
    const std::string kind = KindAndSubject(line).first;
    if (kind == "RegisterExternalPropName") {
      calls.push_back(TypeCall::kItemName);
    } else if (kind == "RegisterXSInfo" || kind == "RegisterXSClass") {
      const soap::TTypeInfo* info = entries.at(next++).info;
      if (info->kind == soap::TypeKind::kEnumeration) {
        calls.push_back(TypeCall::kEnumeration);
      } else if (info->kind == soap::TypeKind::kDynArray) {
        calls.push_back(TypeCall::kArray);
      } else {
        calls.push_back(static_cast<const soap::TClassInfo*>(info)->parent == &soap::kTRemotableInfo
                            ? TypeCall::kContract
                            : TypeCall::kElement);
      }
    }
  }
  return calls;
}

// Arrays, enumerations, contracts, elements and item names among
// calls[first, last).
using TypeFigures = std::vector<int>;
inline TypeFigures CountTypeCalls(const std::vector<TypeCall>& calls, std::size_t first,
                                  std::size_t last) {
  TypeFigures figures(5);
  for (std::size_t i = first; i < std::min(last, calls.size()); ++i) {
    ++figures[static_cast<std::size_t>(calls[i])];
  }
  return figures;
}

}  // namespace fiscal_testing

// Test helper for the transport-management ports' registrations: the number of
// calls of each kind (RegisterXSClass, RegisterParamInfo, ...) that a call log
// holds over a range of positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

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

}  // namespace fiscal_testing

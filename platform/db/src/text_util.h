// Small helpers of the dataset layer: splitting of "A;B" field lists and a
// scope guard. Text comparison and case mapping come from the runtime.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/text.h"

namespace db::detail {

// "A; B;C" -> {"A", "B", "C"}; empty parts are dropped.
inline std::vector<std::string> SplitFieldNames(std::string_view names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string_view::npos) end = names.size();
    std::string part = rtl::Trim(names.substr(start, end - start));
    if (!part.empty()) out.push_back(std::move(part));
    start = end + 1;
  }
  return out;
}

// A scope guard: runs `f` when it goes out of scope.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace db::detail

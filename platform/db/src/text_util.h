// Small text helpers of the dataset layer: ASCII case-insensitive
// comparison of names, upper-casing of UTF-8 text for case-insensitive
// searches, and splitting of "A;B" field lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::detail {

bool SameText(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view text);
// Upper case for ASCII and the Latin-1 letters (à..þ), which covers the
// system's Portuguese and Spanish texts.
std::string UpperText(std::string_view text);
// "A; B;C" -> {"A", "B", "C"}; empty parts are dropped.
std::vector<std::string> SplitFieldNames(std::string_view names);
std::string_view Trim(std::string_view text);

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

// TStrings: the lines of a statement (a query's SQL, an update object's
// insert, modify and delete statements). A list of text lines like the
// runtime's string list that tells its owner when it changes, so that a
// query reparses its params and prepares again only after a change.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/string_list.h"

namespace db {

class TStrings {
 public:
  int Count() const { return lines_.Count(); }
  const std::string& operator[](int index) const { return lines_[index]; }
  const std::string& Strings(int index) const { return lines_[index]; }
  void SetStrings(int index, std::string line);
  int Add(std::string line);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear();
  void AddStrings(const TStrings& other);
  void Assign(const TStrings& other);
  int IndexOf(std::string_view line) const { return lines_.IndexOf(line); }
  // All lines, each followed by "\n".
  std::string Text() const { return lines_.Text(); }
  void SetText(std::string_view text);
  const std::vector<std::string> Lines() const { return lines_.Lines(); }
  // Grows by one at every change.
  std::uint64_t Version() const { return version_; }

  std::function<void()> OnChange;

 private:
  void Changed();
  rtl::TStringList lines_;
  std::uint64_t version_ = 0;
};

}  // namespace db

// TStringList: the class library's list of text lines, with an optional
// object pointer per line (not owned), name=value access, sorting and the
// duplicates rule. Used for SQL statement lines, parameter lists, memo lines
// and list items throughout the system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum class Duplicates { Ignore, Accept, Error };

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const;
  const std::string& Strings(int index) const { return (*this)[index]; }
  void SetStrings(int index, std::string value);
  void* Objects(int index) const;
  void SetObjects(int index, void* object);

  // Adds a line; in a sorted list it goes to its sorted place. Returns its index
  // (for an ignored duplicate, the index of the line already there).
  int Add(std::string line);
  int AddObject(std::string line, void* object);
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear();
  void Assign(const TStringList& other) { *this = other; }
  void AddStrings(const TStringList& other);

  int IndexOf(std::string_view line) const;
  int IndexOfObject(const void* object) const;

  // All lines, each followed by a line break ("\n").
  std::string Text() const;
  // Replaces the lines by those of `text`, split at CR LF, LF or CR.
  void SetText(std::string_view text);

  // name=value access: the name is the text before the first '='; looked up
  // without regard to case (accented letters included), as the class library does.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(std::string_view name) const;
  // Sets the value of `name`; an empty value deletes the line.
  void SetValues(std::string_view name, std::string_view value);
  int IndexOfName(std::string_view name) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  void Sort();
  rtl::Duplicates DuplicatesRule() const { return duplicates_; }
  void SetDuplicates(rtl::Duplicates rule) { duplicates_ = rule; }
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool value);

  const std::vector<std::string> Lines() const;

 private:
  struct Item {
    std::string text;
    void* object = nullptr;
  };
  int Compare(std::string_view a, std::string_view b) const;
  // Binary search in a sorted list: true when found, `index` the place.
  bool Find(std::string_view line, int& index) const;
  void CheckIndex(int index) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
  rtl::Duplicates duplicates_ = rtl::Duplicates::Ignore;
};

}  // namespace rtl

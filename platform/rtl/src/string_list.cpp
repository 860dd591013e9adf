// TStringList as the class library behaves: index errors and the duplicates
// error carry the library's texts.
#include "rtl/string_list.h"

#include <algorithm>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace rtl {
namespace {

int CompareNoCase(std::string_view a, std::string_view b) { return AnsiCompareText(a, b); }

}  // namespace

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::SetStrings(int index, std::string value) {
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)].text = std::move(value);
}

void* TStringList::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::SetObjects(int index, void* object) {
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)].object = object;
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
  if (case_sensitive_) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return CompareNoCase(a, b);
}

bool TStringList::Find(std::string_view line, int& index) const {
  int lo = 0;
  int hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(items_[static_cast<std::size_t>(mid)].text, line);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != rtl::Duplicates::Accept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::Add(std::string line) { return AddObject(std::move(line), nullptr); }

int TStringList::AddObject(std::string line, void* object) {
  if (!sorted_) {
    items_.push_back({std::move(line), object});
    return Count() - 1;
  }
  int index = 0;
  if (Find(line, index)) {
    if (duplicates_ == rtl::Duplicates::Ignore) return index;
    if (duplicates_ == rtl::Duplicates::Error) {
      throw EStringListError("String list does not allow duplicates");
    }
  }
  items_.insert(items_.begin() + index, Item{std::move(line), object});
  return index;
}

void TStringList::Insert(int index, std::string line) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  items_.insert(items_.begin() + index, Item{std::move(line), nullptr});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::AddStrings(const TStringList& other) {
  for (const Item& item : other.items_) AddObject(item.text, item.object);
}

int TStringList::IndexOf(std::string_view line) const {
  if (sorted_) {
    int index = 0;
    return Find(line, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (Compare(items_[static_cast<std::size_t>(i)].text, line) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const void* object) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<std::size_t>(i)].object == object) return i;
  }
  return -1;
}

std::string TStringList::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text;
    out += '\n';
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  items_.clear();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      items_.push_back({std::string(text.substr(start, i - start)), nullptr});
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) items_.push_back({std::string(text.substr(start)), nullptr});
  if (sorted_) Sort();
}

std::string TStringList::Names(int index) const {
  const std::string& line = (*this)[index];
  std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& line = (*this)[index];
  std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = items_[static_cast<std::size_t>(i)].text;
    std::size_t eq = line.find('=');
    if (eq != std::string::npos && CompareNoCase(std::string_view(line).substr(0, eq), name) == 0) {
      return i;
    }
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (i >= 0) {
    items_[static_cast<std::size_t>(i)].text = std::move(line);
  } else {
    Add(std::move(line));
  }
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    sorted_ = true;
    Sort();
  } else {
    sorted_ = sorted;
  }
}

void TStringList::SetCaseSensitive(bool value) {
  case_sensitive_ = value;
  if (sorted_) Sort();
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

const std::vector<std::string> TStringList::Lines() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const Item& item : items_) out.push_back(item.text);
  return out;
}

}  // namespace rtl

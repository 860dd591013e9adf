// Statement lines with change notification.
#include "db/strings.h"

namespace db {

void TStrings::Changed() {
  ++version_;
  if (OnChange) OnChange();
}

void TStrings::SetStrings(int index, std::string line) {
  lines_.SetStrings(index, std::move(line));
  Changed();
}

int TStrings::Add(std::string line) {
  int index = lines_.Add(std::move(line));
  Changed();
  return index;
}

void TStrings::Insert(int index, std::string line) {
  lines_.Insert(index, std::move(line));
  Changed();
}

void TStrings::Delete(int index) {
  lines_.Delete(index);
  Changed();
}

void TStrings::Clear() {
  lines_.Clear();
  Changed();
}

void TStrings::AddStrings(const TStrings& other) {
  for (int i = 0; i < other.Count(); ++i) lines_.Add(other[i]);
  Changed();
}

void TStrings::Assign(const TStrings& other) {
  lines_.Clear();
  AddStrings(other);
}

void TStrings::SetText(std::string_view text) {
  lines_.SetText(text);
  Changed();
}

}  // namespace db

// The grid pack's editors.
#include "vcl/cxeditors.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "spin_detail.h"
#include "vcl/comctrls.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {

namespace {
constexpr const char* kDateMask = "!99/99/9999;1;_";

bool BlankText(const std::string& text) {
  return text.find_first_not_of(" /") == std::string::npos;
}
}  // namespace

double TcxDBDateEdit::Date() const {
  db::TField* field = Field();
  return field != nullptr && !field->IsNull() ? field->AsDateTime() : 0;
}

std::string TcxDBDateEdit::FieldText(const db::TField& field, bool editing) const {
  if (!editing || field.IsNull()) return TDBEdit::FieldText(field, editing);
  return DayCountToText(field.AsDateTime());
}

void TcxDBDateEdit::StoreFieldText(db::TField& field, const std::string& text) {
  if (BlankText(text)) {
    field.Clear();
    return;
  }
  double date = 0;
  if (!TextToDayCount(text, date)) throw rtl::EConvertError(vcl::text::InvalidDate(text));
  field.SetAsDateTime(date);
}

std::string TcxDBDateEdit::FieldEditMask(const db::TField&) const { return kDateMask; }

int TcxDBSpinEdit::Limita(long long value) const {
  return detail::SpinBound(value, min_value_, max_value_);
}

void TcxDBSpinEdit::StoreFieldText(db::TField& field, const std::string& text) {
  const std::string trimmed = rtl::Trim(text);
  if (trimmed.empty()) {
    field.Clear();
    return;
  }
  char* end = nullptr;
  const long long value = std::strtoll(trimmed.c_str(), &end, 10);
  if (end == trimmed.c_str() || *end != '\0') {
    throw rtl::NotValidError(trimmed, "integer value");
  }
  field.SetAsInteger(Limita(value));
}

void TcxDBSpinEdit::KeyDown(Word& key, TShiftState shift) {
  if (key != VK_UP && key != VK_DOWN) {
    TDBEdit::KeyDown(key, shift);
    return;
  }
  TWinControl::KeyDown(key, shift);
  if (key == 0) return;
  const bool up = key == VK_UP;
  key = 0;
  db::TField* field = Field();
  if (field == nullptr || ReadOnly() || !binding_.Edit()) return;
  const std::string current = rtl::Trim(Text());
  // The field's number (a stored fraction is cut), or the typed one; the
  // lower bound when there is none.
  long long value = min_value_;
  if (!binding_.IsModified()) {
    if (!field->IsNull()) value = static_cast<long long>(field->AsFloat());
  } else {
    char* end = nullptr;
    const long long typed = std::strtoll(current.c_str(), &end, 10);
    if (!current.empty() && *end == '\0') value = typed;
  }
  const int next = Limita(value + (up ? increment_ : -increment_));
  field->SetAsInteger(next);
}

void TcxDBSpinEdit::KeyPress(char32_t& key) {
  if (!detail::SpinAcceptsChar(key)) {
    TWinControl::KeyPress(key);
    if (key != 0) Application().Beep();
    key = 0;
    return;
  }
  TDBEdit::KeyPress(key);
}

void TcxDBRadioGroup::Click() {
  if (properties_.OnChange) properties_.OnChange(this);
  TDBRadioGroup::Click();
}

void TcxDBRadioGroup::AddItem(const std::string& caption, const std::string& value) {
  // Values line up with the items: fill the values of items added earlier.
  while (Values().Count() < Items().Count()) Values().Add(Items()[Values().Count()]);
  Items().Add(caption);
  Values().Add(value);
}

}  // namespace vcl

namespace vcl {

TcxTimeEdit::TcxTimeEdit() : TDateTimePicker("!90:00:00;1;_") {}

bool TcxTimeEdit::TextToValue(const std::string& text, double& value) const {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
  const std::optional<rtl::TDateTime> time = rtl::TryEncodeTime(h, m, s, 0);
  if (!time) return false;
  value = time->Value();
  return true;
}

std::string TcxTimeEdit::ValueToText(double value) const {
  std::uint16_t h = 0, m = 0, s = 0, ms = 0;
  rtl::DecodeTime(rtl::TDateTime(value), h, m, s, ms);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", unsigned(h), unsigned(m), unsigned(s));
  return buffer;
}

std::string TcxTimeEdit::InvalidText(const std::string& text) const {
  return vcl::text::InvalidTime(text);
}

}  // namespace vcl

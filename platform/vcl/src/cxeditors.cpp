// The grid pack's editors.
#include "vcl/cxeditors.h"

#include <cstdio>
#include <optional>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "vcl/comctrls.h"
#include "vcl/errors.h"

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

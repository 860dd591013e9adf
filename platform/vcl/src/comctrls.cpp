// Page control and tab sheets, tool buttons, the date picker and day counts.
#include "vcl/comctrls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/utf8.h"
#include "text_detail.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {

using detail::FromChars;
using detail::ToChars;

// ---- tab sheets ----

// Normally done by BeforeDestruction; a sheet deleted without the deleter
// still leaves its page control.
TTabSheet::~TTabSheet() {
  if (page_control_ != nullptr) page_control_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == page_control_) return;
  if (page_control_ != nullptr) page_control_->RemovePage(this);
  page_control_ = control;
  if (control != nullptr) {
    SetParent(control);
    control->InsertPage(this);
  }
}

void TTabSheet::SetTabVisible(bool value) {
  tab_visible_ = value;
  if (!value && page_control_ != nullptr && page_control_->ActivePage() == this) {
    // The platform moves to the next page with a visible tab.
    TTabSheet* next = nullptr;
    for (int i = 0; i < page_control_->PageCount(); ++i) {
      TTabSheet* page = page_control_->Pages(i);
      if (page != this && page->TabVisible()) {
        next = page;
        break;
      }
    }
    page_control_->SetActivePage(next);
  }
}

int TTabSheet::PageIndex() const {
  if (page_control_ == nullptr) return -1;
  for (int i = 0; i < page_control_->PageCount(); ++i) {
    if (page_control_->Pages(i) == this) return i;
  }
  return -1;
}

void TTabSheet::BeforeDestruction() {
  if (!Destroying() && page_control_ != nullptr) page_control_->RemovePage(this);
  TWinControl::BeforeDestruction();
}

// ---- page control ----

TPageControl::TPageControl() { SetTabStop(true); }

// Sheets may outlive their page control (freed before them, or owned
// elsewhere): they are left without one.
TPageControl::~TPageControl() {
  for (TTabSheet* page : pages_) page->page_control_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError(text::ListIndexError(index));
  return pages_[static_cast<std::size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->page_control_ = this;
  // Only the active page is visible.
  if (active_page_ == nullptr) {
    active_page_ = page;
    page->TControl::SetVisible(true);
  } else {
    page->TControl::SetVisible(false);
  }
}

void TPageControl::RemovePage(TTabSheet* page) {
  std::erase(pages_, page);
  page->page_control_ = nullptr;
  if (active_page_ == page) {
    active_page_ = nullptr;
    for (TTabSheet* p : pages_) {
      if (p->TabVisible()) {
        SetActivePage(p);
        break;
      }
    }
  }
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page != nullptr && page->page_control_ != this) return;
  if (page == active_page_) return;
  TTabSheet* old = active_page_;
  TCustomForm* form = GetParentForm(this);
  bool focus_inside = form != nullptr && old != nullptr && form->ActiveControl() != nullptr &&
                      old->ContainsControl(form->ActiveControl());
  if (page != nullptr) page->TControl::SetVisible(true);
  active_page_ = page;
  if (focus_inside) {
    // The focus leaves the page being hidden for the new page's first control.
    TWinControl* next =
        page != nullptr ? page->FindNextControl(nullptr, true, true, false) : nullptr;
    if (next == nullptr) next = CanFocus() ? this : nullptr;
    if (next != nullptr && form->Visible()) {
      next->SetFocus();
    } else {
      form->SetActiveControl(next);
    }
  }
  if (old != nullptr) old->TControl::SetVisible(false);
  if (page != nullptr && page->OnShow) page->OnShow(page);
}

int TPageControl::ActivePageIndex() const {
  return active_page_ != nullptr ? active_page_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TPageControl::UserPick(const std::string& item) {
  TTabSheet* wanted = nullptr;
  for (TTabSheet* page : pages_) {
    if (page->TabVisible() && (page->Caption() == item || page->Name() == item)) wanted = page;
  }
  if (wanted == nullptr) {
    throw EUiError(text::HasNo(Name(), "TPageControl", "visible tab", item));
  }
  if (wanted == active_page_) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(wanted);
  if (OnChange) OnChange(this);
}

void TPageControl::DumpProperties(DumpWriter& out) const {
  if (active_page_ != nullptr) out.Value("activepage", active_page_->Name());
}

// ---- tool button ----

void TToolButton::Click() {
  if (style_ == TToolButtonStyle::tbsCheck) down_ = !down_;
  TGraphicControl::Click();
}

// ---- day counts ----

double EncodeDayCount(int year, int month, int day) {
  return rtl::EncodeDate(year, month, day).Value();
}

void DecodeDayCount(double date, int& year, int& month, int& day) {
  std::uint16_t y = 0, m = 0, d = 0;
  rtl::DecodeDate(rtl::TDateTime(date), y, m, d);
  year = y;
  month = m;
  day = d;
}

std::string DayCountToText(double date) {
  int y = 0, m = 0, d = 0;
  DecodeDayCount(date, y, m, d);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d, m, y);
  return buffer;
}

bool TextToDayCount(const std::string& text, double& date) {
  int d = 0, m = 0, y = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3) return false;
  const std::optional<rtl::TDateTime> encoded = rtl::TryEncodeDate(y, m, d);
  if (!encoded) return false;
  date = encoded->Value();
  return true;
}

// ---- date picker ----

TDateTimePicker::TDateTimePicker() : TDateTimePicker("!99/99/9999;1;_") {}

TDateTimePicker::TDateTimePicker(const std::string& mask) : mask_(mask), text_(mask_.EmptyText()) {
  SetTabStop(true);
  SetColor(clWindow);
}

std::string TDateTimePicker::Text() const { return rtl::Utf8Encode(text_); }

double TDateTimePicker::Date() const {
  double date = 0;
  return TextToValue(Text(), date) ? date : 0;
}

bool TDateTimePicker::TextToValue(const std::string& text, double& value) const {
  return TextToDayCount(text, value);
}

std::string TDateTimePicker::ValueToText(double value) const { return DayCountToText(value); }

std::string TDateTimePicker::InvalidText(const std::string& text) const {
  return text::InvalidDate(text);
}

void TDateTimePicker::SetDate(double date) {
  std::u32string text = date > 0 ? mask_.Format(ToChars(ValueToText(date))) : mask_.EmptyText();
  caret_ = 0;
  modified_ = false;
  if (text == text_) return;
  text_ = std::move(text);
  Change();
}

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}

void TDateTimePicker::Edit(std::u32string text, int caret) {
  caret_ = caret;
  if (text == text_) return;
  text_ = std::move(text);
  modified_ = true;
  Change();
}

void TDateTimePicker::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  switch (key) {
    case VK_LEFT:
      caret_ = std::max(0, mask_.PreviousEditable(caret_));
      break;
    case VK_RIGHT:
      caret_ = mask_.NextEditable(std::min(caret_ + 1, mask_.Length()));
      break;
    case VK_HOME:
      caret_ = 0;
      break;
    case VK_END:
      caret_ = mask_.Length();
      break;
    case VK_DELETE: {
      std::u32string text = text_;
      int caret = caret_;
      mask_.Delete(text, caret, 0);
      Edit(std::move(text), caret);
      break;
    }
    default:
      break;
  }
}

void TDateTimePicker::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || key == U'\r' || key == 0x1B || key == U'\t') return;
  std::u32string text = text_;
  int caret = caret_;
  if (key == 8) {
    mask_.Backspace(text, caret, 0);
  } else if (!mask_.TypeChar(text, caret, 0, key)) {
    Application().Beep();
    return;
  }
  Edit(std::move(text), caret);
}

void TDateTimePicker::DoExit() {
  double date = 0;
  if (modified_ && text_ != mask_.EmptyText() && !TextToValue(Text(), date)) {
    throw rtl::EConvertError(InvalidText(Text()));
  }
  TWinControl::DoExit();
}

void TDateTimePicker::DumpProperties(DumpWriter& out) const {
  out.Value("text", Text());
  if (show_checkbox_ && !checked_) out.Flag("unchecked");
}

}  // namespace vcl

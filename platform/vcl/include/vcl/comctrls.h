// Common controls: page control with tab sheets, tool bar with tool
// buttons, and the date picker.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/controls.h"
#include "vcl/mask.h"

namespace vcl {

class TPageControl;
using TTabChangingEvent = std::function<void(TObject* sender, bool& allow_change)>;

// A page of a page control. Only the active page is visible; OnShow fires
// each time the sheet becomes the shown page, from code or by the user.
class TTabSheet : public TWinControl {
 public:
  ~TTabSheet() override;
  const char* ClassName() const override { return "TTabSheet"; }
  TPageControl* PageControl() const { return page_control_; }
  // Adds the sheet to `control`'s pages (and makes it the sheet's parent).
  void SetPageControl(TPageControl* control);
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool value);
  // Position among the pages, or -1.
  int PageIndex() const;

  TNotifyEvent OnShow;

 protected:
  void BeforeDestruction() override;

 private:
  friend class TPageControl;
  TPageControl* page_control_ = nullptr;
  bool tab_visible_ = true;
};

class TPageControl : public TWinControl {
 public:
  TPageControl();
  ~TPageControl() override;
  const char* ClassName() const override { return "TPageControl"; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return active_page_; }
  // Changes the page from code: no OnChanging / OnChange, as on the platform.
  // A focus inside the old page moves to the new one.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The user picks a tab (by caption or sheet name): OnChanging may refuse,
  // then the page changes and OnChange fires.
  void UserPick(const std::string& item) override;
  void DumpProperties(DumpWriter& out) const override;

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_page_ = nullptr;
};

class TToolBar : public TWinControl {
 public:
  const char* ClassName() const override { return "TToolBar"; }
  int ButtonWidth() const { return button_width_; }
  void SetButtonWidth(int w) { button_width_ = w; }
  int ButtonHeight() const { return button_height_; }
  void SetButtonHeight(int h) { button_height_ = h; }
  bool ShowCaptions() const { return show_captions_; }
  void SetShowCaptions(bool value) { show_captions_ = value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool value) { flat_ = value; }

 private:
  int button_width_ = 23;
  int button_height_ = 22;
  bool show_captions_ = false;
  bool flat_ = false;
};

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
 public:
  const char* ClassName() const override { return "TToolButton"; }
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle style) { style_ = style; }
  bool Down() const { return down_; }
  void SetDown(bool value) { down_ = value; }
  // Check-style buttons toggle Down, then OnClick fires.
  void Click() override;

 private:
  TToolButtonStyle style_ = TToolButtonStyle::tbsButton;
  bool down_ = false;
};

// A date entry control (not an edit box). Date is a day count from
// 30/12/1899 (0: empty); the text reads "dd/mm/yyyy" and is typed through
// the mask "!99/99/9999;1;_".
class TDateTimePicker : public TWinControl {
 public:
  TDateTimePicker();
  const char* ClassName() const override { return "TDateTimePicker"; }
  double Date() const;
  // Sets the date from code (0 empties it); OnChange fires when it changed.
  void SetDate(double date);
  // The text as shown, with blanks where nothing was typed.
  std::string Text() const override;
  bool ShowCheckbox() const { return show_checkbox_; }
  void SetShowCheckbox(bool value) { show_checkbox_ = value; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value) { checked_ = value; }

  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  // Leaving with a typed text that is not a date raises EConvertError and
  // keeps the focus.
  void DoExit() override;
  void DumpProperties(DumpWriter& out) const override;

  TNotifyEvent OnChange;

 protected:
  // A control of the same kind over another value: `mask` types its text,
  // and the three hooks below convert between text and value.
  explicit TDateTimePicker(const std::string& mask);
  virtual void Change();
  // The value of a typed text; false when the text is not one.
  virtual bool TextToValue(const std::string& text, double& value) const;
  // The text of a value (not of the empty value 0).
  virtual std::string ValueToText(double value) const;
  // The text of EConvertError when a typed text is not a value.
  virtual std::string InvalidText(const std::string& text) const;

 private:
  void Edit(std::u32string text, int caret);
  EditMask mask_;
  std::u32string text_;
  int caret_ = 0;
  bool modified_ = false;
  bool show_checkbox_ = false;
  bool checked_ = true;
};

// Day count from 30/12/1899 of a calendar date, and back; "dd/mm/yyyy" text.
double EncodeDayCount(int year, int month, int day);
void DecodeDayCount(double date, int& year, int& month, int& day);
std::string DayCountToText(double date);
// False when `text` is not a valid "dd/mm/yyyy" date.
bool TextToDayCount(const std::string& text, double& date);

}  // namespace vcl

// Controls: the visual components of a form, without any drawing. TControl
// holds what every control has (parent, visibility, enabled state, caption,
// colour, cursor, hint, bounds, pop-up menu, OnClick); TWinControl adds
// children in child order, tab order, focus, OnEnter / OnExit and the key
// events; TGraphicControl is a control that never takes the focus.
//
// A parent lists its child controls but does not own them: the owner does.
// A control freed before its parent simply leaves the parent's list; a parent
// freed first leaves its children without a parent.
//
// Virtual hooks (Click, Change, DoEnter, DoExit, KeyDown, KeyPress, UserClick,
// UserPick, DumpProperties) are where descendants, the data-aware controls
// among them, add their behaviour.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/component.h"
#include "vcl/types.h"

namespace vcl {

class TWinControl;
class TCustomForm;
class TPopupMenu;
class DumpWriter;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, Word& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;

class TControl : public TComponent {
 public:
  TControl();
  ~TControl() override;
  const char* ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  // Appends the control to the children of `parent` (nullptr: none).
  void SetParent(TWinControl* parent);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  // Visible itself and up the parent chain, the form included.
  bool Showing() const;

  // Caption and Text are one value, as on the platform; edits override Text.
  virtual std::string Text() const { return text_; }
  virtual void SetText(std::string text);
  std::string Caption() const { return Text(); }
  void SetCaption(std::string caption) { SetText(std::move(caption)); }

  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value) { show_hint_ = value; }
  // The control this one stands beside on screen (a search button beside
  // the edit it searches for), where the form gives no coordinates; none
  // until set, or once that control is freed.
  TControl* Beside() const { return beside_.Get(); }
  void SetBeside(TControl* control) { beside_ = control; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // The colour of the control's text; clWindowText until set.
  TColor FontColor() const { return font_color_; }
  void SetFontColor(TColor color) { font_color_ = color; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }
  // The styles of the control's text (bold, underline, ...); none until set.
  TFontStyles FontStyle() const { return font_style_; }
  void SetFontStyle(TFontStyles style) { font_style_ = style; }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align) { align_ = align; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { left_ = v; }
  void SetTop(int v) { top_ = v; }
  void SetWidth(int v) { width_ = v; }
  void SetHeight(int v) { height_ = v; }
  void SetBounds(int left, int top, int width, int height);

  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // Fires OnClick; buttons add their modal result, check boxes their toggle.
  virtual void Click();
  virtual void DblClick();

  // What a user's click does (the driver's "click"): the control must be
  // showing and enabled. Controls that take the focus take it first.
  virtual void UserClick();
  // What a user's choice of an item does (the driver's "pick"); controls
  // without items raise EUiError.
  virtual void UserPick(const std::string& item);

  // The mouse: the pointer comes over the control (the driver's "hover") or
  // leaves it ("leave"); a button goes down or up on it. A user's click
  // (UserPress) is a press and a release of the left button, then the
  // click; a handler that frees the control ends it there.
  void MouseEnter();
  void MouseLeave();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void UserHover();
  void UserLeave();
  void UserPress();

  // Writes this control's own values for the form dump.
  virtual void DumpProperties(DumpWriter& out) const;
  // Raises EUiError unless a user could reach this control now (showing and
  // enabled up the parent chain); `action` names the attempt.
  void CheckUserCanUse(const char* action) const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void BeforeDestruction() override;

 private:
  friend class TWinControl;
  // Clears the parent form's pointers to this control and leaves the
  // parent's children.
  void LeaveParent();
  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  std::string text_;
  std::string hint_;
  bool show_hint_ = false;
  TColor color_ = clBtnFace;
  TColor font_color_ = clWindowText;
  TCursor cursor_ = crDefault;
  TFontStyles font_style_ = TFontStyles::None;
  TAlign align_ = TAlign::alNone;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TPopupMenu* popup_menu_ = nullptr;
  ComponentRef<TControl> beside_;
};

class TGraphicControl : public TControl {
 public:
  const char* ClassName() const override { return "TGraphicControl"; }
};

class TWinControl : public TControl {
 public:
  TWinControl();
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }

  // Child controls in child order (the order they were parented).
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;
  bool ContainsControl(const TControl* control) const;

  // Position among the parent's windowed children in tab order, or -1.
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value) { tab_stop_ = value; }
  // Windowed descendants in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;

  // Visible and enabled up the parent chain to the form (the form itself
  // excluded, as the platform does). False without a parent form.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Gives this control the focus; raises EInvalidOperation with the
  // platform's text when it cannot take it.
  void SetFocus();
  // The next control after `current` in tab order that can take the focus,
  // wrapping around; nullptr when none.
  TWinControl* FindNextControl(TWinControl* current, bool go_forward, bool check_tab_stop,
                               bool check_parent) const;
  void SelectNext(TWinControl* current, bool go_forward, bool check_tab_stop);
  // Whether Enter is this control's own key (a memo with WantReturns).
  virtual bool WantsReturns() const { return false; }

  // The key steps of this control, each firing its event first. A key set to
  // 0 is consumed.
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void KeyUp(Word& key, TShiftState shift);
  // Focus steps: DoEnter fires OnEnter, DoExit fires OnExit. An override of
  // DoExit may keep the focus by calling SetFocus on this control.
  virtual void DoEnter();
  virtual void DoExit();

  void UserClick() override;
  // A user's click moves the focus here when the control can take it;
  // false when an exit handler kept the focus elsewhere.
  bool TakeUserFocus();

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 protected:
  void BeforeDestruction() override;

 private:
  friend class TControl;
  void AddChild(TControl* control);
  void RemoveChild(TControl* control);

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tab_list_;
  bool tab_stop_ = false;
};

// The form a control sits on (the control itself when it is a form), or nullptr.
TCustomForm* GetParentForm(const TControl* control);

}  // namespace vcl

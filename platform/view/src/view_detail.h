// Inside the view: the binding of one control to its widget, the mapping
// table that makes them, and the layout of a container's children.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/controls.h"
#include "vcl/menus.h"
#include "vcl/ui_driver.h"

class QKeyEvent;
class QObject;
class QMenuBar;
class QWidget;

namespace vcl {
class TDBCtrlGrid;
class TLabel;
}  // namespace vcl

namespace view {
class PeopleDriver;
}

namespace view::detail {

// Calls the driver's OnWaiting with `waiting` from the event loop, again
// every few milliseconds while `still_idle` says nothing happened, until the
// flag returned is set to false (the wait is over).
std::shared_ptr<bool> CallWhileWaiting(PeopleDriver& driver, QWidget* waiting,
                                       std::function<bool()> still_idle);

// One control shown by one widget. The sync function copies the model's
// state into the widget; it never changes the model.
class Binding {
 public:
  Binding(vcl::TControl& control, QWidget* widget) : control_(&control), widget_(widget) {}
  vcl::TControl* Control() const { return control_.Get(); }
  QWidget* Widget() const { return widget_; }
  // The widget that takes the keyboard focus (an inner editor, say).
  QWidget* FocusWidget() const { return focus_widget_ != nullptr ? focus_widget_ : widget_; }
  void SetFocusWidget(QWidget* widget) { focus_widget_ = widget; }
  // Controls whose click takes the focus itself (buttons, check boxes).
  bool FocusOnClick() const { return focus_on_click_; }
  void SetFocusOnClick(bool value) { focus_on_click_ = value; }
  // Controls whose widget has no click of its own (labels): a release of
  // the left button over it is the control's click.
  bool ClickOnRelease() const { return click_on_release_; }
  void SetClickOnRelease(bool value) { click_on_release_ = value; }
  void Sync();
  std::function<void()> sync;
  // Keys the widget handles itself (a grid's cell editor), else the form's.
  std::function<bool(QObject* watched, const QKeyEvent& key)> own_keys;

 private:
  vcl::ComponentRef<vcl::TControl> control_;
  QWidget* widget_;
  QWidget* focus_widget_ = nullptr;
  bool focus_on_click_ = false;
  bool click_on_release_ = false;
  // The control's font style and cursor as last shown (the widget keeps its
  // own until the control sets one).
  vcl::TFontStyles shown_style_ = vcl::TFontStyles::None;
  vcl::TCursor shown_cursor_ = vcl::crDefault;
};

struct BuildContext {
  std::function<void(vcl::UiAction)> post;
  std::function<void(std::unique_ptr<Binding>)> bind;
  // Asked before the children of `container` are laid out into `host`:
  // true when they are left for later (made once the host comes into view).
  std::function<bool(vcl::TWinControl& container, QWidget* host)> defer;
  // Told when what is on screen may have changed (a tab picked, a scroll).
  std::function<void()> moved;
  // Controls the layout of their parent leaves out (the form's bars, which
  // the window holds outside the part that scrolls).
  std::vector<const vcl::TControl*> outside;
};

// The widget of `control`, its children built and laid out inside it.
QWidget* BuildControl(vcl::TControl& control, BuildContext& context, QWidget* parent);
// The widget holding the children of `container` (the form itself, say),
// laid out by the layout rule.
QWidget* BuildContainer(vcl::TWinControl& container, BuildContext& context, QWidget* parent);
// Lays out the children of `container` into `host` (which has no layout
// yet), or leaves them for later when the context defers them.
void LayoutChildren(vcl::TWinControl& container, BuildContext& context, QWidget* host);
// Lays out the children of `container` into `host` now.
void FillChildren(vcl::TWinControl& container, BuildContext& context, QWidget* host);
// About the height the children of `container` take once laid out, in
// pixels, from the layout rule and the height of a line edit: what a
// container whose children wait holds in their place.
int EstimatedHeight(const vcl::TWinControl& container);
QMenuBar* BuildMenuBar(vcl::TMainMenu& menu, BuildContext& context, QWidget* parent);
// Shows the items of a pop-up menu at the cursor; the item chosen, or nullptr.
vcl::TMenuItem* ExecPopup(vcl::TPopupMenu& menu);

// The mapping table: class names it maps, most specific first (for the
// test that keeps it in step with the form layer).
std::vector<std::string> MappedClasses();
// The mapping `control` takes: the class name of the table row, or "" for
// the fallback.
std::string MappingOf(const vcl::TControl& control);

// The caption with '&' mnemonics removed ("&&" stays one '&').
std::string StripMnemonic(const std::string& caption);
// The action of a key event (typing or a key with its shift state), or nothing.
std::optional<vcl::UiAction> KeyAction(const QKeyEvent& event);
vcl::Word VirtualKey(int qt_key);
// Alt with `letter` (upper case, or a digit) on `form`: the control on show
// whose caption marks it ("&Grava") is pressed (a button, a check box), or
// the field it names is focused (a label, a group box). False, with nothing
// done, when a shortcut of the form's menus is that key or no caption marks
// the letter.
bool PressMnemonic(vcl::TCustomForm& form, char letter);

// The form's tool bars and button bars at its top (`side` alTop) or bottom
// (alBottom), outermost first, up to the first child on that side that is
// no bar: what stays in place while the rest of the form scrolls.
std::vector<vcl::TControl*> FixedBars(const vcl::TWinControl& form, vcl::TAlign side);

// Whether the control is one the layout places in a row of buttons.
bool IsButtonLike(const vcl::TControl& control);

// The flow order of a container's children: child order, with the windowed
// children's places filled in tab order.
std::vector<vcl::TControl*> FlowOrder(const std::vector<vcl::TControl*>& children);
// The column captions of a control grid: the labels that name nothing and
// stand right before it among its parent's children. The grid shows them
// over its columns; the layout of the parent leaves them out.
std::vector<vcl::TLabel*> GridCaptions(const vcl::TDBCtrlGrid& grid);

}  // namespace view::detail

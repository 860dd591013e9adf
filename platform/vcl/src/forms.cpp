// Form life cycle, focus, key routing and the modal loop.
#include "vcl/forms.h"

#include <algorithm>
#include <iostream>

#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/ui_driver.h"

namespace vcl {
namespace {

std::string FormWhat(const TCustomForm& form) {
  return "the form " + form.Name() + " (" + form.ClassName() + ") \"" + form.Caption() + "\"";
}

// The default (Enter) or cancel (Esc) button of `parent`'s tree, when showing
// and enabled.
TButton* FindDialogButton(const TWinControl& parent, bool want_default) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* child = parent.Controls(i);
    if (auto* button = dynamic_cast<TButton*>(child)) {
      bool match = want_default ? button->Default() : button->Cancel();
      if (match && button->Showing() && button->CanFocus()) return button;
    }
    if (auto* win = dynamic_cast<TWinControl*>(child)) {
      if (TButton* found = FindDialogButton(*win, want_default)) return found;
    }
  }
  return nullptr;
}

}  // namespace

TCustomForm::TCustomForm() {
  TControl::SetVisible(false);
  SetColor(clBtnFace);
}

// Normally done by BeforeDestruction; a form deleted without the deleter (on
// the stack) still leaves the screen's showing forms.
TCustomForm::~TCustomForm() {
  if (!Destroying()) HideQuietly();
}

void TCustomForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  if (!Destroying()) {
    // OnDestroy runs while the derived form and its components are whole.
    // Nothing may escape a destruction, so an error goes to the handler.
    try {
      if (OnDestroy) OnDestroy(this);
    } catch (...) {
      try {
        Application().HandleException(this);
      } catch (const std::exception& e) {
        // The handler itself failed; the destruction goes on, the error is
        // reported, never dropped (a driver failure also fails the run).
        std::cerr << text::HandlerFailedInDestruction(FormWhat(*this), e.what()) << std::endl;
        if (dynamic_cast<const EUiError*>(&e) != nullptr && Application().Driver() != nullptr) {
          Application().Driver()->ReportFailure(e.what());
        }
      } catch (...) {
        std::cerr << text::HandlerFailedInDestruction(FormWhat(*this), "unknown error")
                  << std::endl;
      }
    }
    HideQuietly();
  }
  TWinControl::BeforeDestruction();
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == menu_) menu_ = nullptr;
  if (auto* control = dynamic_cast<TControl*>(component)) ControlRemoved(control);
}

void TCustomForm::ControlRemoved(TControl* control) {
  auto* win = dynamic_cast<TWinControl*>(control);
  if (active_control_ != nullptr && win != nullptr && win->ContainsControl(active_control_)) {
    active_control_ = nullptr;
    control_entered_ = false;
  }
  if (redirect_target_ == control) redirect_target_ = nullptr;
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  if (menu != nullptr) FreeNotification(menu);
}

void TCustomForm::SetVisible(bool visible) {
  if (visible) {
    Show();
  } else {
    Hide();
  }
}

void TCustomForm::Show() {
  if (!Visible()) {
    TControl::SetVisible(true);
    Screen().FormShown(this);
    if (OnShow) OnShow(this);
    if (UiDriver* driver = Application().InstalledDriver(); driver != nullptr && !modal_) {
      driver->FormShown(*this);
    }
  }
  Activate();
}

void TCustomForm::Activate() {
  if (active_ || !Visible()) return;
  for (TCustomForm* other : Screen().ShowingForms()) {
    if (other != this && other->active_) other->Deactivate();
  }
  active_ = true;
  Screen().FormShown(this);  // on top
  if (OnActivate) OnActivate(this);
  EnterActiveControl();
}

void TCustomForm::Deactivate() {
  if (!active_) return;
  active_ = false;
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Hide() {
  if (!Visible()) return;
  if (modal_ && modal_result_ == mrNone) modal_result_ = mrCancel;
  bool was_active = active_;
  Deactivate();
  TControl::SetVisible(false);
  Screen().FormHidden(this);
  if (UiDriver* driver = Application().InstalledDriver()) driver->FormHidden(*this);
  if (OnHide) OnHide(this);
  if (was_active) {
    if (TCustomForm* below = Screen().ActiveForm(); below == nullptr) {
      const auto& showing = Screen().ShowingForms();
      if (!showing.empty()) showing.back()->Activate();
    }
  }
}

void TCustomForm::HideQuietly() {
  active_ = false;
  const bool was_visible = Visible();
  TControl::SetVisible(false);
  Screen().FormHidden(this);
  if (UiDriver* driver = Application().InstalledDriver(); driver != nullptr && was_visible) {
    driver->FormHidden(*this);
  }
}

void TCustomForm::SetModalResult(TModalResult result) { modal_result_ = result; }

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (modal_) {
    modal_result_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  switch (action) {
    case TCloseAction::caNone:
      break;
    case TCloseAction::caHide:
      Hide();
      break;
    case TCloseAction::caMinimize:
      window_state_ = TWindowState::wsMinimized;
      break;
    case TCloseAction::caFree:
      Hide();
      Release();
      break;
  }
}

void TCustomForm::CloseModal() {
  try {
    TCloseAction action = TCloseAction::caNone;
    if (CloseQuery()) {
      action = TCloseAction::caHide;
      DoClose(action);
    }
    if (action == TCloseAction::caNone) modal_result_ = mrNone;
    if (action == TCloseAction::caFree) release_after_modal_ = true;
  } catch (...) {
    // An error while closing keeps the form open and goes to the handler.
    modal_result_ = mrNone;
    Application().HandleException(this);
  }
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || modal_) throw EInvalidOperation(text::CannotShowModal());
  UiDriver* driver = Application().Driver();
  if (driver == nullptr) throw EUiError(text::NoDriver(FormWhat(*this)));
  BusyGuard busy(this);
  modal_ = true;
  modal_result_ = mrNone;
  release_after_modal_ = false;
  bool begun = false;
  try {
    Show();
    driver->BeginModal(*this);
    begun = true;
    while (true) {
      if (modal_result_ != mrNone) {
        CloseModal();
        if (modal_result_ != mrNone) break;
      }
      std::optional<UiAction> action = driver->NextAction(*this);
      if (!action) {
        throw EUiError(text::StillOpen(FormWhat(*this)));
      }
      Application().Perform(*this, *action);
    }
  } catch (...) {
    modal_ = false;
    if (begun) {
      try {
        driver->EndModal(*this, false);
      } catch (...) {
      }
    }
    HideQuietly();
    try {
      throw;
    } catch (const EUiError& e) {
      driver->ReportFailure(e.Message());
    } catch (...) {
    }
    throw;
  }
  modal_ = false;
  TModalResult result = modal_result_;
  Hide();
  driver->EndModal(*this, true);
  if (release_after_modal_) Release();
  return result;
}

void TCustomForm::Release() { Application().QueueRelease(this); }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control != nullptr && (GetParentForm(control) != this || control == this)) {
    throw EInvalidOperation(text::CannotFocus());
  }
  if (control != nullptr && !control->CanFocus()) throw EInvalidOperation(text::CannotFocus());
  SetFocusedControl(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
  SetActiveControl(control);
  if (!Visible() || !Enabled()) throw EInvalidOperation(text::CannotFocus());
  if (!active_ && !modal_) Activate();
}

void TCustomForm::SetFocusedControl(TWinControl* target) {
  if (changing_focus_) {
    // A handler running in OnExit moved the focus (to the same control: it
    // keeps the focus); the move in progress goes there instead.
    redirect_target_ = target;
    focus_redirected_ = true;
    return;
  }
  if (target == active_control_ && (control_entered_ || !Visible())) return;
  if (!Visible()) {
    active_control_ = target;
    control_entered_ = false;
    return;
  }
  TWinControl* previous = control_entered_ ? active_control_ : nullptr;
  if (previous != nullptr) {
    changing_focus_ = true;
    focus_redirected_ = false;
    try {
      for (TWinControl* c = previous; c != nullptr && c != this; c = c->Parent()) {
        if (target != nullptr && c->ContainsControl(target)) break;
        c->DoExit();
        if (focus_redirected_) break;
      }
    } catch (...) {
      changing_focus_ = false;
      throw;
    }
    changing_focus_ = false;
    if (focus_redirected_) {
      target = redirect_target_;
      if (target == previous) return;
    }
  }
  active_control_ = target;
  control_entered_ = target != nullptr;
  if (target == nullptr) return;
  std::vector<TWinControl*> chain;
  for (TWinControl* c = target; c != nullptr && c != this; c = c->Parent()) {
    if (previous != nullptr && c->ContainsControl(previous)) break;
    chain.push_back(c);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->DoEnter();
}

void TCustomForm::EnterActiveControl() {
  TWinControl* target = active_control_;
  if (target == nullptr || !target->CanFocus())
    target = FindNextControl(nullptr, true, true, false);
  if (target == nullptr) return;
  if (target == active_control_ && control_entered_) return;
  active_control_ = nullptr;
  control_entered_ = false;
  SetFocusedControl(target);
}

void TCustomForm::PressKey(Word key, TShiftState shift) {
  KeyStroke(key, shift, KeyChar(key, shift));
}

void TCustomForm::TypeChar(char32_t ch) {
  Word key = CharKey(ch);
  TShiftState shift = (ch >= 'A' && ch <= 'Z') ? TShiftState::Shift : TShiftState::None;
  KeyStroke(key, shift, ch == U'\n' ? U'\r' : ch);
}

void TCustomForm::KeyStroke(Word key, TShiftState shift, char32_t ch) {
  TWinControl* target = active_control_ != nullptr ? active_control_ : this;
  if (key != 0) {
    TShortCut shortcut = ShortCut(key, shift);
    for (TControl* c = target; c != nullptr; c = c->Parent()) {
      if (TPopupMenu* menu = c->PopupMenu(); menu != nullptr && menu->IsShortCut(shortcut)) return;
    }
    if (menu_ != nullptr && menu_->IsShortCut(shortcut)) return;
    Word k = key;
    if (key_preview_ && target != this) {
      KeyDown(k, shift);
      if (k == 0) return;
    }
    target->KeyDown(k, shift);
    if (k == 0) return;
    if (k == VK_TAB && !HasShift(shift, TShiftState::Ctrl) && !HasShift(shift, TShiftState::Alt)) {
      SelectNext(active_control_, !HasShift(shift, TShiftState::Shift), true);
      return;
    }
  }
  if (ch == 0 || ch == U'\t') return;
  if (key_preview_ && target != this) {
    KeyPress(ch);
    if (ch == 0) return;
  }
  target->KeyPress(ch);
  if (ch == 0) return;
  if (ch == U'\r' && !target->WantsReturns()) {
    ClickDialogButton(true);
  } else if (ch == 0x1B) {
    ClickDialogButton(false);
  }
  if (key != 0) {
    Word k = key;
    if (key_preview_ && target != this) KeyUp(k, shift);
    if (k != 0 && active_control_ == target) target->KeyUp(k, shift);
  }
}

void TCustomForm::ClickDialogButton(bool want_default) {
  // Enter on a focused button clicks that button, as the platform does.
  if (want_default) {
    if (auto* focused = dynamic_cast<TButton*>(active_control_)) {
      focused->Click();
      return;
    }
  }
  if (TButton* button = FindDialogButton(*this, want_default)) button->Click();
}

void TCustomForm::DumpProperties(DumpWriter& out) const {
  if (!Caption().empty()) out.Value("caption", Caption());
  if (Visible()) out.Flag("showing");
  if (active_) out.Flag("active");
  if (modal_) out.Flag("modal");
  if (active_control_ != nullptr) out.Value("focus", active_control_->Name());
  if (key_preview_) out.Flag("keypreview");
}

BusyGuard::BusyGuard(TCustomForm* form) : form_(form) {
  if (form != nullptr) ++form->busy_;
}

BusyGuard::~BusyGuard() {
  if (TCustomForm* form = form_.Get()) --form->busy_;
}

TCustomForm* TScreen::ActiveForm() const {
  for (auto it = showing_.rbegin(); it != showing_.rend(); ++it) {
    if ((*it)->Active()) return *it;
  }
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* form = ActiveForm();
  return form != nullptr ? form->ActiveControl() : nullptr;
}

void TScreen::FormShown(TCustomForm* form) {
  std::erase(showing_, form);
  showing_.push_back(form);
}

void TScreen::FormHidden(TCustomForm* form) { std::erase(showing_, form); }

ScopedCursor::ScopedCursor(TCursor cursor) : previous_(Screen().Cursor()) {
  Screen().SetCursor(cursor);
}

ScopedCursor::~ScopedCursor() { Screen().SetCursor(previous_); }

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

}  // namespace vcl

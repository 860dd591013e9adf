// Parent chains, child and tab order, focus rules and key steps of controls.
#include "vcl/controls.h"

#include <algorithm>
#include <cstdio>

#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace vcl {

TControl::TControl() = default;

// Normally done by BeforeDestruction; a control deleted without the deleter
// (its form on the stack) still leaves its parent.
TControl::~TControl() { LeaveParent(); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation(text::ControlParentOfItself());
  if (parent_ != nullptr) parent_->RemoveChild(this);
  parent_ = nullptr;
  if (parent != nullptr) parent->AddChild(this);
}

void TControl::SetVisible(bool visible) { visible_ = visible; }
void TControl::SetEnabled(bool enabled) { enabled_ = enabled; }

bool TControl::Showing() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
    if (dynamic_cast<const TCustomForm*>(c) != nullptr) return true;
  }
  return false;
}

void TControl::SetText(std::string text) { text_ = std::move(text); }

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (popup_menu_ != nullptr && popup_menu_ != menu) RemoveFreeNotification(popup_menu_);
  popup_menu_ = menu;
  if (menu != nullptr) FreeNotification(menu);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::CheckUserCanUse(const char* action) const {
  if (!Showing() || !enabled_) {
    throw EUiError(text::ControlNotUsable(action, Name(), ClassName(), Showing()));
  }
  for (const TControl* c = parent_; c != nullptr; c = c->parent_) {
    if (!c->enabled_) {
      throw EUiError(text::ParentDisabled(action, Name(), ClassName(), c->Name()));
    }
  }
}

void TControl::UserClick() {
  CheckUserCanUse("click");
  Click();
}

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::UserHover() {
  CheckUserCanUse("hover");
  MouseEnter();
}

void TControl::UserLeave() {
  if (Showing()) MouseLeave();
}

void TControl::UserPress() {
  CheckUserCanUse("click");
  ComponentRef<TControl> self(this);
  MouseDown(TMouseButton::mbLeft, TShiftState::None, 0, 0);
  if (!self) return;
  MouseUp(TMouseButton::mbLeft, TShiftState::None, 0, 0);
  if (!self) return;
  UserClick();
}

void TControl::UserPick(const std::string& item) {
  throw EUiError(text::NoItems(item, Name(), ClassName()));
}

void TControl::DumpProperties(DumpWriter& out) const {
  if (!text_.empty()) out.Value("caption", text_);
  if (font_color_ != clWindowText) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "$%08X", static_cast<unsigned>(font_color_));
    out.Value("fontcolor", colour);
  }
  if (font_style_ != TFontStyles::None) {
    std::string styles;
    const std::pair<TFontStyles, const char*> names[] = {{TFontStyles::fsBold, "fsBold"},
                                                         {TFontStyles::fsItalic, "fsItalic"},
                                                         {TFontStyles::fsUnderline, "fsUnderline"},
                                                         {TFontStyles::fsStrikeOut, "fsStrikeOut"}};
    for (const auto& [style, name] : names) {
      if (HasStyle(font_style_, style)) styles += (styles.empty() ? "" : ",") + std::string(name);
    }
    out.Value("fontstyle", "[" + styles + "]");
  }
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == popup_menu_) popup_menu_ = nullptr;
}

void TControl::LeaveParent() {
  if (parent_ == nullptr) return;
  if (TCustomForm* form = GetParentForm(this); form != nullptr && form != this) {
    form->ControlRemoved(this);
  }
  SetParent(nullptr);
}

void TControl::BeforeDestruction() {
  if (!Destroying()) LeaveParent();
  TComponent::BeforeDestruction();
}

TWinControl::TWinControl() = default;

// Normally done by BeforeDestruction. A control deleted without the deleter
// (a form on the stack) frees its owned components only in TComponent's
// destructor, after this one: its children are left without a parent here,
// while their list still exists, so that none of them reaches back into it.
TWinControl::~TWinControl() {
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  tab_list_.clear();
  LeaveParent();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(text::ListIndexError(index));
  return controls_[static_cast<std::size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c != nullptr; c = c->Parent()) {
    if (c == this) return true;
  }
  return false;
}

void TWinControl::AddChild(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* win = dynamic_cast<TWinControl*>(control)) tab_list_.push_back(win);
}

void TWinControl::RemoveChild(TControl* control) {
  std::erase(controls_, control);
  if (auto* win = dynamic_cast<TWinControl*>(control)) std::erase(tab_list_, win);
  control->parent_ = nullptr;
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->tab_list_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tab_list_;
  std::erase(list, this);
  if (order < 0 || order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
  list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* child : tab_list_) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

bool TWinControl::CanFocus() const {
  const TCustomForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  for (const TControl* c = this; c != form; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const {
  const TCustomForm* form = GetParentForm(this);
  return form != nullptr && form->ActiveControl() == this && form->Active();
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form == nullptr || !CanFocus()) throw EInvalidOperation(text::CannotFocus());
  form->FocusControl(this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool go_forward,
                                          bool check_tab_stop, bool check_parent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  auto found = std::find(list.begin(), list.end(), current);
  int start =
      found == list.end() ? (go_forward ? count - 1 : 0) : static_cast<int>(found - list.begin());
  int i = start;
  do {
    i = go_forward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* candidate = list[static_cast<std::size_t>(i)];
    if (candidate->CanFocus() && (!check_tab_stop || candidate->TabStop()) &&
        (!check_parent || candidate->Parent() == this)) {
      return candidate;
    }
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool go_forward, bool check_tab_stop) {
  TWinControl* next = FindNextControl(current, go_forward, check_tab_stop, !check_tab_stop);
  if (next != nullptr) next->SetFocus();
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

bool TWinControl::TakeUserFocus() {
  // The exit handler of the control being left runs now, and may refuse.
  if (!CanFocus() || dynamic_cast<TCustomForm*>(this) != nullptr) return true;
  SetFocus();
  TCustomForm* form = GetParentForm(this);
  return form == nullptr || form->ActiveControl() == this;
}

void TWinControl::UserClick() {
  CheckUserCanUse("click");
  if (TabStop() && !TakeUserFocus()) return;
  Click();
}

void TWinControl::BeforeDestruction() {
  if (!Destroying()) {
    std::vector<TControl*> children = controls_;
    for (TControl* child : children) RemoveChild(child);
  }
  TControl::BeforeDestruction();
}

TCustomForm* GetParentForm(const TControl* control) {
  for (const TControl* c = control; c != nullptr; c = c->Parent()) {
    if (auto* form = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(form);
  }
  return nullptr;
}

}  // namespace vcl

// Menu trees and shortcut lookup.
#include "vcl/menus.h"

#include <algorithm>

#include "vcl/errors.h"

namespace vcl {

// Builds menu trees linked both ways through items_ and parent_, and fires items by shortcut. Add
// and Remove change both links together; destruction code clears them without deleting the items.
// TMenu starts each shortcut search at its root item.
void TMenuItem::Add(TMenuItem* item) {
  if (item == nullptr) return;
  if (item->parent_ != nullptr) {
    if (item->parent_ == this) return;
    throw EMenuError(text::MenuInsertedTwice());
  }
  items_.push_back(item);
  item->parent_ = this;
  // An item with another owner may be destroyed separately; the notification lets Notification
  // unlink it.
  if (item->Owner() != Owner()) FreeNotification(item);
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError(text::ListIndexError(index));
  return items_[static_cast<std::size_t>(index)];
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->parent_ != nullptr) item = item->parent_;
  return item->menu_;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// Searches depth first, an item before its submenu and that before later siblings, so the first of
// duplicate shortcuts wins.
TMenuItem* TMenuItem::FindShortCut(TShortCut shortcut) {
  for (TMenuItem* item : items_) {
    if (item->shortcut_ == shortcut) return item;
    if (TMenuItem* found = item->FindShortCut(shortcut)) return found;
  }
  return nullptr;
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove) {
    auto* item = dynamic_cast<TMenuItem*>(component);
    if (item != nullptr) Remove(item);
  }
}

void TMenuItem::BeforeDestruction() {
  if (!Destroying()) {
    // Both directions are cut, so neither the parent nor the children keep a pointer to this item.
    if (parent_ != nullptr) parent_->Remove(this);
    for (TMenuItem* item : items_) item->parent_ = nullptr;
    items_.clear();
  }
  TComponent::BeforeDestruction();
}

TMenu::TMenu() { root_.menu_ = this; }

TMenu::~TMenu() {
  // Items can outlive the menu, and root_ goes away with it.
  for (TMenuItem* item : root_.items_) item->parent_ = nullptr;
  root_.items_.clear();
}

bool TMenu::IsShortCut(TShortCut shortcut) {
  // Otherwise scNone would match the first item that has no shortcut.
  if (shortcut == scNone) return false;
  TMenuItem* item = root_.FindShortCut(shortcut);
  if (item == nullptr) return false;
  // A disabled submenu above the item blocks its shortcut as well.
  for (TMenuItem* i = item; i != nullptr && i != &root_; i = i->Parent()) {
    if (!i->Enabled()) return false;
  }
  item->Click();
  return true;
}

void TPopupMenu::Popup(int /*x*/, int /*y*/) {
  if (OnPopup) OnPopup(this);
}

TMenuItem* NewMenuItem(TComponent& owner, std::string_view name, TMenuItem& parent,
                       std::string caption, std::string_view shortcut) {
  TMenuItem* item = Create<TMenuItem>(owner, name);
  item->SetCaption(std::move(caption));
  item->SetShortCut(TextToShortCut(shortcut));
  parent.Add(item);
  return item;
}

}  // namespace vcl

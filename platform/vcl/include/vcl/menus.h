// Menus: items with caption, shortcut, enabled, visible, checked and OnClick,
// held in a tree under a main menu (attached to a form) or a pop-up menu
// (attached to controls). A key reaches a menu's shortcuts only while the
// menu is attached where the key's route passes (see TCustomForm::PressKey).
// Items are components owned by the form; a menu or parent item lists them
// without owning them.
#pragma once

#include <string>
#include <vector>

#include "vcl/controls.h"

namespace vcl {

class TMenu;

class TMenuItem : public TComponent {
 public:
  const char* ClassName() const override { return "TMenuItem"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut shortcut) { shortcut_ = shortcut; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value) { checked_ = value; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  bool IsLine() const { return caption_ == "-"; }

  // Sub-items in order; Add appends (an item has at most one parent).
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return parent_; }
  // The menu this item hangs in, or nullptr.
  TMenu* GetParentMenu() const;

  // Fires OnClick.
  virtual void Click();
  // The item of this subtree with `shortcut`, or nullptr.
  TMenuItem* FindShortCut(TShortCut shortcut);

  TNotifyEvent OnClick;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void BeforeDestruction() override;

 private:
  friend class TMenu;
  std::string caption_;
  std::string hint_;
  TShortCut shortcut_ = scNone;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
 public:
  TMenu();
  ~TMenu() override;
  const char* ClassName() const override { return "TMenu"; }
  // The root item: its sub-items are the menu's items.
  TMenuItem& Items() { return root_; }
  const TMenuItem& Items() const { return root_; }
  // Clicks the enabled item with `shortcut` (its parents enabled too);
  // false when none takes the key.
  bool IsShortCut(TShortCut shortcut);

 private:
  TMenuItem root_;
};

class TMainMenu : public TMenu {
 public:
  const char* ClassName() const override { return "TMainMenu"; }
};

class TPopupMenu : public TMenu {
 public:
  const char* ClassName() const override { return "TPopupMenu"; }
  bool AutoPopup() const { return auto_popup_; }
  void SetAutoPopup(bool value) { auto_popup_ = value; }
  // Fires OnPopup (a view then shows the items).
  void Popup(int x, int y);
  TNotifyEvent OnPopup;

 private:
  bool auto_popup_ = true;
};

// Creates an item owned by `owner` under `parent`, with caption and shortcut text.
TMenuItem* NewMenuItem(TComponent& owner, std::string_view name, TMenuItem& parent,
                       std::string caption, std::string_view shortcut = "");

}  // namespace vcl

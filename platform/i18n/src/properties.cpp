// The properties a translator can write, by component class.
#include "properties.h"

#include "vcl/controls.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace i18n::detail {
namespace {

// A list property takes its lines joined by "\n". A combo box shows the
// text of its chosen item, so the choice is made again over the new items
// (from code: no change event, as the platform does).
bool WriteItems(vcl::TComponent& component, const std::string& text) {
  auto* owner = dynamic_cast<vcl::TItemsOwner*>(&component);
  if (owner == nullptr) return false;
  auto* combo = dynamic_cast<vcl::TComboBox*>(&component);
  int index = combo != nullptr ? combo->ItemIndex() : -1;
  owner->Items().SetText(text);
  if (index >= 0) combo->SetItemIndex(index);
  return true;
}

// Controls and menu items share the names of these two.
template <class T>
bool WriteCaptionOrHint(T& component, std::string_view property, const std::string& text) {
  if (property == "Caption") {
    component.SetCaption(text);
  } else if (property == "Hint") {
    component.SetHint(text);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool WriteProperty(vcl::TComponent& component, std::string_view property, const std::string& text) {
  if (property == "Items") return WriteItems(component, text);
  if (property == "Lines") {
    auto* memo = dynamic_cast<vcl::TMemo*>(&component);
    if (memo == nullptr) return false;
    memo->Lines().SetText(text);
    return true;
  }
  if (auto* control = dynamic_cast<vcl::TControl*>(&component)) {
    if (property == "Text") {
      control->SetText(text);
      return true;
    }
    return WriteCaptionOrHint(*control, property, text);
  }
  if (auto* item = dynamic_cast<vcl::TMenuItem*>(&component)) {
    return WriteCaptionOrHint(*item, property, text);
  }
  return false;
}

}  // namespace i18n::detail

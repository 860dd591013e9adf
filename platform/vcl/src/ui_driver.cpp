// Dialog kind names, action factories and descriptions, the scoped driver.
#include "vcl/ui_driver.h"

#include <array>

#include "rtl/exceptions.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {
namespace {

constexpr std::array<const char*, 9> kKindNames = {"error",        "warning", "information",
                                                   "confirmation", "custom",  "messagebox",
                                                   "open",         "save",    "print"};

UiAction MakeAction(UiAction::Kind kind, std::string target, std::string text) {
  UiAction action;
  action.kind = kind;
  action.target = std::move(target);
  action.text = std::move(text);
  return action;
}

}  // namespace

std::string DialogKindName(DialogKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

DialogKind DialogKindFromName(const std::string& name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (name == kKindNames[i]) return static_cast<DialogKind>(i);
  }
  throw rtl::EConvertError(text::NotADialogKind(name));
}

std::string UiAction::Describe() const {
  switch (kind) {
    case Kind::Type:
      return "type " + (target.empty() ? "" : target + " ") + QuoteText(text);
    case Kind::Key:
      return "key " + text;
    case Kind::Click:
      return "click " + target;
    case Kind::Focus:
      return "focus " + target;
    case Kind::Pick:
      return "pick " + target + " " + QuoteText(text);
    case Kind::Timer:
      return "timer " + target;
    case Kind::Wait:
      return "wait " + target;
    case Kind::Close:
      return "close " + ModalResultName(result);
    case Kind::CloseWindow:
      return "closewindow";
    case Kind::Run:
      return "run (code)";
    case Kind::Hover:
      return "hover " + target;
    case Kind::Leave:
      return "leave " + target;
  }
  return "";
}

namespace ui {
UiAction Type(std::string text) { return MakeAction(UiAction::Kind::Type, "", std::move(text)); }
UiAction TypeInto(std::string target, std::string text) {
  return MakeAction(UiAction::Kind::Type, std::move(target), std::move(text));
}
UiAction Key(std::string key_text) {
  return MakeAction(UiAction::Kind::Key, "", std::move(key_text));
}
UiAction Click(std::string target) {
  return MakeAction(UiAction::Kind::Click, std::move(target), "");
}
UiAction Focus(std::string target) {
  return MakeAction(UiAction::Kind::Focus, std::move(target), "");
}
UiAction Pick(std::string target, std::string item) {
  return MakeAction(UiAction::Kind::Pick, std::move(target), std::move(item));
}
UiAction Timer(std::string target) {
  return MakeAction(UiAction::Kind::Timer, std::move(target), "");
}
UiAction Wait(std::string target) {
  return MakeAction(UiAction::Kind::Wait, std::move(target), "");
}
UiAction Close(TModalResult result) {
  UiAction action = MakeAction(UiAction::Kind::Close, "", "");
  action.result = result;
  return action;
}
UiAction CloseWindow() { return MakeAction(UiAction::Kind::CloseWindow, "", ""); }
UiAction Hover(std::string target) {
  return MakeAction(UiAction::Kind::Hover, std::move(target), "");
}
UiAction Leave(std::string target) {
  return MakeAction(UiAction::Kind::Leave, std::move(target), "");
}
UiAction Run(std::function<void(TCustomForm&)> code) {
  UiAction action = MakeAction(UiAction::Kind::Run, "", "");
  action.code = std::move(code);
  return action;
}
}  // namespace ui

ScopedUiDriver::ScopedUiDriver(UiDriver& driver) : previous_(Application().InstalledDriver()) {
  Application().SetDriver(&driver);
}

ScopedUiDriver::~ScopedUiDriver() { Application().SetDriver(previous_); }

}  // namespace vcl

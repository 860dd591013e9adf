// The one interface through which the form layer reaches a user: modal
// forms, message dialogs, the application's message box, file dialogs and
// the print dialog. A view for people implements it; so do the test driver
// and the script-file driver (script_driver.h).
//
// UiAction is one thing a user does in a form (type, press a key, click,
// focus, pick an item, fire a timer, close with a modal result); the
// application performs it in its dispatch (TApplication::Perform).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/types.h"

namespace vcl {

class TCustomForm;

enum class DialogKind {
  Error,
  Warning,
  Information,
  Confirmation,
  Custom,
  MessageBox,
  OpenFile,
  SaveFile,
  Print
};
// "error", "warning", "information", "confirmation", "custom", "messagebox",
// "open", "save", "print"; and back (EConvertError for an unknown name).
std::string DialogKindName(DialogKind kind);
DialogKind DialogKindFromName(const std::string& name);

enum class MessageIcon { None, Error, Question, Warning, Information };

struct DialogButton {
  std::string caption;
  TModalResult result = mrNone;
};

struct DialogRequest {
  DialogKind kind = DialogKind::Custom;
  std::string caption;
  std::string text;
  std::vector<DialogButton> buttons;
  TModalResult default_result = mrNone;
  MessageIcon icon = MessageIcon::None;  // message boxes
  // File dialogs: the proposed file, filter, folder and extension.
  std::string file_name;
  std::string filter;
  std::string initial_dir;
  std::string default_ext;
  // The print dialog: the copies proposed.
  int copies = 1;
};

struct DialogAnswer {
  TModalResult result = mrNone;
  std::string file_name;  // file dialogs answered OK
  int copies = 0;         // the print dialog: the copies chosen (0: as proposed)
};

struct UiAction {
  enum class Kind {
    Type,
    Key,
    Click,
    Focus,
    Pick,
    Timer,
    Close,
    CloseWindow,
    Run,
    Hover,
    Leave,
    Wait
  };
  Kind kind = Kind::Key;
  // Component name (Click, Focus, Pick, Timer, Hover, Leave, Wait; Type when
  // given); a timer of another showing form as "Form.Timer".
  std::string target;
  std::string text;                        // typed text, key text, picked item
  TModalResult result = mrNone;            // Close
  std::function<void(TCustomForm&)> code;  // Run (C++ tests only)

  // How the action reads in a script ("click B_OK", "key F3", ...).
  std::string Describe() const;
};

// Factories for actions, shared by the C++ scripts and tests that drive a
// form shown without ShowModal.
namespace ui {
UiAction Type(std::string text);
UiAction TypeInto(std::string target, std::string text);
UiAction Key(std::string key_text);
UiAction Click(std::string target);
UiAction Focus(std::string target);
UiAction Pick(std::string target, std::string item);
UiAction Timer(std::string target);
// Waits up to 5 s for a hand-over (TApplication::Synchronize) of the
// component `target` from another thread; it runs right after. Fails naming
// the component when none comes.
UiAction Wait(std::string target);
UiAction Close(TModalResult result);
UiAction CloseWindow();
UiAction Run(std::function<void(TCustomForm&)> code);
// The pointer comes over a control, and leaves it.
UiAction Hover(std::string target);
UiAction Leave(std::string target);
}  // namespace ui

class UiDriver {
 public:
  virtual ~UiDriver() = default;
  // A form is being shown modally (already visible and active). Raises
  // EUiError when it is not expected.
  virtual void BeginModal(TCustomForm& form) = 0;
  // The next user action in the modal form, or nothing when none is left.
  virtual std::optional<UiAction> NextAction(TCustomForm& form) = 0;
  // The modal form closed (`completed`) or its loop was abandoned by an error.
  virtual void EndModal(TCustomForm& form, bool completed) = 0;
  // A failure (EUiError) ended the modal loop of a form; drivers that keep
  // a report add it there.
  virtual void ReportFailure(const std::string& /*message*/) {}
  // A message dialog, message box, file or print dialog; returns the answer.
  virtual DialogAnswer ShowDialog(const DialogRequest& request) = 0;
  // A form became visible outside ShowModal (Show), or stopped being visible
  // (Hide, Close, Free; modal ones too). A view opens or closes its window;
  // the default does nothing.
  virtual void FormShown(TCustomForm& /*form*/) {}
  virtual void FormHidden(TCustomForm& /*form*/) {}
};

// Installs a driver in the application for a scope, putting the previous back.
class ScopedUiDriver {
 public:
  explicit ScopedUiDriver(UiDriver& driver);
  ~ScopedUiDriver();
  ScopedUiDriver(const ScopedUiDriver&) = delete;
  ScopedUiDriver& operator=(const ScopedUiDriver&) = delete;

 private:
  UiDriver* previous_;
};

}  // namespace vcl

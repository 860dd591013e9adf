// Message dialogs, the message box request and the file and print dialogs.
// The captions and button texts are the platform's (docs/decisions.md), or
// those of the texts installed by SetDialogTexts.
#include "vcl/dialogs.h"

#include <array>

#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {
namespace {

// Builds dialog requests and hands them to the application's UiDriver, which returns the user's
// answer; nothing is drawn here. Message dialogs and message boxes take their buttons from
// kButtons and then pass through the text source installed by SetDialogTexts, which may replace
// captions. The file and print dialogs fill a request from their own fields and take over the
// answer's values only after OK. Every dialog reaches the driver through Ask.
struct ButtonText {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
};

// In the order the platform lays them out.
constexpr std::array<ButtonText, 11> kButtons = {
    {{TMsgDlgBtn::mbYes, "&Yes", mrYes},
     {TMsgDlgBtn::mbNo, "&No", mrNo},
     {TMsgDlgBtn::mbOK, "OK", mrOk},
     {TMsgDlgBtn::mbCancel, "Cancel", mrCancel},
     {TMsgDlgBtn::mbAbort, "&Abort", mrAbort},
     {TMsgDlgBtn::mbRetry, "&Retry", mrRetry},
     {TMsgDlgBtn::mbIgnore, "&Ignore", mrIgnore},
     {TMsgDlgBtn::mbAll, "&All", mrAll},
     {TMsgDlgBtn::mbNoToAll, "N&o to All", mrNoToAll},
     {TMsgDlgBtn::mbYesToAll, "Yes to &All", mrYesToAll},
     {TMsgDlgBtn::mbHelp, "&Help", mrNone}}};

DialogButton Button(TMsgDlgBtn which) {
  for (const ButtonText& b : kButtons) {
    if (b.button == which) return {b.caption, b.result};
  }
  return {};
}

// A local static is built on first use, so texts can be installed even during static
// initialization. The source is empty until then, which Translate tests for.
DialogTextSource& InstalledTexts() {
  static DialogTextSource source;
  return source;
}

const char* CaptionName(DialogKind kind) {
  switch (kind) {
    case DialogKind::Confirmation:
      return "SMsgDlgConfirm";
    case DialogKind::Error:
      return "SMsgDlgError";
    case DialogKind::Information:
      return "SMsgDlgInformation";
    case DialogKind::Warning:
      return "SMsgDlgWarning";
    default:
      // Null makes Translate keep the caption, so custom dialogs show the application's title and
      // message boxes their caller's caption.
      return nullptr;
  }
}

const char* ButtonName(TModalResult result) {
  switch (result) {
    case mrYes:
      return "SMsgDlgYes";
    case mrNo:
      return "SMsgDlgNo";
    case mrCancel:
      return "SMsgDlgCancel";
    case mrAbort:
      return "SMsgDlgAbort";
    default:
      // Buttons with other results, such as OK, Retry and Ignore, keep the captions from kButtons
      // whatever source is installed.
      return nullptr;
  }
}

// The installed source's text for `name`, or `text` when there is none.
void Translate(const DialogTextSource& source, const char* name, std::string& text) {
  if (name == nullptr || !source) return;
  std::string translated = source(name);
  if (!translated.empty()) text = std::move(translated);
}

DialogAnswer Ask(const DialogRequest& request) {
  UiDriver* driver = Application().Driver();
  // Without a driver nobody can answer, so this throws and names the dialog instead of making up a
  // result.
  if (driver == nullptr) {
    throw EUiError(
        text::NoDriver("the " + DialogKindName(request.kind) + " dialog \"" + request.text + "\""));
  }
  return driver->ShowDialog(request);
}

}  // namespace

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
  // Each button sets the bit at its enumerator's value, so repeats change nothing and the order
  // given is lost.
  for (TMsgDlgBtn b : buttons) bits_ |= 1u << static_cast<int>(b);
}

const TMsgDlgButtons mbYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
const TMsgDlgButtons mbYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
const TMsgDlgButtons mbOKCancel{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
const TMsgDlgButtons mbAbortRetryIgnore{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry,
                                        TMsgDlgBtn::mbIgnore};

DialogRequest MessageDlgRequest(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  DialogRequest request;
  request.text = msg;
  switch (type) {
    case TMsgDlgType::mtWarning:
      request.kind = DialogKind::Warning;
      request.caption = "Warning";
      break;
    case TMsgDlgType::mtError:
      request.kind = DialogKind::Error;
      request.caption = "Error";
      break;
    case TMsgDlgType::mtInformation:
      request.kind = DialogKind::Information;
      request.caption = "Information";
      break;
    case TMsgDlgType::mtConfirmation:
      request.kind = DialogKind::Confirmation;
      request.caption = "Confirm";
      break;
    case TMsgDlgType::mtCustom:
      request.kind = DialogKind::Custom;
      request.caption = Application().Title();
      break;
  }
  // Walking kButtons gives the layout order whatever order the caller wrote: a set of Cancel and
  // OK still shows OK first.
  for (const ButtonText& b : kButtons) {
    if (buttons.Contains(b.button)) request.buttons.push_back(Button(b.button));
  }
  TranslateDialog(request, InstalledTexts());
  // OK is preferred as the default, then Yes, then the first button shown, so mbAbortRetryIgnore
  // defaults to Abort.
  if (buttons.Contains(TMsgDlgBtn::mbOK)) {
    request.default_result = mrOk;
  } else if (buttons.Contains(TMsgDlgBtn::mbYes)) {
    request.default_result = mrYes;
  } else if (!request.buttons.empty()) {
    request.default_result = request.buttons.front().result;
  }
  return request;
}

DialogRequest MessageBoxRequest(const std::string& text, const std::string& caption, int flags) {
  DialogRequest request;
  request.kind = DialogKind::MessageBox;
  request.caption = caption;
  request.text = text;
  using B = TMsgDlgBtn;
  std::vector<B> buttons;
  // The low four bits choose the button set, and a value without a case gets a single OK button.
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      buttons = {B::mbOK, B::mbCancel};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {B::mbAbort, B::mbRetry, B::mbIgnore};
      break;
    case MB_YESNOCANCEL:
      buttons = {B::mbYes, B::mbNo, B::mbCancel};
      break;
    case MB_YESNO:
      buttons = {B::mbYes, B::mbNo};
      break;
    case MB_RETRYCANCEL:
      buttons = {B::mbRetry, B::mbCancel};
      break;
    default:
      buttons = {B::mbOK};
      break;
  }
  for (B b : buttons) request.buttons.push_back(Button(b));
  TranslateDialog(request, InstalledTexts());  // a message box's caption is its caller's
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      request.icon = MessageIcon::Error;
      break;
    case MB_ICONQUESTION:
      request.icon = MessageIcon::Question;
      break;
    case MB_ICONWARNING:
      request.icon = MessageIcon::Warning;
      break;
    case MB_ICONINFORMATION:
      request.icon = MessageIcon::Information;
      break;
    default:
      break;
  }
  // Bits 8 to 11 hold the default button's index: 0x100 >> 8 = 1 picks the second button, which is
  // No for MB_YESNO.
  std::size_t default_index = static_cast<std::size_t>((flags & 0xF00) >> 8);
  // An index past the last button falls back to the first, as with 0x300 on a two-button box.
  if (default_index >= request.buttons.size()) default_index = 0;
  request.default_result = request.buttons[default_index].result;
  return request;
}

// Replaces any earlier source, and an empty one brings back the built-in captions. Requests
// already built keep their texts.
void SetDialogTexts(DialogTextSource source) { InstalledTexts() = std::move(source); }

// Takes the source as a parameter, so a request can also be translated with texts other than the
// installed ones.
void TranslateDialog(DialogRequest& request, const DialogTextSource& source) {
  Translate(source, CaptionName(request.kind), request.caption);
  for (DialogButton& button : request.buttons)
    Translate(source, ButtonName(button.result), button.caption);
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons,
               int /*help_context*/) {
  return Ask(MessageDlgRequest(msg, type, buttons)).result;
}

void ShowMessage(const std::string& msg) {
  MessageDlg(msg, TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

bool TOpenDialog::Execute() {
  DialogRequest request;
  request.kind = Kind();
  request.caption = title_;
  // The title is also the text, which Ask quotes in its error when there is no driver.
  request.text = title_;
  request.buttons = {Button(TMsgDlgBtn::mbOK), Button(TMsgDlgBtn::mbCancel)};
  request.default_result = mrOk;
  request.file_name = file_name_;
  request.filter = filter_;
  request.initial_dir = initial_dir_;
  request.default_ext = default_ext_;
  DialogAnswer answer = Ask(request);
  // Any answer but OK leaves file_name_ as it was.
  if (answer.result != mrOk) return false;
  file_name_ = answer.file_name;
  return true;
}

bool TPrintDialog::Execute() {
  DialogRequest request;
  request.kind = DialogKind::Print;
  request.buttons = {Button(TMsgDlgBtn::mbOK), Button(TMsgDlgBtn::mbCancel)};
  request.default_result = mrOk;
  request.copies = copies_;
  // When printing to a file is not allowed, the request carries no file name, filter or extension.
  if (allow_print_to_file_) {
    request.file_name = file_name_;
    request.filter = filter_;
    request.default_ext = default_ext_;
  }
  DialogAnswer answer = Ask(request);
  // Reset before the result is tested, so a cancelled dialog does not keep the choice of an
  // earlier run.
  print_to_file_ = false;
  if (answer.result != mrOk) return false;
  // A count of 0 or less in the answer keeps the previous number of copies.
  if (answer.copies > 0) copies_ = answer.copies;
  // A file name in the answer is what selects printing to a file, and it is ignored when that is
  // not allowed.
  if (allow_print_to_file_ && !answer.file_name.empty()) {
    print_to_file_ = true;
    file_name_ = answer.file_name;
  }
  return true;
}

}  // namespace vcl

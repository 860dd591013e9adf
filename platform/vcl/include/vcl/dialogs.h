// Message dialogs and the file and print dialogs, all shown through the UI
// driver. Captions and button texts are the platform's (see docs/decisions.md)
// unless a translator's texts are in force (SetDialogTexts).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vcl/component.h"
#include "vcl/types.h"
#include "vcl/ui_driver.h"

namespace vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};

// A set of dialog buttons.
class TMsgDlgButtons {
 public:
  TMsgDlgButtons() = default;
  TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
  bool Contains(TMsgDlgBtn button) const { return (bits_ & (1u << static_cast<int>(button))) != 0; }

 private:
  unsigned bits_ = 0;
};
extern const TMsgDlgButtons mbYesNo, mbYesNoCancel, mbOKCancel, mbAbortRetryIgnore;

// Shows a message dialog and returns the chosen button's modal result.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons,
               int help_context = 0);
// An OK dialog with the application's title as caption.
void ShowMessage(const std::string& msg);
// The request MessageDlg sends (captions, buttons) — the texts in one place.
DialogRequest MessageDlgRequest(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
// The request of the application's message box for `flags` (MB_...).
DialogRequest MessageBoxRequest(const std::string& text, const std::string& caption, int flags);

// The standard dialogs' texts in a translator's language. A source answers a
// text's name with its text, or "" to keep the platform's. The names: the
// captions "SMsgDlgConfirm", "SMsgDlgError", "SMsgDlgInformation" and
// "SMsgDlgWarning"; the buttons "SMsgDlgYes", "SMsgDlgNo", "SMsgDlgCancel"
// and "SMsgDlgAbort".
using DialogTextSource = std::function<std::string(std::string_view name)>;
// The source MessageDlgRequest (caption and buttons) and MessageBoxRequest
// (buttons; the caller gives the caption) take their texts from, from now on;
// an empty source gives the platform's texts back.
void SetDialogTexts(DialogTextSource source);
// `request`'s caption (of the four kinds above) and buttons in `source`'s texts.
void TranslateDialog(DialogRequest& request, const DialogTextSource& source);

class TCommonDialog : public TComponent {
 public:
  const char* ClassName() const override { return "TCommonDialog"; }
  // Shows the dialog through the driver; true when the user confirmed.
  virtual bool Execute() = 0;
};

class TOpenDialog : public TCommonDialog {
 public:
  const char* ClassName() const override { return "TOpenDialog"; }
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string name) { file_name_ = std::move(name); }
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(std::string dir) { initial_dir_ = std::move(dir); }
  const std::string& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(std::string ext) { default_ext_ = std::move(ext); }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  bool Execute() override;

 protected:
  virtual DialogKind Kind() const { return DialogKind::OpenFile; }

 private:
  std::string file_name_, filter_, initial_dir_, default_ext_, title_;
};

class TSaveDialog : public TOpenDialog {
 public:
  const char* ClassName() const override { return "TSaveDialog"; }

 protected:
  DialogKind Kind() const override { return DialogKind::SaveFile; }
};

// The print dialog. The request proposes Copies; an answer that gives a
// number of copies sets it. With AllowPrintToFile the user may print to a
// file instead: the request proposes FileName with DefaultExt and Filter,
// and an answer that names a file sets PrintToFile and FileName.
class TPrintDialog : public TCommonDialog {
 public:
  const char* ClassName() const override { return "TPrintDialog"; }
  int Copies() const { return copies_; }
  void SetCopies(int copies) { copies_ = copies; }
  bool AllowPrintToFile() const { return allow_print_to_file_; }
  void SetAllowPrintToFile(bool value) { allow_print_to_file_ = value; }
  bool PrintToFile() const { return print_to_file_; }
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string name) { file_name_ = std::move(name); }
  const std::string& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(std::string ext) { default_ext_ = std::move(ext); }
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  bool Execute() override;

 private:
  int copies_ = 1;
  bool allow_print_to_file_ = false;
  bool print_to_file_ = false;
  std::string file_name_, default_ext_, filter_;
};

}  // namespace vcl

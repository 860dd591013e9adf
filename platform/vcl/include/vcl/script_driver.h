// The scripted UI driver: answers modal forms and dialogs from a list of
// expectations, in the order they are to appear. Each expected form (by
// Name or class name) carries the actions done in it; each expected dialog
// (by kind and exact text) carries its answer. Every form and dialog shown
// is recorded; an unexpected one, an expectation never met, an action that
// cannot be done or a modal form left open after its actions is a failure,
// raised as EUiError at once and kept for Verify.
//
// C++ tests build the list with ExpectForm / ExpectDialog; runs through the
// host read it from the file named by OSTRIVEL_UI_SCRIPT (format in
// docs/decisions.md) and append what was shown to a log.
#pragma once

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vcl/ui_driver.h"

namespace vcl {

// What the driver saw: a modal form or a dialog, with its answer.
struct ShownRecord {
  std::string kind;  // "form" or a dialog kind name
  std::string name;  // form Name
  std::string class_name;
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
  std::string answer;
  // One log line: form F_X TF_X "Caption" / dialog confirmation "Confirm" "text" [&Yes|&No] -> Yes
  std::string LogLine() const;
};

class ScriptedDriver : public UiDriver {
 public:
  class Expectation {
   public:
    // Form actions.
    Expectation& Type(std::string text);
    Expectation& Type(std::string target, std::string text);
    Expectation& Key(std::string key_text);
    Expectation& Click(std::string target);
    Expectation& Focus(std::string target);
    Expectation& Hover(std::string target);
    Expectation& Leave(std::string target);
    Expectation& Pick(std::string target, std::string item);
    Expectation& Timer(std::string target);
    Expectation& Wait(std::string target);
    Expectation& Close(TModalResult result);
    Expectation& CloseWindow();
    Expectation& Run(std::function<void(TCustomForm&)> code);
    Expectation& Do(UiAction action);
    // Dialog answers.
    Expectation& Answer(TModalResult result);
    Expectation& AnswerFile(std::string file_name);

   private:
    friend class ScriptedDriver;
    bool is_form = true;
    std::string form_name;  // Name or class name
    DialogKind kind = DialogKind::Custom;
    std::string text;
    std::deque<UiAction> actions;
    std::optional<DialogAnswer> answer;
    int line = 0;  // in a script file
  };

  ScriptedDriver() = default;
  ~ScriptedDriver() override;

  Expectation& ExpectForm(std::string name_or_class);
  Expectation& ExpectDialog(DialogKind kind, std::string text);

  // Reads a script text (see docs/decisions.md); raises EUiError naming
  // `origin` and the line for a malformed line.
  void LoadScript(std::string_view script, const std::string& origin);
  // Appends a line per form and dialog shown, and per failure, to `path`.
  void SetLogFile(const std::string& path);

  const std::vector<ShownRecord>& Shown() const { return shown_; }
  const std::vector<std::string>& Failures() const { return failures_; }
  // Every failure and every expectation not met, one per line; "" when all went as scripted.
  std::string Verify() const;
  bool Pending() const { return !queue_.empty(); }
  // The expectations not met yet, in order ("form F_X (line 3)").
  std::vector<std::string> PendingSteps() const;

  void BeginModal(TCustomForm& form) override;
  std::optional<UiAction> NextAction(TCustomForm& form) override;
  void EndModal(TCustomForm& form, bool completed) override;
  void ReportFailure(const std::string& message) override;
  DialogAnswer ShowDialog(const DialogRequest& request) override;

 private:
  [[noreturn]] void Fail(std::string message);
  void Log(const std::string& line);
  std::string Describe(const Expectation& e) const;

  std::deque<std::unique_ptr<Expectation>> queue_;
  // Modal forms running, innermost last, with the actions left to them.
  struct Frame {
    TCustomForm* form;
    std::unique_ptr<Expectation> expectation;
  };
  std::vector<Frame> frames_;
  std::vector<ShownRecord> shown_;
  std::vector<std::string> failures_;
  std::unique_ptr<std::ofstream> log_;
};

// The script a run through the host follows: the file OSTRIVEL_UI_SCRIPT
// names, or "" for none; and its log, OSTRIVEL_UI_LOG, else the script's path
// with ".log" appended.
std::string UiScriptPath();
std::string UiLogPath(const std::string& script_path);

// A driver with the script read from the file `path` (no log yet). EUiError
// "cannot read the UI script PATH", or for a malformed line.
std::unique_ptr<ScriptedDriver> LoadScriptFile(const std::string& path);

}  // namespace vcl

// The UI script a run through the host follows (OSTRIVEL_UI_SCRIPT, read by
// the library's own UI driver): checked when the run starts, so that a script
// that cannot be read or has a malformed line fails the run before anything
// is loaded, and checked used up when the run ends, from the lines the
// library's driver appended to its log (docs/decisions.md): the driver takes
// the steps in order and logs a line for each form and dialog it meets, so
// the count of those lines is the count of steps used.
//
// Called by ostrivel-host's main; owns nothing but the paths it checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class UiScriptRun {
 public:
  // Reads and checks the script OSTRIVEL_UI_SCRIPT names, if one does;
  // rtl::Exception when it cannot be read or a line is malformed.
  // The run's log is the driver's log file (docs/decisions.md), held by
  // this run alone while it lasts (a lock): when another run holds it, this
  // run logs to the first free "<log>.2", "<log>.3", ... and says so.
  UiScriptRun();
  ~UiScriptRun();
  UiScriptRun(const UiScriptRun&) = delete;
  UiScriptRun& operator=(const UiScriptRun&) = delete;

  // After the run: rtl::Exception with the first failure the driver logged,
  // else naming the first step of the script never used.
  void CheckUsedUp() const;

 private:
  void TakeLog(const std::string& wanted);

  std::string script_;  // "" when the run follows no script
  int lock_ = -1;       // the log, locked for this run
  std::string log_;
  std::uintmax_t log_start_ = 0;  // the log's size when the run started
  std::vector<std::string> steps_;
};

}  // namespace host

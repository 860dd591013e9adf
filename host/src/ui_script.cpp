/*
 * Ties one run to its UI script and checks afterwards that the script was played to its end. The
 * constructor loads the steps and takes a log under a lock; CheckUsedUp later compares the log's
 * lines with the steps. Without a script both do nothing. The lock lasts as long as the object.
 */
#include "host/ui_script.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "rtl/exceptions.h"
#include "vcl/errors.h"
#include "vcl/script_driver.h"

namespace host {

namespace fs = std::filesystem;

UiScriptRun::UiScriptRun() : script_(vcl::UiScriptPath()) {
  if (script_.empty()) return;
  try {
    steps_ = vcl::LoadScriptFile(script_)->PendingSteps();
  } catch (const std::exception& e) {
    // Whatever the loader throws reaches the caller as one type with its message kept.
    throw rtl::Exception(e.what());
  }
  TakeLog(vcl::UiLogPath(script_));
  std::error_code ec;
  log_start_ = fs::exists(log_, ec) ? fs::file_size(log_, ec) : 0;
}

UiScriptRun::~UiScriptRun() {
  if (lock_ >= 0) ::close(lock_);
}

// Tries run.ui.log, then run.ui.log.2, run.ui.log.3 and so on until one can be locked.
void UiScriptRun::TakeLog(const std::string& wanted) {
  for (int n = 1;; ++n) {
    const std::string path = n == 1 ? wanted : wanted + "." + std::to_string(n);
    // Opened without O_TRUNC, because the file may belong to a running run until the lock is won.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw rtl::Exception(vcl::text::CannotWriteLog(path));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Each run's log starts empty: an earlier run's lines (its failure
      // first among them) would stand at the top of this one's.
      if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        throw rtl::Exception(vcl::text::CannotWriteLog(path));
      }
      lock_ = fd;
      log_ = path;
      break;
    }
    ::close(fd);
  }
  if (log_ != wanted) {
    std::cout << "UI log: " << log_ << " (" << wanted << " is the log of another run)\n";
  }
  // The library's driver writes where this run reads.
  ::setenv("OSTRIVEL_UI_LOG", log_.c_str(), 1);
}

void UiScriptRun::CheckUsedUp() const {
  if (script_.empty()) return;
  std::string appended;
  if (std::ifstream in(log_, std::ios::binary); in) {
    in.seekg(static_cast<std::streamoff>(log_start_));
    std::stringstream text;
    text << in.rdbuf();
    appended = text.str();
  }
  // Each "form " or "dialog " line stands for one played step, so the count is also the index of
  // the first step left over: one line for two steps names steps_[1].
  std::size_t used = 0;
  std::istringstream lines(appended);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("fail ", 0) == 0) {
      throw rtl::Exception("the UI script " + script_ + " failed: " + line.substr(5));
    }
    if (line.rfind("form ", 0) == 0 || line.rfind("dialog ", 0) == 0) ++used;
  }
  if (used < steps_.size()) {
    throw rtl::Exception("the UI script " + script_ + " was not used up: " + steps_[used] +
                         " never came");
  }
}

}  // namespace host

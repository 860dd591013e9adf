#include "host/ui_script.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rtl/exceptions.h"
#include "vcl/script_driver.h"

namespace host {

namespace fs = std::filesystem;

UiScriptRun::UiScriptRun() : script_(vcl::UiScriptPath()) {
  if (script_.empty()) return;
  try {
    steps_ = vcl::LoadScriptFile(script_)->PendingSteps();
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
  log_ = vcl::UiLogPath(script_);
  std::error_code ec;
  log_start_ = fs::exists(log_, ec) ? fs::file_size(log_, ec) : 0;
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

#include "soap/call_log.h"

namespace soap {

void CallLog::Add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> CallLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::size_t CallLog::Size() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace soap

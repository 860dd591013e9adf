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

std::string CallLine(std::string_view call, const std::vector<std::string>& args) {
  std::string line(call);
  line += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ", ";
    line += args[i];
  }
  return line + ')';
}

}  // namespace soap

// The record of every registration call that reaches a pair of registries, in
// the order made, whatever the registry did with it. Tests read it to compare a
// binding's registration with its expected sequence call for call.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace soap {

class CallLog {
 public:
  void Add(std::string line);
  // The lines made so far, each as Name(arg, ...): a type by its name, texts in
  // double quotes, numbers and options as they are.
  std::vector<std::string> Lines() const;
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Text of a string argument in a log line.
std::string Quoted(std::string_view text);
// A log line: call(arg, arg, ...).
std::string CallLine(std::string_view call, const std::vector<std::string>& args);

}  // namespace soap

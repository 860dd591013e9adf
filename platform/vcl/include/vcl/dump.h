// A text dump of a component tree for debugging and golden tests: one line
// per component, indented under its parent, with class, name and the values
// that differ from a fresh control (caption, text, checked, item index,
// disabled, hidden, focused, ...). Controls follow child order; components
// that are not controls (menus with their items, timers, dialogs) follow in
// creation order. Password edits show their password characters only.
#pragma once

#include <string>

namespace vcl {

class TComponent;

// Collects "key=value" and flag words for one line of the dump.
class DumpWriter {
 public:
  void Flag(const std::string& word);
  void Value(const std::string& key, const std::string& value);  // quoted
  void Number(const std::string& key, long long value);
  const std::string& Line() const { return line_; }

 private:
  std::string line_;
};

// Quotes a text for the dump and the script log: "..." with \" \\ \n \t escaped.
std::string QuoteText(const std::string& text);

std::string DumpComponents(const TComponent& root);

}  // namespace vcl

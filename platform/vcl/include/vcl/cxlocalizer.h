// The grid pack's localizer: the texts the pack shows itself (the empty
// view's text, its delete questions, ...) in another language, read from a
// translation file that holds several languages. While a localizer is
// active its chosen language replaces the built-in texts that it has;
// texts it lacks stay built-in.
//
// The file (UTF-8): one section per language, in file order, which is the
// language's number counted from 0; the section's name is the language's
// name; each line in it is "TextName=translation". Blank lines and lines
// starting with ';' are skipped. The format is written down in
// docs/decisions.md.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/component.h"

namespace vcl {

class TcxLocalizer : public TComponent {
 public:
  ~TcxLocalizer() override;
  const char* ClassName() const override { return "TcxLocalizer"; }

  const std::string& FileName() const { return file_name_; }
  // Reads the file. One that cannot be opened raises EFOpenError "Cannot
  // open file "path""; a text line outside a section, or without '=',
  // raises EConfigError naming the file and the line. A failed load leaves
  // the localizer as it was; a load keeps the chosen language number when
  // the new file has it.
  void LoadFromFile(const std::string& path);
  int LanguageCount() const { return static_cast<int>(languages_.size()); }
  const std::string& LanguageNames(int index) const;
  // -1 until a language is chosen; raises EListError for a number the
  // file does not have.
  int LanguageIndex() const { return language_index_; }
  void SetLanguageIndex(int index);
  bool Active() const { return active_; }
  void SetActive(bool value);
  // The chosen language's text of `name`, or nullptr.
  const std::string* Find(std::string_view name) const;

 private:
  struct Language {
    std::string name;
    std::map<std::string, std::string, std::less<>> texts;
  };
  std::string file_name_;
  std::vector<Language> languages_;
  int language_index_ = -1;
  bool active_ = false;
};

// The text the pack shows for `name`: the active localizer's, else the
// built-in English one (the name itself for an unknown name).
std::string cxGetResourceString(std::string_view name);

}  // namespace vcl

// The grid pack's localizer and its built-in texts.
#include "vcl/cxlocalizer.h"

#include <fstream>

#include "rtl/exceptions.h"
#include "vcl/errors.h"

namespace vcl {

namespace {

// The localizer whose language the pack speaks now (one per library).
const TcxLocalizer* g_active = nullptr;

struct BuiltInText {
  const char* name;
  const char* text;
};
constexpr BuiltInText kBuiltIn[] = {
    {"GridNoDataInfoText", "<No data to display>"},
    {"GridNewItemRowInfoText", "Click here to add a new row"},
    {"GridDeletingFocusedConfirmationText", "Delete record?"},
    {"GridDeletingSelectedConfirmationText", "Delete all selected records?"},
    {"GridGroupByBoxCaption", "Drag a column header here to group by that column"},
};

std::string TrimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

TcxLocalizer::~TcxLocalizer() {
  if (g_active == this) g_active = nullptr;
}

void TcxLocalizer::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError(text::CannotOpenFile(path));
  std::vector<Language> languages;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      languages.push_back({TrimBlanks(trimmed.substr(1, trimmed.size() - 2)), {}});
      continue;
    }
    std::size_t equals = trimmed.find('=');
    if (languages.empty()) {
      throw rtl::EConfigError(text::LocalizerFileError(path, number, "text outside a language"));
    }
    if (equals == std::string::npos || equals == 0) {
      throw rtl::EConfigError(text::LocalizerFileError(path, number, "expected Name=text"));
    }
    // The translation keeps its own blanks after the '='.
    std::string value = line.substr(line.find('=') + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    languages.back().texts[TrimBlanks(trimmed.substr(0, equals))] = value;
  }
  languages_ = std::move(languages);
  file_name_ = path;
  if (language_index_ >= LanguageCount()) language_index_ = -1;
}

const std::string& TcxLocalizer::LanguageNames(int index) const {
  if (index < 0 || index >= LanguageCount()) throw EListError(text::ListIndexError(index));
  return languages_[static_cast<std::size_t>(index)].name;
}

void TcxLocalizer::SetLanguageIndex(int index) {
  if (index < -1 || index >= LanguageCount()) throw EListError(text::ListIndexError(index));
  language_index_ = index;
}

void TcxLocalizer::SetActive(bool value) {
  active_ = value;
  if (value)
    g_active = this;
  else if (g_active == this)
    g_active = nullptr;
}

const std::string* TcxLocalizer::Find(std::string_view name) const {
  if (language_index_ < 0) return nullptr;
  const auto& texts = languages_[static_cast<std::size_t>(language_index_)].texts;
  auto found = texts.find(name);
  return found != texts.end() ? &found->second : nullptr;
}

std::string cxGetResourceString(std::string_view name) {
  if (g_active != nullptr) {
    if (const std::string* text = g_active->Find(name)) return *text;
  }
  for (const BuiltInText& entry : kBuiltIn) {
    if (name == entry.name) return entry.text;
  }
  return std::string(name);
}

}  // namespace vcl

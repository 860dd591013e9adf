// Reading, checking and writing the shared configuration file.
#include "rtl/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace rtl {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) { return SameText(a, b); }

std::string_view TrimBlanks(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<Configuration>& CurrentSlot() {
  static std::unique_ptr<Configuration> slot;
  return slot;
}

}  // namespace

Configuration::Section* Configuration::FindSection(std::string_view name) {
  for (Section& s : sections_) {
    if (EqualsNoCase(s.name, name)) return &s;
  }
  return nullptr;
}

const Configuration::Section* Configuration::FindSection(std::string_view name) const {
  for (const Section& s : sections_) {
    if (EqualsNoCase(s.name, name)) return &s;
  }
  return nullptr;
}

Configuration Configuration::Parse(std::string_view text, const std::string& origin) {
  Configuration config;
  std::string current;
  std::size_t line_no = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = TrimBlanks(text.substr(pos, eol - pos));
    ++line_no;
    pos = eol + 1;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        throw EConfigError("Configuration " + origin + " line " + std::to_string(line_no) +
                           ": a section header must end with ']'");
      }
      current = std::string(TrimBlanks(line.substr(1, line.size() - 2)));
      if (!config.FindSection(current)) config.sections_.push_back({current, {}});
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || TrimBlanks(line.substr(0, eq)).empty()) {
      throw EConfigError("Configuration " + origin + " line " + std::to_string(line_no) +
                         ": expected 'name = value'");
    }
    config.Set(current, TrimBlanks(line.substr(0, eq)),
               std::string(TrimBlanks(line.substr(eq + 1))));
  }
  return config;
}

Configuration Configuration::LoadFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw EConfigError("Configuration file " + path + " is a folder, not a file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EConfigError("Configuration file " + path + " cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.rfind(kByteOrderMark, 0) == 0) text.erase(0, kByteOrderMark.size());
  Configuration config = Parse(text, "file " + path);
  if (config.HasSecrets()) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      throw EConfigError("Configuration file " + path + " cannot be read");
    }
    if (st.st_uid != geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
      throw EConfigError("Configuration file " + path +
                         " holds a secret and must be readable only by its owner (mode 0600)");
    }
  }
  return config;
}

const ConfigurationNames& Configuration::Names() {
  static const ConfigurationNames names{OST_CONFIG_VARIABLE, OST_CONFIG_FOLDER, OST_CONFIG_FILE};
  return names;
}

std::string Configuration::DefaultPath() { return DefaultPath(Names()); }

std::string Configuration::DefaultPath(const ConfigurationNames& names) {
  const std::string in_folder = "/" + names.folder + "/" + names.file;
  if (const char* explicit_path = std::getenv(names.variable.c_str());
      explicit_path && *explicit_path) {
    return explicit_path;
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::string(xdg) + in_folder;
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config" + in_folder;
}

const Configuration& Configuration::Current() {
  std::lock_guard<std::mutex> lock(CurrentMutex());
  auto& slot = CurrentSlot();
  if (!slot) {
    std::string path = DefaultPath();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      slot = std::make_unique<Configuration>();
    } else {
      slot = std::make_unique<Configuration>(LoadFile(path));
    }
  }
  return *slot;
}

void Configuration::SetCurrent(Configuration config) {
  std::lock_guard<std::mutex> lock(CurrentMutex());
  CurrentSlot() = std::make_unique<Configuration>(std::move(config));
}

void Configuration::Reset() {
  std::lock_guard<std::mutex> lock(CurrentMutex());
  CurrentSlot().reset();
}

std::optional<std::string> Configuration::Value(std::string_view section,
                                                std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const Entry& e : s->entries) {
    if (EqualsNoCase(e.key, key)) return e.value;
  }
  return std::nullopt;
}

std::string Configuration::ValueOr(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
  auto v = Value(section, key);
  return v ? *v : std::string(fallback);
}

std::vector<std::string> Configuration::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section)) {
    for (const Entry& e : s->entries) keys.push_back(e.key);
  }
  return keys;
}

void Configuration::Set(std::string_view section, std::string_view key, std::string value) {
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  for (Entry& e : s->entries) {
    if (EqualsNoCase(e.key, key)) {
      e.value = std::move(value);
      return;
    }
  }
  s->entries.push_back({std::string(key), std::move(value)});
}

bool Configuration::IsSecretKey(std::string_view key) {
  static constexpr std::string_view kMarker = "password";
  if (key.size() < kMarker.size()) return false;
  for (std::size_t i = 0; i + kMarker.size() <= key.size(); ++i) {
    if (EqualsNoCase(key.substr(i, kMarker.size()), kMarker)) return true;
  }
  return false;
}

bool Configuration::HasSecrets() const {
  for (const Section& s : sections_) {
    for (const Entry& e : s.entries) {
      if (IsSecretKey(e.key)) return true;
    }
  }
  return false;
}

std::string Configuration::ToText() const {
  std::string out;
  for (const Section& s : sections_) {
    if (s.entries.empty() && s.name.empty()) continue;
    if (!s.name.empty()) out += "[" + s.name + "]\n";
    for (const Entry& e : s.entries) out += e.key + " = " + e.value + "\n";
    out += "\n";
  }
  return out;
}

void Configuration::SaveFile(const std::string& path) const {
  std::string tmp = path + ".tmp";
  mode_t old_mask = umask(077);
  FILE* f = std::fopen(tmp.c_str(), "wb");
  umask(old_mask);
  if (!f) throw EConfigError("Configuration file " + path + " cannot be written");
  std::string text = ToText();
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  ok = ok && chmod(tmp.c_str(), 0600) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(tmp.c_str());
    throw EConfigError("Configuration file " + path + " cannot be written");
  }
}

}  // namespace rtl

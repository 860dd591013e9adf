// The configuration file shared by the host, the libraries and the database
// build: an INI text of [section] headers and "name = value" lines, '#' or ';'
// starting a comment line. Sections and names match without regard to ASCII
// case. A key whose name contains "password" is a secret: a file holding one
// is refused unless it belongs to the current user and only that user can
// read or write it (mode 0600 or stricter). Error texts name the file, the
// line and the key, never a value.
//
// The file is the one an environment variable names, else FOLDER/FILE under
// $XDG_CONFIG_HOME, else under ~/.config. The names of the variable, the
// folder and the file are the system's: its build gives them to this layer
// (cmake/system_names.cmake), so every copy of the runtime in a process looks
// in the same place. A missing file is an empty configuration: every reader
// then falls back to its built-in default.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Where the configuration file is looked for.
struct ConfigurationNames {
  std::string variable;  // the environment variable that holds the file's path
  std::string folder;    // the folder under $XDG_CONFIG_HOME or ~/.config
  std::string file;      // the file's name in that folder
};

class Configuration {
 public:
  Configuration() = default;

  // Parses `text`; `origin` names it in error texts. No permission check.
  static Configuration Parse(std::string_view text, const std::string& origin);
  // Reads and parses the file at `path`, refusing an unprotected file that
  // holds a secret. A missing file raises EConfigError.
  static Configuration LoadFile(const std::string& path);
  // The path under the names the system's build gave, or under `names`.
  static std::string DefaultPath();
  static std::string DefaultPath(const ConfigurationNames& names);
  // The names the system's build gave this layer.
  static const ConfigurationNames& Names();

  // The process's configuration, loaded from DefaultPath() on first use (or
  // empty when that file does not exist). Errors in the file are raised on
  // every call, so a bad file is never half used.
  static const Configuration& Current();
  // Replaces the process's configuration (tests; the host after it wrote one).
  static void SetCurrent(Configuration config);
  // Forgets the process's configuration; the next Current() reads the file again.
  static void Reset();

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::string ValueOr(std::string_view section, std::string_view key,
                      std::string_view fallback) const;
  // Keys of a section in file order (as written).
  std::vector<std::string> Keys(std::string_view section) const;
  void Set(std::string_view section, std::string_view key, std::string value);

  bool HasSecrets() const;
  static bool IsSecretKey(std::string_view key);

  // The file text of this configuration (sections and keys in order).
  std::string ToText() const;
  // Writes ToText() to `path` with mode 0600, replacing the file atomically.
  void SaveFile(const std::string& path) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace rtl

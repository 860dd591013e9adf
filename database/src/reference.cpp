#include "database/reference.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <random>

#include "engine/engine.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "shell/script.h"

namespace database {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUpperAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kPasswordAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string Upper(std::string_view text) { return rtl::UpperCase(text); }

bool IsPassword(std::string_view value) {
  if (value.empty() || value.size() > 30) return false;
  for (char ch : value) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '#' && ch != '$') {
      return false;
    }
  }
  return true;
}

// The role's password is written unquoted after IDENTIFIED BY, so it must read
// as an identifier there.
bool IsRolePassword(std::string_view value) {
  return IsPassword(value) && std::isalpha(static_cast<unsigned char>(value[0]));
}

bool IsIdentifier(std::string_view value) {
  if (value.empty() || value.size() > 30 || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    return false;
  }
  for (char ch : value) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  }
  return true;
}

std::string Setting(const rtl::Configuration& config, std::string_view section,
                    std::string_view key, bool (*valid)(std::string_view), std::string_view rule) {
  std::optional<std::string> value = config.Value(section, key);
  std::string name = "[" + std::string(section) + "] " + std::string(key);
  if (!value || value->empty()) throw rtl::EConfigError("The setting " + name + " is missing");
  if (!valid(*value))
    throw rtl::EConfigError("The setting " + name + " must be " + std::string(rule));
  return *value;
}

}  // namespace

BuildSettings SettingsFrom(const rtl::Configuration& config) {
  constexpr std::string_view kPasswordRule = "1 to 30 letters, digits, _, # or $";
  BuildSettings s;
  s.host_user = Upper(Setting(config, kHostSection, "user_name", IsIdentifier,
                              "an identifier of 1 to 30 letters, digits or _"));
  s.host_password = Setting(config, kHostSection, "password", IsPassword, kPasswordRule);
  s.role_password = Setting(config, kLibrarySection, "role_password", IsRolePassword,
                            "a letter and up to 29 letters, digits, _, # or $");
  return s;
}

std::string Substitute(std::string_view text, const std::map<std::string, std::string>& defines,
                       std::string_view script_name) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "&&") != 0) {
      out += text[i++];
      continue;
    }
    std::size_t end = i + 2;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
      ++end;
    }
    std::string name(text.substr(i + 2, end - i - 2));
    std::string key = Upper(name);
    auto it = std::find_if(defines.begin(), defines.end(),
                           [&](const auto& d) { return Upper(d.first) == key; });
    if (name.empty() || it == defines.end()) {
      throw rtl::EConfigError(std::string(script_name) +
                              ": no value for the substitution variable &&" + name);
    }
    out += it->second;
    i = end;
  }
  return out;
}

std::vector<std::string> DatabaseFiles(const std::string& path) { return {path, path + "-seq"}; }

void CopyDatabase(const std::string& from, const std::string& to) {
  std::vector<std::string> sources = DatabaseFiles(from);
  std::vector<std::string> targets = DatabaseFiles(to);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    fs::remove(targets[i] + "-wal");
    fs::remove(targets[i] + "-shm");
    if (fs::exists(sources[i])) {
      fs::copy_file(sources[i], targets[i], fs::copy_options::overwrite_existing);
    } else {
      fs::remove(targets[i]);
    }
  }
}

void BuildDatabase(const std::string& path, const BuildSettings& settings) {
  if (fs::exists(path)) throw rtl::EOSError("The database " + path + " already exists");
  std::string work = path + ".building";
  auto remove_work = [&] {
    for (const std::string& f : DatabaseFiles(work)) {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(f + suffix);
    }
  };
  remove_work();
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
  std::map<std::string, std::string> defines = {
      {"schema_password", RandomText(24, kPasswordAlphabet)},
      {"role_password", settings.role_password},
      {"host_user", settings.host_user},
      {"host_password", settings.host_password},
  };
  try {
    auto connection = engine::Session::Default().OpenTrusted(work, "SYSTEM");
    for (const Script& script : ReferenceScripts()) {
      std::string text = Substitute(script.text, defines, script.name);
      for (const engine::shell::ScriptStatement& st : engine::shell::SplitScript(text)) {
        try {
          connection->Execute(st.text);
        } catch (const std::exception& e) {
          throw rtl::EDatabaseError(script.name + ", line " + std::to_string(st.line) + ": " +
                                    e.what());
        }
      }
    }
  } catch (...) {
    remove_work();
    throw;
  }
  std::vector<std::string> from = DatabaseFiles(work);
  std::vector<std::string> to = DatabaseFiles(path);
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (fs::exists(from[i])) fs::rename(from[i], to[i]);
  }
}

std::string RandomText(std::size_t length, std::string_view alphabet) {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += alphabet[pick(device)];
  return out;
}

rtl::Configuration DemoConfiguration(const std::string& database_path) {
  rtl::Configuration config;
  config.Set(kDatabasesSection, kDemoAlias, database_path);
  config.Set(kHostSection, "server_name", std::string(kDemoAlias));
  config.Set(kHostSection, "user_name", std::string(kDemoUser));
  config.Set(kHostSection, "password", RandomText(20, kPasswordAlphabet));
  config.Set(kHostSection, "default_company", "1");
  config.Set(kHostSection, "language", "1");
  std::string role_password =
      RandomText(1, kUpperAndDigits.substr(0, 26)) + RandomText(28, kUpperAndDigits);
  config.Set(kLibrarySection, "role_password", role_password);
  return config;
}

}  // namespace database

// ostrivel-dbbuild [--config FILE] [--write-config] [--replace] DATABASE:
// builds the host's reference database with demo data at DATABASE from the
// reference scripts, with the passwords and the host's user from the
// configuration file (the default one unless --config names one). With
// --write-config a missing configuration file is first written as a demo
// configuration (mode 0600) whose alias names DATABASE; with --replace an
// existing database is replaced by the new one once that is built and
// checked (until then, and after a failure, the old one stays as it was).
// DATABASE may be a server database (a libpq URI or key=value string, its
// password not in it: the server's password file gives it): one that holds
// objects is refused, or with --replace emptied first; a build that fails
// there leaves it empty.
#include <filesystem>
#include <iostream>

#include "database/reference.h"
#include "rtl/exceptions.h"
#include "shell/server_name.h"

namespace {

int Usage() {
  std::cerr << "usage: ostrivel-dbbuild [--config FILE] [--write-config] [--replace] DATABASE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string config_path;
  bool write_config = false;
  bool replace = false;
  std::string database;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--config" && i + 1 < argc) {
      config_path = argv[++i];
    } else if (a == "--write-config") {
      write_config = true;
    } else if (a == "--replace") {
      replace = true;
    } else if (a.rfind("--", 0) == 0 || !database.empty()) {
      return Usage();
    } else {
      database = a;
    }
  }
  if (database.empty()) return Usage();
  try {
    if (config_path.empty()) config_path = rtl::Configuration::DefaultPath();
    if (engine::shell::HasPassword(database)) {
      std::cerr << engine::shell::PasswordOnCommandLine("ostrivel-dbbuild") << "\n";
      return 1;
    }
    if (auto malformed = engine::shell::MalformedServerName(database)) {
      std::cerr << "ostrivel-dbbuild: " << *malformed << "\n";
      return 1;
    }
    if (!engine::shell::IsServerDatabase(database)) database = fs::absolute(database).string();
    const bool wrote =
        write_config && database::WriteDemoConfiguration(config_path, database, replace);
    try {
      database::BuildSettings settings =
          database::SettingsFrom(rtl::Configuration::LoadFile(config_path));
      database::BuildDatabase(database, settings,
                              replace ? database::Existing::kReplace : database::Existing::kRefuse,
                              [](std::string_view note) { std::cout << note << std::endl; });
    } catch (...) {
      // The new passwords would not open the database left in place.
      if (wrote) fs::remove(config_path);
      throw;
    }
    // Said only now: a build that fails takes the file away again.
    if (wrote) std::cout << "Wrote the demo configuration " << config_path << "\n";
    std::cout << (replace ? "Built and replaced " : "Built ")
              << engine::shell::WithoutPassword(database) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "ostrivel-dbbuild: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

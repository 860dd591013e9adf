// Test support for the reference database: a fresh copy of the template
// database per test, the template's configuration, and a process-wide
// configuration file whose alias names that copy (for Logon).
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "rtl/config.h"

namespace database::testing {

// The configuration the template was built with (its passwords and host user).
const rtl::Configuration& TemplateConfiguration();

// The working folder of this test process (created on first use).
const std::string& TestDirectory();

// Copies the template to TestDirectory()/test.db, replacing the last copy,
// and returns that path.
std::string FreshDatabase();

// The alias of the fresh copy in the test configuration.
inline constexpr const char* kTestAlias = "NAVIR_TEST";

// Writes the template's configuration with the alias kTestAlias naming
// TestDirectory()/test.db and [host] server_name set to it, as the file
// $OSTRIVEL_CONFIG names (mode 0600), and makes it the process's current
// configuration. Call before the engine's first Logon. Returns the path.
std::string InstallTestConfiguration();

// A trusted connection to `path` as `user`.
std::unique_ptr<engine::Connection> OpenAs(const std::string& path, const std::string& user);

// The host's connection to `path` as the host prepares it: its user, the
// application role, the NLS settings and `company` as the current company.
std::unique_ptr<engine::Connection> OpenHostSession(const std::string& path, int company = 1);

// The first column of the first row of `sql` as text ("" for NULL or no row).
std::string QueryText(engine::Connection& connection, const std::string& sql);

// Reports: company `company`'s logo (NAVIR_FIS.EMPRESA.LOGOTIPO) becomes
// `bytes`, committed.
void SetCompanyLogo(const std::string& path, int company, const std::string& bytes);

}  // namespace database::testing

// Test support for the reference database: a fresh copy of the template
// database per test, the template's configuration, and a process-wide
// configuration file whose alias names that copy (for Logon).
//
// With OSTRIVEL_TEST_BACKEND=postgresql the template is built once per test
// process on the process's throw-away cluster (engine::testing::PgCluster),
// with the template's configuration, and each fresh copy is a database made
// from it (CREATE DATABASE ... TEMPLATE); a "database" below is then a libpq
// key=value string. Where the demo database does not build on the server,
// every fresh copy fails with the build's error.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "rtl/config.h"

namespace database::testing {

// The configuration the template was built with (its passwords and host user).
const rtl::Configuration& TemplateConfiguration();

// The working folder of this test process (created on first use).
const std::string& TestDirectory();

// Whether the tests' databases are on the test cluster.
bool OnServer();

// Copies the template to TestDirectory()/test.db (or to the cluster's test
// database), replacing the last copy, and returns the database for a trusted
// open (OpenAs).
std::string FreshDatabase();

// The alias of the fresh copy in the test configuration.
inline constexpr const char* kTestAlias = "NAVIR_TEST";

// Writes the template's configuration with the alias kTestAlias naming
// TestDirectory()/test.db (or the cluster's test database, without a user:
// a logon names its own) and [host] server_name set to it, as the file
// $OSTRIVEL_CONFIG names (mode 0600), and makes it the process's current
// configuration. Call before the engine's first Logon. Returns the path.
// Its [host] lock_wait is 2 s: a test that holds a lock to see a save
// refused waits no longer than that.
std::string InstallTestConfiguration();

// Sets [host] lock_wait of the configuration InstallTestConfiguration
// wrote: the hosts started after it, and the connections this process
// opens after it (a trusted open reads the file anew), wait that long for
// another session's lock.
void SetLockWait(int seconds);

// The lines of the test cluster's log (log_min_messages = error) that say
// ERROR, written since the log was `from` characters long; `*size` is set to
// its length now. Nothing on the file.
std::string ServerErrors(std::size_t from = 0, std::size_t* size = nullptr);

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

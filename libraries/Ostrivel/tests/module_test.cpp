// Ostrivel.so as the host loads it (dlopen, RTLD_NOW | RTLD_LOCAL): only the
// system's exports are visible, DBSync consumes the host's rows in the
// host's session and refuses a handle of another, and an unload without
// LibExit stops the process (in a child process).
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>

#include "bridge_fixture.h"

namespace {

using framework::testing::BridgeTest;

using DBSyncFn = void (*)(void*, void*, void*);
using LibExitFn = void (*)();

class Module {
 public:
  Module() : handle_(dlopen(OST_OSTRIVEL_MODULE, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    db_sync = reinterpret_cast<DBSyncFn>(dlsym(handle_, "DBSync"));
    lib_exit = reinterpret_cast<LibExitFn>(dlsym(handle_, "LibExit"));
  }
  ~Module() { dlclose(handle_); }
  DBSyncFn db_sync = nullptr;
  LibExitFn lib_exit = nullptr;

 private:
  void* handle_;
};

class ModuleTest : public BridgeTest {};

TEST_F(ModuleTest, OnlyTheSystemsExportsAreVisible) {
  std::set<std::string> names;
  FILE* nm = ::popen("nm -D --defined-only " OST_OSTRIVEL_MODULE, "r");
  ASSERT_NE(nm, nullptr);
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), nm)) {
    std::string text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    names.insert(text.substr(text.rfind(' ') + 1));
  }
  ASSERT_EQ(::pclose(nm), 0);
  EXPECT_EQ(names, (std::set<std::string>{"DBSync", "LibExit", "Ex_F_ParametroExportacao",
                                          "ex_impressao_certificado_sanitario_dunmora",
                                          "ex_impressao_guia_transito_dunmora"}));
}

TEST_F(ModuleTest, DBSyncInTheHostsSessionThenLibExit) {
  Module module;
  ASSERT_NE(module.db_sync, nullptr);
  ASSERT_NE(module.lib_exit, nullptr);
  Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*LANGUAGE', '2', 1)");

  engine::Session& other = engine::Session::Create("Modulo_" + std::to_string(::getpid()));
  auto foreign = other.OpenTrusted((Dir() / "test.db").string(), "NAVIR");
  try {
    module.db_sync(nullptr, foreign.get(), nullptr);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Database handle owned by a different session");
  }
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION"), "1");

  module.db_sync(nullptr, host.get(), nullptr);
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION"), "0");
  module.db_sync(nullptr, host.get(), nullptr);
  module.lib_exit();
}

// Runs `body` in a child process; its exit status and what it wrote to the
// standard error stream.
std::pair<int, std::string> InChild(const std::function<void()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    body();
    ::_exit(0);  // the test process's own exit handlers are not the child's to run
  }
  ::close(fds[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST_F(ModuleTest, UnloadingWithoutLibExitStops) {
  const auto [status, err] = InChild([] { Module module; });
  EXPECT_EQ(status, 217);
  EXPECT_EQ(err, "Need call dxFinalize before free library!\n");

  const auto [clean_status, clean_err] = InChild([] {
    Module module;
    module.lib_exit();
  });
  EXPECT_EQ(clean_status, 0);
  EXPECT_EQ(clean_err, "");
}

TEST_F(ModuleTest, AFailingLoadLeavesTheLibraryInertWithItsText) {
  const std::string config = (Dir() / "bad.conf").string();
  std::ofstream(config) << "[FormatSettings]\nDecimalSeparator = ,,\n";
  const auto [status, err] = InChild([&] {
    ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
    Module module;
    try {
      module.db_sync(nullptr, nullptr, nullptr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "DBSync: %s\n", e.what());
    }
  });
  EXPECT_EQ(status, 0);  // nothing was initialized, so the unload is clean
  ASSERT_NE(err.find('\n'), std::string::npos) << err;
  const std::string text = err.substr(0, err.find('\n'));
  EXPECT_NE(text.find("DecimalSeparator"), std::string::npos) << text;
  EXPECT_EQ(err, text + "\nDBSync: " + text + "\n");
}

}  // namespace

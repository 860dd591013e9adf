// ostrivel-host as people and tests run it, with a probe library standing in
// for Ostrivel.so (the end-to-end runs with the real library are the
// library's own tests).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/reference.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A status of -1 means the command did not exit by itself, for instance because a signal ended it.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that does not exist reads as "", which lets a test compare Log() with "" to show that the
// probe wrote nothing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostProgramTest : public ::testing::Test {
 protected:
  // The configuration is installed once for the suite and its path shared through the static
  // config_; the database is made fresh for each test in SetUp.
  static void SetUpTestSuite() { config_ = database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    database::testing::FreshDatabase();
    dir_ = fs::path(database::testing::TestDirectory());
    log_ = dir_ / "probe.log";
    // Tests compare the whole probe log, so lines of an earlier test must not be in it. Run does
    // not clear it: a test that runs the host twice and checks the second log alone removes it
    // itself.
    fs::remove(log_);
  }

  // Runs ostrivel-host with `args` (after `env`, assignments for env(1);
  // under `wrapper`, a command that runs the host).
  Result Run(const std::string& args, const std::string& env = "",
             const std::string& wrapper = "") {
    fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    // The order is env, its assignments, the wrapper, then the host, so the wrapper and the host
    // both see the assignments. Standard output and error go to separate files, which lets tests
    // compare the error text exactly.
    std::string command = "env OST_PROBE_LOG='" + log_.string() + "' " + env + " " + wrapper +
                          " '" + OST_HOST_PATH + "' " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "'";
    int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }
  std::string WithTestConfig(const std::string& rest) {
    return "--config '" + config_ + "' --library '" + OST_PROBE_LIBRARY + "' " + rest;
  }
  std::string Log() { return ReadFile(log_); }

  static std::string config_;
  fs::path dir_;
  fs::path log_;
};
std::string HostProgramTest::config_;

// Follows a first start from nothing: the configuration is written, the database built and the
// probe library called and unloaded. A second start with the same files must find them and leave
// them alone.
TEST_F(HostProgramTest, DemoWritesItsConfigurationBuildsTheDatabaseAndBindsTheLibrary) {
  fs::path home = dir_ / "home";
  // A home left by an earlier run would hold a configuration, and then nothing would be written or
  // built.
  fs::remove_all(home);
  fs::path config = home / "ostrivel.conf";
  // The demo database lands below XDG_DATA_HOME, so this keeps it inside the test directory and
  // away from the data of whoever runs the test.
  std::string env = "XDG_DATA_HOME='" + (home / "data").string() + "'";
  std::string args = "--config '" + config.string() + "' --library '" + OST_PROBE_LIBRARY + "'";
  Result first = Run(args + " demo", env);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_THAT(first.out, HasSubstr("Wrote the demo configuration " + config.string()));
  EXPECT_THAT(first.out, HasSubstr("Database NAVIR_DEMO: built " +
                                   (home / "data/ostrivel/navir_demo.db").string()));
  EXPECT_THAT(first.out, HasSubstr("Session: user OPERADOR, roles NAVIR_USER, company 1"));
  // 22 is the five settings plus the 17 engine parameters of SessionParameters; "0 left" says that
  // the library took them all away.
  EXPECT_THAT(first.out, HasSubstr("DBSync: 22 session rows handed over, 0 left\nLibExit: done\n"
                                   "Library: unloaded\n"));
  // The file holds passwords, so only its owner may read or write it. The mask limits the
  // comparison to the nine permission bits.
  EXPECT_EQ(fs::status(config).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The whole log is compared, so a parameter added, dropped or moved in SessionParameters shows
  // up here. The probe logs "<set>" in place of the password, and SCHEMA CACHE DIR arrives with
  // its empty value.
  EXPECT_EQ(Log(),
            "DBSync user=OPERADOR SERVER NAME=NAVIR_DEMO;USER NAME=OPERADOR;PASSWORD=<set>;"
            "DEFAULT COMPANY=1;LANGUAGE=1;NET PROTOCOL=TNS;OPEN MODE=READ/WRITE;SCHEMA CACHE "
            "SIZE=8;LANGDRIVER=BLLT1PT0;SQLQRYMODE=SERVER;SQLPASSTHRU MODE=SHARED AUTOCOMMIT;"
            "SCHEMA CACHE TIME=-1;MAX ROWS=-1;BATCH COUNT=200;ENABLE SCHEMA CACHE=FALSE;SCHEMA "
            "CACHE DIR=;ENABLE BCD=FALSE;ENABLE INTEGERS=FALSE;LIST SYNONYMS=NONE;ROWSET SIZE=20;"
            "BLOBS TO CACHE=6144;BLOB SIZE=8192\nLibExit\nunloaded\n");

  // The second run finds both and builds nothing.
  Result second = Run(args, env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(second.out, Not(HasSubstr("Wrote")));
  // The path follows the name directly, without "built", which tells a found database from a new
  // one.
  EXPECT_THAT(
      second.out,
      HasSubstr("Database NAVIR_DEMO: " + (home / "data/ostrivel/navir_demo.db").string() + "\n"));
  // The password never reaches the output.
  rtl::Configuration written = rtl::Configuration::LoadFile(config.string());
  // The passwords are read back from the written file, as the test cannot know them beforehand.
  EXPECT_THAT(first.out + second.out, Not(HasSubstr(*written.Value("host", "password"))));
  EXPECT_THAT(first.out + second.out, Not(HasSubstr(*written.Value("Ostrivel", "role_password"))));
}

// Both hosts start on an empty home, so they compete to write the configuration and build the
// database. Exactly one may do each, yet both must end well.
TEST_F(HostProgramTest, TwoFirstRunsAtOnceShareOneConfigurationAndOneDatabase) {
  fs::path home = dir_ / "home";
  fs::remove_all(home);
  fs::path config = home / "ostrivel.conf";
  fs::path database = home / "data/ostrivel/navir_demo.db";
  // Each run gets its own output file and probe log, so their lines do not mix; the home and the
  // configuration are shared on purpose.
  auto run = [&](int n) {
    std::string out = (dir_ / ("out" + std::to_string(n) + ".txt")).string();
    return "env OST_PROBE_LOG='" + (dir_ / ("probe" + std::to_string(n) + ".log")).string() +
           "' XDG_DATA_HOME='" + (home / "data").string() + "' '" + OST_HOST_PATH + "' --config '" +
           config.string() + "' --library '" + OST_PROBE_LIBRARY + "' demo >'" + out + "' 2>&1";
  };
  // The first run goes to the background and the second runs in front, its status kept in s. "wait
  // $!" yields the first run's status: if that is not 0 it becomes the result, otherwise s does.
  // The whole is 0 only if both runs succeeded.
  std::string both = "(" + run(1) + " & " + run(2) + "; s=$?; wait $! && exit $s)";
  ASSERT_EQ(std::system(both.c_str()), 0)
      << ReadFile(dir_ / "out1.txt") << ReadFile(dir_ / "out2.txt");
  std::string out = ReadFile(dir_ / "out1.txt") + ReadFile(dir_ / "out2.txt");
  // Counts over both outputs together, so 1 means that one run did it and the other did not.
  auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Wrote the demo configuration"), 1u) << out;
  EXPECT_EQ(count("Database NAVIR_DEMO: built " + database.string()), 1u) << out;
  EXPECT_EQ(count("DBSync: 22 session rows handed over, 0 left\nLibExit: done\n"), 2u) << out;
  auto c = database::testing::OpenAs(database.string(), "SYSTEM");
  // Reading the companies back shows that the shared database is filled and can be opened after
  // both runs.
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "6");
}

// Covers a script played to its end, one with a step left over, one of which nothing came, and one
// that does not exist.
TEST_F(HostProgramTest, AUiScriptMustBeReadableAndUsedUp) {
  std::string script = (dir_ / "run.ui").string();
  const std::string dialog = "dialog custom \"Probe\"\n  answer OK\n";
  struct Case {
    const char* name;
    std::string text;  // nullptr-like: "" leaves no script file
    std::string steps;
    int status;
    std::string error;
  };
  const std::string not_used = "ostrivel-host: the UI script " + script + " was not used up: ";
  const Case cases[] = {
      {"used up", dialog, "run dbsync open-modal ProbeDialog", 0, ""},
      {"a step left", dialog + "form F_Nada\n", "run dbsync open-modal ProbeDialog", 1,
       not_used + "form F_Nada (line 3) never came\n"},
      {"nothing shown", "# only a form\nform F_Nada\n", "run dbsync", 1,
       not_used + "form F_Nada (line 2) never came\n"},
      {"no file", "", "run dbsync", 1, "ostrivel-host: cannot read the UI script " + script + "\n"},
  };
  for (const Case& k : cases) {
    // The cases share one script path, so the script and log of the case before must go. The last
    // case relies on this: it writes no script and needs the file to be absent.
    fs::remove(script);
    fs::remove(script + ".log");
    if (!k.text.empty()) std::ofstream(script) << k.text;
    Result r = Run(WithTestConfig(k.steps), "OSTRIVEL_UI_SCRIPT='" + script + "'");
    EXPECT_EQ(r.status, k.status) << k.name << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, k.error) << k.name;
    // A script that cannot be read stops the run before the library is loaded. A script not used
    // up is noticed only after the steps, and the library is still unloaded.
    if (k.text.empty()) {
      EXPECT_THAT(r.out, Not(HasSubstr("Library: loaded"))) << k.name;
    } else {
      EXPECT_THAT(r.out, HasSubstr("Library: unloaded")) << k.name;
    }
    if (k.steps.find("ProbeDialog") != std::string::npos) {
      EXPECT_THAT(ReadFile(script + ".log"), HasSubstr("dialog custom")) << k.name;
    }
  }
}

// The exact text is compared because it tells the user the ways out: build the target, or name the
// library by option or setting.
TEST_F(HostProgramTest, AMissingLibraryFailsWithAClearMessage) {
  Result r = Run("--config '" + config_ + "' --library '" + (dir_ / "none/Ostrivel.so").string() +
                 "' run dbsync");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ostrivel-host: The library " + (dir_ / "none/Ostrivel.so").string() +
                       " does not exist: build the target Ostrivel first, or name the library "
                       "with --library or the setting [host] library\n");
}

// The middle step calls DBSync without new rows. It must find 0, which shows that the first call's
// rows were used up, and the third call must get a full set again.
TEST_F(HostProgramTest, RowsAreWrittenBeforeEveryDBSyncOnly) {
  Result r = Run(WithTestConfig("run dbsync dbsync-stale dbsync"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("DBSync: 22 session rows handed over, 0 left\n"
                               "DBSync: 0 session rows handed over, 0 left\n"
                               "DBSync: 22 session rows handed over, 0 left\n"));
  std::string log = Log();
  // The middle call is the line with nothing after the user name; the next line carries parameters
  // again.
  EXPECT_THAT(log,
              HasSubstr("\nDBSync user=OPERADOR \nDBSync user=OPERADOR SERVER NAME=NAVIR_TEST;"));
  EXPECT_THAT(log, ::testing::EndsWith("\nLibExit\nunloaded\n"));
}

// The failing step ends the run, so "open Probe" leaves no line in the log. LibExit and the
// unloading still take place.
TEST_F(HostProgramTest, AHandleOfAnotherSessionFailsAndOnlyLibExitFollows) {
  Result r = Run(WithTestConfig("run dbsync-foreign open Probe"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ostrivel-host: Database handle owned by a different session\n");
  EXPECT_EQ(Log(), "LibExit\nunloaded\n");
}

// A form name becomes the export "Ex_F_" plus the name, and open-modal differs from open only in
// the flag the probe logs.
TEST_F(HostProgramTest, FormExportsAndUnloadWithoutLibExit) {
  Result r = Run(WithTestConfig("run dbsync open-modal Probe open Probe no-libexit"));
  ASSERT_EQ(r.status, 0) << r.err;
  // With no-libexit the unloading follows the last form directly, with no LibExit line between
  // them.
  EXPECT_THAT(Log(), ::testing::EndsWith("Ex_F_Probe modal=1\nEx_F_Probe modal=0\nunloaded\n"));

  Result missing = Run(WithTestConfig("run open Nada"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr(" has no export Ex_F_Nada\n"));
}

// Each environment makes the display fail in another way, and the message must name the variable
// at fault. Empty assignments hide the display of the person running the tests.
TEST_F(HostProgramTest, ViewWithoutADisplaySaysSoAndRunsNothing) {
  struct Case {
    const char* env;
    const char* message;
  };
  // With QT_QPA_PLATFORM=wayland only the Wayland answer is reported. With it empty X is tried as
  // well, so the message for the same WAYLAND_DISPLAY also mentions DISPLAY.
  const Case cases[] = {
      {"DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=",
       "ostrivel-host: --view needs a display: there is no display (DISPLAY is not set)\n"},
      {"DISPLAY=:987 WAYLAND_DISPLAY= QT_QPA_PLATFORM=",
       "ostrivel-host: --view needs a display: there is no display (no X server answers on "
       "DISPLAY :987)\n"},
      // A display that does not answer, though its name is set.
      {"DISPLAY= WAYLAND_DISPLAY=ost-none-9 XDG_RUNTIME_DIR=/tmp QT_QPA_PLATFORM=wayland",
       "ostrivel-host: --view needs a display: there is no display (no Wayland compositor "
       "answers on WAYLAND_DISPLAY ost-none-9)\n"},
      {"DISPLAY= WAYLAND_DISPLAY=ost-none-9 XDG_RUNTIME_DIR=/tmp QT_QPA_PLATFORM=",
       "ostrivel-host: --view needs a display: there is no display (no Wayland compositor "
       "answers on WAYLAND_DISPLAY ost-none-9; DISPLAY is not set)\n"},
      {"QT_QPA_PLATFORM=ost-none",
       "ostrivel-host: --view needs a display: there is no display (QT_QPA_PLATFORM names the "
       "platform ost-none, which this Qt does not have)\n"},
  };
  // A dead Wayland socket: its file is there, nobody listens on it.
  const fs::path dead = dir_ / "wayland-dead";
  // bind fails on a path that already exists, so a socket file of an earlier run has to go first.
  fs::remove(dead);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dead.c_str());
  // bind creates the socket file and closing the descriptor does not delete it. As listen was
  // never called, a connection to it is refused, unlike the case of a name with no file at all.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  // An absolute path in WAYLAND_DISPLAY is used as it is, so no XDG_RUNTIME_DIR is needed here.
  Result r = Run(WithTestConfig("--view run dbsync"),
                 "DISPLAY= QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY='" + dead.string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ostrivel-host: --view needs a display: there is no display (no Wayland "
            "compositor answers on WAYLAND_DISPLAY " +
                dead.string() + ")\n");
  for (const Case& c : cases) {
    Result r = Run(WithTestConfig("--view run dbsync"), c.env);
    EXPECT_EQ(r.status, 1) << c.env;
    EXPECT_EQ(r.err, c.message) << c.env;
    EXPECT_EQ(Log(), "") << c.env;  // the library was never loaded
  }
}

// With a display (an X server of the test's own) the host makes its Qt
// application and tells the library, which finds OSTRIVEL_VIEW set; the
// library's view module is attached once the library is loaded, before the
// steps, and detached before the library is unloaded.
TEST_F(HostProgramTest, ViewWithADisplayRunsTheStepsAndTellsTheLibrary) {
  // Without xvfb-run there is no X server to start, so the test is skipped and does not fail.
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  // The -a option lets xvfb-run look for a free server number, starting at 100, so a display
  // already in use does not get in the way. Forcing xcb keeps Qt from choosing a Wayland session
  // of the desktop.
  Result r = Run(WithTestConfig("--view run dbsync open-modal Probe"),
                 "OST_PROBE_SHOW_VIEW=1 QT_QPA_PLATFORM=xcb", "xvfb-run -a -n 100");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("DBSync: 22 session rows handed over, 0 left\n"));
  // The expression must match the whole log, so the order of attach, steps, LibExit, detach and
  // unload is fixed. The DBSync line is left open, since its parameters are checked elsewhere.
  EXPECT_THAT(Log(), ::testing::MatchesRegex("OstViewAttach library\nDBSync [^\n]*\n"
                                             "Ex_F_Probe modal=1 view=1\nLibExit\n"
                                             "OstViewDetach\nunloaded\n"));

  // A library without its view module beside it: the steps do not run.
  const fs::path alone = dir_ / "alone";
  fs::create_directories(alone);
  const fs::path copy = alone / "host_probe_library.so";
  // Copying the library alone into a folder of its own leaves its view module behind. An existing
  // copy is replaced, so that a rebuilt probe is the one tested.
  fs::copy_file(OST_PROBE_LIBRARY, copy, fs::copy_options::overwrite_existing);
  // The first run's lines would otherwise stand before those compared below.
  fs::remove(log_);
  Result missing =
      Run("--config '" + config_ + "' --library '" + copy.string() + "' --view run dbsync",
          "QT_QPA_PLATFORM=xcb", "xvfb-run -a -n 100");
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err,
              HasSubstr("ostrivel-host: The view module " +
                        (alone / "host_probe_library_view.so").string() + " of the library " +
                        copy.string() + " does not exist: build it beside the library\n"));
  // There is no DBSync and no OstViewAttach line: the library was loaded, the view module was
  // found missing, and the library was closed down in the usual order.
  EXPECT_EQ(Log(), "LibExit\nunloaded\n");
}

// A configuration lost while its database stays: new random passwords would
// not open it, so none are written; the run says how to restore or rebuild.
TEST_F(HostProgramTest, AConfigurationLostBesideItsDatabaseIsNotWrittenAgain) {
  fs::path home = dir_ / "home";
  fs::remove_all(home);
  fs::path config = home / "ostrivel.conf";
  const std::string database = (home / "data/ostrivel/navir_demo.db").string();
  std::string env = "XDG_DATA_HOME='" + (home / "data").string() + "'";
  std::string args = "--config '" + config.string() + "' --library '" + OST_PROBE_LIBRARY + "'";
  // A complete first run is needed, so that the database exists with the passwords of the
  // configuration removed next.
  ASSERT_EQ(Run(args + " demo", env).status, 0);
  fs::remove(config);
  Result lost = Run(args + " demo", env);
  EXPECT_EQ(lost.status, 1);
  // The message names both files and ends with the command that rebuilds the database, warning
  // that its data is lost by it.
  EXPECT_EQ(lost.err, "ostrivel-host: The database " + database +
                          " exists, but there is no configuration file " + config.string() +
                          " with the passwords that open it: restore that file, or build the "
                          "database anew (its data is lost) with: ostrivel-dbbuild --config " +
                          config.string() + " --write-config --replace " + database + "\n");
  // The refusal must come before anything is written, otherwise the next run would find a
  // configuration whose passwords do not fit the database.
  EXPECT_FALSE(fs::exists(config));
  EXPECT_THAT(lost.out, Not(HasSubstr("Wrote")));
}

// Input a person gets wrong: each refused with what is wrong, and where.
TEST_F(HostProgramTest, BadOptionsScriptsAndStepsAreRefusedClearly) {
  const std::string script = (dir_ / "bad.ui").string();
  const std::string folder = (dir_ / "folder.ui").string();
  // A folder with a script's name exists but cannot be read as a file, and gets a message of its
  // own.
  fs::create_directories(folder);
  std::ofstream(script) << "dialog custom \"Probe\"\n  close 99999999999999999999\n";
  // The number has twenty digits and is larger than a 64-bit integer can hold, so it must be
  // refused and not cut down to some other value. It stands on the second line, hence ":2:" in the
  // message.
  std::ofstream(dir_ / "close.ui") << "form F_Probe\n  close 99999999999999999999\n";
  const std::string close_script = (dir_ / "close.ui").string();
  struct Case {
    std::string args, env, error;
  };
  const std::string print_usage = " (usage: print EXPORT LIST [NAME=VALUE...] DIR)\n";
  // The print cases leave out the arguments one after another, and each message lists just what is
  // still needed. "edCertificado=4711" has the form NAME=VALUE, so it counts as a choice and the
  // folder is reported missing.
  const Case cases[] = {
      {"--clock '' run dbsync", "",
       "ostrivel-host: --clock needs a moment DD/MM/YYYY [HH:MM:SS], not ''\n"},
      {"run dbsync", "OSTRIVEL_UI_SCRIPT='" + folder + "'",
       "ostrivel-host: cannot read the UI script " + folder + ": it is a folder\n"},
      {"run dbsync", "OSTRIVEL_UI_SCRIPT='" + close_script + "'",
       "ostrivel-host: " + close_script + ":2: \"99999999999999999999\" is not a modal result\n"},
      // The folder forgotten: the last choice is no folder.
      {"run dbsync print ex_x 1 edCertificado=4711", "",
       "ostrivel-host: the step print needs the folder DIR after its choices" + print_usage},
      {"run dbsync print", "",
       "ostrivel-host: the step print needs the EXPORT, the LIST and the folder DIR" + print_usage},
      {"run dbsync print ex_x", "",
       "ostrivel-host: the step print needs the LIST (a loading list, or a company) and the "
       "folder DIR" +
           print_usage},
      {"run dbsync print ex_x um out", "",
       "ostrivel-host: the step print takes a number for LIST, not 'um'" + print_usage},
      {"run dbsync open", "",
       "ostrivel-host: the step open needs the FORM (usage: open[-modal] FORM)\n"},
  };
  for (const Case& k : cases) {
    Result r = Run(WithTestConfig(k.args), k.env);
    EXPECT_EQ(r.status, 1) << k.args;
    EXPECT_EQ(r.err, k.error) << k.args;
  }
}

// Two runs of one UI script at once: the second finds the log taken by the
// first (its lock, held here as a run holds it) and keeps a log of its own,
// which alone tells whether its script was used up.
TEST_F(HostProgramTest, TwoRunsOfOneScriptKeepTheirOwnLogs) {
  const std::string script = (dir_ / "both.ui").string();
  const std::string log = script + ".log";
  fs::remove(log);
  fs::remove(log + ".2");
  std::ofstream(script) << "dialog custom \"Probe\"\n  answer OK\n";
  // flock belongs to the opened file, not to its name, so the host, which opens the log anew,
  // meets this lock although the test's own process started it.
  const int other = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // The other run's lines do not count for this one.
  ASSERT_EQ(::write(other, "dialog custom \"Probe\" \"\" [OK] -> OK\n", 36), 36);
  // The script's dialog never comes in this run. Were the other log read, its one "dialog " line
  // would count as the step played, and the run would wrongly succeed.
  Result r = Run(WithTestConfig("run dbsync"), "OSTRIVEL_UI_SCRIPT='" + script + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ostrivel-host: the UI script " + script +
                       " was not used up: custom dialog \"Probe\" (line 1) never came\n");
  EXPECT_THAT(r.out, HasSubstr("UI log: " + log + ".2 (" + log + " is the log of another run)"));

  // The first log is still locked, but the lock on the ".2" log ended with the run that held it,
  // so this run takes the same name again.
  Result used = Run(WithTestConfig("run dbsync open-modal ProbeDialog"),
                    "OSTRIVEL_UI_SCRIPT='" + script + "'");
  EXPECT_EQ(used.status, 0) << used.err;
  EXPECT_THAT(ReadFile(log + ".2"), HasSubstr("dialog custom"));
  // Each run starts the log it takes empty: the first run's unused step is
  // not at the top of the second's.
  EXPECT_THAT(ReadFile(log + ".2"), Not(HasSubstr("unused")));
  ::close(other);
  // The taken log keeps exactly the line written above: neither run emptied it or added to it.
  EXPECT_EQ(ReadFile(log), "dialog custom \"Probe\" \"\" [OK] -> OK\n");
}

}  // namespace

// ostrivel-host: the stand-in for the ERP host application.
//
//   ostrivel-host [--config FILE] [--library FILE] [--clock MOMENT] [--view]
//                 [COMMAND [STEP...]]
//
// --clock "DD/MM/YYYY [HH:MM:SS]" stops the clock of the host, of the
// libraries it loads and of the database server (SYSDATE) at that moment
// (runs whose dates must not move); so does the clock variable when set.
// --view shows the forms on the desktop for a person to work in (one Qt
// application for the process; once a library is loaded the host loads its
// view module, lib_view.so beside it, which attaches the view to the
// library's copy of the form layer; the Qt application itself is the host's
// own view module, ostrivel_host_view.so in the libraries' folder, loaded for
// --view only). It needs a display; without --view everything runs headless
// and loads no Qt.
//
// Commands:
//   demo (the default)  build the demo database when missing, prepare the
//                       session, load the library, DBSync, LibExit, unload
//   build-db            build the configured database when missing
//   session             log on, prepare the session and show it
//   run STEP...         load the library, run the steps in order, LibExit
//                       (unless a step says otherwise) and unload
//   print-exports       the print exports and the choices of their forms
//                       (a section of docs/usage.md), without a database
// Steps of run:
//   dbsync              write the session rows, then DBSync
//   dbsync-stale        DBSync without writing the session rows first
//   dbsync-foreign      DBSync with a handle of another engine session
//   open FORM           the export Ex_F_FORM, not modal
//   open-modal FORM     the export Ex_F_FORM, modal
//   no-libexit          unload at the end without calling LibExit
//   print EXPORT LIST [NAME=VALUE...] DIR
//                       the print export EXPORT on the certificate form for
//                       loading list LIST, with the user's choices on the
//                       form; the outputs go to the folder DIR. An export
//                       of the stand-alone form prints for company LIST,
//                       with Item=PRODUCT;WEIGHT;VOLUME;KIND per typed row
//
// A run (demo, run) that follows a UI script (OSTRIVEL_UI_SCRIPT) fails at
// its start when the script cannot be read, and at its end when a step of
// the script was never used.
//
// The configuration file is FILE, else the default one (see rtl/config.h);
// when it does not exist, a demo configuration is written there first.
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "database/reference.h"
#include "engine/engine.h"
#include "engine/lock_wait.h"
#include "host/certificado.h"
#include "host/library.h"
#include "host/session.h"
#include "host/ui_script.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

#ifdef OST_HOST_VIEW
#include <dlfcn.h>

#include "view_module.h"
#endif

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::cerr << "usage: ostrivel-host [--config FILE] [--library FILE] [--clock MOMENT] [--view] "
               "[demo | build-db | session | print-exports | run STEP...]\n"
               "steps: dbsync, dbsync-stale, dbsync-foreign, open FORM, open-modal FORM, "
               "no-libexit, print EXPORT LIST [NAME=VALUE...] DIR\n";
  return 2;
}

std::string DemoDatabasePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = data && *data   ? fs::path(data)
                  : home && *home ? fs::path(home) / ".local/share"
                                  : fs::current_path();
  return (base / "ostrivel" / "navir_demo.db").string();
}

// Loads the configuration, writing the demo one first when there is none.
rtl::Configuration LoadConfiguration(const std::string& path) {
  if (database::WriteDemoConfiguration(path, DemoDatabasePath())) {
    std::cout << "Wrote the demo configuration " << path << " (mode 0600)\n";
  }
  rtl::Configuration config = rtl::Configuration::LoadFile(path);
  rtl::Configuration::SetCurrent(config);
  return config;
}

// The database file of the host's server alias.
std::string DatabasePath(const rtl::Configuration& config, const host::HostSettings& settings) {
  for (const std::string& key : config.Keys(database::kDatabasesSection)) {
    if (rtl::SameText(key, settings.server_name)) {
      return config.ValueOr(database::kDatabasesSection, key, "");
    }
  }
  throw rtl::EConfigError("The server " + settings.server_name +
                          " has no entry in the section [databases]");
}

void EnsureDatabase(const rtl::Configuration& config, const host::HostSettings& settings) {
  std::string path = DatabasePath(config, settings);
  if (std::optional<std::string> malformed = database::MalformedServerName(path)) {
    throw rtl::EConfigError("The alias " + settings.server_name + " of [databases]: " + *malformed);
  }
  // A server database is built by ostrivel-dbbuild, once for every host;
  // the logon tells whether it is there.
  if (database::IsServerDatabase(path)) {
    std::cout << "Database " << settings.server_name << ": " << database::ShownName(path) << "\n";
    return;
  }
  if (fs::exists(path)) {
    std::cout << "Database " << settings.server_name << ": " << path << "\n";
    return;
  }
  auto note = [](std::string_view text) { std::cout << text << std::endl; };
  if (!database::BuildDatabase(path, database::SettingsFrom(config), database::Existing::kKeep,
                               note)) {
    std::cout << "Database " << settings.server_name << ": " << path
              << " (built by another program meanwhile)\n";
    return;
  }
  std::cout << "Database " << settings.server_name << ": built " << path << " with demo data\n";
}

void ShowSession(host::HostSession& session) {
  engine::Connection& c = session.Handle();
  auto cursor = c.Query("select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual");
  cursor->Next();
  std::string roles;
  for (const std::string& r : c.EnabledRoles()) roles += (roles.empty() ? "" : ",") + r;
  std::cout << "Session: user " << c.User() << ", roles " << roles << ", company "
            << engine::ValueToText(cursor->Get(0), c.Nls()) << ", dates " << c.Nls().date_format
            << ", decimal '" << c.Nls().decimal_char << "'\n";
}

#ifdef OST_HOST_VIEW
// The view module, loaded for --view; nullptr without the view.
const host::ViewModule* view_module = nullptr;

// Loads the view module from the libraries' folder beside the executable's
// (once); the reason it cannot be loaded, or "".
std::string LoadViewModule() {
  if (view_module != nullptr) return "";
  const fs::path path = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" /
                        "ostrivel_host_view.so";
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    return "its view module " + path.string() + " cannot be loaded (" +
           (why ? why : "unknown error") + ")";
  }
  auto entry =
      reinterpret_cast<const host::ViewModule* (*)()>(::dlsym(module, "OstHostViewModule"));
  if (entry == nullptr) return "its view module " + path.string() + " has no OstHostViewModule";
  view_module = entry();
  return "";
}
#endif

// Under --view, waits while the library's windows (a form opened without
// ShowModal) are on the screen.
void WaitForWindows() {
#ifdef OST_HOST_VIEW
  if (view_module != nullptr) view_module->wait_for_windows();
#endif
}

void DBSync(host::Library& library, host::HostSession& session, engine::Connection* handle,
            bool write_rows) {
  if (write_rows) session.WriteSessionRows();
  int before = session.PendingSessionRows();
  library.DBSync(handle);
  std::cout << "DBSync: " << before << " session rows handed over, " << session.PendingSessionRows()
            << " left\n";
}

void RunLoadedSteps(host::Library& library, host::HostSession& session,
                    const std::vector<std::string>& steps, bool& lib_exit,
                    std::unique_ptr<host::HostSession>& foreign);

// `ui` was checked when the run started; the run fails when its script was
// not used up.
int RunSteps(const rtl::Configuration& config, const std::string& library_path,
             const std::vector<std::string>& steps, const host::UiScriptRun& ui) {
  host::HostSettings settings = host::HostSettings::From(config);
  host::HostSession session(settings);
  ShowSession(session);
  std::string path = !library_path.empty()       ? library_path
                     : !settings.library.empty() ? settings.library
                                                 : host::DefaultLibraryPath();
  host::Library library(path);
  std::cout << "Library: loaded " << library.Path() << "\n";
  bool lib_exit = true;
  int status = 0;
  std::unique_ptr<host::HostSession> foreign;
  // An export's exception is reported here, while the library that threw it
  // is still loaded; the remaining steps do not run.
  try {
#ifdef OST_HOST_VIEW
    // The library's view module, bound to the library's form layer.
    if (view_module != nullptr) library.AttachView();
#endif
    RunLoadedSteps(library, session, steps, lib_exit, foreign);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "ostrivel-host: " << e.what() << "\n";
    status = 1;
  }
  if (lib_exit) {
    library.LibExit();
    std::cout << "LibExit: done\n";
  }
  library.Unload();
  std::cout << "Library: unloaded\n";
  try {
    ui.CheckUsedUp();
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "ostrivel-host: " << e.what() << "\n";
    status = 1;
  }
  return status;
}

// A step given without what it needs.
rtl::Exception StepError(const std::string& what, const char* usage) {
  return rtl::Exception("the step " + what + " (usage: " + usage + ")");
}

// A choice of the print step: NAME=VALUE, NAME a component's name (letters,
// digits, "_", and "." before a property). Anything else is no choice, so
// that a folder is never taken for one, nor a choice for the folder.
bool IsChoice(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0 || std::isdigit(static_cast<unsigned char>(arg[0]))) {
    return false;
  }
  for (std::size_t k = 0; k < eq; ++k) {
    const unsigned char c = static_cast<unsigned char>(arg[k]);
    if (!std::isalnum(c) && c != '_' && c != '.') return false;
  }
  return true;
}

// The print step's arguments from steps[i] ("print") on; `i` ends on the
// step's last argument.
host::PrintRequest PrintStep(const std::vector<std::string>& steps, std::size_t& i) {
  const char* usage = "print EXPORT LIST [NAME=VALUE...] DIR";
  auto next = [&](const std::string& missing) -> const std::string& {
    if (i + 1 >= steps.size() || IsChoice(steps[i + 1])) {
      throw StepError("print needs " + missing, usage);
    }
    return steps[++i];
  };
  host::PrintRequest request;
  request.export_name = next("the EXPORT, the LIST and the folder DIR");
  const std::string& list = next("the LIST (a loading list, or a company) and the folder DIR");
  const std::optional<int> number = rtl::TryStrToInt(list);
  if (!number || list.find_first_not_of("0123456789") != std::string::npos) {
    throw StepError("print takes a number for LIST, not '" + list + "'", usage);
  }
  request.romaneio = *number;
  while (i + 1 < steps.size() && IsChoice(steps[i + 1])) {
    const std::string& choice = steps[++i];
    const std::size_t eq = choice.find('=');
    request.choices.emplace_back(choice.substr(0, eq), choice.substr(eq + 1));
  }
  request.output_dir = next("the folder DIR after its choices");
  return request;
}

void RunLoadedSteps(host::Library& library, host::HostSession& session,
                    const std::vector<std::string>& steps, bool& lib_exit,
                    std::unique_ptr<host::HostSession>& foreign) {
  const host::HostSettings& settings = session.Settings();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    if (step == "dbsync") {
      DBSync(library, session, &session.Handle(), true);
    } else if (step == "dbsync-stale") {
      DBSync(library, session, &session.Handle(), false);
    } else if (step == "dbsync-foreign") {
      if (!foreign) {
        engine::Session* other = engine::Session::Find("Host other");
        if (!other) other = &engine::Session::Create("Host other");
        foreign = std::make_unique<host::HostSession>(settings, *other);
      }
      session.WriteSessionRows();
      DBSync(library, session, &foreign->Handle(), false);
    } else if (step == "open" || step == "open-modal") {
      if (i + 1 == steps.size()) throw StepError(step + " needs the FORM", "open[-modal] FORM");
      library.OpenForm(steps[++i], step == "open-modal");
      WaitForWindows();
      std::cout << "Form " << steps[i] << ": closed\n";
    } else if (step == "print") {
      host::PrintRequest request = PrintStep(steps, i);
#ifdef OST_HOST_VIEW
      // Under --view the pages printed show in the page preview.
      if (view_module != nullptr) request.preview = view_module->show_text_pages;
#endif
      host::Print(library, session.Handle(), request, std::cout);
    } else if (step == "no-libexit") {
      lib_exit = false;
    } else {
      throw rtl::Exception("unknown step " + step);
    }
    // A step's line is out as soon as the step is done: a program that
    // watches the run (the load driver) times the steps by them.
    std::cout.flush();
  }
}

// Why the view cannot be shown here, or "" when it can.
std::string ViewUnavailable() {
#ifndef OST_HOST_VIEW
  return "this build has no view (Qt 6 Widgets was not found when it was built)";
#else
  if (std::string why = LoadViewModule(); !why.empty()) return why;
  const std::string why = view_module->unavailable();
  return why.empty() ? "" : "there is no display (" + why + ")";
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail (EFBIG) instead of ending the
  // process, so that a print beyond it writes nothing and stamps nothing.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string config_path;
  std::string library_path;
  std::vector<std::string> args;
  bool view = false;
  std::optional<std::string> clock;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--view") {
      view = true;
    } else if (a == "--config" && i + 1 < argc) {
      config_path = fs::absolute(argv[++i]).string();
    } else if (a == "--library" && i + 1 < argc) {
      library_path = fs::absolute(argv[++i]).string();
    } else if (a == "--clock" && i + 1 < argc) {
      clock = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      args.push_back(a);
    }
  }
  std::string command = args.empty() ? "demo" : args[0];
#ifdef OST_HOST_VIEW
  // The Qt application ends when main does, after the library is unloaded.
  struct Application {
    ~Application() {
      if (view_module != nullptr) view_module->stop();
    }
  } application;
#endif
  if (view) {
    if (std::string why = ViewUnavailable(); !why.empty()) {
      std::cerr << "ostrivel-host: --view needs a display: " << why << "\n";
      return 1;
    }
#ifdef OST_HOST_VIEW
    ::setenv("OSTRIVEL_VIEW", "1", 1);
    view_module->start(&argc, argv);
#endif
  } else {
    ::unsetenv("OSTRIVEL_VIEW");
  }
  if (command == "print-exports" && args.size() == 1) {
    host::DescribePrintExports(std::cout);
    return 0;
  }
  try {
    // The engine reads the same file for the server aliases.
    if (!config_path.empty()) {
      ::setenv(rtl::Configuration::Names().variable.c_str(), config_path.c_str(), 1);
    }
    // Every module's clock stands at this moment (checked here, before
    // any library is loaded).
    if (clock && rtl::Trim(*clock).empty()) {
      throw rtl::Exception("--clock needs a moment DD/MM/YYYY [HH:MM:SS], not '" + *clock + "'");
    }
    if (clock) ::setenv(rtl::kClockVariable, clock->c_str(), 1);
    // A clock that stands still stops the database server's (SYSDATE) too.
    if (const char* fixed = std::getenv(rtl::kClockVariable); fixed != nullptr && *fixed != 0) {
      engine::SetServerTime(rtl::Now().Value());
    }
    if (config_path.empty()) config_path = rtl::Configuration::DefaultPath();
    rtl::Configuration config = LoadConfiguration(config_path);
    if (command == "demo" && args.size() <= 1) {
      host::UiScriptRun ui;
      EnsureDatabase(config, host::HostSettings::From(config));
      return RunSteps(config, library_path, {"dbsync"}, ui);
    }
    if (command == "build-db" && args.size() == 1) {
      EnsureDatabase(config, host::HostSettings::From(config));
      return 0;
    }
    if (command == "session" && args.size() == 1) {
      host::HostSession session(host::HostSettings::From(config));
      ShowSession(session);
      session.WriteSessionRows();
      for (const auto& [name, value] : host::SessionParameters(session.Settings())) {
        std::cout << "*BDE*" << name << "=" << (name == "PASSWORD" ? "********" : value) << "\n";
      }
      return 0;
    }
    if (command == "run" && args.size() > 1) {
      host::UiScriptRun ui;
      return RunSteps(config, library_path, {args.begin() + 1, args.end()}, ui);
    }
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "ostrivel-host: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}

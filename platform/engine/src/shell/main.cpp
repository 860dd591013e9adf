// ostrivel-sql [OPTIONS] DATABASE [SCRIPT...]: runs Oracle statements and
// the shell's commands (shell.h) against a database file, ":memory:" or a
// server database (a libpq URI or key=value string, without a password), from
// the scripts, from piped standard input (each statement run as soon as it
// is read) or from a terminal (a prompt, line editing and history; Ctrl-C
// cancels the running statement, or drops the statement being typed; Ctrl-D
// ends the run). Standard output carries results only; a failure goes to
// standard error as "LINE: ORA-nnnnn: text" and, in a script, ends the run
// with status 1 after rolling back its uncommitted work (with --continue the
// run goes on and ends with status 1). A database file that does not exist
// is created only once the logon is known to succeed, and standard error
// says so; files a deleted database left beside it are removed first.
#include <editline/readline.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/engine.h"
#include "shell/messages.h"
#include "shell/script.h"
#include "shell/server_name.h"
#include "shell/shell.h"

namespace {

int Usage() {
  std::cerr << "usage: ostrivel-sql [--user NAME] [--now 'DD/MM/YYYY HH24:MI:SS'] [--null TEXT] "
               "[--continue] DATABASE [SCRIPT...]\n";
  return 2;
}

class MachineClock : public engine::Clock {
 public:
  double Now() const override { return engine::SystemNow(); }
};

// The connection Ctrl-C cancels a statement of (set while the shell runs).
std::atomic<engine::Connection*> g_cancel_target{nullptr};
// Whether a statement runs (Ctrl-C cancels it) or a line is being typed
// (Ctrl-C drops what is typed: g_interrupted).
std::atomic<bool> g_running{false};
volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
  engine::Connection* c = g_cancel_target.load();
  if (g_running.load() && c) {
    c->Cancel();
  } else {
    g_interrupted = 1;
  }
}

// A terminal: the prompt "SQL> ", then the statement's line numbers. The
// line editor is driven a character at a time, so that Ctrl-C while a line
// is typed can drop the line and the statement begun.
struct Terminal {
  engine::shell::Shell* shell = nullptr;
  engine::shell::ScriptReader reader;
  std::string prompt;
  bool done = false;
  bool line_read = false;  // OnLine took a line: the next prompt is due

  const char* Prompt() {
    prompt = "SQL> ";
    if (reader.Open()) {
      std::string n = std::to_string(reader.OpenLines() + 1);
      prompt = std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "  ";
    }
    return prompt.c_str();
  }
};
Terminal g_terminal;

void OnLine(char* raw) {
  Terminal& t = g_terminal;
  if (raw == nullptr) {  // Ctrl-D
    t.done = true;
    return;
  }
  std::string line = raw;
  std::free(raw);
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
  g_running = true;
  for (const auto& st : t.reader.Feed(line)) {
    if (!t.shell->Run(st)) t.done = true;
    if (t.done) break;
  }
  g_running = false;
  g_interrupted = 0;
  t.line_read = true;
}

// Shows the prompt again on a fresh line (the editor shows it when its
// handler is installed).
void Reprompt() {
  rl_callback_handler_remove();
  rl_callback_handler_install(g_terminal.Prompt(), OnLine);
}

void RunInteractive(engine::shell::Shell& shell) {
  // The line editor reads characters of the terminal's encoding (UTF-8 when
  // the environment names none), not bytes.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr || std::string(ctype) == "C" || std::string(ctype) == "POSIX") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  rl_catch_signals = 0;
  g_terminal.shell = &shell;
  rl_callback_handler_install(g_terminal.Prompt(), OnLine);
  // Ctrl-C is held back between the look at g_interrupted and the wait for
  // a key, which lets it in: one that comes in between ends the wait.
  sigset_t interrupt, others;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  while (!g_terminal.done) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    sigprocmask(SIG_BLOCK, &interrupt, &others);
    int ready = g_interrupted ? 0 : ::ppoll(&p, 1, nullptr, &others);
    int error = errno;
    sigprocmask(SIG_SETMASK, &others, nullptr);
    if (ready < 0 && error != EINTR) break;
    if (g_interrupted) {
      // Ctrl-C while typing: the line and the statement begun are dropped.
      g_interrupted = 0;
      rl_replace_line("", 0);
      std::cout << "\n" << std::flush;
      g_terminal.reader = engine::shell::ScriptReader{};
      Reprompt();
      continue;
    }
    if (ready > 0) rl_callback_read_char();
    if (g_terminal.line_read && !g_terminal.done) {
      g_terminal.line_read = false;
      Reprompt();
    }
  }
  rl_callback_handler_remove();
  std::cout << "\n";
  g_running = true;
  for (const auto& st : g_terminal.reader.Finish()) {
    if (!shell.Run(st)) break;
  }
  g_running = false;
}

// Files a database deleted by hand left at `path`: they belong to nothing
// now, and a new database there would read their pages and sequences.
void RemoveStaleFiles(const std::string& path) {
  for (const std::string& file : engine::Session::CompanionFiles(path)) {
    std::error_code error;
    if (std::filesystem::remove(file, error)) {
      std::cerr << "0: " << engine::shell::RemovedStaleFile(file) << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string user = "SYSTEM";
  std::string now;
  engine::shell::ShellOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--user" && i + 1 < argc) {
      user = argv[++i];
    } else if (a == "--now" && i + 1 < argc) {
      now = argv[++i];
    } else if (a == "--null" && i + 1 < argc) {
      options.null_text = argv[++i];
    } else if (a == "--continue") {
      options.keep_going = true;
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      break;
    }
  }
  if (i >= argc) return Usage();
  std::string database = argv[i++];
  std::vector<std::string> scripts(argv + i, argv + argc);
  bool typed = ::isatty(STDIN_FILENO);
  options.interactive = scripts.empty() && typed;
  // Output laid out for a person: at a terminal, for what is typed or named
  // there (piped input keeps the plain format).
  options.terminal = typed && ::isatty(STDOUT_FILENO);

  std::unique_ptr<engine::Connection> connection;
  try {
    if (!now.empty()) {
      MachineClock clock;
      engine::SetServerTime(
          engine::ParseDate(now, engine::NlsSettings{}, clock, "DD/MM/YYYY HH24:MI:SS"));
    }
    // A server database is the server's to make; its name keeps no password.
    if (engine::shell::HasPassword(database)) {
      std::cerr << "0: " << engine::shell::PasswordOnCommandLine("ostrivel-sql") << "\n";
      return 1;
    }
    if (auto malformed = engine::shell::MalformedServerName(database)) {
      std::cerr << "0: ostrivel-sql: " << *malformed << "\n";
      return 1;
    }
    // On a server, a user other than SYSTEM (the administrator's own open)
    // is that user's login, which the server checks as for any logon.
    std::string upper_user = user;
    for (char& ch : upper_user)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (engine::shell::IsServerDatabase(database) && upper_user != "SYSTEM") {
      database = engine::shell::AsLogin(database, upper_user);
    }
    std::error_code ignored;
    bool created = database != ":memory:" && !engine::shell::IsServerDatabase(database) &&
                   !std::filesystem::exists(database, ignored);
    if (created) {
      // A new database holds the users a new in-memory one holds: the logon
      // is tried there first, so that a refused one leaves no file behind.
      engine::Session::Default().OpenTrusted(":memory:", user);
      RemoveStaleFiles(database);
    }
    connection = engine::Session::Default().OpenTrusted(database, user);
    if (created) std::cerr << "0: " << engine::shell::CreatedDatabase(database) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "0: " << e.what() << "\n";
    return 1;
  }

  engine::shell::Shell shell(*connection, options, std::cout, std::cerr);
  g_cancel_target = connection.get();
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // A read that Ctrl-C interrupts goes on; the terminal's wait for a key
  // (ppoll) returns to see whether a line was dropped.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);

  g_running = true;
  if (!scripts.empty()) {
    for (const std::string& path : scripts) {
      if (!shell.RunFile(path)) break;
    }
  } else if (options.interactive) {
    g_running = false;
    RunInteractive(shell);
  } else {
    shell.RunLines(std::cin);
  }
  g_running = false;
  int status = shell.Finish();
  g_cancel_target = nullptr;
  return status;
}

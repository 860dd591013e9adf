// ostrivel-sql [OPTIONS] DATABASE [SCRIPT...]: runs Oracle statements and
// the shell's commands (shell.h) against a database file or ":memory:", from
// the scripts, from piped standard input (each statement run as soon as it
// is read) or from a terminal (a prompt, line editing and history; Ctrl-C
// cancels the running statement, Ctrl-D ends the run). Standard output
// carries results only; a failure goes to standard error as
// "LINE: ORA-nnnnn: text" and, in a script, ends the run with status 1 after
// rolling back its uncommitted work (with --continue the run goes on and
// ends with status 1). A database file that does not exist is created only
// once the logon is known to succeed, and standard error says so.
#include <editline/readline.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/engine.h"
#include "shell/script.h"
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

void OnInterrupt(int) {
  if (engine::Connection* c = g_cancel_target.load()) c->Cancel();
}

// Feeds each line of `in` to the shell, running statements as they are read.
bool RunStream(std::istream& in, engine::shell::Shell& shell) {
  engine::shell::ScriptReader reader;
  std::string line;
  while (std::getline(in, line)) {
    for (const auto& st : reader.Feed(line)) {
      if (!shell.Run(st)) return false;
    }
  }
  for (const auto& st : reader.Finish()) {
    if (!shell.Run(st)) return false;
  }
  return true;
}

// A terminal: the prompt "SQL> ", then the statement's line numbers.
void RunInteractive(engine::shell::Shell& shell) {
  // Ctrl-C at the prompt reaches OnInterrupt, whose restarted read keeps the
  // line editor reading (its own handler would end the input).
  rl_catch_signals = 0;
  engine::shell::ScriptReader reader;
  while (true) {
    std::string prompt = "SQL> ";
    if (reader.Open()) {
      std::string n = std::to_string(reader.OpenLines() + 1);
      prompt = std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "  ";
    }
    char* raw = readline(prompt.c_str());
    if (raw == nullptr) break;  // Ctrl-D
    std::string line = raw;
    std::free(raw);
    if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
    for (const auto& st : reader.Feed(line)) {
      if (!shell.Run(st)) return;
    }
  }
  std::cout << "\n";
  for (const auto& st : reader.Finish()) {
    if (!shell.Run(st)) return;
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
  options.interactive = scripts.empty() && ::isatty(STDIN_FILENO);

  std::unique_ptr<engine::Connection> connection;
  try {
    if (!now.empty()) {
      MachineClock clock;
      engine::SetServerTime(
          engine::ParseDate(now, engine::NlsSettings{}, clock, "DD/MM/YYYY HH24:MI:SS"));
    }
    std::error_code ignored;
    bool created = database != ":memory:" && !std::filesystem::exists(database, ignored);
    if (created) {
      // A new database holds the users a new in-memory one holds: the logon
      // is tried there first, so that a refused one leaves no file behind.
      engine::Session::Default().OpenTrusted(":memory:", user);
    }
    connection = engine::Session::Default().OpenTrusted(database, user);
    if (created) std::cerr << "0: created the new database " << database << "\n";
  } catch (const std::exception& e) {
    std::cerr << "0: " << e.what() << "\n";
    return 1;
  }

  engine::shell::Shell shell(*connection, options, std::cout, std::cerr);
  g_cancel_target = connection.get();
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // At the prompt the line editor's read goes on (an interrupted read would
  // end the input).
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);

  if (!scripts.empty()) {
    for (const std::string& path : scripts) {
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        std::cerr << "0: cannot read " << path << "\n";
        connection->Rollback();
        shell.Finish();
        return 1;
      }
      if (!RunStream(file, shell)) break;
    }
  } else if (options.interactive) {
    RunInteractive(shell);
  } else {
    RunStream(std::cin, shell);
  }
  int status = shell.Finish();
  g_cancel_target = nullptr;
  return status;
}

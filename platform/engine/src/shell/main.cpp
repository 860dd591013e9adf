// ostrivel-sql [OPTIONS] DATABASE [SCRIPT...]: runs Oracle statements against
// a database file (created when missing) or ":memory:", from the scripts or
// from standard input. Standard output carries query results only; the first
// failure goes to standard error as "LINE: ORA-nnnnn: text" and ends the run
// with status 1 (with --continue the run goes on and ends with status 1).
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/engine.h"
#include "shell/script.h"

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

}  // namespace

int main(int argc, char** argv) {
  std::string user = "SYSTEM";
  std::string null_text;
  std::string now;
  bool keep_going = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--user" && i + 1 < argc) {
      user = argv[++i];
    } else if (a == "--now" && i + 1 < argc) {
      now = argv[++i];
    } else if (a == "--null" && i + 1 < argc) {
      null_text = argv[++i];
    } else if (a == "--continue") {
      keep_going = true;
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      break;
    }
  }
  if (i >= argc) return Usage();
  std::string database = argv[i++];
  std::vector<std::string> scripts(argv + i, argv + argc);

  std::unique_ptr<engine::Connection> connection;
  try {
    if (!now.empty()) {
      MachineClock clock;
      engine::SetServerTime(
          engine::ParseDate(now, engine::NlsSettings{}, clock, "DD/MM/YYYY HH24:MI:SS"));
    }
    connection = engine::Session::Default().OpenTrusted(database, user);
  } catch (const std::exception& e) {
    std::cerr << "0: " << e.what() << "\n";
    return 1;
  }

  bool failed = false;
  auto run = [&](const std::string& text) {
    for (const engine::shell::ScriptStatement& st : engine::shell::SplitScript(text)) {
      try {
        auto statement = connection->Prepare(st.text);
        if (statement->Kind() == engine::StatementKind::kQuery) {
          auto cursor = statement->Open();
          std::string out;
          engine::shell::WriteQuery(*cursor, connection->Nls(), null_text, out);
          std::cout << out;
        } else {
          statement->Execute();
        }
      } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << st.line << ": " << e.what() << "\n";
        failed = true;
        if (!keep_going) return false;
      }
    }
    return true;
  };
  if (scripts.empty()) {
    std::stringstream text;
    text << std::cin.rdbuf();
    run(text.str());
  } else {
    for (const std::string& path : scripts) {
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        std::cerr << "0: cannot read " << path << "\n";
        return 1;
      }
      std::stringstream text;
      text << file.rdbuf();
      if (!run(text.str())) break;
    }
  }
  std::cout.flush();
  return failed ? 1 : 0;
}

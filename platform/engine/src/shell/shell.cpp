// One run of the SQL shell (see shell.h).
#include "shell/shell.h"

#include <cctype>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/errors.h"
#include "ora_errors.h"

namespace engine::shell {

namespace {

// A failure of the shell's own, with its SP2- text.
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The first word of a command and the text after it.
std::pair<std::string, std::string> SplitCommand(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  std::size_t rest = end;
  while (rest < text.size() && std::isspace(static_cast<unsigned char>(text[rest]))) ++rest;
  return {Upper(text.substr(0, end)), text.substr(rest)};
}

bool IsName(const std::string& s, bool dotted) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
          (dotted && c == '.'))) {
      return false;
    }
  }
  return std::isalpha(static_cast<unsigned char>(s[0]));
}

// SQL*Plus commands that this shell does not run: each is named and its line
// ignored.
bool IsSqlPlusCommand(const std::string& w) {
  static const char* const kCommands[] = {
      "SET",       "COLUMN",  "COL",     "SPOOL",      "SPO",      "TTITLE", "BTITLE",
      "BREAK",     "COMPUTE", "CLEAR",   "HOST",       "DEFINE",   "DEF",    "UNDEFINE",
      "ACCEPT",    "PAUSE",   "PROMPT",  "REMARK",     "REM",      "SHOW",   "START",
      "WHENEVER",  "HELP",    "LIST",    "EDIT",       "INPUT",    "APPEND", "CHANGE",
      "DEL",       "RUN",     "SAVE",    "GET",        "STORE",    "TIMING", "REPHEADER",
      "REPFOOTER", "CONNECT", "CONN",    "DISCONNECT", "PASSWORD", "COPY",   "ATTRIBUTE",
      "ARCHIVE",   "RECOVER", "STARTUP", "SHUTDOWN",   "XQUERY",   "SHO"};
  if (!w.empty() && w[0] == '@') return true;
  for (const char* c : kCommands) {
    if (w == c) return true;
  }
  return false;
}

// The text of a type as DESCRIBE shows it.
std::string TypeText(const ColumnDesc& d) {
  std::string type = OraTypeName(d.type);
  if (d.type == OraType::kNumber && d.precision > 0) {
    type += "(" + std::to_string(d.precision) +
            (d.scale != 0 ? "," + std::to_string(d.scale) : std::string()) + ")";
  } else if (d.type == OraType::kVarchar2 || d.type == OraType::kChar) {
    type += "(" + std::to_string(d.size) + ")";
  }
  return type;
}

}  // namespace

Shell::Shell(Connection& connection, ShellOptions options, std::ostream& out, std::ostream& err)
    : connection_(connection), options_(std::move(options)), out_(out), err_(err) {
  Begin();
}

void Shell::Begin() {
  if (!connection_.InTransaction()) connection_.StartTransaction();
}

bool Shell::Run(const ScriptStatement& st) {
  try {
    Begin();
    if (st.command) {
      RunCommand(st);
    } else {
      RunSql(st.text);
    }
  } catch (const std::exception& e) {
    out_.flush();
    err_ << st.line << ": " << e.what() << "\n";
    failed_ = true;
    if (!options_.keep_going && !options_.interactive) {
      // As SQL*Plus under WHENEVER SQLERROR EXIT FAILURE ROLLBACK.
      connection_.Rollback();
      err_ << st.line << ": the run stops at this error; its uncommitted work is rolled back\n";
      exit_commit_ = false;
      stop_ = true;
    }
  }
  out_.flush();
  err_.flush();
  return !stop_;
}

int Shell::Finish() {
  try {
    if (exit_commit_) {
      connection_.Commit();
    } else {
      connection_.Rollback();
    }
  } catch (const std::exception& e) {
    err_ << "0: " << e.what() << "\n";
    failed_ = true;
  }
  out_.flush();
  err_.flush();
  if (exit_status_) return *exit_status_;
  // At a terminal, as in SQL*Plus, errors shown along the way are no failure.
  return failed_ && !options_.interactive ? 1 : 0;
}

void Shell::RunSql(const std::string& sql) {
  auto statement = connection_.Prepare(sql);
  BindVariables(*statement);
  if (statement->Kind() == StatementKind::kQuery) {
    auto cursor = statement->Open();
    std::string text;
    WriteQuery(*cursor, connection_.Nls(), options_.null_text, text);
    out_ << text;
  } else {
    statement->Execute();
    ReadVariables(*statement);
  }
}

void Shell::BindVariables(Statement& statement) {
  for (const std::string& name : statement.ParamNames()) {
    auto it = variables_.find(name);
    if (it == variables_.end()) {
      throw ShellError("SP2-0552: Bind variable \"" + name + "\" not declared.");
    }
    statement.Bind(name, it->second.value);
  }
}

void Shell::ReadVariables(const Statement& statement) {
  for (const std::string& name : statement.ParamNames()) {
    variables_[name].value = statement.BindValue(name);
  }
}

void Shell::RunCommand(const ScriptStatement& st) {
  auto [word, rest] = SplitCommand(st.text);
  if (word == "EXIT" || word == "QUIT") return Exit(rest);
  if (word == "DESC" || word == "DESCRIBE") return Describe(rest);
  if (word == "VAR" || word == "VARIABLE") return Declare(rest);
  if (word == "PRINT") return Print(rest);
  if (word == "EXEC" || word == "EXECUTE") return RunSql("BEGIN " + rest + "; END;");
  if (IsSqlPlusCommand(word)) {
    err_ << st.line << ": " << word
         << " is a SQL*Plus command that ostrivel-sql does not offer; line ignored\n";
    return;
  }
  std::string shown = st.text.size() > 10 ? st.text.substr(0, 10) + "..." : st.text;
  throw ShellError("SP2-0734: unknown command beginning \"" + shown + "\" - rest of line ignored.");
}

// EXIT | QUIT [SUCCESS | FAILURE | WARNING | n | :variable] [COMMIT | ROLLBACK]
void Shell::Exit(const std::string& args) {
  std::vector<std::string> w = Words(Upper(args));
  std::size_t i = 0;
  if (i < w.size() && w[i] != "COMMIT" && w[i] != "ROLLBACK") {
    const std::string& code = w[i++];
    if (code == "SUCCESS") {
      exit_status_ = 0;
    } else if (code == "FAILURE") {
      exit_status_ = 1;
    } else if (code == "WARNING") {
      exit_status_ = 2;
    } else {
      std::string digits = code;
      Value value;
      if (code[0] == ':') {
        auto it = variables_.find(code.substr(1));
        if (it == variables_.end()) {
          throw ShellError("SP2-0552: Bind variable \"" + code.substr(1) + "\" not declared.");
        }
        digits = it->second.value.IsNull() ? "" : ValueToText(it->second.value, connection_.Nls());
      }
      bool numeric = !digits.empty();
      for (char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
      if (!numeric) throw ShellError("SP2-0584: EXIT variable \"" + code + "\" was non-numeric");
      exit_status_ = std::stoi(digits.substr(0, 9)) & 0xff;
    }
  }
  if (i < w.size()) {
    if (w[i] != "COMMIT" && w[i] != "ROLLBACK") {
      throw ShellError("SP2-0158: unknown EXIT option \"" + w[i] + "\"");
    }
    exit_commit_ = w[i++] == "COMMIT";
  }
  if (i < w.size()) throw ShellError("SP2-0158: unknown EXIT option \"" + w[i] + "\"");
  stop_ = true;
}

void Shell::Describe(const std::string& args) {
  std::string name = Upper(args);
  if (!IsName(name, true)) throw ShellError("SP2-0565: Illegal identifier.");
  std::vector<ColumnDesc> columns;
  try {
    columns = connection_.Prepare("SELECT * FROM " + name)->Describe();
  } catch (const OraError& e) {
    if (e.Code() != 942) throw;
    throw ora::ObjectNotFound(name);
  }
  std::string text = "Name\tNull?\tType\n";
  for (const ColumnDesc& c : columns) {
    text += c.name + "\t" + (c.nullable ? "" : "NOT NULL") + "\t" + TypeText(c) + "\n";
  }
  out_ << text;
}

// VARIABLE name NUMBER | VARCHAR2[(n)] | CHAR[(n)] | DATE | CLOB
void Shell::Declare(const std::string& args) {
  std::string text = Upper(args);
  std::size_t space = text.find_first_of(" \t");
  std::string name = text.substr(0, space);
  std::string type;
  for (char c : space == std::string::npos ? std::string() : text.substr(space)) {
    if (!std::isspace(static_cast<unsigned char>(c))) type += c;
  }
  if (!IsName(name, false) || type.empty()) {
    throw ShellError("SP2-0553: Usage: VARIABLE name NUMBER | VARCHAR2(n) | CHAR(n) | DATE | CLOB");
  }
  auto sized = [&](const std::string& base) {
    if (type == base) return true;
    if (type.rfind(base + "(", 0) != 0 || type.back() != ')') return false;
    std::string n = type.substr(base.size() + 1, type.size() - base.size() - 2);
    for (const char* unit : {"CHAR", "BYTE"}) {
      if (n.size() > 4 && n.compare(n.size() - 4, 4, unit) == 0) n.resize(n.size() - 4);
    }
    bool digits = !n.empty();
    for (char c : n) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    return digits;
  };
  ValueType kind;
  if (type == "NUMBER") {
    kind = ValueType::kFloat;
  } else if (type == "DATE") {
    kind = ValueType::kDate;
  } else if (type == "CLOB" || sized("VARCHAR2") || sized("CHAR")) {
    kind = ValueType::kText;
  } else {
    throw ShellError("SP2-0553: Usage: VARIABLE name NUMBER | VARCHAR2(n) | CHAR(n) | DATE | CLOB");
  }
  variables_[name] = Variable{type, Value::Null(kind)};
}

// PRINT [name ...]: each variable as a one-column result; all without names.
void Shell::Print(const std::string& args) {
  std::vector<std::string> names = Words(Upper(args));
  if (names.empty()) {
    for (const auto& [name, variable] : variables_) names.push_back(name);
  }
  std::string text;
  for (std::string name : names) {
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    auto it = variables_.find(name);
    if (it == variables_.end()) {
      throw ShellError("SP2-0552: Bind variable \"" + name + "\" not declared.");
    }
    text +=
        name + "\n" + FormatField(it->second.value, connection_.Nls(), options_.null_text) + "\n";
  }
  out_ << text;
}

}  // namespace engine::shell

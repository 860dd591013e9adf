// One run of the SQL shell (see shell.h).
#include "shell/shell.h"

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/errors.h"
#include "ora_errors.h"

namespace engine::shell {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: toupper is undefined for a negative char, which bytes above
// 127 can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits at runs of white space and knows no quotes, so a path with a space in it becomes two
// words.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The first word of a command and the text after it.
std::pair<std::string, std::string> SplitCommand(const std::string& text) {
  // The @ forms need no space after them: "@@a.sql" gives "@@" and "a.sql".
  if (!text.empty() && text[0] == '@') {
    std::size_t n = text.size() > 1 && text[1] == '@' ? 2 : 1;
    return {text.substr(0, n), text.substr(n)};
  }
  std::size_t end = 0;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  std::size_t rest = end;
  while (rest < text.size() && std::isspace(static_cast<unsigned char>(text[rest]))) ++rest;
  // Only the command word is upper-cased; the rest keeps its case, which file paths and the text
  // of EXEC need.
  return {Upper(text.substr(0, end)), text.substr(rest)};
}

// Describe puts a name it has checked here straight into the text of a query, so quotes, spaces
// and semicolons must stay refused. The first character has to be a letter, and a dot passes only
// when `dotted` is set.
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

// False for empty text and for a sign, so "-1" is not a number here.
bool IsDigits(const std::string& s) {
  bool digits = !s.empty();
  for (char c : s) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  return digits;
}

// SQL*Plus commands that this shell does not run: each is named and its line
// ignored.
bool IsSqlPlusCommand(const std::string& w) {
  // Holds upper-case words, as SplitCommand returns them, and matches whole words only; an
  // abbreviation needs its own entry.
  static const char* const kCommands[] = {
      "COLUMN",   "COL",    "SPOOL",     "SPO",       "TTITLE",  "BTITLE",   "BREAK",
      "COMPUTE",  "CLEAR",  "HOST",      "DEFINE",    "DEF",     "UNDEFINE", "ACCEPT",
      "PAUSE",    "PROMPT", "REMARK",    "REM",       "HELP",    "LIST",     "EDIT",
      "INPUT",    "APPEND", "CHANGE",    "DEL",       "RUN",     "SAVE",     "GET",
      "STORE",    "TIMING", "REPHEADER", "REPFOOTER", "CONNECT", "CONN",     "DISCONNECT",
      "PASSWORD", "COPY",   "ATTRIBUTE", "ARCHIVE",   "RECOVER", "STARTUP",  "SHUTDOWN",
      "XQUERY"};
  for (const char* c : kCommands) {
    if (w == c) return true;
  }
  return false;
}

// The text of a type as DESCRIBE shows it.
std::string TypeText(const ColumnDesc& d) {
  // A NUMBER of precision 10 gets "(10,2)" with scale 2 and "(10)" with scale 0; without a
  // precision it gets no suffix.
  std::string type = OraTypeName(d.type);
  if (d.type == OraType::kNumber && d.precision > 0) {
    type += "(" + std::to_string(d.precision) +
            (d.scale != 0 ? "," + std::to_string(d.scale) : std::string()) + ")";
  } else if (d.type == OraType::kVarchar2 || d.type == OraType::kChar) {
    type += "(" + std::to_string(d.size) + ")";
  }
  return type;
}

// NULL becomes empty text, so callers can test for a missing value with empty().
std::string Text(const Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

}  // namespace

Shell::Shell(Connection& connection, ShellOptions options, std::ostream& out, std::ostream& err)
    : connection_(connection), options_(std::move(options)), out_(out), err_(err) {
  Begin();
}

void Shell::Begin() {
  // Run calls this before each statement: a COMMIT or ROLLBACK may have closed the transaction,
  // and the next statement then needs a new one. An open one is left alone, so that earlier work
  // stays in it.
  if (!connection_.InTransaction()) connection_.StartTransaction();
}

std::string Shell::Where(const ScriptStatement& st) const {
  return (sources_.empty() ? std::string() : sources_.back().shown) + std::to_string(st.line) +
         ": ";
}

// Errors of statements and commands arrive here as exceptions, and Failed decides whether the run
// goes on. When a command ran a nested script, stop_ may have been set in there; returning it lets
// each enclosing script end too.
bool Shell::Run(const ScriptStatement& st) {
  try {
    Begin();
    if (st.command) {
      RunCommand(st);
    } else {
      // Stored before the statement runs, so that '/' can repeat one that failed.
      last_sql_ = st.text;
      RunSql(st.text);
    }
  } catch (const OraError& e) {
    if (e.Code() == ora::SuccessWithCompilationError().Code()) {
      // Stored, but invalid: a warning, as SQL*Plus gives it; no failure.
      const std::string& sql = st.command ? last_sql_ : st.text;
      // The exception left RunSql before it could note the unit, so it is noted here for SHOW
      // ERRORS. A command such as '/' has no SQL of its own, hence the buffer's text above.
      last_unit_ = UnitCreatedBy(sql);
      // Results are flushed before the error stream is written, so the two keep their order when
      // they share a terminal.
      out_.flush();
      err_ << Where(st) << CreatedWithErrors(sql) << "\n";
    } else {
      Failed(st, e.what(), e.Code());
    }
  } catch (const std::exception& e) {
    // An exception other than OraError carries no code, so SQL.SQLCODE becomes 0.
    Failed(st, e.what(), 0);
  }
  out_.flush();
  err_.flush();
  return !stop_;
}

// Reports the error, then picks one of three courses: WHENEVER CONTINUE goes on, WHENEVER EXIT
// stops with its own status, and without a WHENEVER rule the options decide. The run ends only
// where stop_ is set at the bottom.
void Shell::Failed(const ScriptStatement& st, const std::string& text, int sqlcode) {
  last_sqlcode_ = sqlcode;
  out_.flush();
  err_ << Where(st) << text << "\n";
  // This course leaves failed_ alone, so an expected error does not change the exit status.
  if (whenever_ && !whenever_->exit) {
    // WHENEVER SQLERROR CONTINUE: the error is the script's to expect.
    if (whenever_->commit) {
      if (*whenever_->commit) {
        connection_.Commit();
      } else {
        connection_.Rollback();
      }
    }
    return;
  }
  if (whenever_) {
    // The code is worked out now, not when WHENEVER was read, so a :variable gives its value at
    // the time of the failure.
    exit_status_ = ExitCode(whenever_->args.code, sqlcode);
    // Without a COMMIT word this exit rolls back, unlike the EXIT command, which commits by
    // default.
    exit_commit_ = whenever_->args.commit.value_or(false);
  } else {
    failed_ = true;
    // failed_ is already set, so a run under keep_going still ends with status 1 unless an exit
    // status is set.
    if (options_.keep_going || options_.interactive) return;
    exit_commit_ = false;
  }
  // As SQL*Plus under WHENEVER SQLERROR EXIT FAILURE ROLLBACK.
  if (!exit_commit_) connection_.Rollback();
  // With COMMIT asked for, the work is still open at this point; Finish commits it.
  err_ << Where(st) << RunStops(exit_commit_) << "\n";
  stop_ = true;
}

// Settles the transaction before choosing the status, because a failed commit must count as a
// failure of the run. exit_commit_ starts out true, so a run that simply reaches the end of its
// input commits.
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
  // Set by EXIT, by WHENEVER EXIT or by InputFailed; only without it does failed_ decide.
  if (exit_status_) return *exit_status_;
  // At a terminal, as in SQL*Plus, errors shown along the way are no failure.
  return failed_ && !options_.interactive ? 1 : 0;
}

namespace {

// kEnd means that nothing was left to read, not that the last line had no newline.
enum class LineRead { kLine, kEnd, kTooLong };

// One line of `in` into `line`, without its end, as std::getline reads it,
// but of at most `max` bytes.
LineRead ReadLine(std::istream& in, std::string& line, std::size_t max) {
  line.clear();
  // Reads the stream buffer byte by byte, so that the limit is checked before the line grows;
  // std::getline would first take in the whole line.
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // Text after the last newline still counts as a line: "a\nb" gives "a", "b", then kEnd.
      return line.empty() ? LineRead::kEnd : LineRead::kLine;
    }
    if (c == '\n') return LineRead::kLine;
    // Tested after the newline, so a line of exactly `max` bytes passes. The byte beyond it has
    // been consumed, and the rest of the line stays unread.
    if (line.size() == max) return LineRead::kTooLong;
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

// Ends the run at input it cannot take, as an abnormal end of SQL*Plus: its
// uncommitted work is rolled back and it ends with status 1.
void Shell::InputFailed(int line, const std::string& text) {
  out_.flush();
  err_ << (sources_.empty() ? std::string() : sources_.back().shown) << line << ": " << text
       << "\n";
  err_.flush();
  connection_.Rollback();
  // Set directly, without asking WHENEVER or keep_going. exit_commit_ must be false as well, or
  // Finish would commit after this rollback.
  exit_status_ = 1;
  exit_commit_ = false;
  failed_ = true;
  stop_ = true;
}

bool Shell::RunStream(std::istream& in) {
  // Each stream has its own reader, so a statement left unfinished in a script cannot run on into
  // the script that called it.
  ScriptReader reader;
  std::string line;
  int number = 0;
  try {
    for (;;) {
      const LineRead read = ReadLine(in, line, kMaxLineBytes);
      if (read == LineRead::kEnd) break;
      ++number;
      if (read == LineRead::kTooLong) {
        InputFailed(number, LineTooLong(kMaxLineBytes));
        return false;
      }
      // One line may complete several statements. They run before the next line is read, so an
      // EXIT leaves the rest of the input unread.
      for (const auto& st : reader.Feed(line)) {
        if (!Run(st)) return false;
      }
    }
    // Runs what the reader still gives at the end of the input.
    for (const auto& st : reader.Finish()) {
      if (!Run(st)) return false;
    }
  } catch (const std::bad_alloc&) {
    // Drops the line's buffer first, because the message below needs memory that has just run out.
    // Run handles the exceptions of a statement itself, so this catch is for reading and splitting
    // the input.
    line = std::string();
    InputFailed(number, InputUnreadable());
    return false;
  }
  return true;
}

// No source is pushed, so messages show a bare line number and relative script paths start at the
// working directory.
bool Shell::RunLines(std::istream& in) { return RunStream(in); }

bool Shell::RunFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::error_code ignored;
  // Opening a directory can succeed on some platforms, so it is tested apart; the error_code form
  // keeps the test from throwing.
  if (!file || fs::is_directory(path, ignored)) {
    err_ << "0: " << CannotRead(path) << "\n";
    connection_.Rollback();
    // Without this, Finish would commit. The status comes from failed_, and the false result tells
    // the caller to stop.
    exit_commit_ = false;
    failed_ = true;
    return false;
  }
  // The empty `shown` keeps the file's name out of messages, while the folder still serves as the
  // base of its @ paths.
  sources_.push_back({"", fs::path(path).parent_path()});
  bool go_on = RunStream(file);
  sources_.pop_back();
  return go_on;
}

// @file, @@file, START file: the script at `args`, read relative to the
// folder of the script that runs the command (a ".sql" added to a name
// without one, as SQL*Plus adds it).
void Shell::RunScript(const std::string& args, const ScriptStatement& st) {
  std::vector<std::string> words = Words(args);
  if (words.empty()) throw Sp2Error(310, {""});
  // Extra words are only noted; the script still runs.
  if (words.size() > 1) err_ << Where(st) << NotOffered("Arguments of a script") << "\n";
  // Counts the file given to RunFile too: from there 19 further levels fit under the limit of 20,
  // from piped input all 20.
  if (static_cast<int>(sources_.size()) >= kMaxDepth) {
    throw Sp2Error(309, {std::to_string(kMaxDepth)});
  }
  fs::path path = words[0];
  if (!path.has_extension()) path += ".sql";
  // In a script from /w, "@sub/x" becomes /w/sub/x.sql. The joined path is also the one shown in
  // messages.
  if (path.is_relative() && !sources_.empty()) path = sources_.back().dir / path;
  std::ifstream file(path, std::ios::binary);
  std::error_code ignored;
  // Thrown, unlike in RunFile, so Run treats it as a failure of the @ line and WHENEVER applies.
  if (!file || fs::is_directory(path, ignored)) throw Sp2Error(310, {path.string()});
  sources_.push_back({path.string() + ":", path.parent_path()});
  // The destructor also pops when an exception passes through; otherwise later messages would name
  // a script that has ended.
  struct Pop {
    std::vector<Source>& s;
    ~Pop() { s.pop_back(); }
  } pop{sources_};
  // The result can be ignored: whatever ends the stream early has set stop_, which the enclosing
  // Run returns.
  RunStream(file);
}

void Shell::RunSql(const std::string& sql) {
  auto statement = connection_.Prepare(sql);
  // Must come before Open or Execute; an undeclared variable stops the statement before it has any
  // effect.
  BindVariables(*statement);
  StatementKind kind = statement->Kind();
  std::int64_t rows = 0;
  bool table = false;
  try {
    if (kind == StatementKind::kQuery) {
      auto cursor = statement->Open();
      if (options_.terminal) out_ << "\n";
      rows = WriteQuery(*cursor, connection_.Nls(), options_.null_text, out_, options_.terminal);
      table = rows > 0;
    } else {
      rows = statement->Execute();
      // Brings values that a block assigned to its bind variables back to the shell, where PRINT
      // and later statements find them.
      ReadVariables(*statement);
    }
  } catch (...) {
    // Lines a block printed before it failed are shown first, then the error goes on to Run.
    FetchOutput();
    throw;
  }
  if (kind == StatementKind::kBlock || kind == StatementKind::kDdl) {
    CreatedUnit unit = UnitCreatedBy(sql);
    // A block that creates nothing has no name here, so SHOW ERRORS keeps pointing at the earlier
    // unit.
    if (!unit.name.empty()) last_unit_ = unit;
  }
  // Reached only on success; Failed stores the code otherwise.
  last_sqlcode_ = 0;
  FetchOutput();
  WriteFeedback(sql, kind, rows, table);
}

void Shell::WriteFeedback(const std::string& sql, StatementKind kind, std::int64_t rows,
                          bool table) {
  // Output that does not go to a terminal carries only data, without blank lines or row counts.
  if (!options_.terminal) return;
  std::string feedback = Feedback(sql, kind, rows);
  // A query had its leading blank line in RunSql, before its rows were written.
  if (kind != StatementKind::kQuery) out_ << "\n";
  if (table) out_ << "\n";
  if (!feedback.empty()) out_ << feedback << "\n\n";
}

// Under SET SERVEROUTPUT ON: the lines DBMS_OUTPUT holds, read as SQL*Plus
// reads them after each call.
void Shell::FetchOutput() {
  if (!server_output_) return;
  try {
    auto get = connection_.Prepare("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;");
    while (true) {
      // Both are bound again on each round, because Execute has left the values of the previous
      // line in them.
      get->Bind("LINE", Value::Null(ValueType::kText));
      get->Bind("STATUS", Value::Null(ValueType::kInteger));
      get->Execute();
      const Value& status = get->BindValue("STATUS");
      // GET_LINE sets STATUS to 0 for a line and to 1 when none is left.
      if (status.IsNull() || status.AsFloat() != 0) break;
      out_ << Text(get->BindValue("LINE")) << "\n";
    }
  } catch (const std::exception& e) {
    // Noted and not thrown: RunSql calls this while handling a statement's error, which a new
    // exception would replace.
    err_ << "0: " << e.what() << "\n";
  }
}

void Shell::BindVariables(Statement& statement) {
  for (const std::string& name : statement.ParamNames()) {
    auto it = variables_.find(name);
    if (it == variables_.end()) throw Sp2Error(552, {name});
    statement.Bind(name, it->second.value);
  }
}

void Shell::ReadVariables(const Statement& statement) {
  for (const std::string& name : statement.ParamNames()) {
    // Only the value changes and the declared type stays. The entry exists already, since
    // BindVariables refuses unknown names.
    variables_[name].value = statement.BindValue(name);
  }
}

void Shell::RunCommand(const ScriptStatement& st) {
  if (st.Rerun()) {
    if (last_sql_.empty()) throw Sp2Error(103);
    // Runs the buffer without changing it, so '/' can be given again and again.
    return RunSql(last_sql_);
  }
  auto [word, rest] = SplitCommand(st.text);
  if (word == "@" || word == "@@" || word == "START" || word == "STA") return RunScript(rest, st);
  if (word == "EXIT" || word == "QUIT") return Exit(rest);
  if (word == "DESC" || word == "DESCRIBE") return Describe(rest);
  if (word == "VAR" || word == "VARIABLE") return Declare(rest);
  if (word == "PRINT") return Print(rest);
  // "EXEC P(1)" runs as "BEGIN P(1); END;". It goes past last_sql_, so a later '/' repeats the SQL
  // statement before it.
  if (word == "EXEC" || word == "EXECUTE") return RunSql("BEGIN " + rest + "; END;");
  if (word == "WHENEVER") return SetWhenever(rest);
  if (word == "SET") return Set(word, rest, st);
  if (word == "SHOW" || word == "SHO") return Show(rest, st);
  if (IsSqlPlusCommand(word)) {
    // A note only: the run goes on and the exit status is unaffected, while an unknown word below
    // is an error.
    err_ << Where(st) << NotOffered(word) << "\n";
    return;
  }
  std::string shown = st.text.size() > 10 ? st.text.substr(0, 10) + "..." : st.text;
  throw Sp2Error(734, {shown});
}

// EXIT | QUIT [SUCCESS | FAILURE | WARNING | n | :variable] [COMMIT | ROLLBACK]
Shell::ExitArgs Shell::ParseExit(const std::vector<std::string>& w, std::size_t i) {
  // Expects upper-case words and starts at `i`: 0 for EXIT, 2 after WHENEVER SQLERROR EXIT. The
  // code is checked for its form but kept as text, for ExitCode to evaluate later.
  ExitArgs args;
  if (i < w.size() && w[i] != "COMMIT" && w[i] != "ROLLBACK") {
    const std::string& code = w[i++];
    bool known = code == "SUCCESS" || code == "FAILURE" || code == "WARNING" ||
                 code == "SQL.SQLCODE" || code[0] == ':' || IsDigits(code);
    if (!known) throw Sp2Error(584, {code});
    args.code = code;
  }
  if (i < w.size()) {
    if (w[i] != "COMMIT" && w[i] != "ROLLBACK") throw Sp2Error(158, {"EXIT", w[i]});
    args.commit = w[i++] == "COMMIT";
  }
  // Both parts are optional but their order is fixed: "EXIT 3 COMMIT" passes, "EXIT COMMIT 3"
  // fails here on the 3.
  if (i < w.size()) throw Sp2Error(158, {"EXIT", w[i]});
  return args;
}

int Shell::ExitCode(const std::string& code, int sqlcode) {
  if (code.empty() || code == "SUCCESS") return 0;
  if (code == "FAILURE") return 1;
  if (code == "WARNING") return 2;
  // An exit status holds eight bits: code 942 gives 174.
  if (code == "SQL.SQLCODE") return sqlcode & 0xff;
  std::string digits = code;
  if (code[0] == ':') {
    auto it = variables_.find(code.substr(1));
    if (it == variables_.end()) throw Sp2Error(552, {code.substr(1)});
    // NULL gives empty text, which the digit check below refuses.
    digits = it->second.value.IsNull() ? "" : ValueToText(it->second.value, connection_.Nls());
  }
  if (!IsDigits(digits)) throw Sp2Error(584, {code});
  // Nine digits fit an int, so stoi cannot overflow. The mask then turns 300 into 44.
  return std::stoi(digits.substr(0, 9)) & 0xff;
}

void Shell::Exit(const std::string& args) {
  // Parsed and evaluated before any state is set, so a malformed EXIT counts as an error and not
  // as an exit.
  ExitArgs a = ParseExit(Words(Upper(args)), 0);
  exit_status_ = ExitCode(a.code, last_sqlcode_);
  // Only records the choice; Finish does the commit or rollback.
  exit_commit_ = a.commit.value_or(true);
  stop_ = true;
}

// WHENEVER SQLERROR {EXIT [code] [COMMIT | ROLLBACK] | CONTINUE [COMMIT |
// ROLLBACK | NONE]}. Without a code EXIT exits with FAILURE, and without
// COMMIT it rolls back.
void Shell::SetWhenever(const std::string& args) {
  std::vector<std::string> w = Words(Upper(args));
  if (w.empty()) throw Sp2Error(158, {"WHENEVER", ""});
  if (w[0] != "SQLERROR") {
    err_ << "0: " << NotOffered("WHENEVER " + w[0]) << "\n";
    return;
  }
  if (w.size() < 2) throw Sp2Error(158, {"WHENEVER SQLERROR", ""});
  Whenever when;
  if (w[1] == "EXIT") {
    when.exit = true;
    when.args = ParseExit(w, 2);
    // Needed because ExitCode takes an empty code as success.
    if (when.args.code.empty()) when.args.code = "FAILURE";
  } else if (w[1] == "CONTINUE") {
    if (w.size() > 3) throw Sp2Error(158, {"WHENEVER SQLERROR CONTINUE", w[3]});
    if (w.size() == 3) {
      if (w[2] != "COMMIT" && w[2] != "ROLLBACK" && w[2] != "NONE") {
        throw Sp2Error(158, {"WHENEVER SQLERROR CONTINUE", w[2]});
      }
      // NONE leaves `commit` empty, the same as no word at all: Failed then leaves the transaction
      // as it is.
      if (w[2] != "NONE") when.commit = w[2] == "COMMIT";
    }
  } else {
    throw Sp2Error(158, {"WHENEVER SQLERROR", w[1]});
  }
  // Assigned last, so a command with a mistake in it leaves the previous rule in force.
  whenever_ = when;
}

// SET SERVEROUTPUT {ON [SIZE {n | UNLIMITED}] | OFF}; other SET options are
// not offered.
void Shell::Set(const std::string& word, const std::string& args, const ScriptStatement& st) {
  std::vector<std::string> w = Words(Upper(args));
  if (w.empty() || (w[0] != "SERVEROUTPUT" && w[0] != "SERVEROUT")) {
    err_ << Where(st) << NotOffered(word) << "\n";
    return;
  }
  if (w.size() < 2 || (w[1] != "ON" && w[1] != "OFF")) throw Sp2Error(265, {"serveroutput"});
  if (w[1] == "OFF") {
    if (w.size() > 2) throw Sp2Error(158, {"SET SERVEROUTPUT", w[2]});
    // The flag changes only after the call has succeeded, here and for ON, so that it does not run
    // ahead of the session.
    connection_.Execute("BEGIN DBMS_OUTPUT.DISABLE; END;");
    server_output_ = false;
    return;
  }
  std::string size = "NULL";
  if (w.size() > 2) {
    // SIZE needs exactly one word after it. The digit check also matters because the size is
    // pasted into the block's text: "ON SIZE 5000" calls ENABLE(5000).
    if (w[2] != "SIZE" || w.size() != 4 || (w[3] != "UNLIMITED" && !IsDigits(w[3]))) {
      throw Sp2Error(158, {"SET SERVEROUTPUT", w.back()});
    }
    if (w[3] != "UNLIMITED") size = w[3];
  }
  connection_.Execute("BEGIN DBMS_OUTPUT.ENABLE(" + size + "); END;");
  server_output_ = true;
}

// SHOW ERRORS [type [schema.]name]; other SHOW options are not offered.
void Shell::Show(const std::string& args, const ScriptStatement& st) {
  std::vector<std::string> w = Words(Upper(args));
  if (w.empty() || (w[0] != "ERRORS" && w[0] != "ERR")) {
    err_ << Where(st) << NotOffered("SHOW") << "\n";
    return;
  }
  ShowErrors({w.begin() + 1, w.end()});
}

void Shell::ShowErrors(const std::vector<std::string>& w) {
  // A copy: naming another unit does not change what a plain SHOW ERRORS shows next.
  CreatedUnit unit = last_unit_;
  if (!w.empty()) {
    static const char* const kTypes[] = {"PROCEDURE", "FUNCTION", "PACKAGE",
                                         "TRIGGER",   "VIEW",     "TYPE"};
    std::size_t i = 0;
    unit.type.clear();
    for (const char* t : kTypes) {
      if (w[0] == t) unit.type = t;
    }
    if (!unit.type.empty()) ++i;
    if (unit.type == "PACKAGE" && i < w.size() && w[i] == "BODY") {
      unit.type = "PACKAGE BODY";
      ++i;
    }
    // Exactly one word must be left for the name. For "PROCEDURE" alone `i` is 1 and the size is
    // 1, so the first test fails and w[i] is not read.
    if (i + 1 != w.size() || !IsName(w[i], true)) throw Sp2Error(158, {"SHOW ERRORS", w.back()});
    std::size_t dot = w[i].find('.');
    // "HR.P" gives schema HR and name P; without a dot the schema is filled in below with the
    // connection's user.
    unit.schema = dot == std::string::npos ? std::string() : w[i].substr(0, dot);
    unit.name = dot == std::string::npos ? w[i] : w[i].substr(dot + 1);
  }
  if (unit.name.empty()) {
    out_ << NoErrors() << "\n";
    return;
  }
  if (unit.schema.empty()) unit.schema = connection_.User();
  auto query = connection_.Prepare(
      "SELECT LINE || '/' || POSITION \"LINE/COL\", TEXT \"ERROR\", TYPE FROM ALL_ERRORS WHERE "
      "OWNER = :O AND NAME = :N AND (TYPE = :T OR :T IS NULL) ORDER BY TYPE, SEQUENCE");
  query->Bind("O", Value::Text(unit.schema));
  query->Bind("N", Value::Text(unit.name));
  query->Bind("T", Value::Text(unit.type));
  auto cursor = query->Open();
  std::optional<RowWriter> writer;
  while (cursor->Next()) {
    // The writer is created at the first row, so a unit without errors gets no heading, and an
    // unset writer afterwards means there were none.
    if (!writer) {
      // When no type was named, the heading takes that of the first row.
      if (unit.type.empty()) unit.type = Text(cursor->Get(2));
      if (options_.terminal) out_ << ErrorsFor(unit) << "\n\n";
      writer.emplace(out_, options_.terminal, std::vector<std::string>{"LINE/COL", "ERROR"});
    }
    writer->Add({Text(cursor->Get(0)), FormatField(cursor->Get(1), connection_.Nls(), "")});
  }
  if (writer) {
    writer->Finish();
  } else {
    out_ << NoErrors() << "\n";
  }
}

void Shell::Describe(const std::string& args) {
  std::string name = Upper(args);
  if (!IsName(name, true)) throw Sp2Error(565);
  std::vector<ColumnDesc> columns;
  try {
    // Preparing the query is enough to learn its columns; no row is fetched.
    columns = connection_.Prepare("SELECT * FROM " + name)->Describe();
  } catch (const OraError& e) {
    // ORA-00942 says there is no such table or view, so the name may be that of a stored unit.
    // Other errors go on to Run.
    if (e.Code() != 942) throw;
    if (DescribeUnit(name)) return;
    throw ora::ObjectNotFound(name);
  }
  RowWriter writer(out_, options_.terminal, {"Name", "Null?", "Type"});
  for (const ColumnDesc& c : columns) {
    writer.Add({c.name, c.nullable ? "" : "NOT NULL", TypeText(c)});
  }
  writer.Finish();
}

// DESCRIBE of a package, procedure or function: each subprogram's line
// ("PROCEDURE P", "FUNCTION F RETURNS NUMBER") and its arguments.
bool Shell::DescribeUnit(const std::string& name) {
  std::size_t dot = name.find('.');
  std::string owner = dot == std::string::npos ? connection_.User() : name.substr(0, dot);
  std::string object = dot == std::string::npos ? name : name.substr(dot + 1);
  auto kind = connection_.Prepare(
      "SELECT OBJECT_TYPE, STATUS FROM ALL_OBJECTS WHERE OWNER = :O AND OBJECT_NAME = :N AND "
      "OBJECT_TYPE IN ('PACKAGE', 'PROCEDURE', 'FUNCTION')");
  kind->Bind("O", Value::Text(owner));
  kind->Bind("N", Value::Text(object));
  auto found = kind->Open();
  // False lets Describe report the name as not found; a unit that exists but is invalid gets its
  // own error.
  if (!found->Next()) return false;
  if (Text(found->Get(1)) != "VALID") throw ora::InvalidObjectForDescribe();
  auto arguments = connection_.Prepare(
      "SELECT SUBPROGRAM_ID, OBJECT_NAME, ARGUMENT_NAME, POSITION, DATA_TYPE, IN_OUT, DEFAULTED "
      "FROM ALL_ARGUMENTS WHERE OWNER = :O AND (PACKAGE_NAME = :N OR (PACKAGE_NAME IS NULL AND "
      "OBJECT_NAME = :N)) ORDER BY SUBPROGRAM_ID, SEQUENCE");
  arguments->Bind("O", Value::Text(owner));
  arguments->Bind("N", Value::Text(object));
  auto rows = arguments->Open();
  struct Subprogram {
    std::string head;
    std::vector<std::vector<std::string>> arguments;
  };
  std::vector<Subprogram> subprograms;
  std::string id;
  while (rows->Next()) {
    std::string this_id = ValueToText(rows->Get(0), connection_.Nls());
    // ALL_ARGUMENTS lists a function's result as a row without an argument name at position 0.
    bool result = Text(rows->Get(2)).empty() && rows->Get(3).AsFloat() == 0;
    // Relies on the query's order, which keeps a subprogram's rows together. The first row also
    // decides between FUNCTION and PROCEDURE, so a result must come before the arguments.
    if (this_id != id) {
      id = this_id;
      subprograms.push_back({(result ? "FUNCTION " : "PROCEDURE ") + Text(rows->Get(1)), {}});
    }
    if (result) {
      // Completes the heading, as in "FUNCTION F RETURNS NUMBER"; the result does not appear among
      // the arguments.
      subprograms.back().head += " RETURNS " + Text(rows->Get(4));
    } else if (!Text(rows->Get(2)).empty()) {
      subprograms.back().arguments.push_back({Text(rows->Get(2)), Text(rows->Get(4)),
                                              Text(rows->Get(5)),
                                              Text(rows->Get(6)) == "Y" ? "DEFAULT" : ""});
    }
  }
  for (const Subprogram& s : subprograms) {
    out_ << s.head << "\n";
    if (s.arguments.empty()) continue;
    RowWriter writer(out_, options_.terminal, {"Argument Name", "Type", "In/Out", "Default?"});
    for (const auto& a : s.arguments) writer.Add(a);
    writer.Finish();
  }
  return true;
}

// VARIABLE name NUMBER | VARCHAR2[(n)] | CHAR[(n)] | DATE | CLOB
void Shell::Declare(const std::string& args) {
  std::string text = Upper(args);
  std::size_t space = text.find_first_of(" \t");
  // Without a space this takes the whole text; the type then stays empty and the check below
  // refuses the command.
  std::string name = text.substr(0, space);
  std::string type;
  for (char c : space == std::string::npos ? std::string() : text.substr(space)) {
    // Dropping white space lets "VARCHAR2 (20 CHAR)" be compared as "VARCHAR2(20CHAR)".
    if (!std::isspace(static_cast<unsigned char>(c))) type += c;
  }
  if (!IsName(name, false) || type.empty()) throw Sp2Error(553);
  auto sized = [&](const std::string& base) {
    if (type == base) return true;
    if (type.rfind(base + "(", 0) != 0 || type.back() != ')') return false;
    // For "VARCHAR2(20CHAR)", 16 characters with a base of 8, this takes 6 from position 9:
    // "20CHAR". The loop cuts the unit off and leaves "20"; empty brackets fail the digit check.
    std::string n = type.substr(base.size() + 1, type.size() - base.size() - 2);
    for (const char* unit : {"CHAR", "BYTE"}) {
      if (n.size() > 4 && n.compare(n.size() - 4, 4, unit) == 0) n.resize(n.size() - 4);
    }
    return IsDigits(n);
  };
  ValueType kind;
  if (type == "NUMBER") {
    kind = ValueType::kFloat;
  } else if (type == "DATE") {
    kind = ValueType::kDate;
  } else if (type == "CLOB" || sized("VARCHAR2") || sized("CHAR")) {
    kind = ValueType::kText;
  } else {
    throw Sp2Error(553);
  }
  // Declaring a name again replaces its type and sets its value back to NULL.
  variables_[name] = Variable{type, Value::Null(kind)};
}

// PRINT [name ...]: each variable as a one-column result; all without names.
void Shell::Print(const std::string& args) {
  std::vector<std::string> names = Words(Upper(args));
  if (names.empty()) {
    // The map is sorted, so variables print in order of name and not of declaration.
    for (const auto& [name, variable] : variables_) names.push_back(name);
  }
  // All names are looked up before anything is written, so an unknown one prints nothing. The
  // pointers stay valid because the map is not changed in between.
  std::vector<const Variable*> found;
  for (std::string& name : names) {
    // PRINT takes both "X" and ":X"; variables are stored without the colon.
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    auto it = variables_.find(name);
    if (it == variables_.end()) throw Sp2Error(552, {name});
    found.push_back(&it->second);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (options_.terminal) out_ << "\n";
    RowWriter writer(out_, options_.terminal, {names[i]},
                     {found[i]->value.Type() == ValueType::kFloat});
    writer.Add({FormatField(found[i]->value, connection_.Nls(), options_.null_text)});
    writer.Finish();
  }
  if (options_.terminal && !names.empty()) out_ << "\n";
}

}  // namespace engine::shell

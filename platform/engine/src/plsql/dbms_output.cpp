// DBMS_OUTPUT (interpreter.h): the session's buffer of lines that PUT,
// PUT_LINE and NEW_LINE write while output is enabled and GET_LINE reads, as
// a client (the SQL shell under SET SERVEROUTPUT ON) does after each call.
#include <algorithm>

#include "plsql/interpreter.h"

namespace engine::plsql {

namespace {

// ENABLE's default and bounds (bytes), and the longest line, as Oracle's.
constexpr std::int64_t kDefaultBufferSize = 20000;
constexpr std::int64_t kMinBufferSize = 2000;
constexpr std::int64_t kMaxBufferSize = 1000000;
constexpr std::int64_t kMaxLineSize = 32767;

struct Procedure {
  const char* name;
  std::vector<const char*> params;  // in order; the last `optional` may be left out
  std::size_t optional = 0;
};

const Procedure kProcedures[] = {
    {"ENABLE", {"BUFFER_SIZE"}, 1}, {"DISABLE", {}, 0},  {"PUT", {"A"}, 0},
    {"PUT_LINE", {"A"}, 0},         {"NEW_LINE", {}, 0}, {"GET_LINE", {"LINE", "STATUS"}, 0},
};

}  // namespace

bool Interpreter::IsOutputProcedure(const sql::Name& name) {
  if (name.size() < 2 || name.size() > 3 || name[name.size() - 2] != "DBMS_OUTPUT") return false;
  return name.size() == 2 || name[0] == "SYS";
}

void Interpreter::CallOutputProcedure(const Stmt& s, Frame& f) {
  const std::string& name = s.name.back();
  const Procedure* proc = nullptr;
  for (const Procedure& p : kProcedures) {
    if (name == p.name) proc = &p;
  }
  if (!proc) throw CompileError(s.pos, ora::pls::NotDeclared(Joined(s.name)));
  auto wrong = [&] { return CompileError(s.pos, ora::pls::WrongArguments(name)); };
  // Each parameter's argument, positional ones first.
  std::vector<PExpr*> args(proc->params.size(), nullptr);
  std::size_t next = 0;
  for (const Arg& a : s.args) {
    std::size_t i = a.name.empty() ? next++ : proc->params.size();
    for (std::size_t k = 0; !a.name.empty() && k < proc->params.size(); ++k) {
      if (a.name == proc->params[k]) i = k;
    }
    if (i >= proc->params.size() || args[i]) throw wrong();
    args[i] = a.expr.get();
  }
  for (std::size_t i = 0; i + proc->optional < args.size(); ++i) {
    if (!args[i]) throw wrong();
  }
  auto text = [&](std::size_t i) {
    Datum d = Eval(*args[i], f);
    if (d.is_bool) throw wrong();
    return conv_.ToText(d);
  };
  OutputBuffer& out = output_;
  if (name == "ENABLE") {
    std::optional<std::int64_t> limit = kDefaultBufferSize;
    if (args[0]) {
      Datum d = Eval(*args[0], f);
      if (d.IsNull()) {
        limit.reset();  // NULL: no limit
      } else {
        Number n = conv_.ToNumber(d);
        double v = std::holds_alternative<std::int64_t>(n)
                       ? static_cast<double>(std::get<std::int64_t>(n))
                       : std::get<double>(n);
        limit =
            std::clamp<std::int64_t>(static_cast<std::int64_t>(v), kMinBufferSize, kMaxBufferSize);
      }
    }
    out.enabled = true;
    out.limit = limit;
    return;
  }
  if (name == "DISABLE") {
    out = OutputBuffer{};
    return;
  }
  if (name == "GET_LINE") {
    for (const PExpr* a : args) {
      if (a->ast->kind != sql::ExprKind::kName && a->ast->kind != sql::ExprKind::kBind) {
        throw CompileError(s.pos, ora::pls::NotAssignable());
      }
    }
    auto target = [&](std::size_t i) {
      Target t;
      if (args[i]->ast->kind == sql::ExprKind::kBind) {
        t.bind = args[i]->ast->text;
      } else {
        t.name = args[i]->ast->names;
      }
      return t;
    };
    Datum line, status;
    if (out.lines.empty()) {
      status.value = Value::Integer(1);
    } else {
      line.value = Value::Text(std::move(out.lines.front()));
      out.bytes -= static_cast<std::int64_t>(line.value.IsNull() ? 0 : line.value.AsText().size());
      out.lines.pop_front();
      status.value = Value::Integer(0);
    }
    out.read_since_put = true;
    Assign(target(0), line, f, s.pos);
    Assign(target(1), status, f, s.pos);
    return;
  }
  // PUT, PUT_LINE, NEW_LINE: nothing is kept while output is disabled.
  std::string piece = args.empty() ? std::string() : text(0);
  if (!out.enabled) return;
  if (out.read_since_put) {
    // Lines a reader left unread go at the next write, as in Oracle.
    out.lines.clear();
    out.bytes = static_cast<std::int64_t>(out.partial.size());
    out.read_since_put = false;
  }
  if (static_cast<std::int64_t>(out.partial.size() + piece.size()) > kMaxLineSize) {
    throw ora::OutputLineOverflow(kMaxLineSize);
  }
  if (out.limit && out.bytes + static_cast<std::int64_t>(piece.size()) > *out.limit) {
    throw ora::OutputBufferOverflow(*out.limit);
  }
  out.partial += piece;
  out.bytes += static_cast<std::int64_t>(piece.size());
  if (name != "PUT") {
    out.lines.push_back(std::move(out.partial));
    out.partial.clear();
  }
}

}  // namespace engine::plsql

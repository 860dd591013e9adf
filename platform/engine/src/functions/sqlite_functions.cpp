// Registration of the ora_ functions on a SQLite connection. Each binding
// reads its arguments under Oracle's rules ('' is NULL, text where a number
// or date is expected is converted with the connection's NLS settings),
// calls the C++ function and reports failures as "ORA-nnnnn: text".
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "internal.h"
#include "rtl/utf8.h"

namespace engine {
namespace detail {
namespace {

class MachineClock : public Clock {
 public:
  double Now() const override { return SystemNow(); }
};

const NlsSettings& DefaultNls() {
  static const NlsSettings nls;
  return nls;
}

const Clock& DefaultClock() {
  static const MachineClock clock;
  return clock;
}

// One call of a scalar function: its arguments read the Oracle way.
class Call {
 public:
  Call(sqlite3_context* ctx, int argc, sqlite3_value** argv) : ctx_(ctx), argc_(argc), argv_(argv) {
    const auto* fc = static_cast<const FunctionContext*>(sqlite3_user_data(ctx));
    nls_ = fc && fc->nls ? fc->nls : &DefaultNls();
    clock_ = fc && fc->clock ? fc->clock : &DefaultClock();
  }

  int Count() const { return argc_; }
  bool Has(int i) const { return i < argc_; }
  const NlsSettings& Nls() const { return *nls_; }
  const engine::Clock& ServerClock() const { return *clock_; }

  bool IsNull(int i) const {
    sqlite3_value* v = argv_[i];
    int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
  }
  bool AnyNull() const {
    for (int i = 0; i < argc_; ++i) {
      if (IsNull(i)) return true;
    }
    return false;
  }
  bool IsText(int i) const { return sqlite3_value_type(argv_[i]) == SQLITE_TEXT; }
  bool IsReal(int i) const { return sqlite3_value_type(argv_[i]) == SQLITE_FLOAT; }
  bool IsBlob(int i) const { return sqlite3_value_type(argv_[i]) == SQLITE_BLOB; }

  std::string_view RawText(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv_[i]));
    return text ? std::string_view(text, sqlite3_value_bytes(argv_[i])) : std::string_view();
  }

  // Argument i as a NUMBER (not NULL: check IsNull first).
  Number Num(int i) const {
    sqlite3_value* v = argv_[i];
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_value_int64(v));
      case SQLITE_FLOAT:
        return sqlite3_value_double(v);
      case SQLITE_TEXT:
        return ParseNumber(RawText(i), *nls_);
      default:
        ThrowInconsistentTypes("NUMBER", "BLOB");
    }
  }

  // A whole-number argument (positions, lengths, counts): the NUMBER truncated.
  std::int64_t Int(int i) const {
    Number n = TruncNumber(Num(i), 0);
    if (const auto* v = std::get_if<std::int64_t>(&n)) return *v;
    return std::get<double>(n) < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
  }

  // Argument i as text: numbers as Oracle writes them.
  std::string Text(int i) const {
    switch (sqlite3_value_type(argv_[i])) {
      case SQLITE_INTEGER:
      case SQLITE_FLOAT:
        return NumberToText(Num(i), *nls_);
      case SQLITE_TEXT:
        return std::string(RawText(i));
      default:
        ThrowInconsistentTypes("CHAR", "BLOB");
    }
  }

  // Argument i as a DATE: text is read with NLS_DATE_FORMAT.
  double Date(int i) const {
    switch (sqlite3_value_type(argv_[i])) {
      case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(argv_[i]));
      case SQLITE_FLOAT:
        return sqlite3_value_double(argv_[i]);
      case SQLITE_TEXT:
        return ParseDate(RawText(i), *nls_, *clock_);
      default:
        ThrowInconsistentTypes("DATE", "BLOB");
    }
  }

  // Argument i as the bytes of a RAW: a BLOB as it is, a text read as hex
  // digits (Oracle's implicit HEXTORAW), a number as the hex digits of its text.
  std::string Bytes(int i) const {
    if (IsBlob(i)) {
      const auto* p = static_cast<const char*>(sqlite3_value_blob(argv_[i]));
      return p ? std::string(p, static_cast<std::size_t>(sqlite3_value_bytes(argv_[i])))
               : std::string();
    }
    return HexToBytes(Text(i));
  }
  // The bytes of a BLOB or of a text's UTF-8.
  std::size_t ByteCount(int i) const {
    return static_cast<std::size_t>(sqlite3_value_bytes(argv_[i]));
  }

  // Optional text argument i (a format, an nlsparam): empty when not given.
  std::string Optional(int i) const { return Has(i) ? Text(i) : std::string(); }

  void Null() { sqlite3_result_null(ctx_); }
  // An integral REAL leaves as INTEGER, as every NUMBER does.
  void Result(const Number& n) {
    if (const auto* i = std::get_if<std::int64_t>(&n)) return sqlite3_result_int64(ctx_, *i);
    Number normal = NumberFromDouble(std::get<double>(n));
    if (const auto* i = std::get_if<std::int64_t>(&normal)) return sqlite3_result_int64(ctx_, *i);
    sqlite3_result_double(ctx_, std::get<double>(normal));
  }
  void ResultDate(double date) { sqlite3_result_double(ctx_, DateFromSeconds(DateSeconds(date))); }
  void ResultText(const std::string& text) {
    if (text.empty()) {
      sqlite3_result_null(ctx_);
    } else {
      sqlite3_result_text(ctx_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  void ResultText(const std::optional<std::string>& text) {
    if (text) {
      ResultText(*text);
    } else {
      Null();
    }
  }
  // A RAW: NULL when empty, as Oracle has no empty RAW.
  void ResultBytes(const std::string& bytes) {
    if (bytes.empty()) {
      sqlite3_result_null(ctx_);
    } else {
      sqlite3_result_blob(ctx_, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
  }
  void Forward(int i) { sqlite3_result_value(ctx_, argv_[i]); }

 private:
  sqlite3_context* ctx_;
  int argc_;
  sqlite3_value** argv_;
  const NlsSettings* nls_;
  const engine::Clock* clock_;
};

void ReportError(sqlite3_context* ctx, const std::exception& e) {
  sqlite3_result_error(ctx, e.what(), -1);
}

template <void (*F)(Call&)>
void Scalar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    Call call(ctx, argc, argv);
    F(call);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

// ---- numbers -------------------------------------------------------------

void NumText(Call& c) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsText(0)) return c.Forward(0);
  c.ResultText(NumberToText(c.Num(0), c.Nls()));
}

void Concat(Call& c) {
  std::string out;
  for (int i = 0; i < c.Count(); ++i) {
    if (!c.IsNull(i)) out += c.Text(i);
  }
  c.ResultText(out);
}

// ---- arithmetic ------------------------------------------------------------
// ora_add(a, b, ...), ora_mul(a, b, ...) and ora_div(a, b, ...): a chain of
// one operator folded from the left, each step as Arithmetic does it (the
// translator writes a - b as ora_add(a, -b)); NULL when an operand is NULL.
// INTEGER and REAL operands stay off the general Call path: these run for
// every row of every computed column.

// A NUMBER on its way through a chain or an aggregate: an INTEGER while every
// step is exact, then a REAL.
struct Accumulator {
  bool integer = true;
  std::int64_t i = 0;
  double d = 0;

  Number Value() const { return integer ? Number(i) : Number(d); }
  void Set(const Number& n) {
    integer = std::holds_alternative<std::int64_t>(n);
    if (integer) {
      i = std::get<std::int64_t>(n);
    } else {
      d = std::get<double>(n);
    }
  }
  // this = this op (integer ? oi : od), for kAdd, kSubtract and kMultiply.
  template <ArithOp kOp>
  [[gnu::always_inline]] void Apply(bool other_integer, std::int64_t oi, double od) {
    if (integer && other_integer) {
      std::int64_t r;
      bool overflow = kOp == ArithOp::kAdd        ? __builtin_add_overflow(i, oi, &r)
                      : kOp == ArithOp::kSubtract ? __builtin_sub_overflow(i, oi, &r)
                                                  : __builtin_mul_overflow(i, oi, &r);
      if (!overflow) {
        i = r;
        return;
      }
    }
    double x = integer ? static_cast<double>(i) : d;
    double y = other_integer ? static_cast<double>(oi) : od;
    d = kOp == ArithOp::kAdd        ? DecimalSum(x, y)
        : kOp == ArithOp::kSubtract ? DecimalDifference(x, y)
                                    : DecimalProduct(x, y);
    integer = false;
  }
};

// Operand k of another SQLite type than INTEGER, REAL and NULL (text: a
// bind or an expression the translator could not type), read as Num reads it.
[[gnu::noinline]] bool ReadOtherOperand(sqlite3_context* ctx, int argc, sqlite3_value** argv, int k,
                                        bool& integer, std::int64_t& i, double& d) {
  Call call(ctx, argc, argv);
  if (call.IsNull(k)) return false;
  Accumulator a;
  a.Set(call.Num(k));
  integer = a.integer;
  i = a.i;
  d = a.d;
  return true;
}

// What an operand read in place is: a number (INTEGER or REAL), NULL, or
// another type that takes the general reading.
enum class Operand { kNumber, kNull, kOther };

[[gnu::always_inline]] inline Operand ReadNumeric(sqlite3_value* v, bool& integer, std::int64_t& i,
                                                  double& d) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      integer = true;
      i = sqlite3_value_int64(v);
      return Operand::kNumber;
    case SQLITE_FLOAT:
      integer = false;
      d = sqlite3_value_double(v);
      return Operand::kNumber;
    case SQLITE_NULL:
      return Operand::kNull;
    default:
      return Operand::kOther;
  }
}

// Reads operand k into (integer, i, d); false for NULL.
inline bool ReadOperand(sqlite3_context* ctx, int argc, sqlite3_value** argv, int k, bool& integer,
                        std::int64_t& i, double& d) {
  switch (ReadNumeric(argv[k], integer, i, d)) {
    case Operand::kNumber:
      return true;
    case Operand::kNull:
      return false;
    default:
      return ReadOtherOperand(ctx, argc, argv, k, integer, i, d);
  }
}

// A REAL result of 2^53 or more in magnitude, or not finite, as
// NumberFromDouble gives it (ORA-01426 for an overflow, reported here).
[[gnu::noinline]] void ResultWideReal(sqlite3_context* ctx, double d) {
  try {
    Number n = NumberFromDouble(d);
    if (const auto* i = std::get_if<std::int64_t>(&n)) return sqlite3_result_int64(ctx, *i);
    sqlite3_result_double(ctx, d);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

[[gnu::always_inline]] inline void ResultNumber(sqlite3_context* ctx, const Accumulator& a) {
  if (a.integer) return sqlite3_result_int64(ctx, a.i);
  // What NumberFromDouble gives, without its variant for the common case: a
  // whole value in the 64-bit range as an INTEGER, another finite one as it
  // is (below 2^53 a double is whole when its truncation gives it back).
  if (std::fabs(a.d) < 9007199254740992.0) {
    const auto whole = static_cast<std::int64_t>(a.d);
    if (static_cast<double>(whole) == a.d) return sqlite3_result_int64(ctx, whole);
    return sqlite3_result_double(ctx, a.d);
  }
  ResultWideReal(ctx, a.d);
}

// The chain when every operand is an INTEGER, a REAL or NULL (the common
// case: columns and literals), in registers and without the general reading
// or its exceptions. False, with nothing set, at an operand of another type:
// the general path then runs the whole chain (a step has no side effect).
template <ArithOp kOp>
inline bool NumericChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Accumulator acc;
  for (int k = 0; k < argc; ++k) {
    bool integer = true;
    std::int64_t i = 0;
    double d = 0;
    Operand read = k == 0 ? ReadNumeric(argv[0], acc.integer, acc.i, acc.d)
                          : ReadNumeric(argv[k], integer, i, d);
    if (read != Operand::kNumber) {
      if (read == Operand::kOther) return false;
      sqlite3_result_null(ctx);
      return true;
    }
    if (k > 0) acc.Apply<kOp>(integer, i, d);
  }
  ResultNumber(ctx, acc);
  return true;
}

template <ArithOp kOp>
[[gnu::noinline]] void GeneralChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 2) {
    // As SQLite words it for a function registered with a fixed count.
    const char* name = kOp == ArithOp::kAdd        ? "ora_add"
                       : kOp == ArithOp::kMultiply ? "ora_mul"
                                                   : "ora_div";
    std::string text = std::string("wrong number of arguments to function ") + name + "()";
    return sqlite3_result_error(ctx, text.c_str(), -1);
  }
  try {
    Accumulator acc;
    if (!ReadOperand(ctx, argc, argv, 0, acc.integer, acc.i, acc.d)) {
      return sqlite3_result_null(ctx);
    }
    for (int k = 1; k < argc; ++k) {
      bool integer = true;
      std::int64_t i = 0;
      double d = 0;
      if (!ReadOperand(ctx, argc, argv, k, integer, i, d)) return sqlite3_result_null(ctx);
      if constexpr (kOp == ArithOp::kDivide) {
        acc.Set(Divide(acc.Value(), integer ? Number(i) : Number(d)));
      } else {
        acc.Apply<kOp>(integer, i, d);
      }
    }
    ResultNumber(ctx, acc);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

template <ArithOp kOp>
void ChainFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if constexpr (kOp != ArithOp::kDivide) {
    if (argc >= 2 && NumericChain<kOp>(ctx, argc, argv)) return;
  }
  GeneralChain<kOp>(ctx, argc, argv);
}

// ora_sum(x) and ora_avg(x): SUM and AVG with each step as Arithmetic does
// it; NULLs are skipped and no value gives NULL. Also window functions (the
// inverse step subtracts).
struct SumState {
  Accumulator sum;
  std::int64_t count = 0;
};

SumState* SumOf(sqlite3_context* ctx, bool create) {
  // A new context is zero-filled; the first step sets the sum's kind.
  return static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? sizeof(SumState) : 0));
}

template <bool kInverse>
void SumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    SumState* state = SumOf(ctx, true);
    if (state == nullptr) return sqlite3_result_error_nomem(ctx);
    bool integer = true;
    std::int64_t i = 0;
    double d = 0;
    if (!ReadOperand(ctx, argc, argv, 0, integer, i, d)) return;
    if (kInverse) {
      state->sum.Apply<ArithOp::kSubtract>(integer, i, d);
      --state->count;
    } else if (state->count++ == 0) {
      state->sum.integer = integer;
      state->sum.i = i;
      state->sum.d = d;
    } else {
      state->sum.Apply<ArithOp::kAdd>(integer, i, d);
    }
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

template <bool kAverage>
void SumValue(sqlite3_context* ctx) {
  try {
    SumState* state = SumOf(ctx, false);
    if (state == nullptr || state->count == 0) return sqlite3_result_null(ctx);
    if (!kAverage) return ResultNumber(ctx, state->sum);
    Accumulator avg;
    avg.Set(Divide(state->sum.Value(), Number(state->count)));
    ResultNumber(ctx, avg);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

void ModFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(Mod(c.Num(0), c.Num(1)));
}

void PowerFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(Power(c.Num(0), c.Num(1)));
}

void SignFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  double v = ToDouble(c.Num(0));
  c.Result(std::int64_t{v > 0 ? 1 : v < 0 ? -1 : 0});
}

void AbsFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  Number n = c.Num(0);
  if (const auto* i = std::get_if<std::int64_t>(&n)) {
    if (*i == INT64_MIN) return c.Result(-static_cast<double>(*i));
    return c.Result(*i < 0 ? -*i : *i);
  }
  c.Result(std::fabs(std::get<double>(n)));
}

// GREATEST / LEAST: NULL when any argument is; the first argument's type
// (text, or else number) decides how all are compared and what is returned.
template <bool kGreatest>
void ExtremeFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  if (c.IsText(0)) {
    std::string best = c.Text(0);
    for (int i = 1; i < c.Count(); ++i) {
      std::string text = c.Text(i);
      if (kGreatest ? text > best : text < best) best = std::move(text);
    }
    return c.ResultText(best);
  }
  int best_index = 0;
  double best = ToDouble(c.Num(0));
  for (int i = 1; i < c.Count(); ++i) {
    double value = ToDouble(c.Num(i));
    if (kGreatest ? value > best : value < best) best = value, best_index = i;
  }
  if (c.IsText(best_index)) return c.Result(c.Num(best_index));
  c.Forward(best_index);  // a DATE stays REAL
}

void CeilFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.Result(Ceil(c.Num(0)));
}

void FloorFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.Result(Floor(c.Num(0)));
}

int Places(const Call& c) {
  return c.Has(1) ? static_cast<int>(std::clamp<std::int64_t>(c.Int(1), -1000, 1000)) : 0;
}

void RoundFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(RoundNumber(c.Num(0), Places(c)));
}

void TruncFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(TruncNumber(c.Num(0), Places(c)));
}

// ---- dates ---------------------------------------------------------------

void RoundDateFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.ResultDate(RoundDate(c.Date(0), c.Has(1) ? c.Text(1) : "DD"));
}

void TruncDateFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.ResultDate(TruncDate(c.Date(0), c.Has(1) ? c.Text(1) : "DD"));
}

void AddMonthsFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.ResultDate(AddMonths(c.Date(0), c.Int(1)));
}

void MonthsBetweenFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(NumberFromDouble(MonthsBetween(c.Date(0), c.Date(1))));
}

void LastDayFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.ResultDate(LastDay(c.Date(0)));
}

void SysdateFn(Call& c) { c.ResultDate(c.ServerClock().Now()); }

// date + days (days negated for date - days) and date - date, which run for
// every row of a computed date: two numbers (a DATE is a REAL) take a path of
// their own; a text, or anything out of range, goes through Call, which reads
// texts with the NLS and raises Oracle's errors.
constexpr double kFirstDate = -693593.0;  // 01/01/0001
constexpr double kEndDate = 2958466.0;    // 01/01/10000

bool NumericPair(sqlite3_value** argv, bool& null) {
  int a = sqlite3_value_type(argv[0]), b = sqlite3_value_type(argv[1]);
  null = a == SQLITE_NULL || b == SQLITE_NULL;
  return (a == SQLITE_FLOAT || a == SQLITE_INTEGER) && (b == SQLITE_FLOAT || b == SQLITE_INTEGER);
}

// The date `seconds` after 30/12/1899, to the second; ORA-01841 outside the
// years 1 to 9999.
std::int64_t DateInRange(double seconds) {
  if (!(seconds >= kFirstDate * 86400.0 && seconds < kEndDate * 86400.0)) ThrowOra(1841);
  return std::llround(seconds);
}

void DateAddFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  std::int64_t date = DateSeconds(c.Date(0));
  double days = ToDouble(c.Num(1));
  c.ResultDate(
      DateFromSeconds(DateInRange(static_cast<double>(date) + std::round(days * 86400.0))));
}

void DateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  bool null = false;
  if (NumericPair(argv, null)) {
    double date = sqlite3_value_double(argv[0]);
    double seconds =
        std::round(date * 86400.0) + std::round(sqlite3_value_double(argv[1]) * 86400.0);
    if (date >= kFirstDate && date < kEndDate && seconds >= kFirstDate * 86400.0 &&
        seconds < kEndDate * 86400.0) {
      return sqlite3_result_double(ctx, seconds / 86400.0);
    }
  } else if (null) {
    return sqlite3_result_null(ctx);
  }
  Scalar<DateAddFn>(ctx, argc, argv);
}

void DateDiffFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(Divide(DateSeconds(c.Date(0)) - DateSeconds(c.Date(1)), std::int64_t{86400}));
}

void DateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  bool null = false;
  if (NumericPair(argv, null)) {
    double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
    if (a >= kFirstDate && a < kEndDate && b >= kFirstDate && b < kEndDate) {
      auto seconds = static_cast<std::int64_t>(std::round(a * 86400.0) - std::round(b * 86400.0));
      if (seconds % 86400 == 0) return sqlite3_result_int64(ctx, seconds / 86400);
      return sqlite3_result_double(ctx, DecimalQuotient(static_cast<double>(seconds), 86400.0));
    }
  } else if (null) {
    return sqlite3_result_null(ctx);
  }
  Scalar<DateDiffFn>(ctx, argc, argv);
}

// ---- conversions ---------------------------------------------------------

void ToCharFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  if (!c.Has(1)) {
    if (c.IsText(0)) return c.Forward(0);
    return c.ResultText(NumberToText(c.Num(0), c.Nls()));
  }
  c.ResultText(FormatNumber(c.Num(0), c.Text(1), c.Nls(), c.Optional(2)));
}

void ToCharDateFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.ResultText(FormatDate(c.Date(0), c.Optional(1), c.Nls(), c.Optional(2)));
}

void ToDateFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  if (c.IsReal(0)) return c.ResultDate(c.Date(0));
  c.ResultDate(ParseDate(c.Text(0), c.Nls(), c.ServerClock(), c.Optional(1), c.Optional(2)));
}

void ToNumberFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  if (!c.IsText(0)) return c.Result(c.Num(0));
  c.Result(ParseNumber(c.RawText(0), c.Nls(), c.Optional(1), c.Optional(2)));
}

void CoerceNumber(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.Result(c.Num(0));
}

void CoerceDate(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.ResultDate(c.Date(0));
}

// Text for a column of at most `max` characters (NULL: no limit); CHAR
// columns are padded, and for them only trailing blanks may be cut.
void CoerceTextTo(Call& c, bool fixed) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsBlob(0)) return c.Forward(0);
  std::string text = c.Text(0);
  if (c.IsNull(1)) return c.ResultText(text);
  std::int64_t max = c.Int(1);
  auto length = static_cast<std::int64_t>(rtl::Utf8Length(text));
  if (fixed && length > max) {
    std::string kept = rtl::Utf8Substr(text, 0, static_cast<std::size_t>(max));
    if (TrimSet(text.substr(kept.size()), " ", TrimSide::kBoth).empty()) {
      text = kept;
      length = max;
    }
  }
  if (length > max) ThrowValueTooLarge(c.IsNull(2) ? "" : c.Text(2), length, max);
  if (fixed) text.append(static_cast<std::size_t>(max - length), ' ');
  c.ResultText(text);
}

// A RAW for a column of at most `max` bytes: ORA-12899 when it has more.
void CoerceRaw(Call& c) {
  if (c.IsNull(0)) return c.Null();
  std::string bytes = c.Bytes(0);
  auto length = static_cast<std::int64_t>(bytes.size());
  std::int64_t max = c.Int(1);
  if (length > max) ThrowValueTooLarge(c.IsNull(2) ? "" : c.Text(2), length, max);
  c.ResultBytes(bytes);
}

void CoerceText(Call& c) { CoerceTextTo(c, false); }
void CoerceChar(Call& c) { CoerceTextTo(c, true); }

// ---- text ----------------------------------------------------------------

// UPPER, LOWER, INITCAP.
template <std::string (*F)(std::string_view)>
void MapTextFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.ResultText(F(c.Text(0)));
}

void SubstrFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  std::optional<std::int64_t> length;
  if (c.Has(2)) length = c.Int(2);
  c.ResultText(Substr(c.Text(0), c.Int(1), length));
}

void InstrFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(Instr(c.Text(0), c.Text(1), c.Has(2) ? c.Int(2) : 1, c.Has(3) ? c.Int(3) : 1));
}

// LENGTH counts the characters of a text and the bytes of a RAW; LENGTHB
// the bytes of either.
void LengthFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsBlob(0)) return c.Result(static_cast<std::int64_t>(c.ByteCount(0)));
  c.Result(static_cast<std::int64_t>(rtl::Utf8Length(c.Text(0))));
}

void LengthbFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsBlob(0) || c.IsText(0)) return c.Result(static_cast<std::int64_t>(c.ByteCount(0)));
  c.Result(static_cast<std::int64_t>(c.Text(0).size()));
}

// ---- RAW -----------------------------------------------------------------

void HexToRawFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsBlob(0)) return c.Forward(0);
  c.ResultBytes(HexToBytes(c.Text(0)));
}

void RawToHexFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.ResultText(BytesToHex(c.Bytes(0)));
}

// UTL_RAW.CAST_TO_RAW: the bytes of a text; UTL_RAW.CAST_TO_VARCHAR2 the
// text of the bytes.
void CastToRawFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsBlob(0)) return c.Forward(0);
  c.ResultBytes(c.Text(0));
}

void CastToVarchar2Fn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.ResultText(c.Bytes(0));
}

// DBMS_LOB.SUBSTR(lob [, amount [, offset]]): `amount` bytes of a BLOB (a
// RAW) or characters of a CLOB from `offset` (1-based); NULL for an amount or
// offset below 1.
void LobSubstrFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  std::int64_t amount = c.Has(1) ? c.Int(1) : 32767;
  std::int64_t offset = c.Has(2) ? c.Int(2) : 1;
  if (amount < 1 || offset < 1) return c.Null();
  if (!c.IsBlob(0)) return c.ResultText(Substr(c.Text(0), offset, amount));
  std::string bytes = c.Bytes(0);
  if (static_cast<std::uint64_t>(offset) > bytes.size()) return c.Null();
  c.ResultBytes(
      bytes.substr(static_cast<std::size_t>(offset - 1), static_cast<std::size_t>(amount)));
}

void PadFn(Call& c, PadSide side) {
  if (c.AnyNull()) return c.Null();
  c.ResultText(Pad(c.Text(0), c.Int(1), c.Has(2) ? c.Text(2) : " ", side));
}
void LpadFn(Call& c) { PadFn(c, PadSide::kLeft); }
void RpadFn(Call& c) { PadFn(c, PadSide::kRight); }

void TrimSetFn(Call& c, TrimSide side) {
  if (c.AnyNull()) return c.Null();
  c.ResultText(TrimSet(c.Text(0), c.Has(1) ? c.Text(1) : " ", side));
}
void LtrimFn(Call& c) { TrimSetFn(c, TrimSide::kLeading); }
void RtrimFn(Call& c) { TrimSetFn(c, TrimSide::kTrailing); }

void TrimFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  std::string ch = c.IsNull(2) ? " " : c.Text(2);
  if (rtl::Utf8Length(ch) != 1) ThrowOra(30001);
  std::string mode = c.IsNull(1) ? "B" : Upper(c.Text(1));
  TrimSide side = mode == "L"   ? TrimSide::kLeading
                  : mode == "T" ? TrimSide::kTrailing
                                : TrimSide::kBoth;
  c.ResultText(TrimSet(c.Text(0), ch, side));
}

void ReplaceFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  if (c.IsNull(1)) return c.ResultText(c.Text(0));
  c.ResultText(Replace(c.Text(0), c.Text(1), c.Has(2) && !c.IsNull(2) ? c.Text(2) : ""));
}

void TranslateFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.ResultText(Translate(c.Text(0), c.Text(1), c.Text(2)));
}

void ChrFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.ResultText(Chr(c.Int(0)));
}

void AsciiFn(Call& c) {
  if (c.IsNull(0)) return c.Null();
  c.Result(Ascii(c.Text(0)));
}

void LikeFn(Call& c) {
  if (c.AnyNull()) return c.Null();
  c.Result(std::int64_t{Like(c.Text(0), c.Text(1), c.Has(2) ? c.Text(2) : "") ? 1 : 0});
}

// ---- aggregates ----------------------------------------------------------

// An ORDER BY key of LISTAGG: NULL, a NUMBER or a text.
struct SortKey {
  int kind = 0;  // 0 NULL, 1 number, 2 text
  double number = 0;
  std::string text;
};

SortKey ReadKey(sqlite3_value* v) {
  SortKey key;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      key.kind = 1;
      key.number = sqlite3_value_double(v);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      if (sqlite3_value_bytes(v) > 0) {
        key.kind = 2;
        key.text.assign(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
      }
      break;
    default:
      break;
  }
  return key;
}

// -1, 0, 1 for a before, equal to, after b, NULLs last when ascending and
// first when descending (Oracle's default for each direction).
int CompareKeys(const SortKey& a, const SortKey& b, bool descending) {
  if (a.kind == 0 || b.kind == 0) {
    if (a.kind == b.kind) return 0;
    return (a.kind == 0) != descending ? 1 : -1;
  }
  int order = 0;
  if (a.kind != b.kind) {
    order = a.kind < b.kind ? -1 : 1;
  } else if (a.kind == 1) {
    order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  } else {
    order = a.text.compare(b.text) < 0 ? -1 : a.text.compare(b.text) > 0 ? 1 : 0;
  }
  return descending ? -order : order;
}

struct ListRow {
  std::optional<std::string> value;
  std::vector<SortKey> keys;
};

struct ListState {
  std::deque<ListRow> rows;  // in arrival order, for the window's inverse step
  std::string separator;
  std::string directions;
  bool configured = false;
  bool limited = false;   // LISTAGG gives VARCHAR2 (4000 bytes); WM_CONCAT a CLOB
  bool distinct = false;  // each value once, where it first comes in the order
  // ON OVERFLOW TRUNCATE: the values that fit, then the indicator and,
  // with the count, "(n)" of the values left out.
  bool truncate = false;
  std::string indicator;
  bool with_count = true;
};

ListState* State(sqlite3_context* ctx, bool create) {
  auto** slot =
      static_cast<ListState**>(sqlite3_aggregate_context(ctx, create ? sizeof(ListState*) : 0));
  if (slot == nullptr) return nullptr;
  if (*slot == nullptr && create) *slot = new ListState;
  return *slot;
}

// ora_listagg(value, separator [, directions, key...]), its DISTINCT form
// ora_listagg_distinct, their ON OVERFLOW TRUNCATE forms
// ora_listagg[_distinct]_truncate(value, separator, indicator, 'Y' | 'N'
// (with the count) [, directions, key...]), and ora_wm_concat(value).
template <bool kWmConcat, bool kDistinct = false, bool kTruncate = false>
void ListStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    Call call(ctx, argc, argv);
    ListState* state = State(ctx, true);
    if (state == nullptr) return sqlite3_result_error_nomem(ctx);
    const int ordem = kTruncate ? 4 : 2;  // where the directions are
    if (!state->configured) {
      state->separator = kWmConcat ? "," : argc > 1 && !call.IsNull(1) ? call.Text(1) : "";
      state->directions = argc > ordem && !call.IsNull(ordem) ? Upper(call.Text(ordem)) : "";
      state->limited = !kWmConcat;
      state->distinct = kDistinct;
      if (kTruncate) {
        state->truncate = true;
        state->indicator = call.IsNull(2) ? "" : call.Text(2);
        state->with_count = call.IsNull(3) || call.Text(3) != "N";
      }
      state->configured = true;
    }
    ListRow row;
    if (!call.IsNull(0)) row.value = call.Text(0);
    for (int i = ordem + 1; i < argc; ++i) row.keys.push_back(ReadKey(argv[i]));
    state->rows.push_back(std::move(row));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

void ListInverse(sqlite3_context* ctx, int, sqlite3_value**) {
  ListState* state = State(ctx, false);
  if (state != nullptr && !state->rows.empty()) state->rows.pop_front();
}

void ListResult(sqlite3_context* ctx, ListState* state) {
  if (state == nullptr) return sqlite3_result_null(ctx);
  std::vector<const ListRow*> rows;
  for (const ListRow& row : state->rows) {
    if (row.value) rows.push_back(&row);
  }
  const std::string& directions = state->directions;
  std::stable_sort(rows.begin(), rows.end(), [&directions](const ListRow* a, const ListRow* b) {
    for (std::size_t k = 0; k < a->keys.size() && k < b->keys.size(); ++k) {
      bool descending = k < directions.size() && directions[k] == 'D';
      int order = CompareKeys(a->keys[k], b->keys[k], descending);
      if (order != 0) return order < 0;
    }
    return false;
  });
  std::vector<std::string_view> values;
  std::unordered_set<std::string_view> seen;
  for (const ListRow* row : rows) {
    if (state->distinct && !seen.insert(*row->value).second) continue;
    values.push_back(*row->value);
  }
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += state->separator;
    out += values[i];
  }
  constexpr std::size_t kLimit = 4000;
  if (state->limited && out.size() > kLimit && state->truncate) {
    // The most values whose text, with the separator, the indicator and
    // the count after it, fits the limit.
    auto tail = [&](std::size_t kept) {
      std::string t = (kept > 0 ? state->separator : std::string()) + state->indicator;
      if (state->with_count) t += "(" + std::to_string(values.size() - kept) + ")";
      return t;
    };
    std::string kept_text;
    std::size_t kept = 0;
    for (std::size_t length = 0; kept < values.size(); ++kept) {
      length += (kept > 0 ? state->separator.size() : 0) + values[kept].size();
      if (length + tail(kept + 1).size() > kLimit) break;
    }
    for (std::size_t i = 0; i < kept; ++i) {
      if (i > 0) kept_text += state->separator;
      kept_text += values[i];
    }
    out = kept_text + tail(kept);
  }
  if (out.empty()) return sqlite3_result_null(ctx);
  if (state->limited && out.size() > kLimit) ThrowOra(1489);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void ListValue(sqlite3_context* ctx) {
  try {
    ListResult(ctx, State(ctx, false));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
}

void ListFinal(sqlite3_context* ctx) {
  ListState* state = State(ctx, false);
  try {
    ListResult(ctx, state);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& e) {
    ReportError(ctx, e);
  }
  delete state;
}

// ---- registration --------------------------------------------------------

using R = SqlResult;

// The catalog. Oracle's arity is the one registered: a call with another
// count is refused by the translator (ORA-00909) before SQLite sees it.
constexpr SqlFunction kFunctions[] = {
    {"MOD", "ora_mod", 2, 2, "N", R::kNumber, false, false, Scalar<ModFn>},
    {"POWER", "ora_power", 2, 2, "N", R::kNumber, false, false, Scalar<PowerFn>},
    {"SIGN", "ora_sign", 1, 1, "N", R::kNumber, false, false, Scalar<SignFn>},
    {"ABS", "ora_abs", 1, 1, "N", R::kNumber, false, false, Scalar<AbsFn>},
    {"CEIL", "ora_ceil", 1, 1, "N", R::kNumber, false, false, Scalar<CeilFn>},
    {"FLOOR", "ora_floor", 1, 1, "N", R::kNumber, false, false, Scalar<FloorFn>},
    {"ROUND", "ora_round", 1, 2, "N", R::kNumber, false, false, Scalar<RoundFn>},
    {"TRUNC", "ora_trunc", 1, 2, "N", R::kNumber, false, false, Scalar<TruncFn>},
    {"ROUND", "ora_round_date", 1, 2, "A", R::kDate, true, false, Scalar<RoundDateFn>},
    {"TRUNC", "ora_trunc_date", 1, 2, "A", R::kDate, true, false, Scalar<TruncDateFn>},
    {"ADD_MONTHS", "ora_add_months", 2, 2, "DN", R::kDate, false, false, Scalar<AddMonthsFn>},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, "D", R::kNumber, false, false,
     Scalar<MonthsBetweenFn>},
    {"LAST_DAY", "ora_last_day", 1, 1, "D", R::kDate, false, false, Scalar<LastDayFn>},
    {"TO_CHAR", "ora_to_char", 1, 3, "A", R::kFormatted, false, false, Scalar<ToCharFn>},
    {"TO_CHAR", "ora_to_char_date", 1, 3, "A", R::kFormatted, true, false, Scalar<ToCharDateFn>},
    {"TO_DATE", "ora_to_date", 1, 3, "A", R::kDate, false, false, Scalar<ToDateFn>},
    {"TO_NUMBER", "ora_to_number", 1, 3, "A", R::kNumber, false, false, Scalar<ToNumberFn>},
    {"UPPER", "ora_upper", 1, 1, "T", R::kTextOfFirst, false, false, Scalar<MapTextFn<Upper>>},
    {"LOWER", "ora_lower", 1, 1, "T", R::kTextOfFirst, false, false, Scalar<MapTextFn<Lower>>},
    {"INITCAP", "ora_initcap", 1, 1, "T", R::kTextOfFirst, false, false,
     Scalar<MapTextFn<InitCap>>},
    {"SUBSTR", "ora_substr", 2, 3, "TN", R::kSubstring, false, false, Scalar<SubstrFn>},
    {"INSTR", "ora_instr", 2, 4, "TTN", R::kNumber, false, false, Scalar<InstrFn>},
    {"LENGTH", "ora_length", 1, 1, "T", R::kNumber, false, false, Scalar<LengthFn>},
    {"LENGTHB", "ora_lengthb", 1, 1, "T", R::kNumber, false, false, Scalar<LengthbFn>},
    {"HEXTORAW", "ora_hextoraw", 1, 1, "T", R::kRaw, false, false, Scalar<HexToRawFn>},
    {"RAWTOHEX", "ora_rawtohex", 1, 1, "A", R::kText4000, false, false, Scalar<RawToHexFn>},
    {"UTL_RAW.CAST_TO_RAW", "ora_cast_to_raw", 1, 1, "T", R::kRaw, false, false,
     Scalar<CastToRawFn>},
    {"UTL_RAW.CAST_TO_VARCHAR2", "ora_cast_to_varchar2", 1, 1, "A", R::kText4000, false, false,
     Scalar<CastToVarchar2Fn>},
    {"DBMS_LOB.GETLENGTH", "ora_lob_length", 1, 1, "A", R::kNumber, false, false, Scalar<LengthFn>},
    {"DBMS_LOB.SUBSTR", "ora_lob_substr", 1, 3, "AN", R::kLobPiece, false, false,
     Scalar<LobSubstrFn>},
    {"LPAD", "ora_lpad", 2, 3, "TNT", R::kPadded, false, false, Scalar<LpadFn>},
    {"RPAD", "ora_rpad", 2, 3, "TNT", R::kPadded, false, false, Scalar<RpadFn>},
    {"LTRIM", "ora_ltrim", 1, 2, "T", R::kTextOfFirst, false, false, Scalar<LtrimFn>},
    {"RTRIM", "ora_rtrim", 1, 2, "T", R::kTextOfFirst, false, false, Scalar<RtrimFn>},
    {"REPLACE", "ora_replace", 2, 3, "T", R::kText4000, false, false, Scalar<ReplaceFn>},
    {"TRANSLATE", "ora_translate", 3, 3, "T", R::kTextOfFirst, false, false, Scalar<TranslateFn>},
    {"CHR", "ora_chr", 1, 1, "N", R::kChar1, false, false, Scalar<ChrFn>},
    {"ASCII", "ora_ascii", 1, 1, "T", R::kNumber, false, false, Scalar<AsciiFn>},
    // a || b || ... is a chain of ora_concat (the translator's).
    {"CONCAT", "ora_concat", 2, 2, "S", R::kConcatenated, false, true, Scalar<Concat>},
    // The engine's own: the translator writes their calls itself.
    {nullptr, "ora_num_text", 1, 1, "A", R::kEngine, false, false, Scalar<NumText>},
    {nullptr, "ora_greatest", 1, 64, "A", R::kEngine, false, false, Scalar<ExtremeFn<true>>},
    {nullptr, "ora_least", 1, 64, "A", R::kEngine, false, false, Scalar<ExtremeFn<false>>},
    {nullptr, "ora_sysdate", 0, 0, "A", R::kEngine, false, false, Scalar<SysdateFn>},
    {nullptr, "ora_date_add", 2, 2, "A", R::kEngine, false, false, DateAdd},
    {nullptr, "ora_date_diff", 2, 2, "A", R::kEngine, false, false, DateDiff},
    {nullptr, "ora_trim", 3, 3, "A", R::kEngine, false, false, Scalar<TrimFn>},
    {nullptr, "ora_like", 2, 3, "A", R::kEngine, false, false, Scalar<LikeFn>},
    {nullptr, "ora_coerce_number", 1, 1, "A", R::kEngine, false, false, Scalar<CoerceNumber>},
    {nullptr, "ora_coerce_date", 1, 1, "A", R::kEngine, false, false, Scalar<CoerceDate>},
    {nullptr, "ora_coerce_text", 3, 3, "A", R::kEngine, false, false, Scalar<CoerceText>},
    {nullptr, "ora_coerce_char", 3, 3, "A", R::kEngine, false, false, Scalar<CoerceChar>},
    {nullptr, "ora_coerce_raw", 3, 3, "A", R::kEngine, false, false, Scalar<CoerceRaw>},
    {nullptr, "ora_add", 0, 0, "A", R::kEngine, false, true, ChainFn<ArithOp::kAdd>},
    {nullptr, "ora_mul", 0, 0, "A", R::kEngine, false, true, ChainFn<ArithOp::kMultiply>},
    {nullptr, "ora_div", 0, 0, "A", R::kEngine, false, true, ChainFn<ArithOp::kDivide>},
};

// The aggregates. WM_CONCAT(x) is translated as LISTAGG(x, ',').
constexpr SqlAggregate kAggregates[] = {
    {"SUM", "ora_sum", 1, false, SumStep<false>, SumValue<false>, SumValue<false>, SumStep<true>},
    {"AVG", "ora_avg", 1, false, SumStep<false>, SumValue<true>, SumValue<true>, SumStep<true>},
    {"LISTAGG", "ora_listagg", -1, false, ListStep<false>, ListFinal, ListValue, ListInverse},
    {"LISTAGG", "ora_listagg_distinct", -1, true, ListStep<false, true>, ListFinal, ListValue,
     ListInverse},
    {nullptr, "ora_listagg_truncate", -1, false, ListStep<false, false, true>, ListFinal, ListValue,
     ListInverse},
    {nullptr, "ora_listagg_distinct_truncate", -1, true, ListStep<false, true, true>, ListFinal,
     ListValue, ListInverse},
    {nullptr, "ora_wm_concat", 1, false, ListStep<true>, ListFinal, ListValue, ListInverse},
};

void Check(sqlite3* db, int rc, const char* name) {
  if (rc != SQLITE_OK) {
    throw std::runtime_error(std::string("cannot register SQL function ") + name + ": " +
                             sqlite3_errmsg(db));
  }
}

}  // namespace
}  // namespace detail

void RegisterOracleFunctions(sqlite3* db, const FunctionContext* context) {
  using namespace detail;
  void* data = const_cast<FunctionContext*>(context);
  // All are deterministic within a statement run, ora_sysdate too: SQLite
  // then reads the clock once per run, as Oracle gives one SYSDATE to a
  // whole statement.
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  for (const SqlFunction& f : kFunctions) {
    int first = f.variadic ? -1 : f.min_args;
    int last = f.variadic ? -1 : f.max_args;
    for (int n = first; n <= last; ++n) {
      Check(db,
            sqlite3_create_function_v2(db, f.sqlite_name, n, flags, data, f.implementation, nullptr,
                                       nullptr, nullptr),
            f.sqlite_name);
    }
  }
  for (const SqlAggregate& g : kAggregates) {
    Check(db,
          sqlite3_create_window_function(db, g.sqlite_name, g.args, SQLITE_UTF8, data, g.step,
                                         g.final, g.value, g.inverse, nullptr),
          g.sqlite_name);
  }
}

SqlArg SqlFunction::Conversion(std::size_t index) const {
  if (conversions.empty()) return SqlArg::kAsIs;
  switch (conversions[std::min(index, conversions.size() - 1)]) {
    case 'T':
      return SqlArg::kText;
    case 'S':
      return SqlArg::kTextOrNumber;
    case 'N':
      return SqlArg::kNumber;
    case 'D':
      return SqlArg::kDate;
    default:
      return SqlArg::kAsIs;
  }
}

std::span<const SqlFunction> SqlFunctions() { return detail::kFunctions; }
std::span<const SqlAggregate> SqlAggregates() { return detail::kAggregates; }

const SqlAggregate* FindSqlAggregate(std::string_view name, bool distinct) {
  const SqlAggregate* found = nullptr;
  for (const SqlAggregate& g : detail::kAggregates) {
    if (!g.oracle_name || name != g.oracle_name) continue;
    if (g.distinct == distinct) return &g;
    if (!g.distinct) found = &g;
  }
  return found;
}

const SqlFunction* FindSqlFunction(std::string_view name, bool first_is_date) {
  const SqlFunction* found = nullptr;
  for (const SqlFunction& f : detail::kFunctions) {
    if (!f.oracle_name || name != f.oracle_name) continue;
    if (f.on_date == first_is_date) return &f;
    if (!f.on_date) found = &f;
  }
  return found;
}

}  // namespace engine

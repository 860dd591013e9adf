// Oracle's built-in functions and value rules, implemented for SQLite.
//
// The engine translates Oracle SQL into SQLite SQL; whatever SQLite cannot do
// itself with Oracle's result is a call to one of the functions registered
// here ("ora_" + name). This unit also gives the engine's other parts the same
// conversions in C++ (the SQL shell prints through FormatNumber/FormatDate).
//
// Value encoding inside SQLite (every part of the engine relies on it):
//   NULL      SQL NULL. Oracle has no empty text: every function here that
//             would return '' returns NULL, and '' given to one counts as NULL.
//   NUMBER    INTEGER when the value is integral and fits 64 bits, else REAL
//             (functions return INTEGER for integral results: ROUND(2.5) = 3).
//   DATE      REAL: days since 30/12/1899 00:00:00 plus the time as a fraction
//             of a day, always a whole number of seconds (DateFromParts and
//             every function round to the second). Date arithmetic is then
//             plain arithmetic: date + 1, date - date in days, comparisons,
//             MIN/MAX and ORDER BY. The engine knows from its catalog and its
//             typing of expressions which values are dates; the functions
//             named *_date take a date where a number could also be meant.
//   VARCHAR2, CHAR, CLOB   TEXT (UTF-8; lengths count characters).
//   BLOB      BLOB.
//
// Errors: a function that fails sets the SQLite error message
// "ORA-nnnnn: text" with Oracle's code and text (errors.h), e.g.
// "ORA-01722: invalid number", "ORA-01476: divisor is equal to zero",
// "ORA-01843: not a valid month". Values never appear in error texts.
//
// Registered SQL functions, each an entry of the catalog (SqlFunctions
// below), read by the translator and by the registration alike (arguments
// in Oracle's order; [x] optional;
// `nlsparam` is Oracle's third TO_CHAR/TO_DATE/TO_NUMBER argument):
//   ora_concat(a, b, ...)            a || b || ...: NULL parts ignored, numbers as
//                                    NumberToText, NULL when the result is ''.
//   ora_num_text(n)                  NumberToText (12 -> '12', 0.5 -> '.5').
//   ora_add(a, b, ...), ora_mul(a, b, ...), ora_div(a, b, ...)
//                                    a + b + ..., a * b * ..., a / b / ...
//                                    with decimal results (Arithmetic below);
//                                    NULL when an operand is NULL; ORA-01476
//                                    for a division by zero.
//   ora_mod(a, b), ora_power(a, b), ora_sign(n), ora_ceil(n), ora_floor(n)
//   ora_abs(n)                       ABS, text read as a number (ORA-01722)
//   ora_greatest(a, ...), ora_least(a, ...)   NULL when any argument is NULL;
//                                    a text first argument compares all as
//                                    texts, else all as numbers (dates too:
//                                    text meant as a date needs ora_coerce_date)
//   ora_round(n [, digits]), ora_trunc(n [, digits])      numbers
//   ora_round_date(d [, fmt]), ora_trunc_date(d [, fmt])  dates ('DD', 'MM',
//                                    'MON', 'YYYY', 'YEAR', 'Q', 'HH', 'MI', ...)
//   ora_add_months(d, n), ora_months_between(d1, d2), ora_last_day(d),
//   ora_date_add(d, days)            d + days (d - days as ora_date_add(d, -days)),
//                                    to the nearest second; ORA-01841 past 9999
//   ora_date_diff(d1, d2)            d1 - d2 in days: whole seconds / 86400
//                                    with a decimal quotient (46 - 13:45:10 is
//                                    45.4269675925926),
//   ora_sysdate()                    the connection's server clock (Clock),
//                                    read once per statement run
//   ora_to_char(x [, fmt [, nlsparam]])        x a number (or text: returned)
//   ora_to_char_date(d [, fmt [, nlsparam]])   d a date; no fmt: NLS_DATE_FORMAT
//   ora_to_date(text [, fmt [, nlsparam]])     no fmt: NLS_DATE_FORMAT; a date
//                                              (REAL) given instead of text is
//                                              returned; an INTEGER is read as
//                                              its text (TO_DATE(20240115, 'YYYYMMDD'))
//   ora_to_number(x [, fmt [, nlsparam]])      text -> number; a number is returned
//   ora_upper(s), ora_lower(s), ora_initcap(s)  with accented letters
//   ora_substr(s, start [, length])  negative start counts from the end
//   ora_instr(s, sub [, position [, occurrence]])
//   ora_length(s), ora_lpad(s, n [, pad]), ora_rpad(s, n [, pad])
//   ora_length(raw)                  bytes of a BLOB (LENGTH of a RAW)
//   ora_lengthb(s)                   bytes of the UTF-8 text (or of a RAW)
//   ora_hextoraw(s), ora_rawtohex(r) RAW from hex digits (ORA-01465) and back
//   ora_cast_to_raw(s), ora_cast_to_varchar2(r)   UTL_RAW's casts: the text's
//                                    bytes as they are, and back
//   ora_lob_length(lob), ora_lob_substr(lob [, amount [, offset]])
//                                    DBMS_LOB.GETLENGTH and DBMS_LOB.SUBSTR:
//                                    bytes of a BLOB, characters of a CLOB
//   ora_ltrim(s [, set]), ora_rtrim(s [, set])
//   ora_trim(s, mode, ch)            TRIM([LEADING|TRAILING|BOTH] [ch] FROM s):
//                                    mode 'L', 'T' or 'B'; ch NULL = blank
//   ora_replace(s, from [, to]), ora_translate(s, from, to)
//   ora_chr(n), ora_ascii(s)         0..255 are Latin-1 code points (CHR(231)
//                                    = 'ç'); larger numbers are UTF-8 bytes
//                                    (CHR(50087) = 'ç'); ASCII is the inverse
//   ora_like(s, pattern [, escape])  case-sensitive LIKE (1, 0 or NULL)
//   Coercions applied when a value is stored into or compared with a column:
//   ora_coerce_number(v)             text read with NLS_NUMERIC_CHARACTERS
//   ora_coerce_date(v)               text read with NLS_DATE_FORMAT
//   ora_coerce_text(v, max_chars, 'SCHEMA.TABLE.COLUMN')
//                                    numbers to text as TO_CHAR does (a date
//                                    must arrive as ora_to_char_date(d): its
//                                    REAL cannot be told from a number),
//                                    max_chars NULL = no limit,
//                                    '' -> NULL, ORA-12899 when too long:
//                                    value too large for column
//                                    "SCHEMA"."TABLE"."COLUMN" (actual: 12, maximum: 10)
//   ora_coerce_char(v, size, 'SCHEMA.TABLE.COLUMN')  as text, padded with blanks
//                                    (trailing blanks beyond size are cut)
//   ora_coerce_raw(v, max_bytes, 'SCHEMA.TABLE.COLUMN')  a RAW (a text read as
//                                    hex digits), ORA-12899 past max_bytes
//   Aggregates:
//   ora_sum(x), ora_avg(x)           SUM and AVG with decimal steps
//                                    (Arithmetic); also window functions.
//   ora_listagg(value, separator [, directions, key1, key2, ...])
//                                    LISTAGG ... WITHIN GROUP (ORDER BY keys):
//                                    `directions` holds one letter per key,
//                                    'A' or 'D', Oracle's NULL ordering (NULLs
//                                    last ascending, first descending);
//                                    WM_CONCAT(x) is ora_listagg(x, ',').
//   ora_listagg_distinct(...)        the same with each value once (LISTAGG
//                                    (DISTINCT x, ...), WM_CONCAT(DISTINCT x)),
//                                    where it first comes in the order.
//                                    A result over 4000 bytes is ORA-01489
//                                    (LISTAGG returns a VARCHAR2).
//   ora_listagg[_distinct]_truncate(value, separator, indicator, count
//                                    [, directions, key...]): LISTAGG ... ON
//                                    OVERFLOW TRUNCATE; over 4000 bytes, the
//                                    values that fit, the separator, the
//                                    indicator and, for count 'Y', "(n)" of
//                                    the values left out.
//   ora_wm_concat(x)                 WM_CONCAT with one argument, so that
//                                    SQLite accepts ora_wm_concat(DISTINCT x);
//                                    no length limit (a CLOB).
//   Both also work as window functions (LISTAGG(...) OVER (...)).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace engine {

// A connection's NLS settings, changed by ALTER SESSION.
struct NlsSettings {
  std::string date_format = "DD/MM/YYYY HH24:MI:SS";
  char decimal_char = '.';                 // NLS_NUMERIC_CHARACTERS, first character
  char group_char = ',';                   // NLS_NUMERIC_CHARACTERS, second character
  std::string date_language = "AMERICAN";  // month and day names (MON, MONTH, DY, DAY)
};

// The server clock: the real time unless a test or the shell's --now set it.
// Returns a DATE value (see the encoding above).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
};

// What the functions read from their connection: its NLS and its clock. The
// context must outlive the registration (it is the connection's own).
struct FunctionContext {
  const NlsSettings* nls = nullptr;
  const Clock* clock = nullptr;
};

// ALTER SESSION SET name = value for NLS_DATE_FORMAT, NLS_NUMERIC_CHARACTERS
// and NLS_DATE_LANGUAGE; `value` without its quotes. Throws OraError:
// ORA-01821 for a bad date format, ORA-12705 for a bad value, ORA-02248 for
// another name. `nls` is unchanged on error.
void SetNlsParameter(NlsSettings& nls, std::string_view name, std::string_view value);

// Registers every ora_ function on `db` (throws std::runtime_error when
// SQLite refuses one).
void RegisterOracleFunctions(sqlite3* db, const FunctionContext* context);

// How the translator hands an argument to a function of the catalog.
enum class SqlArg : std::uint8_t {
  kAsIs,          // as it is: the function reads numbers, dates and texts itself
  kText,          // a number or a date as TO_CHAR gives it
  kTextOrNumber,  // a date as TO_CHAR gives it; a number as it is
  kNumber,        // a text read as a number; a date refused (ORA-00932)
  kDate,          // a text read as a date; a number refused (ORA-00932)
};

// The Oracle type of a call's result.
enum class SqlResult : std::uint8_t {
  kNumber,
  kDate,
  kTextOfFirst,   // VARCHAR2 as long as the first argument (40 for a number)
  kText4000,      // VARCHAR2(4000)
  kChar1,         // VARCHAR2(1)
  kSubstring,     // as the first argument, or the length given as a literal if shorter
  kPadded,        // VARCHAR2 of the length given as a literal (else 4000)
  kFormatted,     // as long as the literal format; a text argument is the result itself
  kConcatenated,  // as long as both arguments together (at most 4000)
  kRaw,           // RAW (kept as a BLOB)
  kLobPiece,      // a RAW for a BLOB first argument, else VARCHAR2(4000)
  kEngine,        // written by the engine itself (no Oracle name)
};

// One function of the catalog: what the translator reads (Oracle's name,
// arity, the conversion of each argument, the result's type) and what the
// registration reads (the SQLite name, the same arity, the implementation).
// A name can have a second entry for a first argument of type DATE (ROUND,
// TRUNC, TO_CHAR).
struct SqlFunction {
  const char* oracle_name;  // nullptr: the engine's own (ora_coerce_text, ...)
  const char* sqlite_name;
  int min_args, max_args;
  // The conversion of each argument by letter, the last for any further one:
  // A as is, T text, S text or number, N number, D date.
  std::string_view conversions;
  SqlResult result;
  bool on_date;   // the entry for a first argument of type DATE
  bool variadic;  // registered for any number of arguments (the engine's chains)
  void (*implementation)(sqlite3_context*, int, sqlite3_value**);

  // The conversion of argument `index` (0-based).
  SqlArg Conversion(std::size_t index) const;
};

// Every scalar function registered on SQLite, one entry each.
std::span<const SqlFunction> SqlFunctions();

// The entry of Oracle's function `name` (upper case) for a first argument
// that is a DATE or not; nullptr for a name that is not a built-in function.
const SqlFunction* FindSqlFunction(std::string_view name, bool first_is_date);

// One aggregate of the catalog, also run as a window function: Oracle's
// name, the SQLite name, its argument count and its callbacks.
struct SqlAggregate {
  const char* oracle_name;  // nullptr: the engine's own
  const char* sqlite_name;
  int args;       // -1: any number
  bool distinct;  // the form for DISTINCT, which drops repeated values itself
  void (*step)(sqlite3_context*, int, sqlite3_value**);
  void (*final)(sqlite3_context*);
  void (*value)(sqlite3_context*);
  void (*inverse)(sqlite3_context*, int, sqlite3_value**);
};

// Every aggregate registered on SQLite, one entry each.
std::span<const SqlAggregate> SqlAggregates();

// The aggregate of Oracle's `name`: its form for DISTINCT when `distinct`
// asks and it has one (else the plain form, given DISTINCT by SQLite);
// nullptr for a name that is not an aggregate of the library.
const SqlAggregate* FindSqlAggregate(std::string_view name, bool distinct);

// A NUMBER as SQLite holds it.
using Number = std::variant<std::int64_t, double>;

// NUMBER arithmetic with Oracle's decimal results for values of up to 15
// significant digits: two INTEGERs give the exact INTEGER while it fits 64
// bits; otherwise the result is the double nearest to the decimal value, a
// sum or difference rounded at the 15th significant digit of its larger
// operand (100.30 - 100.10 = 0.2, not 0.200000000000003), a product or
// quotient at its own 15th significant digit (0.1 * 3 = 0.3). Integral
// results are INTEGERs. ORA-01476 for a division by zero, ORA-01426 for an
// overflow.
enum class ArithOp { kAdd, kSubtract, kMultiply, kDivide };
Number Arithmetic(ArithOp op, const Number& a, const Number& b);

// The clock of the machine, as a DATE value in local time.
double SystemNow();

// DATE value from its parts; throws OraError for an impossible date.
double DateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
struct DateParts {
  int year, month, day, hour, minute, second;
};
DateParts PartsFromDate(double date);

// Oracle's text of a number without a format (TO_CHAR(n), n || ''):
// 12 -> "12", 0.5 -> ".5", -0.5 -> "-.5", 1e20 -> "100000000000000000000",
// at most 15 significant digits for a REAL, no trailing zeros.
std::string NumberToText(const Number& n, const NlsSettings& nls);

// TO_CHAR(n, fmt [, nlsparam]) and TO_CHAR(d, fmt [, nlsparam]); an empty
// fmt means TO_CHAR(n) (NumberToText) and NLS_DATE_FORMAT. Throw OraError
// (ORA-01481 for a number model this engine does not know: EEEE, V, X, L,
// C, U, RN; ORA-01821 for a date model).
std::string FormatNumber(const Number& n, std::string_view fmt, const NlsSettings& nls,
                         std::string_view nlsparam = {});
std::string FormatDate(double date, std::string_view fmt, const NlsSettings& nls,
                       std::string_view nlsparam = {});

// TO_NUMBER(text [, fmt [, nlsparam]]) and TO_DATE(text [, fmt [, nlsparam]]);
// throw OraError (ORA-01722, ORA-01843, ORA-01858, ORA-01861, ...). An empty
// fmt means the session's default.
Number ParseNumber(std::string_view text, const NlsSettings& nls, std::string_view fmt = {},
                   std::string_view nlsparam = {});
double ParseDate(std::string_view text, const NlsSettings& nls, const Clock& clock,
                 std::string_view fmt = {}, std::string_view nlsparam = {});

}  // namespace engine

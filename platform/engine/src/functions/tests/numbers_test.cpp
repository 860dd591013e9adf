// NUMBER behaviour: errors, arithmetic, rounding, the text of a number,
// TO_CHAR number formats and TO_NUMBER, through SQL and through the C++ API.
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "function_db.h"
#include "oracle_functions.h"

namespace engine::testing {
namespace {

std::string Formatted(const Number& n, const std::string& fmt, const std::string& nlsparam = {}) {
  try {
    return "'" + FormatNumber(n, fmt, NlsSettings{}, nlsparam) + "'";
  } catch (const OraError& e) {
    return e.Message();
  }
}

std::string Parsed(const std::string& text, const std::string& fmt = {},
                   const std::string& nlsparam = {}, const NlsSettings& nls = {}) {
  try {
    Number n = ParseNumber(text, nls, fmt, nlsparam);
    if (const auto* i = std::get_if<std::int64_t>(&n)) return std::to_string(*i);
    return NumberToText(n, NlsSettings{}) + "r";
  } catch (const OraError& e) {
    return e.Message();
  }
}

using NumberSql = FunctionDb;

TEST_F(NumberSql, ErrorsFirst) {
  ExpectAll({
      {"ora_div(1, 0)", "ORA-01476: divisor is equal to zero"},
      {"ora_div(1.5, 0.0)", "ORA-01476: divisor is equal to zero"},
      {"ora_div('abc', 1)", "ORA-01722: invalid number"},
      {"ora_round('1.2.3')", "ORA-01722: invalid number"},
      {"ora_coerce_number('12a')", "ORA-01722: invalid number"},
      {"ora_power(-8, 0.5)", "ORA-01428: argument is out of range"},
      {"ora_to_char(5, '9X9')", "ORA-01481: invalid number format model"},
      {"ora_div(1)", "wrong number of arguments to function ora_div()"},
  });
}

// Each step gives the double nearest to the decimal result: a sum rounded
// at the 15th significant digit of its larger operand, a product or
// quotient at its own; exact INTEGERs stay INTEGERs, integral REALs become
// INTEGERs.
TEST_F(NumberSql, DecimalResults) {
  ExpectAll({
      {"ora_add(0.1, 0.2) = 0.3", "1"},
      {"ora_add(100.30, -100.10, -0.20)", "0"},
      {"ora_add(100.30, -100.10)", "0.2r"},
      {"ora_add(1e15, 0.5)", "1000000000000000"},  // beyond 15 digits the smaller part goes
      {"ora_add(-0.1, -0.2) = -0.3", "1"},
      {"ora_add(9223372036854775807, 1)", "9.22337203685478e+18r"},
      {"ora_add(2, 3, -4)", "1"},
      {"ora_add(0.5, 0.5)", "1"},
      {"ora_add(1, NULL, 2)", "NULL"},
      {"ora_add('1.5', 1)", "2.5r"},
      {"ora_mul(0.1, 3) = 0.3", "1"},
      {"ora_mul(1.1, 1.1) = 1.21", "1"},
      {"ora_mul(123456.789, 0.0000012345) = 0.1524074060205", "1"},
      {"ora_mul(3037000500, 3037000500)", "9.22337203700025e+18r"},
      {"ora_div(0.3, 0.1)", "3"},
      {"ora_div(1, 3) = 0.333333333333333", "1"},
      {"ora_div(100, 4, 5)", "5"},
      {"ora_div(1, 2, 0)", "ORA-01476: divisor is equal to zero"},
      {"ora_add(1e308, 1e308)", "ORA-01426: numeric overflow"},
  });
}

// A chain of INTEGER, REAL and NULL operands takes a path of its own; the
// same chain with an operand given as text goes the general way (from the
// first operand or after some). Both give the same value of the same type,
// bit for bit (compared in SQL), or the same error.
TEST_F(NumberSql, NumericOperandsGiveWhatTheGeneralPathGives) {
  struct Chain {
    std::string numeric;
    std::string with_text;
  };
  const std::vector<Chain> chains = {
      // halves and their rounding
      {"ora_add(0.5, 0.5)", "ora_add(0.5, '0.5')"},
      {"ora_add(2.5, -0.5, 0.25)", "ora_add('2.5', -0.5, 0.25)"},
      {"ora_add(0.05, 0.05, 0.05)", "ora_add(0.05, 0.05, '0.05')"},
      {"ora_mul(2.5, 4)", "ora_mul(2.5, '4')"},
      {"ora_mul(0.5, 0.5, 0.5)", "ora_mul(0.5, '0.5', 0.5)"},
      // decimals that binary arithmetic misses, and negatives
      {"ora_add(0.1, 0.2)", "ora_add(0.1, '0.2')"},
      {"ora_add(100.30, -100.10, -0.20)", "ora_add(100.30, -100.10, '-0.20')"},
      {"ora_add(-1.5, -2.5)", "ora_add('-1.5', -2.5)"},
      {"ora_add(-7, 0.3)", "ora_add(-7, '0.3')"},
      {"ora_add(3, -0.5)", "ora_add(3, '-0.5')"},
      {"ora_mul(1.1, 1.1)", "ora_mul(1.1, '1.1')"},
      {"ora_mul(-0.1, 3)", "ora_mul('-0.1', 3)"},
      {"ora_mul(123456.789, 0.0000012345)", "ora_mul(123456.789, '0.0000012345')"},
      // the digits of the smaller operand below the 15th of the larger
      {"ora_add(99999999999999.9, 0.01)", "ora_add(99999999999999.9, '0.01')"},
      {"ora_add(1e15, 0.5)", "ora_add(1e15, '0.5')"},
      // the largest and smallest magnitudes rounded, and beyond them
      {"ora_add(1e22, 0.3)", "ora_add(1e22, '0.3')"},
      {"ora_mul(1.5e36, 3.3)", "ora_mul(1.5e36, '3.3')"},
      {"ora_mul(1e37, 0.7)", "ora_mul(1e37, '0.7')"},
      {"ora_add(0.00000001, 0.000000002)", "ora_add(0.00000001, '0.000000002')"},
      {"ora_mul(0.0001, 0.00003)", "ora_mul(0.0001, '0.00003')"},
      // INTEGERs exact until they leave 64 bits, then REAL
      {"ora_add(9223372036854775806, 1)", "ora_add(9223372036854775806, '1')"},
      {"ora_add(9223372036854775807, 1)", "ora_add(9223372036854775807, '1')"},
      {"ora_add(-9223372036854775807, -2)", "ora_add(-9223372036854775807, '-2')"},
      {"ora_mul(3037000500, 3037000500)", "ora_mul(3037000500, '3037000500')"},
      {"ora_mul(4611686018427387904, 2, 0.5)", "ora_mul(4611686018427387904, 2, '0.5')"},
      // REAL results of 2^53 and more, whole or not, and an overflow
      {"ora_add(1e17, 0.5)", "ora_add(1e17, '0.5')"},
      {"ora_mul(1e20, 1.5)", "ora_mul(1e20, '1.5')"},
      {"ora_mul(1e300, 1e10)", "ora_mul(1e300, '10000000000')"},
      {"ora_add(1e308, 1e308)", "ora_add(1e308, '1e308')"},
      // NULL wherever it comes; text that is no number
      {"ora_add(1, NULL, 2)", "ora_add('1', NULL, 2)"},
      {"ora_mul(NULL, 2)", "ora_mul(NULL, '2')"},
      {"ora_add(0.5, 'abc')", "ora_add('abc', 0.5)"},
  };
  for (const Chain& c : chains) {
    std::string value = Eval(c.numeric);
    EXPECT_EQ(value, Eval(c.with_text)) << c.numeric;
    if (value == "NULL" || value.rfind("ORA-", 0) == 0) continue;
    EXPECT_EQ(Eval("typeof(" + c.numeric + ") = typeof(" + c.with_text + ") AND " + c.numeric +
                   " = " + c.with_text),
              "1")
        << c.numeric;
  }
}

TEST_F(NumberSql, DecimalAggregates) {
  ExpectAll({
      {"(SELECT ora_sum(x) FROM (SELECT 0.1 x FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
       "SELECT n + 1 FROM r WHERE n < 10) SELECT n FROM r)))",
       "1"},
      {"(SELECT ora_avg(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2 UNION ALL SELECT NULL))",
       "0.15r"},
      {"(SELECT ora_sum(x) FROM (SELECT 1 x UNION ALL SELECT 2))", "3"},
      {"(SELECT ora_sum(x) FROM (SELECT NULL x))", "NULL"},
      {"(SELECT ora_avg(x) FROM (SELECT 1 x WHERE 0))", "NULL"},
  });
}

TEST_F(NumberSql, Arithmetic) {
  ExpectAll({
      {"ora_div(7, 2)", "3.5r"},
      {"ora_div(6, 2)", "3"},
      {"ora_div(7.5, 2.5)", "3"},
      {"ora_div('7', 2)", "3.5r"},
      {"ora_div(NULL, 2)", "NULL"},
      {"ora_div('', 2)", "NULL"},
      {"ora_mod(11, 4)", "3"},
      {"ora_mod(-11, 4)", "-3"},
      {"ora_mod(11, -4)", "3"},
      {"ora_mod(5, 0)", "5"},
      {"ora_mod(5.5, 1.1)", "0"},
      {"ora_mod(7.5, 2)", "1.5r"},
      {"ora_power(2, 10)", "1024"},
      {"ora_power(2, -1)", "0.5r"},
      {"ora_power(10, 20)", "1e+20r"},
      {"ora_sign(-3.2)", "-1"},
      {"ora_sign(0)", "0"},
      {"ora_ceil(2.1)", "3"},
      {"ora_ceil(-2.1)", "-2"},
      {"ora_floor(-2.1)", "-3"},
      {"ora_floor(2.9)", "2"},
      {"ora_floor(0.3 / 0.1)", "3"},
      {"ora_abs(-2.5)", "2.5r"},
      {"ora_abs('-3')", "3"},
      {"ora_abs('x')", "ORA-01722: invalid number"},
      {"ora_greatest(1, '12', 3)", "12"},
      {"ora_greatest('9', 10)", "'9'"},
      {"ora_least(2.5, 1, 3)", "1"},
      {"ora_least('b', 'a', 'c')", "'a'"},
      {"ora_greatest(1, NULL)", "NULL"},
      {"ora_greatest(1, 'x')", "ORA-01722: invalid number"},
      {"ora_coerce_number(5.0)", "5"},
      {"ora_to_number(7.0)", "7"},
      {"ora_coerce_number(1e20)", "1e+20r"},
  });
}

TEST_F(NumberSql, RoundHalfAwayFromZeroAndTrunc) {
  ExpectAll({
      {"ora_round(2.5)", "3"},
      {"ora_round(-2.5)", "-3"},
      {"ora_round(0.5)", "1"},
      {"ora_round(-0.4)", "0"},
      {"ora_round(2.675, 2)", "2.68r"},
      {"ora_round(1.005, 2)", "1.01r"},
      {"ora_round(1234.5678, -2)", "1200"},
      {"ora_round(125, -1)", "130"},
      {"ora_round(5, NULL)", "NULL"},
      {"ora_round(2.567, 1.9)", "2.6r"},
      {"ora_trunc(2.79)", "2"},
      {"ora_trunc(-2.79)", "-2"},
      {"ora_trunc(2.789, 2)", "2.78r"},
      {"ora_trunc(1289, -2)", "1200"},
      {"ora_trunc(0.3 / 0.1)", "3"},
  });
}

TEST_F(NumberSql, NumberToTextAndConcatenation) {
  ExpectAll({
      {"ora_num_text(12)", "'12'"},
      {"ora_num_text(12.0)", "'12'"},
      {"ora_num_text(0.5)", "'.5'"},
      {"ora_num_text(-0.5)", "'-.5'"},
      {"ora_num_text(1e20)", "'100000000000000000000'"},
      {"ora_num_text(0.1 + 0.2)", "'.3'"},
      {"ora_num_text(1 / 3.0)", "'.333333333333333'"},
      {"ora_num_text(123456789.123)", "'123456789.123'"},
      {"ora_num_text(0.00001)", "'.00001'"},
      {"ora_num_text(NULL)", "NULL"},
      {"ora_concat('a', NULL)", "'a'"},
      {"ora_concat(NULL, 'b')", "'b'"},
      {"ora_concat(NULL, NULL)", "NULL"},
      {"ora_concat('', '')", "NULL"},
      {"ora_concat('x', 0.5)", "'x.5'"},
      {"ora_concat(1, 2)", "'12'"},
  });
}

TEST_F(NumberSql, SessionDecimalCharacter) {
  SetNlsParameter(nls_, "NLS_NUMERIC_CHARACTERS", ",.");
  ExpectAll({
      {"ora_num_text(0.5)", "',5'"},
      {"ora_concat('v=', 1.25)", "'v=1,25'"},
      {"ora_coerce_number('1,5')", "1.5r"},
      {"ora_coerce_number('1.5')", "ORA-01722: invalid number"},
      {"ora_to_char(1234.5, 'FM9G990D00')", "'1.234,50'"},
      {"ora_to_char(1234.5, 'FM9,990.00')", "'1,234.50'"},
  });
}

TEST(FormatNumber, Models) {
  struct Case {
    Number n;
    std::string fmt, expected;
  };
  const std::vector<Case> cases = {
      {std::int64_t{5}, "9X9", "ORA-01481: invalid number format model"},
      {std::int64_t{5}, "99D99G", "ORA-01481: invalid number format model"},
      {std::int64_t{5}, "9G99.9", "ORA-01481: invalid number format model"},
      {std::int64_t{5}, ",99", "ORA-01481: invalid number format model"},
      {std::int64_t{5}, "FM", "ORA-01481: invalid number format model"},
      {std::int64_t{5}, "09", "' 05'"},
      {std::int64_t{-5}, "09", "'-05'"},
      {std::int64_t{123}, "00000000", "' 00000123'"},
      {1234567.891, "FM999G999G990D00", "'1,234,567.89'"},
      {0.5, "FM999G999G990D00", "'0.50'"},
      {1234.5, "9G999G990D99", "'     1,234.50'"},
      {-1234.5, "9G999G990D99", "'    -1,234.50'"},
      {std::int64_t{5}, "9G999G990D99", "'         5.00'"},
      {12345.678, "FM9999999999999990.00", "'12345.68'"},
      {std::int64_t{0}, "FM9999999999999990.00", "'0.00'"},
      {std::int64_t{123}, "99", "'###'"},
      {std::int64_t{12345}, "FM9G999", "'######'"},
      {9.996, "9.99", "'#####'"},
      {std::int64_t{5}, "99", "'  5'"},
      {std::int64_t{0}, "99", "'  0'"},
      {0.5, "99.99", "'   .50'"},
      {0.5, "90.99", "'  0.50'"},
      {1.5, "9.99", "' 1.50'"},
      {1.5, "FM999.99", "'1.5'"},
      {std::int64_t{1}, "FM999.99", "'1.'"},
      {1.5, "FM90.0099", "'1.50'"},
      {2.5, "9", "' 3'"},
      {-2.5, "9", "'-3'"},
      {-0.001, "90.99", "'  0.00'"},
      {0.125, "FM0.00", "'0.13'"},
      {std::int64_t{-5}, "S99", "' -5'"},
      {std::int64_t{5}, "S99", "' +5'"},
      {std::int64_t{5}, "99S", "' 5+'"},
      {std::int64_t{-5}, "99MI", "' 5-'"},
      {std::int64_t{5}, "99MI", "' 5 '"},
      {std::int64_t{5}, "FM99MI", "'5'"},
      {std::int64_t{-5}, "99PR", "' <5>'"},
      {std::int64_t{5}, "99PR", "'  5 '"},
      {std::int64_t{0}, "B999", "'    '"},
      {0.5, "TM", "'.5'"},
      {0.5, "", "'.5'"},
      {1234.5, "9.9EEEE", "ORA-01481: invalid number format model"},
      {std::int64_t{7}, "fm00", "'07'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatted(c.n, c.fmt), c.expected) << c.fmt;
  }
}

TEST(FormatNumber, NlsParamArgument) {
  EXPECT_EQ(Formatted(1234.5, "FM999G999G990D00", "NLS_NUMERIC_CHARACTERS=',.'"), "'1.234,50'");
  EXPECT_EQ(Formatted(1234.5, "9G990D0", " nls_numeric_characters = ',.' "), "' 1.234,5'");
  EXPECT_EQ(Formatted(1234.5, "9G990D0", "NLS_NUMERIC_CHARACTERS='..'"),
            "ORA-12702: invalid NLS parameter string used in SQL function");
  EXPECT_EQ(Formatted(1234.5, "9G990D0", "NLS_SORT=BINARY"),
            "ORA-12702: invalid NLS parameter string used in SQL function");
}

TEST(NumberToText, Values) {
  NlsSettings nls;
  EXPECT_EQ(NumberToText(std::int64_t{-9223372036854775807 - 1}, nls), "-9223372036854775808");
  EXPECT_EQ(NumberToText(-0.000123, nls), "-.000123");
  EXPECT_EQ(NumberToText(123456789012345678.0, nls), "123456789012346000");
  EXPECT_EQ(NumberToText(1e70, nls), "1E+70");
  EXPECT_EQ(NumberToText(1.5e-70, nls), "1.5E-70");
}

TEST(ParseNumber, TextWithAndWithoutModel) {
  NlsSettings comma;
  comma.decimal_char = ',';
  comma.group_char = '.';
  struct Case {
    std::string text, fmt, nlsparam, expected;
  };
  const std::vector<Case> cases = {
      {"abc", "", "", "ORA-01722: invalid number"},
      {"-", "", "", "ORA-01722: invalid number"},
      {".", "", "", "ORA-01722: invalid number"},
      {"1e", "", "", "ORA-01722: invalid number"},
      {"1 2", "", "", "ORA-01722: invalid number"},
      {"1e200", "", "", "ORA-01426: numeric overflow"},
      {"1,234", "", "", "ORA-01722: invalid number"},
      {"12345", "999", "", "ORA-01722: invalid number"},
      {"1.234", "9.99", "", "ORA-01722: invalid number"},
      {"5", "", "", "5"},
      {" 12.5 ", "", "", "12.5r"},
      {"+5", "", "", "5"},
      {"5.", "", "", "5"},
      {".5", "", "", ".5r"},
      {"-1e3", "", "", "-1000"},
      {"0001e-200", "", "", "0"},
      {"00000000000000000000000000000000000000000000012", "", "", "12"},
      {"2.5E-1", "", "", ".25r"},
      {"99999999999999999999", "", "", "100000000000000000000r"},
      {"1,234.50", "9G999D99", "", "1234.5r"},
      {"1.234,50", "9G999D99", "NLS_NUMERIC_CHARACTERS=',.'", "1234.5r"},
      {"-5", "99", "", "-5"},
      {"5-", "99MI", "", "-5"},
      {"<5>", "99PR", "", "-5"},
      {"$12", "$99", "", "12"},
      {"12.5", "99.9", "", "12.5r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parsed(c.text, c.fmt, c.nlsparam), c.expected) << c.text << " / " << c.fmt;
  }
  EXPECT_EQ(Parsed("1,5", "", "", comma), "1.5r");
  EXPECT_EQ(Parsed("1.5", "", "", comma), "ORA-01722: invalid number");
}

TEST_F(NumberSql, ToCharAndToNumber) {
  ExpectAll({
      {"ora_to_char(5, '09')", "' 05'"},
      {"ora_to_char('5', '09')", "' 05'"},
      {"ora_to_char('abc', '09')", "ORA-01722: invalid number"},
      {"ora_to_char(0.5)", "'.5'"},
      {"ora_to_char('abc')", "'abc'"},
      {"ora_to_char(5, NULL)", "NULL"},
      {"ora_to_char(NULL, '09')", "NULL"},
      {"ora_to_char(1234.5, 'FM999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "'1.234,50'"},
      {"ora_to_number('12.5')", "12.5r"},
      {"ora_to_number(7)", "7"},
      {"ora_to_number('')", "NULL"},
      {"ora_to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''')", "1234.5r"},
  });
}

}  // namespace
}  // namespace engine::testing

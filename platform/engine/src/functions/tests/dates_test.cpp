// DATE behaviour: TO_DATE's lenient reading and its errors, TO_CHAR date
// formats, TRUNC / ROUND with units, ADD_MONTHS, MONTHS_BETWEEN, LAST_DAY,
// SYSDATE and date arithmetic, through the C++ API and through SQL.
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "function_db.h"
#include "oracle_functions.h"

namespace engine::testing {
namespace {

const char kFull[] = "DD/MM/YYYY HH24:MI:SS";

std::string Read(const std::string& text, const std::string& fmt,
                 const std::string& nlsparam = {}) {
  FixedClock clock;  // 15/03/2024 10:20:30
  NlsSettings nls;
  try {
    return FormatDate(ParseDate(text, nls, clock, fmt, nlsparam), kFull, nls);
  } catch (const OraError& e) {
    return e.Message();
  }
}

std::string Written(double date, const std::string& fmt, const std::string& nlsparam = {}) {
  try {
    return "'" + FormatDate(date, fmt, NlsSettings{}, nlsparam) + "'";
  } catch (const OraError& e) {
    return e.Message();
  }
}

TEST(ParseDate, Errors) {
  struct Case {
    std::string text, fmt, expected;
  };
  const std::vector<Case> cases = {
      {"32/01/2024", "DD/MM/YYYY",
       "ORA-01847: day of month must be between 1 and last day of month"},
      {"00/01/2024", "DD/MM/YYYY",
       "ORA-01847: day of month must be between 1 and last day of month"},
      {"31/02/2024", "DD/MM/YYYY", "ORA-01839: date not valid for month specified"},
      {"29/02/2023", "DD/MM/YYYY", "ORA-01839: date not valid for month specified"},
      {"15/13/2024", "DD/MM/YYYY", "ORA-01843: not a valid month"},
      {"15/XYZ/2024", "DD/MON/YYYY", "ORA-01843: not a valid month"},
      {"ab/01/2024", "DD/MM/YYYY",
       "ORA-01858: a non-numeric character was found where a numeric was expected"},
      {"15/01/2024 x", "DD/MM/YYYY",
       "ORA-01830: date format picture ends before converting entire input string"},
      {"15/01/20245", "DD/MM/YYYY",
       "ORA-01830: date format picture ends before converting entire input string"},
      {"15/01", "DD/MM/YYYY", "ORA-01840: input value not long enough for date format"},
      {"15 of 01", "DD \"de\" MM", "ORA-01861: literal does not match format string"},
      {"25:00", "HH24:MI", "ORA-01850: hour must be between 0 and 23"},
      {"10:60", "HH24:MI", "ORA-01851: minutes must be between 0 and 59"},
      {"10:10:61", "HH24:MI:SS", "ORA-01852: seconds must be between 0 and 59"},
      {"13:00", "HH:MI", "ORA-01849: hour must be between 1 and 12"},
      {"10:00 XM", "HH:MI AM", "ORA-01855: AM/A.M. or PM/P.M. required"},
      {"15/01/2024", "DD/MM/YYYY HH24:MI AM",
       "ORA-01818: 'HH24' precludes use of meridian indicator"},
      {"15/01/01", "DD/MM/MM", "ORA-01810: format code appears twice"},
      {"15/01/2024 1", "DD/MM/YYYY Q", "ORA-01820: format code cannot appear in date input format"},
      {"15/01/0000", "DD/MM/YYYY",
       "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
      {"15/01/2024", "DD/MM/XXXX", "ORA-01821: date format not recognized"},
      {"15/01/2024", "DD/MM/YYYY\"", "ORA-01821: date format not recognized"},
      {"XYZ 15/01/2024", "DY DD/MM/YYYY", "ORA-01846: not a valid day of the week"},
      {"15/01/2024", "FXDD-MM-YYYY", "ORA-01861: literal does not match format string"},
      {"5-01-2024", "FXDD-MM-YYYY",
       "ORA-01862: the numeric value does not match the length of the format item"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text, c.fmt), c.expected) << c.text << " / " << c.fmt;
  }
}

TEST(ParseDate, LenientReading) {
  struct Case {
    std::string text, fmt, expected;
  };
  const std::vector<Case> cases = {
      {"15/03/2024", "DD/MM/YYYY", "15/03/2024 00:00:00"},
      {"15-03-2024", "DD/MM/YYYY", "15/03/2024 00:00:00"},
      {"15/03/2024", "DD-MM-YYYY", "15/03/2024 00:00:00"},
      {"15.03.2024", "DD-MM-YYYY", "15/03/2024 00:00:00"},
      {"15032024", "DD/MM/YYYY", "15/03/2024 00:00:00"},
      {"5/3/2024", "DD/MM/YYYY", "05/03/2024 00:00:00"},
      {" 15/03/2024 ", "DD/MM/YYYY", "15/03/2024 00:00:00"},
      {"15/03/2024 13:45:10", "DD/MM/YYYY HH24:MI:SS", "15/03/2024 13:45:10"},
      {"15/03/2024", "DD/MM/YYYY HH24:MI:SS", "15/03/2024 00:00:00"},
      {"15/03/2024 13", "DD/MM/YYYY HH24:MI:SS", "15/03/2024 13:00:00"},
      {"15/03/24", "DD/MM/RRRR", "15/03/2024 00:00:00"},
      {"15/03/2024", "DD/MM/RRRR", "15/03/2024 00:00:00"},
      {"15/03/99", "DD/MM/RR", "15/03/1999 00:00:00"},
      {"15/03/49", "DD/MM/RR", "15/03/2049 00:00:00"},
      {"15/03/50", "DD/MM/RR", "15/03/1950 00:00:00"},
      {"15/03/2024", "DD/MM/RR", "15/03/2024 00:00:00"},
      {"15/03/24", "DD/MM/YY", "15/03/2024 00:00:00"},
      {"15/03/1999", "DD/MM/YY", "15/03/1999 00:00:00"},
      {"150324", "DDMMYY", "15/03/2024 00:00:00"},
      {"15/03/24", "DD/MM/YYYY", "15/03/0024 00:00:00"},
      {"10AUGUST2016", "DD-MM-RR", "10/08/2016 00:00:00"},
      {"10-AUG-2016", "DD-MON-YYYY", "10/08/2016 00:00:00"},
      {"10-aug-2016", "DD-MON-YYYY", "10/08/2016 00:00:00"},
      {"10-August-2016", "DD-MON-YYYY", "10/08/2016 00:00:00"},
      {"10 Aug 2016", "DD MONTH YYYY", "10/08/2016 00:00:00"},
      {"Wed 10/08/2016", "DY DD/MM/YYYY", "10/08/2016 00:00:00"},
      {"13:45", "HH24:MI", "01/03/2024 13:45:00"},
      {"2023", "YYYY", "01/03/2023 00:00:00"},
      {"07/2023", "MM/YYYY", "01/07/2023 00:00:00"},
      {"02:30 PM", "HH:MI AM", "01/03/2024 14:30:00"},
      {"02:30 p.m.", "HH:MI AM", "01/03/2024 14:30:00"},
      {"12:15 AM", "HH:MI AM", "01/03/2024 00:15:00"},
      {"12:15 PM", "HH12:MI PM", "01/03/2024 12:15:00"},
      {"2024-060", "YYYY-DDD", "29/02/2024 00:00:00"},
      {"2460315", "J", "05/01/2024 00:00:00"},
      {"50829", "SSSSS", "01/03/2024 14:07:09"},
      {"15/03/2024 de", "DD/MM/YYYY \"de\"", "15/03/2024 00:00:00"},
      {"05-01-2024", "FXDD-MM-YYYY", "05/01/2024 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text, c.fmt), c.expected) << c.text << " / " << c.fmt;
  }
  EXPECT_EQ(Read("10-AUG-2016", "DD-MON-YYYY", "NLS_DATE_LANGUAGE = AMERICAN"),
            "10/08/2016 00:00:00");
  EXPECT_EQ(Read("January 15, 1989, 11:00 A.M.", "Month dd, YYYY, HH:MI A.M.",
                 "NLS_DATE_LANGUAGE = American"),
            "15/01/1989 11:00:00");
}

TEST(FormatDate, Elements) {
  double d = DateFromParts(2024, 1, 5, 14, 7, 9);  // a Friday
  struct Case {
    std::string fmt, expected;
  };
  const std::vector<Case> cases = {
      {"DD/MM/XX", "ORA-01821: date format not recognized"},
      {"DD#MM", "ORA-01821: date format not recognized"},
      {"DD/MM/YYYY", "'05/01/2024'"},
      {"DD-MM-YYYY", "'05-01-2024'"},
      {kFull, "'05/01/2024 14:07:09'"},
      {"HH24:MI", "'14:07'"},
      {"YYYY", "'2024'"},
      {"YY", "'24'"},
      {"Y", "'4'"},
      {"RRRR", "'2024'"},
      {"MM", "'01'"},
      {"fmDD/MM/YYYY", "'5/1/2024'"},
      {"fmDD/fmMM/YYYY", "'5/01/2024'"},
      {"MON", "'JAN'"},
      {"Mon", "'Jan'"},
      {"mon", "'jan'"},
      {"MONTH", "'JANUARY  '"},
      {"fmMonth", "'January'"},
      {"DY", "'FRI'"},
      {"Day", "'Friday   '"},
      {"D", "'6'"},
      {"DDD", "'005'"},
      {"Q", "'1'"},
      {"WW", "'01'"},
      {"W", "'1'"},
      {"IW", "'01'"},
      {"HH", "'02'"},
      {"HH12:MI AM", "'02:07 PM'"},
      {"HH:MI am", "'02:07 pm'"},
      {"HH:MI A.M.", "'02:07 P.M.'"},
      {"SSSSS", "'50829'"},
      {"J", "'2460315'"},
      {"DD \"de\" MONTH", "'05 de JANUARY  '"},
      {"SYYYY", "' 2024'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(d, c.fmt), c.expected) << c.fmt;
  }
  EXPECT_EQ(Written(DateFromParts(2024, 12, 31), "WW IW HH"), "'53 01 12'");
  EXPECT_EQ(Written(DateFromParts(2021, 1, 3), "IW"), "'53'");
  EXPECT_EQ(Written(d, "MON", "NLS_DATE_LANGUAGE = ENGLISH"), "'JAN'");
  EXPECT_EQ(Written(d, "MON", "NLS_DATE_LANGUAGE = KLINGON"),
            "ORA-12702: invalid NLS parameter string used in SQL function");
}

TEST(DateFromParts, RoundTripAndErrors) {
  EXPECT_EQ(DateFromParts(1899, 12, 30), 0.0);
  EXPECT_EQ(DateFromParts(1900, 1, 1, 12), 2.5);
  DateParts p = PartsFromDate(DateFromParts(1850, 7, 4, 23, 59, 59));
  EXPECT_EQ(p.year, 1850);
  EXPECT_EQ(p.month, 7);
  EXPECT_EQ(p.day, 4);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 59);
  EXPECT_THROW(DateFromParts(2024, 2, 30), OraError);
  EXPECT_THROW(DateFromParts(2024, 0, 1), OraError);
  EXPECT_THROW(DateFromParts(10000, 1, 1), OraError);
}

using DateSql = FunctionDb;

// Dates in SQL are shown through ora_to_char_date with the full format.
std::string Show(const std::string& date_expression) {
  return "ora_to_char_date(" + date_expression + ", 'DD/MM/YYYY HH24:MI:SS')";
}

TEST_F(DateSql, TruncAndRoundWithUnits) {
  const std::string d = "ora_to_date('17/05/2024 15:40:20', 'DD/MM/YYYY HH24:MI:SS')";
  ExpectAll({
      {Show("ora_trunc_date(" + d + ", 'SS')"), "ORA-01899: bad precision specifier"},
      {Show("ora_trunc_date(" + d + ")"), "'17/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'MM')"), "'01/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'mon')"), "'01/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'YYYY')"), "'01/01/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'Q')"), "'01/04/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'HH')"), "'17/05/2024 15:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'MI')"), "'17/05/2024 15:40:00'"},
      {Show("ora_trunc_date(" + d + ", 'D')"), "'12/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'IW')"), "'13/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'WW')"), "'13/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'W')"), "'15/05/2024 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'CC')"), "'01/01/2001 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", 'IYYY')"), "'01/01/2024 00:00:00'"},
      {Show("ora_trunc_date(ora_to_date('01/01/2021', 'DD/MM/YYYY'), 'IYYY')"),
       "'30/12/2019 00:00:00'"},
      {Show("ora_trunc_date(" + d + ", NULL)"), "NULL"},
      {Show("ora_round_date(" + d + ")"), "'18/05/2024 00:00:00'"},
      {Show("ora_round_date(" + d + ", 'MM')"), "'01/06/2024 00:00:00'"},
      {Show("ora_round_date(" + d + ", 'YYYY')"), "'01/01/2024 00:00:00'"},
      {Show("ora_round_date(" + d + ", 'Q')"), "'01/07/2024 00:00:00'"},
      {Show("ora_round_date(" + d + ", 'HH')"), "'17/05/2024 16:00:00'"},
      {Show("ora_round_date(" + d + ", 'MI')"), "'17/05/2024 15:40:00'"},
      {Show("ora_round_date(ora_to_date('15/05/2024 11:59:59', 'DD/MM/YYYY HH24:MI:SS'))"),
       "'15/05/2024 00:00:00'"},
      {Show("ora_round_date(ora_to_date('01/07/2024', 'DD/MM/YYYY'), 'YEAR')"),
       "'01/01/2025 00:00:00'"},
  });
}

TEST_F(DateSql, MonthFunctions) {
  auto date = [](const std::string& text) { return "ora_to_date('" + text + "', 'DD/MM/YYYY')"; };
  ExpectAll({
      {Show("ora_add_months(" + date("31/01/2024") + ", 1)"), "'29/02/2024 00:00:00'"},
      {Show("ora_add_months(" + date("29/02/2024") + ", 12)"), "'28/02/2025 00:00:00'"},
      {Show("ora_add_months(" + date("28/02/2023") + ", 1)"), "'31/03/2023 00:00:00'"},
      {Show("ora_add_months(" + date("15/03/2024") + ", -1.7)"), "'15/02/2024 00:00:00'"},
      {Show("ora_add_months(ora_sysdate(), 2)"), "'15/05/2024 10:20:30'"},
      {Show("ora_add_months(" + date("15/03/9999") + ", 12)"),
       "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
      {"ora_months_between(" + date("02/02/1995") + ", " + date("01/01/1995") + ")",
       "1.03225806451613r"},
      {"ora_months_between(" + date("31/03/2024") + ", " + date("29/02/2024") + ")", "1"},
      {"ora_months_between(" + date("15/01/2024") + ", " + date("15/03/2024") + ")", "-2"},
      {Show("ora_last_day(ora_sysdate())"), "'31/03/2024 10:20:30'"},
      {Show("ora_last_day(" + date("15/02/2024") + ")"), "'29/02/2024 00:00:00'"},
      {"ora_last_day(NULL)", "NULL"},
  });
}

TEST_F(DateSql, ConversionsAndArithmetic) {
  ExpectAll({
      {"ora_to_date('31/02/2024', 'DD/MM/YYYY')", "ORA-01839: date not valid for month specified"},
      {"ora_to_char_date('garbage')",
       "ORA-01858: a non-numeric character was found where a numeric was expected"},
      {Show("ora_sysdate()"), "'15/03/2024 10:20:30'"},
      {"ora_to_char_date(ora_sysdate())", "'15/03/2024 10:20:30'"},
      {"ora_to_char_date(ora_sysdate(), 'DD/MM/YYYY')", "'15/03/2024'"},
      {"ora_to_char_date(ora_sysdate(), NULL)", "NULL"},
      {"ora_to_char_date('15/03/2024 08:00:00', 'HH24:MI')", "'08:00'"},
      {Show("ora_trunc_date(ora_sysdate())"), "'15/03/2024 00:00:00'"},
      {Show("ora_to_date('15/03/2024', 'DD/MM/YYYY') + 1"), "'16/03/2024 00:00:00'"},
      {Show("ora_to_date('31/12/2024', 'DD/MM/YYYY') + 1.5"), "'01/01/2025 12:00:00'"},
      {"ora_to_date('15/03/2024 12:00:00', 'DD/MM/YYYY HH24:MI:SS') - "
       "ora_to_date('14/03/2024', 'DD/MM/YYYY')",
       "1.5r"},
      {Show("ora_to_date(20240115, 'YYYYMMDD')"), "'15/01/2024 00:00:00'"},
      {Show("ora_to_date(ora_sysdate())"), "'15/03/2024 10:20:30'"},
      {Show("ora_to_date('15/03/2024 10:00:00')"), "'15/03/2024 10:00:00'"},
      {Show("ora_coerce_date('15/03/2024')"), "'15/03/2024 00:00:00'"},
      {Show("ora_greatest(ora_sysdate(), ora_coerce_date('16/03/2024 08:00:00'))"),
       "'16/03/2024 08:00:00'"},
      {Show("ora_least(ora_sysdate(), ora_sysdate() + 1)"), "'15/03/2024 10:20:30'"},
      {"ora_coerce_date('xx')",
       "ORA-01858: a non-numeric character was found where a numeric was expected"},
      {"ora_to_date('', 'DD/MM/YYYY')", "NULL"},
      {"ora_last_day(1e300)",
       "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
  });
}

TEST_F(DateSql, SysdateIsOneValuePerStatement) {
  clock_.Tick();
  EXPECT_EQ(Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                  "SELECT ora_to_char_date(ora_sysdate(), 'HH24:MI:SS') FROM n"),
            "'10:20:31'|'10:20:31'|'10:20:31'");
  EXPECT_EQ(Eval("ora_to_char_date(ora_sysdate(), 'HH24:MI:SS')"), "'10:20:32'");
}

TEST_F(DateSql, SessionDateFormat) {
  EXPECT_THROW(SetNlsParameter(nls_, "NLS_DATE_FORMAT", "DD/XX"), OraError);
  EXPECT_EQ(nls_.date_format, "DD/MM/YYYY HH24:MI:SS");
  SetNlsParameter(nls_, "nls_date_format", "DD-MON-RR");
  ExpectAll({
      {"ora_to_char_date(ora_sysdate())", "'15-MAR-24'"},
      {"ora_to_char_date(ora_coerce_date('01-JAN-99'), 'DD/MM/YYYY')", "'01/01/1999'"},
  });
  try {
    SetNlsParameter(nls_, "NLS_SORT", "BINARY");
    ADD_FAILURE() << "NLS_SORT accepted";
  } catch (const OraError& e) {
    EXPECT_EQ(e.Message(), "ORA-02248: invalid option for ALTER SESSION");
  }
  try {
    SetNlsParameter(nls_, "NLS_NUMERIC_CHARACTERS", "..");
    ADD_FAILURE() << "'..' accepted";
  } catch (const OraError& e) {
    EXPECT_EQ(e.Message(),
              "ORA-12705: Cannot access NLS data files or invalid environment specified");
  }
}

}  // namespace
}  // namespace engine::testing

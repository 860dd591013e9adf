#include "rtl/datetime.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFormatSettings(TFormatSettings{});
    SetClock([] { return EncodeDate(2024, 3, 15) + EncodeTime(10, 30, 0, 0).Value(); });
  }
  void TearDown() override { SetClock(nullptr); }

  static TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms).Value();
  }
};

TEST_F(DateTimeTest, EncodingErrors) {
  try {
    EncodeDate(2023, 2, 29);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to time encode");
  }
  EXPECT_FALSE(TryEncodeDate(0, 1, 1));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1));
}

TEST_F(DateTimeTest, DayCountFrom30December1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30).Value(), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1).Value(), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1).Value(), 36526);
  EXPECT_EQ(EncodeDate(1899, 12, 29).Value(), -1);
  EXPECT_DOUBLE_EQ(At(1899, 12, 31, 6).Value(), 1.25);

  struct Case {
    double value;
    int y, m, d, h, n, s, ms;
  };
  const Case cases[] = {
      {0, 1899, 12, 30, 0, 0, 0, 0},
      {1.25, 1899, 12, 31, 6, 0, 0, 0},
      // Before the epoch the fraction still counts forward from midnight.
      {-1.25, 1899, 12, 29, 6, 0, 0, 0},
      {45351.5, 2024, 2, 29, 12, 0, 0, 0},
      {2958465 + 86399999 / 86400000.0, 9999, 12, 31, 23, 59, 59, 999},
      {-693593, 1, 1, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::uint16_t y, m, d, h, n, s, ms;
    DecodeDate(TDateTime(c.value), y, m, d);
    DecodeTime(TDateTime(c.value), h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}),
              (std::vector<int>{c.y, c.m, c.d, c.h, c.n, c.s, c.ms}))
        << c.value;
  }
  // Decoding rounds to the millisecond: 23:59:59.9996 is the next day.
  std::uint16_t y, m, d;
  DecodeDate(TDateTime(1 - 0.0004 / 86400), y, m, d);
  EXPECT_EQ(d, 31);
}

TEST_F(DateTimeTest, CalendarArithmetic) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 17)), 1);   // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 15)), 6);
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
  EXPECT_EQ(IncMonth(At(2023, 12, 15, 8, 30), 1), At(2024, 1, 15, 8, 30));
  EXPECT_EQ(DaysBetween(At(2024, 3, 1, 12), At(2024, 3, 3, 11, 59)), 1);
  EXPECT_EQ(DaysBetween(At(2024, 3, 3, 12), At(2024, 3, 1, 12)), 2);
}

TEST_F(DateTimeTest, ClockCanBeSet) {
  EXPECT_EQ(Now(), At(2024, 3, 15, 10, 30));
  EXPECT_EQ(Date(), EncodeDate(2024, 3, 15));
  EXPECT_DOUBLE_EQ(Time().Value(), EncodeTime(10, 30, 0, 0).Value());
  SetClock(nullptr);
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

// A clock that stands still, named by the environment (each module reads
// it); a function given to SetClock comes first.
TEST_F(DateTimeTest, ClockFixedByTheEnvironment) {
  SetClock(nullptr);
  struct Restore {
    ~Restore() { unsetenv(kClockVariable); }
  } restore;
  setenv(kClockVariable, "20/03/2026 06:15:00", 1);
  EXPECT_EQ(Now(), At(2026, 3, 20, 6, 15));
  setenv(kClockVariable, "20/03/2026", 1);
  EXPECT_EQ(Now(), At(2026, 3, 20));
  for (const char* bad : {"2026-03-20", "31/02/2026", "20/03/2026 25:00:00", "20/03/2026 x"}) {
    setenv(kClockVariable, bad, 1);
    try {
      Now();
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(),
                std::string("OSTRIVEL_CLOCK '") + bad + "' is not a moment DD/MM/YYYY [HH:MM:SS]");
    }
  }
  SetClock([] { return EncodeDate(2024, 3, 15); });
  EXPECT_EQ(Now(), At(2024, 3, 15));
}

TEST_F(DateTimeTest, FormatDateTimeLetters) {
  const TDateTime t = At(2024, 2, 9, 14, 5, 7, 45);
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"dd/mm/yyyy hh:mm:ss", "09/02/2024 14:05:07"},
      {"dd/mm/yyyy hh:nn", "09/02/2024 14:05"},
      {"d/m/yy h:n:s", "9/2/24 14:5:7"},
      {"DD", "09"},
      {"YYYY", "2024"},
      {"YY", "24"},
      {"mmm mmmm", "fev fevereiro"},
      {"ddd dddd", "sex sexta-feira"},
      {"ddddd", "09/02/2024"},
      {"dddddd", "sexta-feira, 9 de fevereiro de 2024"},
      {"hh:mm", "14:05"},
      {"mm", "02"},
      {"hh \"mm\" mm", "14 mm 05"},
      {"ss.zzz z", "07.045 45"},
      {"t | tt", "14:05 | 14:05:07"},
      {"h:nn am/pm", "2:05 pm"},
      {"hh AM/PM", "02 PM"},
      {"c", "09/02/2024 14:05:07"},
      {"'Emissão' dd", "Emissão 09"},
      {"yyyymmdd", "20240209"},
      {"", "09/02/2024 14:05:07"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, t), c.expected) << c.format;
  EXPECT_EQ(FormatDateTime("hh:nn AM/PM", At(2024, 1, 1, 0, 15)), "12:15 AM");
}

TEST_F(DateTimeTest, DateTimeToStrShowsTheTimeOnlyWhenSet) {
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), "29/02/2024");
  EXPECT_EQ(DateTimeToStr(At(2024, 2, 29, 8, 0, 1)), "29/02/2024 08:00:01");
  EXPECT_EQ(DateToStr(At(2024, 2, 29, 8)), "29/02/2024");
  EXPECT_EQ(TimeToStr(At(2024, 2, 29, 8, 2)), "08:02:00");
  TFormatSettings iso;
  iso.ShortDateFormat = "yyyy-mm-dd";
  iso.DateSeparator = "-";
  EXPECT_EQ(DateTimeToStr(At(2024, 2, 29, 8), iso), "2024-02-29 08:00:00");
}

TEST_F(DateTimeTest, StrToDateReadsTheShortDateOrder) {
  struct Case {
    const char* text;
    TDateTime expected;
  };
  const Case cases[] = {
      {"29/02/2024", EncodeDate(2024, 2, 29)},
      {" 1/2/2024 ", EncodeDate(2024, 2, 1)},
      {"1/2", EncodeDate(2024, 2, 1)},
      {"1/2/24", EncodeDate(2024, 2, 1)},
      // Two-digit years fall within 50 years before the current one (2024).
      {"1/2/74", EncodeDate(1974, 2, 1)},
      {"1/2/73", EncodeDate(2073, 2, 1)},
      {"1/2/0024", EncodeDate(24, 2, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToDate(c.text), c.expected) << c.text;
  for (const char* bad : {"", "29/02/2023", "2024-02-29", "1/2/3/4", "01/13/2024", "x"}) {
    EXPECT_FALSE(TryStrToDate(bad)) << bad;
  }
  try {
    StrToDate("31/04/2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'31/04/2024' is not a valid date");
  }
  TFormatSettings us;
  us.ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(StrToDate("02/29/2024", us), EncodeDate(2024, 2, 29));
}

TEST_F(DateTimeTest, StrToDateTimeAndTime) {
  EXPECT_EQ(StrToDateTime("29/02/2024 08:15:30"), At(2024, 2, 29, 8, 15, 30));
  EXPECT_EQ(StrToDateTime("29/02/2024"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(StrToDateTime("08:15"), At(1899, 12, 30, 8, 15));
  EXPECT_EQ(StrToTime("8:15:30.250 PM"), At(1899, 12, 30, 20, 15, 30, 250));
  EXPECT_FALSE(TryStrToDateTime("29/02/2024 25:00"));
  try {
    StrToDateTime("amanhã");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'amanhã' is not a valid date and time");
  }
  // A date and its text form go round.
  const TDateTime t = At(2031, 12, 31, 23, 59, 58);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t);
}

}  // namespace
}  // namespace rtl

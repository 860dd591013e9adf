// The server clock: the machine's, fixed, or running from a set time
// (engine.h).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "functions/oracle_functions.h"
#include "impl.h"

namespace engine {

// ---------------------------------------------------------------------------
// The server clock

namespace {
// Holds one process-wide clock state, which the setters change and both ServerTime and
// ServerClockSetting read by mode. Dates are counted in days, so seconds convert by 86400.
struct ClockState {
  enum class Mode { kMachine, kFixed, kRunning } mode = Mode::kMachine;
  double base = 0;
  std::chrono::steady_clock::time_point started;
  double ahead = 0;  // running: seconds ahead of the machine's clock
};
ClockState& TheClock() {
  static ClockState state;
  return state;
}
}  // namespace

void SetServerTime(double date) {
  TheClock().mode = ClockState::Mode::kFixed;
  TheClock().base = date;
}
void SetServerTimeRunning(double date) {
  TheClock().mode = ClockState::Mode::kRunning;
  TheClock().base = date;
  // Elapsed time is measured on the steady clock, so adjusting the machine's wall clock does not
  // shift a running server time.
  TheClock().started = std::chrono::steady_clock::now();
  // Rounded to whole seconds and taken once: a date one hour ahead gives 3600, reported as
  // "R3600".
  TheClock().ahead = std::round((date - SystemNow()) * 86400.0);
}
// The other fields may stay stale, since each setter rewrites what its mode reads.
void ResetServerTime() { TheClock().mode = ClockState::Mode::kMachine; }
double ServerTime() {
  const ClockState& c = TheClock();
  switch (c.mode) {
    case ClockState::Mode::kFixed:
      return c.base;
    case ClockState::Mode::kRunning: {
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
      // Advances in whole seconds: 1.9 elapsed seconds add 1/86400 of a day.
      return c.base + std::floor(seconds) / 86400.0;
    }
    default:
      return SystemNow();
  }
}

namespace internal {

std::string ServerClockSetting() {
  const ClockState& c = TheClock();
  switch (c.mode) {
    case ClockState::Mode::kFixed: {
      // Most seconds have no exact binary day fraction, so round to the nearest one before
      // splitting.
      DateParts d = PartsFromDate(std::round(c.base * 86400.0) / 86400.0);
      char buf[40];
      std::snprintf(buf, sizeof buf, "F%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                    d.hour, d.minute, d.second);
      return buf;
    }
    case ClockState::Mode::kRunning:
      return "R" + std::to_string(static_cast<long long>(c.ahead));
    default:
      return "";
  }
}

}  // namespace internal

}  // namespace engine

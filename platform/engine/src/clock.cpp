// The server clock: the machine's, fixed, or running from a set time
// (engine.h).
#include <chrono>
#include <cmath>

#include "impl.h"

namespace engine {

// ---------------------------------------------------------------------------
// The server clock

namespace {
struct ClockState {
  enum class Mode { kMachine, kFixed, kRunning } mode = Mode::kMachine;
  double base = 0;
  std::chrono::steady_clock::time_point started;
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
  TheClock().started = std::chrono::steady_clock::now();
}
void ResetServerTime() { TheClock().mode = ClockState::Mode::kMachine; }
double ServerTime() {
  const ClockState& c = TheClock();
  switch (c.mode) {
    case ClockState::Mode::kFixed:
      return c.base;
    case ClockState::Mode::kRunning: {
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
      return c.base + std::floor(seconds) / 86400.0;
    }
    default:
      return SystemNow();
  }
}

}  // namespace engine

// Waits for locks another session holds, on both backends: how long a
// statement waits (the configuration's [host] lock_wait), one statement's
// wait as the process's observer sees it (the desktop view's busy cursor),
// and the file's busy handler.
#pragma once

#include <sqlite3.h>

#include <chrono>

namespace rtl {
class Configuration;
}

namespace engine::internal {

// The seconds a write, or a SELECT … FOR UPDATE without NOWAIT or WAIT n,
// waits when another session holds a row it needs (on the file: the file's
// write lock) before it fails with ORA-30006.
inline constexpr int kDefaultLockWait = 10;
// The longest wait the setting may ask (an hour).
inline constexpr int kLongestLockWait = 3600;
// [host] lock_wait of `config` (a Logon's: the process's configuration),
// kDefaultLockWait when it is not set. Raises Error for a value that is no
// whole number of seconds from 1 to kLongestLockWait.
int LockWaitOf(const rtl::Configuration& config);
// The same for a trusted open, which does not fix the process's
// configuration: the configuration file as it is now, kDefaultLockWait
// without one (or with one that cannot be read: a Logon reports that).
int TrustedLockWait();

// One statement's wait for a lock: the observer hears of it once it has
// lasted a moment (kNoticeAfter), and again when it ends (End or the
// destructor).
class LockWait {
 public:
  static constexpr std::chrono::milliseconds kNoticeAfter{100};
  // `seconds`: how long the statement may wait (0: not at all).
  explicit LockWait(int seconds);
  ~LockWait() { End(); }
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;
  // The time left to wait (zero or less: the wait is over), telling the
  // observer once the wait has lasted kNoticeAfter.
  std::chrono::milliseconds Left();
  void End();

 private:
  std::chrono::steady_clock::time_point since_, until_;
  bool told_ = false;
};

// SQLite's busy handler for a connection (sqlite3_busy_handler): waits in
// short sleeps while `*wait` (the statement's, set while a write begins)
// has time left; without one (a read meeting a checkpoint) about two
// seconds. `arg` is a LockWait**.
int BusyWait(void* arg, int count);

}  // namespace engine::internal

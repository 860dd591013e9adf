// Waits for locks another session holds (locks.h).
#include "locks.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/lock_wait.h"
#include "rtl/config.h"
#include "rtl/exceptions.h"

namespace engine {

namespace {
std::atomic<void (*)(bool)> g_observer{nullptr};
}  // namespace

void SetLockWaitObserver(void (*observer)(bool waiting)) { g_observer = observer; }

namespace internal {

int TrustedLockWait() {
  std::string path = rtl::Configuration::DefaultPath();
  std::error_code ignored;
  if (path.empty() || !std::filesystem::exists(path, ignored)) return kDefaultLockWait;
  try {
    return LockWaitOf(rtl::Configuration::LoadFile(path));
  } catch (const rtl::Exception&) {
    return kDefaultLockWait;
  }
}

int LockWaitOf(const rtl::Configuration& config) {
  std::optional<std::string> text = config.Value("host", "lock_wait");
  if (!text) return kDefaultLockWait;
  int seconds = 0;
  const char* end = text->data() + text->size();
  auto [at, ec] = std::from_chars(text->data(), end, seconds);
  if (ec != std::errc() || at != end || seconds < 1 || seconds > kLongestLockWait) {
    throw Error("The setting [host] lock_wait must be whole seconds from 1 to " +
                std::to_string(kLongestLockWait));
  }
  return seconds;
}

LockWait::LockWait(int seconds)
    : since_(std::chrono::steady_clock::now()), until_(since_ + std::chrono::seconds(seconds)) {}

std::chrono::milliseconds LockWait::Left() {
  auto now = std::chrono::steady_clock::now();
  if (!told_ && now - since_ >= kNoticeAfter && now < until_) {
    told_ = true;
    if (auto observer = g_observer.load()) observer(true);
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(until_ - now);
}

void LockWait::End() {
  if (!told_) return;
  told_ = false;
  if (auto observer = g_observer.load()) observer(false);
}

int BusyWait(void* arg, int count) {
  LockWait* wait = *static_cast<LockWait**>(arg);
  if (!wait) {
    // A read (no write begins): SQLite asks only while another connection
    // holds the file whole for a moment (a checkpoint, a recovery of the
    // log), never for another's write lock; about two seconds at most.
    if (count >= 120) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 5 ? 1 : count < 20 ? 5 : 20));
    return 1;
  }
  std::chrono::milliseconds left = wait->Left();
  if (left.count() <= 0) return 0;
  // Short sleeps first: a clerk's save holds the file for milliseconds.
  std::chrono::milliseconds step(count < 5 ? 1 : count < 20 ? 5 : 20);
  std::this_thread::sleep_for(std::min(step, left));
  return 1;
}

}  // namespace internal
}  // namespace engine

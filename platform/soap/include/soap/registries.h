// The registries of this module and the guard of a binding's initialization.
// Each library links its own copy of this layer, so each library has its own
// registries; they live until the process ends. They keep no record of the
// calls that reach them unless a test installs a recorder.
#pragma once

#include "soap/call_log.h"
#include "soap/invoke_registry.h"
#include "soap/remotable_registry.h"

namespace soap {

TInvokableRegistry& InvRegistry();
TRemotableClassRegistry& RemClassRegistry();
// Records the calls that reach this module's two registries while it lives,
// in the order made. One at a time: a second one raises std::logic_error.
class RegistryRecorder {
 public:
  RegistryRecorder();
  ~RegistryRecorder();
  RegistryRecorder(const RegistryRecorder&) = delete;
  RegistryRecorder& operator=(const RegistryRecorder&) = delete;

  std::vector<std::string> Lines() const { return log_.Lines(); }
  std::size_t Size() const { return log_.Size(); }

 private:
  CallLog log_;
};

// Runs a binding's registration against a fresh pair of registries and
// returns the calls it made, in order.
using Registration = void (*)(TInvokableRegistry&, TRemotableClassRegistry&);
std::vector<std::string> RecordedCalls(Registration registration);

// A binding's guard counter, 0 at load. Enter decrements it and answers true
// only when it was 0 before; Leave increments it and does nothing else.
class TBindingGuard {
 public:
  bool Enter() { return counter_-- == 0; }
  void Leave() { ++counter_; }
  int Counter() const { return counter_; }

 private:
  int counter_ = 0;
};

}  // namespace soap

// The registries of this module and the guard of a binding's initialization.
// Each library links its own copy of this layer, so each library has its own
// registries and call log; they live until the process ends.
#pragma once

#include "soap/call_log.h"
#include "soap/invoke_registry.h"
#include "soap/remotable_registry.h"

namespace soap {

TInvokableRegistry& InvRegistry();
TRemotableClassRegistry& RemClassRegistry();
// The calls that reached this module's two registries.
CallLog& RegistryLog();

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

#include "soap/registries.h"

namespace soap {

namespace {
struct ModuleRegistries {
  CallLog log;
  TInvokableRegistry invocation{&log};
  TRemotableClassRegistry remotable{&log};
};

ModuleRegistries& Module() {
  static ModuleRegistries registries;
  return registries;
}
}  // namespace

TInvokableRegistry& InvRegistry() { return Module().invocation; }
TRemotableClassRegistry& RemClassRegistry() { return Module().remotable; }
CallLog& RegistryLog() { return Module().log; }

std::vector<std::string> RecordedCalls(Registration registration) {
  CallLog log;
  TInvokableRegistry invocation(&log);
  TRemotableClassRegistry remotable(&log);
  registration(invocation, remotable);
  return log.Lines();
}

}  // namespace soap

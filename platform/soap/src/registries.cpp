#include "soap/registries.h"

#include <stdexcept>

namespace soap {

namespace {
struct ModuleRegistries {
  TInvokableRegistry invocation;
  TRemotableClassRegistry remotable;
  std::mutex mutex;
  RegistryRecorder* recorder = nullptr;
};

ModuleRegistries& Module() {
  static ModuleRegistries registries;
  return registries;
}
}  // namespace

TInvokableRegistry& InvRegistry() { return Module().invocation; }
TRemotableClassRegistry& RemClassRegistry() { return Module().remotable; }

RegistryRecorder::RegistryRecorder() {
  ModuleRegistries& m = Module();
  std::lock_guard lock(m.mutex);
  if (m.recorder != nullptr) throw std::logic_error("a registry recorder is installed already");
  m.recorder = this;
  m.invocation.SetLog(&log_);
  m.remotable.SetLog(&log_);
}

RegistryRecorder::~RegistryRecorder() {
  ModuleRegistries& m = Module();
  std::lock_guard lock(m.mutex);
  m.invocation.SetLog(nullptr);
  m.remotable.SetLog(nullptr);
  m.recorder = nullptr;
}

std::vector<std::string> RecordedCalls(Registration registration) {
  CallLog log;
  TInvokableRegistry invocation(&log);
  TRemotableClassRegistry remotable(&log);
  registration(invocation, remotable);
  return log.Lines();
}

}  // namespace soap

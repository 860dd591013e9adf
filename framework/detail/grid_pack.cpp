#include "detail/grid_pack.h"

#include <utility>
#include <vector>

namespace framework::grid_pack {

namespace {

struct Unit {
  std::function<void()> initialization;
  std::function<void()> finalization;
};

struct State {
  std::vector<Unit> queue;
  std::size_t initialized = 0;
  bool active = false;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void QueueInitialization(std::function<void()> initialization, std::function<void()> finalization) {
  TheState().queue.push_back({std::move(initialization), std::move(finalization)});
}

void dxInitialize() {
  State& s = TheState();
  if (s.active) return;
  s.active = true;
  while (s.initialized < s.queue.size()) {
    if (s.queue[s.initialized].initialization) s.queue[s.initialized].initialization();
    ++s.initialized;
  }
}

void dxFinalize() {
  State& s = TheState();
  if (!s.active) return;
  while (s.initialized > 0) {
    --s.initialized;
    if (s.queue[s.initialized].finalization) s.queue[s.initialized].finalization();
  }
  s.active = false;
}

bool dxInitialized() { return TheState().active; }

const char* NeedFinalizeMessage() { return "Need call dxFinalize before free library!"; }

std::optional<std::string> UnitFinalizationError() {
  if (dxInitialized()) return std::string(NeedFinalizeMessage());
  return std::nullopt;
}

}  // namespace framework::grid_pack

// The grid and editor pack's own start-up and shut-down, as the libraries
// see it: while a library loads, the pack's units only queue their
// initialization; the library runs the queue (dxInitialize) once its own
// units are up and undoes it (dxFinalize) before it is unloaded. The pack's
// unit finalization, at unload, refuses a library that never called
// dxFinalize. Private to the framework until the form layer carries the pack.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace framework::grid_pack {

// Queues one unit's initialization and its finalization (run in reverse).
void QueueInitialization(std::function<void()> initialization, std::function<void()> finalization);
// Runs the queued initializations in order; a second call does nothing.
void dxInitialize();
// Runs the finalizations in reverse; nothing when dxInitialize never ran.
void dxFinalize();
bool dxInitialized();

// "Need call dxFinalize before free library!"
const char* NeedFinalizeMessage();
// The pack's unit finalization: the error text when the pack is still
// initialized, nothing when it may be unloaded.
std::optional<std::string> UnitFinalizationError();

}  // namespace framework::grid_pack

// A library's load and unload hooks, linked after everything else in the
// module: the system's loader runs the module's initializers in link order,
// so the load runs once every unit's static objects are made, and the object
// the load leaves for the process's exit (see AoCarregar) is destroyed before
// any of them. At dlclose the unload hook runs first of the module's
// finalizers, as it comes last.
#include "detail/main_unit.h"

// The library these hooks load: defined by each module's exports.
const framework::main_unit::TBiblioteca& ModuleLibrary();

namespace {

namespace mu = framework::main_unit;

__attribute__((constructor)) void LoadLibrary() { mu::AoCarregar(ModuleLibrary()); }
__attribute__((destructor)) void UnloadLibrary() { mu::AoDescarregar(ModuleLibrary()); }

}  // namespace

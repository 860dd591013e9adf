// The exports of library Ostrivel_2 (its load and unload hooks, the shared
// main unit's, are in libraries/load_hooks.cpp: inert after a failed load,
// exit 217 on an unload without LibExit). The exports forward to the main
// unit and catch nothing.
#include "Ostrivel_2.h"

#define OST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace mu = framework::main_unit;

}  // namespace

// The library of the load hooks (libraries/load_hooks.cpp).
const framework::main_unit::TBiblioteca& ModuleLibrary() { return Ostrivel_2::Biblioteca(); }

OST_EXPORT void DBSync(void* application, void* handle, void* screen) {
  mu::VerificaCarga();
  Ostrivel_2::DBSync(application, static_cast<engine::Connection*>(handle), screen);
}

OST_EXPORT void LibExit() {
  mu::VerificaCarga();
  Ostrivel_2::LibExit();
}

OST_EXPORT void Ex_F_RExtratoOrdemVenda(void* application, bool modal) {
  mu::VerificaCarga();
  Ostrivel_2::Ex_F_RExtratoOrdemVenda(application, modal);
}

// The main unit both libraries share: load and unload, the load block,
// DBSync, LibExit, the form opener ExibeFormulario and the hooks of the
// exports. A library describes itself once (TBiblioteca: its unit table and
// its fourth global) and its main unit and exports forward here; nothing of
// one library's description reaches the other, since each module links its
// own copy of this unit.
//
// The load block creates the global instances in this order, each owned by
// the library's application object: F_PesquisaGlobal, F_PesquisaGlobal2,
// F_PesquisaGlobal5, the library's fourth global (when it has one), F_Erro
// and DataModule_Library. LibExit clears and frees them in the same order,
// then finalizes the grid pack.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"
#include "vcl/forms.h"

namespace framework::main_unit {

// What a library gives the shared main unit.
struct TBiblioteca {
  // The library's ordered unit initializations, and their finalizations in
  // reverse (those that ran).
  void (*InicializaUnidades)() = nullptr;
  void (*FinalizaUnidades)() = nullptr;
  // Creates the fourth global instance, owned by the application object,
  // and frees it after clearing its variable; nullptr for none.
  void (*CriaQuartoGlobal)() = nullptr;
  void (*LiberaQuartoGlobal)() = nullptr;
};

// The unit initializations, then the load block. A failure finalizes what
// ran and raises its error.
void Load(const TBiblioteca& biblioteca);
// The unit finalizations in reverse. The text of the error that stops an
// unload without LibExit, or nothing when the library may go.
std::optional<std::string> Unload(const TBiblioteca& biblioteca);

// The load block alone (after the unit initializations).
void LoadBlock(const TBiblioteca& biblioteca);
// Binds Database1 to `handle`, a handle of the host's engine session, and
// reads the host's connection parameters and language; the first and third
// arguments are ignored.
void DBSync(void* application, engine::Connection* handle, void* screen);
// Frees the global instances in creation order and finalizes the grid pack.
void LibExit(const TBiblioteca& biblioteca);

// "Data/hora do servidor é muito diferente do computador local."
const char* ClockWarning();
// Shows `Form` (just created by an export): without waiting when not modal;
// modally unless the server clock is more than three hours away from the
// local one, when the warning shows instead. A modal form is freed
// afterwards in both cases. An error that ends the form's show goes to the
// application's exception handler (the error form) and the form closes; the
// server clock's read, before the form shows, fails to the caller.
void ExibeFormulario(vcl::TCustomForm* Form, bool Modal);

// Frees a global instance after clearing its variable.
template <typename T>
void Libera(T*& global) {
  T* instance = global;
  global = nullptr;
  if (instance != nullptr) instance->Free();
}

// The hooks of a library's exports. A failure of the load block cannot make
// the system's loader refuse the library, so the library stays inert
// instead: the failure's text goes to the standard error stream at load, and
// every export raises it (VerificaCarga). An unload refused by the grid pack
// stops the process, as an error in a unit finalization does (exit status
// 217).
//
// The unload runs once, whichever comes first: the library's destructor
// (dlclose) or, at process exit without dlclose, an object AoCarregar makes
// once the load is done. Static objects are destroyed in the reverse order of
// their making, so that object goes before everything the load made (the
// application object, its forms and data module, the session list, the unit
// table): the unit finalizations and the grid pack's check still find them
// alive.
void AoCarregar(const TBiblioteca& biblioteca);
void AoDescarregar(const TBiblioteca& biblioteca);
void VerificaCarga();

}  // namespace framework::main_unit

// The main unit of library Ostrivel: the only place the host touches the
// library. It describes the library to the main unit both libraries share
// (framework/detail/main_unit.h) and forwards to it. Load runs the library's ordered table of unit
// initializations and then the load block (the grid pack's deferred initialization, the global
// instances in creation order, the short date format); Unload runs the
// finalizations in reverse when the library is unloaded. DBSync binds the
// data module's Database1 to the host's open handle, LibExit tears the
// library down, and ExibeFormulario opens the forms of the form-opening
// exports with the server-clock check. The exports (exports.cpp) forward
// here and catch nothing.
#pragma once

#include <optional>
#include <string>

#include "detail/main_unit.h"
#include "engine/engine.h"
#include "vcl/forms.h"

namespace Ostrivel {

// The library's description: its unit table and its fourth global,
// F_PesquisaGlobalXE.
const framework::main_unit::TBiblioteca& Biblioteca();

// The unit initializations, then the load block. A failure finalizes what
// ran and raises its error.
void Load();
// The unit finalizations in reverse. The text of the error that stops an
// unload without LibExit, or nothing when the library may go.
std::optional<std::string> Unload();

// The load block alone (after the unit initializations).
void LoadBlock();

// Binds Database1 to `handle`, a handle of the host's engine session, and
// reads the host's connection parameters and language; the first and third
// arguments are ignored.
void DBSync(void* application, engine::Connection* handle, void* screen);
// Frees the global instances in creation order and finalizes the grid pack.
void LibExit();

// "Data/hora do servidor é muito diferente do computador local."
const char* ClockWarning();
// Shows `Form` (just created by an export): without waiting when not modal;
// modally unless the server clock is more than three hours away from the
// local one, when the warning shows instead. A modal form is freed
// afterwards in both cases.
void ExibeFormulario(vcl::TCustomForm* Form, bool Modal);

// The export module's parameters: a TF_ParametroExportacao, owned by the
// application, into F_ParametroExportacao, shown through ExibeFormulario.
void Ex_F_ParametroExportacao(bool Modal);

// The export order list: a TF_OrdemVendaExportacao, owned by the
// application, into F_OrdemVendaExportacao, shown through ExibeFormulario.
void Ex_F_OrdemVendaExportacao(bool Modal);

}  // namespace Ostrivel

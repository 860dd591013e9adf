// The main unit of library Ostrivel_2, the sales-order statement library:
// the only place the host touches it. It describes the library to the main
// unit both libraries share (framework/detail/main_unit.h): its unit table
// (the bindings Ostrivel_2 carries) and its fourth global, the multi-select
// search dialog F_PesquisaGlobal5Report. Ex_F_RExtratoOrdemVenda creates the
// statement report form into F_RExtratoOrdemVenda and opens it through the
// shared form opener. The exports (exports.cpp) forward here and catch
// nothing.
#pragma once

#include <optional>
#include <string>

#include "detail/main_unit.h"
#include "engine/engine.h"

namespace Ostrivel_2 {

const framework::main_unit::TBiblioteca& Biblioteca();

void Load();
std::optional<std::string> Unload();
void LoadBlock();
void DBSync(void* application, engine::Connection* handle, void* screen);
void LibExit();

// Creates a TF_RExtratoOrdemVenda owned by the application object into
// F_RExtratoOrdemVenda and opens it (modal: with the server-clock check, and
// freed afterwards). The first argument is ignored.
void Ex_F_RExtratoOrdemVenda(void* application, bool Modal);

}  // namespace Ostrivel_2

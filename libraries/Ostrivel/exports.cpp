// The exports of library Ostrivel. The exports forward to the main unit and
// catch nothing: an exception reaches the host (as a std::exception whose
// what() is the message); the main unit's form opener hands an error that
// ends a form's show to the error form instead. The load and unload hooks
// (libraries/load_hooks.cpp) are the shared main unit's: a library whose
// load failed stays inert, and an unload without LibExit stops the process.
#include "FamiliaP.h"
#include "ImpressaoAvulsa.h"
#include "ImpressaoCompacta.h"
#include "ImpressaoDualLayout.h"
#include "ImpressaoEdicoesSimples.h"
#include "Ostrivel.h"

#define OST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace mu = framework::main_unit;

}  // namespace

// The library of the load hooks (libraries/load_hooks.cpp).
const framework::main_unit::TBiblioteca& ModuleLibrary() { return Ostrivel::Biblioteca(); }

OST_EXPORT void DBSync(void* application, void* handle, void* screen) {
  mu::VerificaCarga();
  Ostrivel::DBSync(application, static_cast<engine::Connection*>(handle), screen);
}

OST_EXPORT void LibExit() {
  mu::VerificaCarga();
  Ostrivel::LibExit();
}

OST_EXPORT void Ex_F_ParametroExportacao(void*, bool Modal) {
  mu::VerificaCarga();
  Ostrivel::Ex_F_ParametroExportacao(Modal);
}

OST_EXPORT void Ex_F_OrdemVendaExportacao(void*, bool Modal) {
  mu::VerificaCarga();
  Ostrivel::Ex_F_OrdemVendaExportacao(Modal);
}

// The print exports: each forwards the address of the host's form variable
// to its edition procedure, unchanged and unread, and catches nothing.
#define OST_PRINT_EXPORT(name, procedure, form, component) \
  OST_EXPORT void name(form** Form) {                      \
    mu::VerificaCarga();                                   \
    procedure(*Form);                                      \
  }
#include "print_exports.def"
#undef OST_PRINT_EXPORT

#include "Ostrivel.h"

#include "C_PesquisaGlobalXE.h"
#include "U_OrdemVendaExportacao.h"
#include "U_ParametroExportacao.h"
#include "detail/main_unit.h"
#include "unit_order/bindings.h"
#include "unit_order/unit_table.h"

namespace Ostrivel {

namespace {

namespace mu = framework::main_unit;

// The library's unit table: the bindings in their slots; slots whose units
// are not part of this build yet run nothing.
unit_order::UnitTable& Units() {
  static unit_order::UnitTable table = [] {
    unit_order::UnitTable t(unit_order::Library::kOstrivel);
    unit_order::BindUnits(t, unit_order::Library::kOstrivel);
    return t;
  }();
  return table;
}

// Ostrivel's fourth global: the second generation's search dialog.
constexpr mu::TBiblioteca kOstrivel{
    .InicializaUnidades = [] { Units().Initialize(); },
    .FinalizaUnidades = [] { Units().Finalize(); },
    .CriaQuartoGlobal =
        [] {
          F_PesquisaGlobalXE =
              vcl::Create<TF_PesquisaGlobalXE>(vcl::Application(), "F_PesquisaGlobalXE");
        },
    .LiberaQuartoGlobal = [] { mu::Libera(F_PesquisaGlobalXE); },
};

}  // namespace

const framework::main_unit::TBiblioteca& Biblioteca() { return kOstrivel; }

void Load() { mu::Load(kOstrivel); }
std::optional<std::string> Unload() { return mu::Unload(kOstrivel); }
void LoadBlock() { mu::LoadBlock(kOstrivel); }
void DBSync(void* application, engine::Connection* handle, void* screen) {
  mu::DBSync(application, handle, screen);
}
void LibExit() { mu::LibExit(kOstrivel); }
const char* ClockWarning() { return mu::ClockWarning(); }
void ExibeFormulario(vcl::TCustomForm* Form, bool Modal) { mu::ExibeFormulario(Form, Modal); }

void Ex_F_ParametroExportacao(bool Modal) {
  // A second list open at the same time goes unnamed, as names are unique
  // among the application's forms.
  const char* nome = "F_ParametroExportacao";
  F_ParametroExportacao = vcl::Create<TF_ParametroExportacao>(
      vcl::Application(), vcl::Application().FindComponent(nome) == nullptr ? nome : "");
  ExibeFormulario(F_ParametroExportacao.Get(), Modal);
}

void Ex_F_OrdemVendaExportacao(bool Modal) {
  const char* nome = "F_OrdemVendaExportacao";
  F_OrdemVendaExportacao = vcl::Create<TF_OrdemVendaExportacao>(
      vcl::Application(), vcl::Application().FindComponent(nome) == nullptr ? nome : "");
  ExibeFormulario(F_OrdemVendaExportacao.Get(), Modal);
}

}  // namespace Ostrivel

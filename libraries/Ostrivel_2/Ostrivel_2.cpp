#include "Ostrivel_2.h"

#include "C_PesquisaGlobal5Report.h"
#include "U_RExtratoOrdemVenda.h"
#include "unit_order/bindings.h"
#include "unit_order/unit_table.h"

namespace Ostrivel_2 {

namespace {

namespace mu = framework::main_unit;

unit_order::UnitTable& Units() {
  static unit_order::UnitTable table = [] {
    unit_order::UnitTable t(unit_order::Library::kOstrivel2);
    unit_order::BindSharedUnits(t);
    return t;
  }();
  return table;
}

constexpr mu::TBiblioteca kOstrivel2{
    .InicializaUnidades = [] { Units().Initialize(); },
    .FinalizaUnidades = [] { Units().Finalize(); },
    .CriaQuartoGlobal =
        [] {
          F_PesquisaGlobal5Report =
              vcl::Create<TF_PesquisaGlobal5Report>(vcl::Application(), "F_PesquisaGlobal5Report");
        },
    .LiberaQuartoGlobal = [] { mu::Libera(F_PesquisaGlobal5Report); },
};

}  // namespace

const framework::main_unit::TBiblioteca& Biblioteca() { return kOstrivel2; }

void Load() { mu::Load(kOstrivel2); }
std::optional<std::string> Unload() { return mu::Unload(kOstrivel2); }
void LoadBlock() { mu::LoadBlock(kOstrivel2); }
void DBSync(void* application, engine::Connection* handle, void* screen) {
  mu::DBSync(application, handle, screen);
}
void LibExit() { mu::LibExit(kOstrivel2); }

void Ex_F_RExtratoOrdemVenda(void*, bool Modal) {
  // A second form open at the same time takes the next free name, as the
  // class library names a second instance.
  std::string nome = "F_RExtratoOrdemVenda";
  for (int n = 1; vcl::Application().FindComponent(nome) != nullptr; ++n)
    nome = "F_RExtratoOrdemVenda_" + std::to_string(n);
  auto* form = vcl::Create<TF_RExtratoOrdemVenda>(vcl::Application(), nome);
  F_RExtratoOrdemVenda = form;
  mu::ExibeFormulario(form, Modal);
}

}  // namespace Ostrivel_2

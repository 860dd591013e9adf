#include "Ostrivel.h"

#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_NAVIR.h"
#include "U_ParametroExportacao.h"
#include "U_PesquisaGlobal.h"
#include "U_PesquisaGlobal2.h"
#include "U_PesquisaGlobal5.h"
#include "detail/grid_pack.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"
#include "rtl/numbers.h"
#include "unit_order/bindings.h"
#include "unit_order/unit_table.h"
#include "vcl/dialogs.h"

namespace Ostrivel {

namespace {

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

// Frees a global instance after clearing its variable.
template <typename T>
void Libera(T*& global) {
  T* instance = global;
  global = nullptr;
  if (instance != nullptr) instance->Free();
}

}  // namespace

void Load() {
  Units().Initialize();
  try {
    LoadBlock();
  } catch (...) {
    LibExit();
    Units().Finalize();
    throw;
  }
}

std::optional<std::string> Unload() {
  Units().Finalize();
  return framework::grid_pack::UnitFinalizationError();
}

void LoadBlock() {
  // The runtime's own start-up: the format settings of the configuration.
  rtl::LoadFormatSettings(rtl::Configuration::Current());
  framework::grid_pack::dxInitialize();
  F_PesquisaGlobal = vcl::Create<TF_PesquisaGlobal>(vcl::Application(), "F_PesquisaGlobal");
  F_PesquisaGlobal2 = vcl::Create<TF_PesquisaGlobal2>(vcl::Application(), "F_PesquisaGlobal2");
  F_PesquisaGlobal5 = vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), "F_PesquisaGlobal5");
  F_Erro = vcl::Create<TF_Erro>(vcl::Application(), "F_Erro");
  DataModule_Library = vcl::Create<TDataModule_Library>(vcl::Application(), "DataModule_Library");
  rtl::TFormatSettings settings = rtl::FormatSettings();
  settings.ShortDateFormat = "dd/mm/yyyy";
  rtl::SetFormatSettings(settings);
}

void DBSync(void*, engine::Connection* handle, void*) {
  vcl::Application().CreateHandle();
  vcl::ComponentRef<TF_Erro> erro(F_Erro);
  vcl::Application().OnException = [erro](vcl::TObject* sender, const rtl::Exception& e) {
    if (TF_Erro* dialog = erro.Get()) {
      dialog->Translate(sender, e);
    } else {
      vcl::Application().ShowException(e);
    }
  };
  db::TDatabase& database = *DataModule_Library->Database1;
  database.CloseDataSets();
  database.Close();
  database.SetHandle(handle);
  const std::string parametros = ParametrosSessaoBDE();
  database.SetHandle(nullptr);
  database.Params().SetText(parametros);
  database.SetHandle(handle);
  const int idioma = rtl::TryStrToInt(database.Params().Values("LANGUAGE")).value_or(1);
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(idioma);
}

void LibExit() {
  Libera(F_PesquisaGlobal);
  Libera(F_PesquisaGlobal2);
  Libera(F_PesquisaGlobal5);
  Libera(F_Erro);
  Libera(DataModule_Library);
  framework::grid_pack::dxFinalize();
}

const char* ClockWarning() {
  return "Data/hora do servidor é muito diferente do computador local.";
}

void ExibeFormulario(vcl::TCustomForm* Form, bool Modal) {
  const rtl::TDateTime servidor = DataServidor();
  const rtl::TDateTime local = rtl::Now();
  if (!Modal) {
    Form->Show();
    return;
  }
  struct Liberacao {
    vcl::TCustomForm* form;
    ~Liberacao() { form->Free(); }
  } liberacao{Form};
  if (servidor - 0.125 > local || servidor + 0.125 < local) {
    vcl::MessageDlg(ClockWarning(), vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
  } else {
    Form->ShowModal();
  }
}

void Ex_F_ParametroExportacao(bool Modal) {
  // A second list open at the same time goes unnamed, as names are unique
  // among the application's forms.
  const char* nome = "F_ParametroExportacao";
  F_ParametroExportacao = vcl::Create<TF_ParametroExportacao>(
      vcl::Application(), vcl::Application().FindComponent(nome) == nullptr ? nome : "");
  ExibeFormulario(F_ParametroExportacao.Get(), Modal);
}

}  // namespace Ostrivel

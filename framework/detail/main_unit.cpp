#include "detail/main_unit.h"

#include <cstdio>
#include <cstdlib>

#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal.h"
#include "U_PesquisaGlobal2.h"
#include "U_PesquisaGlobal5.h"
#include "detail/grid_pack.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format_settings.h"
#include "rtl/numbers.h"
#include "vcl/dialogs.h"

namespace framework::main_unit {

namespace {

std::optional<std::string>& FalhaDeCarga() {
  static std::optional<std::string> falha;
  return falha;
}

// An error that ended a form's show (its OnShow: a list whose first search
// the server refuses) goes to the application's handler, the error form, as
// every error that escapes a handler of a library form; the host, which
// cannot show it, never sees it. A failure of the UI driver, and of the
// handler itself, still passes to the host.
void TrataErroDeExibicao(vcl::TCustomForm* Form) { vcl::Application().HandleException(Form); }

}  // namespace

void Load(const TBiblioteca& biblioteca) {
  biblioteca.InicializaUnidades();
  try {
    LoadBlock(biblioteca);
  } catch (...) {
    LibExit(biblioteca);
    biblioteca.FinalizaUnidades();
    throw;
  }
}

std::optional<std::string> Unload(const TBiblioteca& biblioteca) {
  biblioteca.FinalizaUnidades();
  return grid_pack::UnitFinalizationError();
}

void LoadBlock(const TBiblioteca& biblioteca) {
  // The runtime's own start-up: the format settings of the configuration.
  rtl::LoadFormatSettings(rtl::Configuration::Current());
  grid_pack::dxInitialize();
  F_PesquisaGlobal = vcl::Create<TF_PesquisaGlobal>(vcl::Application(), "F_PesquisaGlobal");
  F_PesquisaGlobal2 = vcl::Create<TF_PesquisaGlobal2>(vcl::Application(), "F_PesquisaGlobal2");
  F_PesquisaGlobal5 = vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), "F_PesquisaGlobal5");
  if (biblioteca.CriaQuartoGlobal != nullptr) biblioteca.CriaQuartoGlobal();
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

void LibExit(const TBiblioteca& biblioteca) {
  Libera(F_PesquisaGlobal);
  Libera(F_PesquisaGlobal2);
  Libera(F_PesquisaGlobal5);
  if (biblioteca.LiberaQuartoGlobal != nullptr) biblioteca.LiberaQuartoGlobal();
  Libera(F_Erro);
  Libera(DataModule_Library);
  grid_pack::dxFinalize();
}

const char* ClockWarning() {
  return "Data/hora do servidor é muito diferente do computador local.";
}

void ExibeFormulario(vcl::TCustomForm* Form, bool Modal) {
  const rtl::TDateTime servidor = DataServidor();
  const rtl::TDateTime local = rtl::Now();
  if (!Modal) {
    try {
      Form->Show();
    } catch (...) {
      // The form stopped half way through its show: it does not stay on the
      // screen half set up, and goes once the error is told (released, as
      // the application owns it).
      struct Liberacao {
        vcl::TCustomForm* form;
        ~Liberacao() { form->Release(); }
      } liberacao{Form};
      Form->Hide();
      TrataErroDeExibicao(Form);
    }
    return;
  }
  struct Liberacao {
    vcl::TCustomForm* form;
    ~Liberacao() { form->Free(); }
  } liberacao{Form};
  if (servidor - 0.125 > local || servidor + 0.125 < local) {
    vcl::MessageDlg(ClockWarning(), vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
  } else {
    try {
      Form->ShowModal();
    } catch (...) {
      TrataErroDeExibicao(Form);
    }
  }
}

void AoCarregar(const TBiblioteca& biblioteca) {
  try {
    Load(biblioteca);
  } catch (const std::exception& e) {
    FalhaDeCarga() = e.what();
    std::fprintf(stderr, "%s\n", e.what());
  }
  struct DescargaNaSaida {
    const TBiblioteca& biblioteca;
    ~DescargaNaSaida() { AoDescarregar(biblioteca); }
  };
  static DescargaNaSaida descarga{biblioteca};
}

void AoDescarregar(const TBiblioteca& biblioteca) {
  static bool descarregada = false;
  if (descarregada) return;
  descarregada = true;
  if (FalhaDeCarga()) return;
  if (std::optional<std::string> error = Unload(biblioteca)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    std::fflush(stderr);
    std::_Exit(217);
  }
}

void VerificaCarga() {
  if (FalhaDeCarga()) throw rtl::Exception(*FalhaDeCarga());
}

}  // namespace framework::main_unit

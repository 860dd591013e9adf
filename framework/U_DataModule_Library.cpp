#include "U_DataModule_Library.h"

#include <filesystem>

#include "detail/consulta.h"
#include "detail/registro.h"
#include "detail/sessao.h"
#include "os/system.h"
#include "rtl/config.h"

using framework::detail::NovaConsulta;

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// The design-time parameters used when Database1 connects before DBSync
// has replaced them; server, user and password are deployment values.
void DesignTimeParams(rtl::TStringList& params) {
  for (const char* line :
       {"NET PROTOCOL=TNS", "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER", "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1", "BATCH COUNT=200", "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=", "ENABLE BCD=FALSE", "ENABLE INTEGERS=FALSE", "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20", "BLOBS TO CACHE=6144", "BLOB SIZE=8192", "DEFAULT COMPANY=1"}) {
    params.Add(line);
  }
  const rtl::Configuration& config = rtl::Configuration::Current();
  params.Add("SERVER NAME=" + config.ValueOr(kLibrarySection, "server_name", ""));
  params.Add("USER NAME=" + config.ValueOr(kLibrarySection, "user_name", ""));
  params.Add("PASSWORD=" + config.ValueOr(kLibrarySection, "password", ""));
}

}  // namespace

TDataModule_Library::TDataModule_Library() {
  siLangDispatcher_Main = vcl::Create<i18n::TsiLangDispatcher>(*this, "siLangDispatcher_Main");
  siLangDispatcher_Main->SetLangNames({"Portuguese", "Spanish", "English"});
  // The platform's own dialogs (those the forms raise through vcl::MessageDlg
  // and the message box) speak the dispatcher's language, as the base forms'.
  vcl::SetDialogTexts([this](std::string_view nome) {
    return framework::detail::TextoDoDialogo(nome, siLangDispatcher_Main->ActiveLanguage());
  });
  cxLocalizer = vcl::Create<vcl::TcxLocalizer>(*this, "cxLocalizer");
  Database1 = std::make_unique<db::TDatabase>();
  Database1->SetName("Database1");
  Database1->SetSessionName("Default");
  Database1->SetDatabaseName(framework::detail::kDataBase);
  Database1->SetDriverName("ORACLE");
  Database1->SetLoginPrompt(false);
  DesignTimeParams(Database1->Params());
  Database1->AfterConnect = [this](db::TCustomConnection& sender) {
    Database1AfterConnect(sender);
  };
}

TDataModule_Library::~TDataModule_Library() { vcl::SetDialogTexts(nullptr); }

void TDataModule_Library::AfterConstruction() { DataModuleCreate(this); }

std::string TDataModule_Library::TraducaoDevExpressPath() {
  return os::ExecutableFolder() + "traducaodevexpress.ini";
}

void TDataModule_Library::DataModuleCreate(vcl::TObject*) {
  CarregaTraducao(TraducaoDevExpressPath());
}

void TDataModule_Library::CarregaTraducao(const std::string& path) {
  if (!std::filesystem::exists(path)) return;
  cxLocalizer->LoadFromFile(path);
  cxLocalizer->SetLanguageIndex(1);
  cxLocalizer->SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::TCustomConnection& Sender) {
  auto q = NovaConsulta({});
  double empresa = 1;
  if (auto* database = dynamic_cast<db::TDatabase*>(&Sender)) {
    empresa = framework::detail::EmpresaPadrao(database->Params(), 1);
  }
  framework::detail::PreparaSessao(*q, empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  auto q = NovaConsulta({});
  framework::detail::DefineEmpresa(*q, codigo_empresa);
}

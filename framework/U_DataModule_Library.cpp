#include "U_DataModule_Library.h"

#include <cctype>
#include <filesystem>

#include "detail/consulta.h"
#include "os/system.h"
#include "rtl/config.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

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

// The role password from the configuration. It goes into the statement's
// text (SET ROLE takes no bind), so only letters and digits are accepted.
std::string RolePassword() {
  const std::optional<std::string> password =
      rtl::Configuration::Current().Value(kLibrarySection, kRolePasswordKey);
  const std::string where = std::string("[") + kLibrarySection + "] " + kRolePasswordKey;
  if (!password || password->empty()) {
    throw rtl::EConfigError("The role password is not configured (" + where + ")");
  }
  for (unsigned char c : *password) {
    if (!std::isalnum(c)) {
      throw rtl::EConfigError("The role password (" + where + ") may hold only letters and digits");
    }
  }
  return *password;
}

std::string Masked(std::string text, const std::string& secret) {
  return rtl::StringReplace(text, secret, "********", rtl::ReplaceFlags::ReplaceAll);
}

}  // namespace

TDataModule_Library::TDataModule_Library() {
  siLangDispatcher_Main = vcl::Create<i18n::TsiLangDispatcher>(*this, "siLangDispatcher_Main");
  siLangDispatcher_Main->SetLangNames({"Portuguese", "Spanish", "English"});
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

TDataModule_Library::~TDataModule_Library() = default;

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
  const std::string password = RolePassword();
  q->SQL().SetText("SET ROLE NAVIR_USER IDENTIFIED BY " + password);
  try {
    q->ExecSQL();
  } catch (const rtl::EDBEngineError& e) {
    throw rtl::EDBEngineError(e.ErrorCode(), Masked(e.EngineText(), password),
                              Masked(e.Message(), password));
  } catch (const rtl::Exception& e) {
    throw rtl::EDatabaseError(Masked(e.Message(), password));
  }
  q->SQL().SetText("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  q->ExecSQL();
  q->SQL().SetText("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;");
  double empresa = 1;
  if (auto* database = dynamic_cast<db::TDatabase*>(&Sender)) {
    empresa = rtl::TryStrToFloat(database->Params().Values("DEFAULT COMPANY")).value_or(1);
  }
  q->ParamByName("empresa").SetAsFloat(empresa);
  q->ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  auto q = NovaConsulta({"BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;"});
  q->ParamByName("empresa").SetAsFloat(codigo_empresa);
  q->ExecSQL();
}

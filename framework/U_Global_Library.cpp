#include "U_Global_Library.h"

#include <filesystem>
#include <fstream>

#include "C_PesquisaGlobalXE.h"
#include "U_DataModule_Library.h"
#include "detail/sessao.h"
#include "os/system.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

TGlobal_Library* Global_Library = nullptr;

namespace {

// The design-time database, user and password of DBXConnection: the same
// deployment values as Database1's.
void DesignTimeParams(rtl::TStringList& params) {
  const rtl::Configuration& config = rtl::Configuration::Current();
  params.Add("Database=" + config.ValueOr(kLibrarySection, "server_name", ""));
  params.Add("User_Name=" + config.ValueOr(kLibrarySection, "user_name", ""));
  params.Add("Password=" + config.ValueOr(kLibrarySection, "password", ""));
  params.Add("DriverID=Ora");
}

std::unique_ptr<db::TFDConnection> NovaConexao(const char* name) {
  auto connection = std::make_unique<db::TFDConnection>();
  connection->SetName(name);
  connection->SetLoginPrompt(false);
  return connection;
}

// A query on `connection` for the after-connect steps.
std::unique_ptr<db::TFDQuery> ConsultaEm(db::TCustomConnection& connection) {
  auto q = std::make_unique<db::TFDQuery>();
  q->SetConnection(dynamic_cast<db::TFDConnection*>(&connection));
  return q;
}

// The after-connect steps on a second-generation connection; the company
// counts as 0 when "DEFAULT COMPANY" is missing or not a number.
void PreparaConexao(db::TCustomConnection& connection) {
  auto q = ConsultaEm(connection);
  auto* fd = dynamic_cast<db::TFDConnection*>(&connection);
  const double empresa = fd != nullptr ? framework::detail::EmpresaPadrao(fd->Params(), 0) : 0;
  framework::detail::PreparaSessao(*q, empresa);
}

}  // namespace

TGlobal_Library::TGlobal_Library() {
  DBXConnection = NovaConexao("DBXConnection");
  DBXConnection->SetDriverName("Ora");
  DesignTimeParams(DBXConnection->Params());
  DBXConnection->AfterConnect = [this](db::TCustomConnection& sender) {
    DBXConnectionAfterConnect(sender);
  };
  SQLconectionThreads = NovaConexao("SQLconectionThreads");
  for (const char* line :
       {"RowsetSize=20", "BlobSize=-1", "Oracle TransIsolation=ReadCommited",
        "OS Authentication=False", "Multiple Transaction=False", "Trim Char=False"}) {
    SQLconectionThreads->Params().Add(line);
  }
  SQLconectionThreads->BeforeConnect = [this](db::TCustomConnection& sender) {
    SQLconectionThreadsBeforeConnect(sender);
  };
  SQLconectionThreads->AfterConnect = [this](db::TCustomConnection& sender) {
    SQLconectionThreadsAfterConnect(sender);
  };

  Main_StyleRepository = vcl::Create<vcl::TcxStyleRepository>(*this, "Main_StyleRepository");
  for (int i = 0; i < 23; ++i) {
    cxStyles[i] =
        vcl::Create<vcl::TcxStyle>(*Main_StyleRepository, "cxStyle" + std::to_string(i + 1));
  }
  Default = vcl::Create<vcl::TcxGridTableViewStyleSheet>(*Main_StyleRepository, "Default");
  Default2 = vcl::Create<vcl::TcxGridTableViewStyleSheet>(*Main_StyleRepository, "Default2");
  ImageListPneus = vcl::Create<vcl::TComponent>(*this, "ImageListPneus");
  ImageListVeiculos = vcl::Create<vcl::TComponent>(*this, "ImageListVeiculos");
  OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
}

TGlobal_Library::~TGlobal_Library() {
  if (Global_Library == this) Global_Library = nullptr;
  // The queries that name the connections forget them as they go.
  SQLconectionThreads.reset();
  DBXConnection.reset();
}

void TGlobal_Library::FormCreate(vcl::TObject*) { SQLconectionThreads->Close(); }

void TGlobal_Library::DBXConnectionAfterConnect(db::TCustomConnection& Sender) {
  if (FePDVOFFLine) return;
  PreparaConexao(Sender);
}

void TGlobal_Library::SetEmpresa(double codigo_empresa) {
  auto q = ConsultaEm(*DBXConnection);
  framework::detail::DefineEmpresa(*q, codigo_empresa);
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(db::TCustomConnection&) {
  rtl::TStringList& params = SQLconectionThreads->Params();
  const rtl::TStringList& origem = DBXConnection->Params();
  if (FePDVOFFLine) {
    SQLconectionThreads->SetDriverName("Oracle (Core Lab)");
    params.SetValues("LibraryName", "dbexpoda.dll");
    params.SetValues("GetDriverFunc", "getSQLDriverORA");
    params.SetValues("Database", origem.Values("Database"));
    params.SetValues("User_Name", "NAVIR$PDV");
    params.SetValues("Password",
                     rtl::Configuration::Current().ValueOr(kLibrarySection, kPdvPasswordKey, ""));
    params.SetValues("DEFAULT COMPANY", origem.Values("DEFAULT COMPANY"));
  } else {
    params.Assign(origem);
  }
  params.SetValues("EnableBCD", "False");
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(db::TCustomConnection& Sender) {
  if (FePDVOFFLine) return;
  PreparaConexao(Sender);
}

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) {
  const std::filesystem::path pasta = os::ExecutableFolder() + "LogPDV/";
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  if (!std::filesystem::is_directory(pasta)) return;
  const rtl::TDateTime agora = rtl::Now();
  const std::string dia = rtl::FormatDateTime("yymmdd", agora);
  const std::string arquivo = (Nome.empty() ? "Notificacoes_" : Nome) + dia + ".txt";
  const std::filesystem::path caminho = pasta / arquivo;
  std::ofstream saida(caminho, std::ios::app | std::ios::binary);
  if (!saida) throw rtl::EInOutError("File access denied: " + caminho.string(), 5);
  if (msg.find("INICIO") != std::string::npos) {
    saida << msg << "\r\n";
  } else if (msg.find("FIM") != std::string::npos) {
    saida << msg << "\r\n\r\n";
  } else {
    saida << rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", agora) << " - " << msg << "\r\n";
  }
  saida.close();
  if (!saida) throw rtl::EInOutError("I/O error writing " + caminho.string(), 101);
}

std::unique_ptr<db::TCustomSQLDataSet> framework::detail::NovaConsultaXE(
    std::initializer_list<std::string> lines) {
  auto query = std::make_unique<db::TFDQuery>();
  query->SetConnection(GlobalLibrary().DBXConnection.get());
  for (const std::string& line : lines) query->SQL().Add(line);
  return query;
}

TGlobal_Library& GlobalLibrary() {
  if (Global_Library == nullptr) {
    throw rtl::Exception(
        "Global_Library does not exist: the second-generation connection holder must be "
        "created first");
  }
  return *Global_Library;
}

TGlobal_Library& ConectaGlobal_Library(vcl::TComponent& Dono) {
  if (DataModule_Library == nullptr) {
    throw rtl::Exception("DataModule_Library does not exist: the library is not loaded");
  }
  const rtl::TStringList& origem = DataModule_Library->Database1->Params();
  return ConectaGlobal_Library(Dono, origem.Values("SERVER NAME"), origem.Values("USER NAME"),
                               origem.Values("PASSWORD"), origem.Values("DEFAULT COMPANY"));
}

TGlobal_Library& ConectaGlobal_Library(vcl::TComponent& Dono, const std::string& AServerName,
                                       const std::string& AUserName, const std::string& APassword,
                                       const std::string& ADefaultCompany) {
  if (Global_Library == nullptr) {
    Global_Library = vcl::Create<TGlobal_Library>(Dono, "Global_Library");
  }
  db::TFDConnection& conexao = *Global_Library->DBXConnection;
  if (!conexao.IsOpenOn(AServerName, AUserName)) {
    conexao.Close();
    conexao.Params().SetValues("Database", AServerName);
    conexao.Params().SetValues("User_Name", AUserName);
    conexao.Params().SetValues("Password", APassword);
    conexao.Params().SetValues("DEFAULT COMPANY", ADefaultCompany);
    conexao.Open();
  }
  // The search dialog, made at load before any holder, runs on this one.
  if (F_PesquisaGlobalXE != nullptr && F_PesquisaGlobalXE->query->GetConnection() == nullptr) {
    F_PesquisaGlobalXE->query->SetConnection(&conexao);
  }
  return *Global_Library;
}

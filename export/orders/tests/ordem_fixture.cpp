/*
 * Drives the export order list and its detail form for tests: one list is created on first use,
 * searched, placed on an order, and its detail form is scripted while a click on the list runs.
 * The helpers share lista_, and T(), F() and D() dereference it unchecked, so Lista(), Busca() or
 * Vai() has to come first. The second fixture surrounds this with its own PATH and TMPDIR.
 */
#include "ordem_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "U_PesquisaGlobal5.h"

namespace orders::testing {

void OrdemTest::TearDown() {
  for (const std::string& e : errors_) ADD_FAILURE() << "unhandled: " << e;
  if (TF_OrdemVendaExportacao* lista = F_OrdemVendaExportacao.Get()) lista->Free();
  SessaoTest::TearDown();
}

void OrdemTest::Abre(int ordem,
                     const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
  Vai(ordem);
  // Registered before the click below, because the detail form opens during that click and codigo
  // runs inside it.
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        codigo(D());
        // Drops a pending edit so that B_Sair leaves with nothing to save.
        if (T().State() == db::dsEdit) T().Cancel();
      })
      .Click("B_Sair");
  Faz(vcl::ui::Click("B_Altera"));
}

void OrdemTest::ContrataOrdem3610() {
  Exec(
      "INSERT INTO NAVIR_VEN.PROFORMA (ID_PROFORMA, CODIGO_EMPRESA, NUMERO_PROFORMA,"
      " CODIGO_IMPORTADOR, SITUACAO, SITUACAO_APROVACAO, REGULARIZADO, PAIS_DESTINO)"
      " VALUES (3610, 1, 'PF-3610/26', 2401, 'V', 'A', 'S', 1)");
  Exec(
      "UPDATE NAVIR_VEN.ORDEM_VENDA SET CATEGORIA = 'C', ID_PROFORMA = 3610"
      " WHERE ID_ORDEM_VENDA = 3610");
}

std::string OrdemTest::Linha(int ordem) {
  return SessaoTest::Linha("SELECT * FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " +
                           std::to_string(ordem));
}

TF_OrdemVendaExportacao& OrdemTest::Lista() {
  if (lista_ == nullptr) {
    lista_ = vcl::Create<TF_OrdemVendaExportacao>(vcl::Application(), "F_OrdemVendaExportacao");
    // TearDown frees the list through this global, not through lista_.
    F_OrdemVendaExportacao = lista_;
    lista_->Show();
  }
  return *lista_;
}

// A situacao other than 'A' or 'F' selects both situations; a categoria other than 'C' selects
// orders without contract.
void OrdemTest::Busca(int empresa, char situacao, char categoria) {
  TF_OrdemVendaExportacao& l = Lista();
  l.DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
  (situacao == 'A'   ? l.RdBtnAbertas
   : situacao == 'F' ? l.RdBtnFechadas
                     : l.RdBtnAmbas)
      ->SetChecked(true);
  (categoria == 'C' ? l.rbComContrato : l.rbSemContrato)->SetChecked(true);
  l.B_LocalizaClick(nullptr);
}

std::string OrdemTest::Chaves() {
  std::string chaves;
  for (T().First(); !T().Eof(); T().Next()) {
    chaves += (chaves.empty() ? "" : ",") + F("ID_ORDEM_VENDA").AsString();
  }
  // Leaves the first row current, so a position set by Vai is lost.
  T().First();
  return chaves;
}

void OrdemTest::Vai(int ordem) {
  const std::string onde =
      " FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " + std::to_string(ordem);
  const int empresa = std::stoi(Value("SELECT CODIGO_EMPRESA" + onde));
  const char categoria = Value("SELECT CATEGORIA" + onde)[0];
  // 'B' lists the order whether it is open or closed.
  Busca(empresa, 'B', categoria);
  ASSERT_TRUE(T().Locate("ID_ORDEM_VENDA", db::Variant(double(ordem))));
}

std::string OrdemTest::Campos(std::initializer_list<const char*> nomes) {
  std::string valores;
  for (const char* nome : nomes) valores += "|" + F(nome).AsString();
  // Drops the leading '|': values "x" and "" give "|x|", then "x|". At least one name is required,
  // as substr(1) throws on an empty string.
  return valores.substr(1);
}

std::string OrdemTest::LinhasPesquisa(int a, int b) {
  db::TQuery& q = *F_PesquisaGlobal5->Query;
  std::string linhas;
  for (q.First(); !q.Eof(); q.Next()) {
    linhas += (linhas.empty() ? "" : ",") + q.Fields(a).AsString() + "=" + q.Fields(b).AsString();
  }
  q.First();
  return linhas;
}

void OrdemTest::Faz(const vcl::UiAction& action) { vcl::Application().Perform(Lista(), action); }

void AbridorTest::SetUp() {
  OrdemTest::SetUp();
  namespace fs = std::filesystem;
  dir_ = fs::temp_directory_path() / ("ost_abridor_" + std::to_string(getpid()));
  // Process ids get reused, so an earlier run's folder may still be there.
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "bin");
  fs::create_directories(dir_ / "tmp");
  old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  old_tmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
  setenv("TMPDIR", (dir_ / "tmp").string().c_str(), 1);
  const fs::path opener = dir_ / "bin" / "xdg-open";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // becomes executable.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir_ / "aberto.txt").string()
                        << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
}

void AbridorTest::TearDown() {
  // Runs first, so the list is freed while the folder and the changed environment still exist.
  OrdemTest::TearDown();
  setenv("PATH", old_path_.c_str(), 1);
  // A TMPDIR that was set but empty also ends up unset.
  if (old_tmp_.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", old_tmp_.c_str(), 1);
  }
  std::filesystem::remove_all(dir_);
}

std::string AbridorTest::Le(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace orders::testing

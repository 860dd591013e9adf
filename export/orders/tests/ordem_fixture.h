// The export order list in the library's session (sessao_fixture.h).
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "sessao_fixture.h"

namespace orders::testing {

class OrdemTest : public ostrivel::testing::SessaoTest {
 protected:
  // Unhandled errors fail the test; then the list is freed.
  void TearDown() override;

  // Every column of the stored order, joined by '|'.
  std::string Linha(int ordem);
  // The list shown, not modal, with its detail form.
  TF_OrdemVendaExportacao& Lista();
  // The list searched again for the company, situation ('A', 'F', 'B') and
  // category ('C', 'S').
  void Busca(int empresa, char situacao, char categoria);
  // The keys of the listed orders in their order, joined by ','.
  std::string Chaves();
  // The list's current row on order `ordem` (searching its situation and
  // category first).
  void Vai(int ordem);
  // Order 3610 into the list of orders with a contract, with the proforma
  // such an order must have.
  void ContrataOrdem3610();
  // Opens order `ordem` for change, runs `codigo` in the detail form and
  // leaves it without saving.
  void Abre(int ordem, const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo);
  // The rows of the open global search, columns `a` and `b` (from 0) of
  // each as "a=b", joined by ','.
  static std::string LinhasPesquisa(int a = 0, int b = 1);
  // A user action on the list in the application's dispatch.
  void Faz(const vcl::UiAction& action);
  db::TQuery& T() { return *lista_->MainTable; }
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  // The values of the list's current row's columns, joined by '|'.
  std::string Campos(std::initializer_list<const char*> nomes);
  TF_OrdemVendaExportacaoDetalhe& D() { return *lista_->Detalhe(); }
  vcl::ScriptedDriver::Expectation& Detalhe() {
    return driver_.ExpectForm("F_OrdemVendaExportacaoDetalhe");
  }

  TF_OrdemVendaExportacao* lista_ = nullptr;
};

// The order forms with a working folder `dir_` of the test's own: a fake
// xdg-open first on PATH that records each argument it is given, and
// TMPDIR (so the attachment folder) under it; both given back at the end.
class AbridorTest : public OrdemTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // What the fake opener recorded, one argument a line.
  std::string Aberto() const { return Le(dir_ / "aberto.txt"); }
  // The whole file at `arquivo` ("" when missing).
  static std::string Le(const std::filesystem::path& arquivo);

  std::filesystem::path dir_;
  std::string old_path_, old_tmp_;
};

}  // namespace orders::testing

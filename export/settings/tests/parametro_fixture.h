// The export parameters list on the reference database (a fresh copy of the
// demo database per test) in the host's session, as the library runs it
// after DBSync. Errors that reach the application's handler are collected
// in errors_ instead of the error dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "U_ParametroExportacao.h"
#include "engine/engine.h"
#include "vcl_test_support.h"

namespace settings::testing {

class ParametroTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs statements on the host's connection (committed).
  void Exec(const std::string& sql);
  // The first value of a query on the host's connection ("" for null, "<none>" without a row).
  std::string Value(const std::string& sql);
  // Every column of the company's stored row, joined by '|'.
  std::string Linha(int empresa);
  // The list shown, not modal, with its record form.
  TF_ParametroExportacao& Lista();
  // A user action on the list in the application's dispatch.
  void Faz(const vcl::UiAction& action);
  db::TQuery& T() { return *lista_->MainTable; }
  TF_ParametroExportacaoDetalhe& D() { return *lista_->Detalhe.Get(); }
  vcl::ScriptedDriver::Expectation& Detalhe() {
    return driver_.ExpectForm("F_ParametroExportacaoDetalhe");
  }

  std::string path_;
  std::unique_ptr<engine::Connection> host;
  std::vector<std::string> errors_;
  TF_ParametroExportacao* lista_ = nullptr;
};

}  // namespace settings::testing

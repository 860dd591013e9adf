// The fixture of the in-process dual-layout tests: a certificate form the
// host's code builds, over a fresh copy of the reference database with its
// demo loading lists, prepared for a print as the host prepares it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DualLayout.h"
#include "ImpressaoDualLayout.h"
#include "U_DataModule_Library.h"
#include "database/reference.h"
#include "fixture.h"
#include "host/certificado.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"
#include "vcl_test_support.h"

namespace dual_layout_testing {

using Choices = std::vector<std::pair<std::string, std::string>>;
using Edition = void (*)(TF_CertificadoInspecao*&);

class DualLayoutTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite() { database::testing::InstallTestConfiguration(); }

  void SetUp() override {
    VclTest::SetUp();
    path = database::testing::FreshDatabase();
    const rtl::Configuration& config = rtl::Configuration::Current();
    rtl::LoadFormatSettings(config);
    owner = database::testing::OpenAs(path, "NAVIR_VEN");
    connection = database::testing::OpenAs(path, config.ValueOr("host", "user_name", ""));
    connection->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " +
                        config.ValueOr("Ostrivel", "role_password", ""));
    connection->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
    connection->Execute("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
    DataModule_Library = vcl::Create<TDataModule_Library>(vcl::Application(), "DataModule_Library");
    DataModule_Library->Database1->SetHandle(connection.get());
    form = host::CriaCertificadoInspecao(vcl::Application());
  }

  void TearDown() override {
    form->Free();
    DataModule_Library->Free();
    DataModule_Library = nullptr;
    rtl::SetClock(nullptr);
    VclTest::TearDown();
    connection.reset();
    owner.reset();
  }

  // Prepares the form for loading list `romaneio` with `choices` as the
  // host does, runs `edition` on `component` (RDprint1 unless given) and
  // closes the report, also when the edition fails.
  const textprint::PageStore& Print(Edition edition, int romaneio, const Choices& choices,
                                    textprint::TRDprint* component = nullptr) {
    textprint::TRDprint& rd = component ? *component : *form->RDprint1;
    host::CarregaRomaneio(*form, romaneio);
    host::AplicaEscolhas(*form, choices);
    host::PreparaImpressao(*form, rd);
    struct Fecha {
      textprint::TRDprint& rd;
      ~Fecha() { rd.Fechar(); }
    } fecha{rd};
    edition(form);
    return rd.Pages();
  }

  // The lines of page `p` that hold a text starting at `column`.
  static std::vector<std::pair<int, std::string>> AtColumn(const textprint::PageStore& store,
                                                           std::size_t p, int column) {
    std::vector<std::pair<int, std::string>> out;
    for (const textprint::PlacedText& t : store.pages.at(p).texts) {
      if (t.column == column) out.emplace_back(t.line, t.text);
    }
    return out;
  }
  // The text at (line, column) of page `p`, "<nothing>" when there is none.
  static std::string TextAt(const textprint::PageStore& store, std::size_t p, int line,
                            int column) {
    for (const textprint::PlacedText& t : store.pages.at(p).texts) {
      if (t.line == line && t.column == column) return t.text;
    }
    return "<nothing>";
  }

  std::string Value(const std::string& sql) {
    return database::testing::QueryText(*connection, sql);
  }

  std::string path;
  std::unique_ptr<engine::Connection> owner;
  std::unique_ptr<engine::Connection> connection;
  TF_CertificadoInspecao* form = nullptr;
};

}  // namespace dual_layout_testing

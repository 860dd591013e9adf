// The invoice dialog through ostrivel-host and Ostrivel.so on a copy of the
// demo database, played from a UI script: order 2401 of the list, its
// invoice 0041/EX changed by "Altera Item" and stored by "&Grava", or an
// advance added on its contract tab; what was written is read back through
// ostrivel-sql.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

TEST(InvoiceHostRun, TheBookingTypedInTheDialogIsStored) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  // The list shows company 1's open contract orders, 2401 in row 8.
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick grdOV \"row 8\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl1 \"Invoices\"\n"
      "click b_modifica\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalheInvoice\n"
      "type DBEdit1 \"BKG-2401\"\n"
      "click B_Grava\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "invoice", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT NUMERO_INVOICE, NUMERO_RESERVA FROM NAVIR_VEN.INVOICE"
                " WHERE ID_INVOICE = 2401"),
            "NUMERO_INVOICE\tNUMERO_RESERVA\n0041/EX\tBKG-2401\n");
  EXPECT_NE(run.log.find("form F_OrdemVendaExportacaoDetalheInvoice"), std::string::npos)
      << run.log;
}

// The advance added through the exchange-movement form over invoice 0041/EX.
TEST(InvoiceHostRun, AnAdvanceAddedFromTheContractTabIsStored) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick grdOV \"row 8\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl1 \"Invoices\"\n"
      "click b_modifica\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalheInvoice\n"
      "pick PageControl1 \"Contrato de Câmbio\"\n"
      "click btnIncluirAdiantamentoContrato\n"
      "click B_Sair\n"
      "form F_MovimentoContratoCambioDetalhe\n"
      "type DBEdit1 \"2401\"\n"
      "type DBEdit3 \"1500\"\n"
      "click B_Grava\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "contrato", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT ID_CONTRATO_CAMBIO, ID_INVOICE, VALOR, ADIANTAMENTO"
                " FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO"
                " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO >= 5000"),
            "ID_CONTRATO_CAMBIO\tID_INVOICE\tVALOR\tADIANTAMENTO\n2401\t2401\t1500\t1\n");
  EXPECT_NE(run.log.find("form F_MovimentoContratoCambioDetalhe"), std::string::npos) << run.log;
}

// ---- advanced search ----
// "Pes&quisa Avançada" finds invoice 0041/EX and opens its dialog, whose
// booking is then stored; the preference goes to a folder of the run's own.
TEST(InvoiceHostRun, TheAdvancedSearchOpensTheInvoiceDialogOnTheFoundInvoice) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const fs::path preferencias = fs::path(database::testing::TestDirectory()) / "config";
  ::setenv("XDG_CONFIG_HOME", preferencias.c_str(), 1);
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "click B_LocalizaInvoice\n"
      "click B_Sair\n"
      "form F_OrdemVendaLocalizaInvoice\n"
      "pick cbOrigem \"INVOICE\"\n"
      "pick cbCampo \"N° Invoice\"\n"
      "type edtConteudo \"0041\"\n"
      "click B_Confirma\n"
      "form F_OrdemVendaExportacaoDetalheInvoice\n"
      "type DBEdit1 \"BKG-LOC\"\n"
      "click B_Grava\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "localiza", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db, "SELECT NUMERO_RESERVA FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = 2401"),
            "NUMERO_RESERVA\nBKG-LOC\n");
  EXPECT_NE(run.log.find("form F_OrdemVendaLocalizaInvoice"), std::string::npos) << run.log;
  EXPECT_TRUE(fs::exists(preferencias / "ostrivel" / "registro.ini"));
}

}  // namespace

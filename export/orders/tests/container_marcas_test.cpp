// The container dialog's certificates, shipping marks and indirect-export
// notes on the demo database: a new container's certificate stored under
// the saved container, the marks' refusal and "&Grava"'s pending mark, the
// marks without export parameters, and container 3650 (order 2401), an
// indirect export of supplier 3650 that references its note 3650.
#include <gtest/gtest.h>

#include <string>

#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"
#include "vcl/types.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using Dialogo = TF_OrdemVendaExportacaoDetalheContainer;

// Altera and Novo each open the order anew, so a second call sees what the first one stored and
// not rows left in memory.
class ContainerMarcasTest : public OrdemTest {
 protected:
  // Container `container` of invoice `invoice` of order `ordem` opened by
  // "Altera Item"; `codigo` runs in the dialog, which then leaves by "&Sair".
  // `antes` runs in the order detail before the dialog opens.
  void Altera(int ordem, int invoice, int container, const std::function<void(Dialogo&)>& codigo,
              const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& antes = nullptr) {
    Abre(ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      // Runs before the records are located, so it can change what the dialog will read when it
      // opens. An empty function is skipped.
      if (antes) antes(d);
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(double(invoice))));
      ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(container))));
      d.cxGrid1->SetFocusedView(d.DTVContainer);
      // Queued first, because b_modifica->Click() opens the dialog and returns only once it has
      // closed.
      driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
          .Run([&](vcl::TCustomForm&) { codigo(d.DialogoContainer()); })
          .Click("B_Sair");
      d.b_modifica->Click();
    });
  }
  // A new container of invoice 3401 of order 3401 by "Inclui Item"; `codigo`
  // runs in the dialog, which then leaves by "&Sair".
  void Novo(const std::function<void(TF_OrdemVendaExportacaoDetalhe&, Dialogo&)>& codigo) {
    Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3401.0)));
      d.cxGrid1->SetFocusedView(d.DTVContainer);
      driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
          .Run([&](vcl::TCustomForm&) { codigo(d, d.DialogoContainer()); })
          .Click("B_Sair");
      d.b_adiciona->Click();
    });
  }
  // The ids come in ascending order, as "3650,3651". Without rows LISTAGG gives null, which is
  // read here as an empty string.
  std::string Notas(int container) {
    return Value(
        "SELECT LISTAGG(SEQUENCIAL_NOTA_ENTRADA, ',') WITHIN GROUP (ORDER BY "
        "SEQUENCIAL_NOTA_ENTRADA) FROM NAVIR_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = " +
        std::to_string(container));
  }
};

TEST_F(ContainerMarcasTest, ACertificateOfANewContainerIsStoredUnderTheSavedContainer) {
  // As an edit mask, six required digits. It must be in place before the order opens for the
  // certificate's number to carry it.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET MASCARA_CERTIFICADO_SANITARIO = '000000;0;_'"
      " WHERE CODIGO_EMPRESA = 1");
  Novo([&](TF_OrdemVendaExportacaoDetalhe& d, Dialogo& g) {
    ASSERT_EQ(d.Q_Container->State(), db::dsInsert);
    EXPECT_EQ(g.Q_ContainerCertificado->FieldByName("NUMERO").EditMask(), "000000;0;_");
    d.Q_Container->FieldByName("NUMERO_CONTAINER").SetAsString("TEST3600001");
    // A certificate names its container by ID_CONTAINER, so the container has to be stored before
    // the certificate's row is begun.
    g.btnAddContainerCertificado->Click();
    // The container was saved first and is back in edit.
    EXPECT_EQ(d.Q_Container->State(), db::dsEdit);
    db::TQuery& c = *g.Q_ContainerCertificado;
    EXPECT_EQ(c.State(), db::dsInsert);
    // The new row already has a type: the description shown here belongs to the code 'SA' read
    // back at the end.
    EXPECT_EQ(c.FieldByName("DESCRICAO_TIPO").AsString(), "Sanitário");
    c.FieldByName("NUMERO").SetAsString("123456");
    c.Post();
  });
  // The join goes through ID_CONTAINER, so a certificate stored under another id would not be
  // found by this container's number.
  EXPECT_EQ(Value("SELECT C.TIPO || '|' || C.NUMERO FROM NAVIR_VEN.CONTAINER_CERTIFICADO C,"
                  " NAVIR_VEN.CONTAINER K WHERE K.ID_CONTAINER = C.ID_CONTAINER"
                  " AND K.NUMERO_CONTAINER = 'TEST3600001'"),
            "SA|123456");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Rows typed straight into the new-item rows of a new container's grids
// save the container first: leaving it afterwards without saving its later
// changes leaves no row that names a container never stored.
TEST_F(ContainerMarcasTest, RowsTypedIntoANewContainersGridsNameTheSavedContainer) {
  Novo([&](TF_OrdemVendaExportacaoDetalhe& d, Dialogo& g) {
    ASSERT_EQ(d.Q_Container->State(), db::dsInsert);
    d.Q_Container->FieldByName("NUMERO_CONTAINER").SetAsString("TEST3600002");
    vcl::TcxGridDBTableView& c = *g.cxGrid2DBTableView1;
    // Types into the grid without the add button used in the test above, so the save of the
    // container must come from the row itself being begun.
    ASSERT_TRUE(c.UserEditNewItemRow(c.GetColumnByFieldName("NUMERO"), "654321"));
    g.Q_ContainerCertificado->Post();
    vcl::TcxGridDBTableView& m = *g.cxGridShipingDBTableView1;
    ASSERT_TRUE(m.UserEditNewItemRow(m.GetColumnByFieldName("SHIPING_MARK"), "KEEP FROZEN"));
    g.Q_ShipingMarks->Post();
    // Changed after the container was saved, so it is this seal alone that the No below throws
    // away.
    d.Q_Container->FieldByName("LACRE").SetAsString("L-77");
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
  });
  // Looks for rows without a container in the whole of both tables, so that one stored under an
  // unexpected id shows too.
  for (const char* tabela : {"CONTAINER_CERTIFICADO", "CONTAINER_SHIPING"}) {
    EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM NAVIR_VEN.") + tabela +
                    " X WHERE NOT EXISTS (SELECT 1 FROM NAVIR_VEN.CONTAINER K"
                    " WHERE K.ID_CONTAINER = X.ID_CONTAINER)"),
              "0")
        << tabela;
  }
  // The container and both rows stay although the question was answered No. The '-' stands for the
  // empty seal: "L-77" was not stored.
  EXPECT_EQ(Value("SELECT K.NUMERO_CONTAINER || '|' || NVL(K.LACRE, '-') || '|' || C.NUMERO"
                  " || '|' || S.SHIPING_MARK FROM NAVIR_VEN.CONTAINER K,"
                  " NAVIR_VEN.CONTAINER_CERTIFICADO C, NAVIR_VEN.CONTAINER_SHIPING S"
                  " WHERE C.ID_CONTAINER = K.ID_CONTAINER AND S.ID_CONTAINER = K.ID_CONTAINER"
                  " AND K.NUMERO_CONTAINER = 'TEST3600002'"),
            "TEST3600002|-|654321|KEEP FROZEN");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMarcasTest, AnEmptyMarkIsRefusedGravaPostsAPendingOneAndDeletingAsks) {
  Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3401.0)));
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3401.0)));
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    // Written out and not through Altera because this script must leave by "&Grava".
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          Dialogo& g = d.DialogoContainer();
          g.SpeedButton4->Click();
          driver_.ExpectDialog(DialogKind::Error, "Informe o Shiping! ");
          // The refused Post leaves the row pending, so the next line can fill in the same row.
          EXPECT_THROW(g.Q_ShipingMarks->Post(), rtl::EAbort);
          // Deliberately not posted here: saving the container must post it.
          g.Q_ShipingMarks->FieldByName("SHIPING_MARK").SetAsString("PRODUCT OF BRAZIL");
        })
        .Click("B_Grava");
    d.b_modifica->Click();
  });
  EXPECT_EQ(Value("SELECT SHIPING_MARK FROM NAVIR_VEN.CONTAINER_SHIPING WHERE ID_CONTAINER = 3401"),
            "PRODUCT OF BRAZIL");
  Altera(3401, 3401, 3401, [&](Dialogo& g) {
    ASSERT_EQ(g.Q_ShipingMarks->RecordCount(), 1);
    // No comes first: the second click can ask again only because the mark is still there, and Yes
    // then removes it.
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrNo);
    g.btnExcluirShiping->Click();
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    g.btnExcluirShiping->Click();
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER_SHIPING WHERE ID_CONTAINER = 3401"),
            "0");
  // Without export parameters (read again by the dialog) the marks are
  // not loaded.
  Altera(
      3401, 3401, 3401, [&](Dialogo& g) { EXPECT_FALSE(g.Q_ShipingMarks->Active()); },
      [&](TF_OrdemVendaExportacaoDetalhe& d) {
        // Deleted when the order is already open, so that it is the dialog and not the order's own
        // opening that meets the missing parameters.
        Exec("DELETE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1");
        // Closing the query discards the row already read; left open, it would still offer the
        // deleted parameters.
        d.Q_ParametroExportacao->Close();
      });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMarcasTest, TheNotesSearchOffersTheSuppliersClosedElectronicNotesNotYetReferenced) {
  Altera(2401, 2401, 3650, [&](Dialogo& g) {
    EXPECT_EQ(g.Q_ExportIndireta->FieldByName("NOME_CLIENTE_FORNECEDOR").AsString(),
              "Frigorífico Parceiro Ltda");
    EXPECT_TRUE(g.B_IncluiNota->Enabled());
    // The supplier is locked while the container has notes.
    EXPECT_FALSE(g.DBEditFornecedor->Enabled());
    // No row is picked before "B_OK", so the search's current row is the one taken.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // Note 3651 is the only row offered: 3650 is already referenced by this container.
          EXPECT_EQ(LinhasPesquisa(4, 2), "3651=36502");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Documento");
        })
        .Click("B_OK");
    g.B_IncluiNota->Click();
    EXPECT_EQ(g.Q_ExportIndireta->RecordCount(), 2);
  });
  // The dialog left by "&Sair" and no save was asked for, yet the second note is stored: adding it
  // writes it.
  EXPECT_EQ(Notas(3650), "3650,3651");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMarcasTest, UnmarkingRemovesEveryNoteAndSavesTheContainer) {
  Altera(2401, 2401, 3650, [&](Dialogo& g) {
    // One toggle must do three things: remove the notes, close the note button and close the
    // supplier.
    g.DBCB_ExportacaoIndireta->Toggle();
    EXPECT_FALSE(g.B_IncluiNota->Enabled());
    EXPECT_FALSE(g.DBEditFornecedor->Enabled());
    EXPECT_TRUE(g.Q_ExportIndireta->IsEmpty());
  });
  // Read after the dialog has closed, to show that the notes left the table and not just the grid.
  EXPECT_EQ(Notas(3650), "");
  // Concatenating a null adds nothing, so "0|" means the mark is off and the supplier is empty.
  EXPECT_EQ(Value("SELECT EXPORTACAO_INDIRETA || '|' || CODIGO_FORNECEDOR_IND FROM "
                  "NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = 3650"),
            "0|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMarcasTest, AnIndirectContainerWithoutNotesIsNotClosedAndWithoutSupplierNoneAdds) {
  // Removed before the order opens, so that the dialog starts with the container marked as
  // indirect but without notes.
  Exec("DELETE FROM NAVIR_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = 3650");
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3650.0)));
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          Dialogo& g = d.DialogoContainer();
          // Without notes the supplier is open again.
          EXPECT_TRUE(g.DBEditFornecedor->Enabled());
          // Without a supplier the container's own rule stops the save
          // that comes first, and no note is added.
          d.Q_Container->FieldByName("CODIGO_FORNECEDOR_IND").Clear();
          driver_.ExpectDialog(DialogKind::Error,
                               "Este Container está marcado como Exportação Indireta e não foi "
                               "informado o Fornecedor! Por favor, verifique! ");
          // The click saves the container before it searches for notes. The refusal therefore ends
          // in EAbort before any search opens, and none is queued.
          EXPECT_THROW(g.B_IncluiNota->Click(), rtl::EAbort);
          EXPECT_TRUE(g.Q_ExportIndireta->IsEmpty());
          // With the supplier back, the missing note is the one rule left to stop "&Sair".
          d.Q_Container->FieldByName("CODIGO_FORNECEDOR_IND").SetAsInteger(3650);
          driver_.ExpectDialog(DialogKind::Error,
                               "Este Container está marcado como Exportação Indireta e não foi "
                               "informado nenhuma Nota de Entrada! Por favor, verifique!");
        })
        .Click("B_Sair")
        .Run([&](vcl::TCustomForm& f) {
          // The refused leaving keeps the dialog open for a second try.
          EXPECT_TRUE(f.Visible());
          // Inserted by SQL, behind the dialog. The second "&Sair" goes through, so the rule must
          // look at the stored notes again each time.
          Exec(
              "INSERT INTO NAVIR_VEN.CONTAINER_EXPORT_INDIRETA (ID_CONTAINER_EXPORT_INDIRETA,"
              " ID_CONTAINER, SEQUENCIAL_NOTA_ENTRADA) VALUES (3651, 3650, 3651)");
        })
        .Click("B_Sair");
    d.b_modifica->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMarcasTest, AnInactiveSupplierIsRefused) {
  Exec("DELETE FROM NAVIR_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = 3650");
  // Gives the container one note again, under a new key, so that the rule on missing notes does
  // not stop "&Sair" at the end.
  Exec("INSERT INTO NAVIR_VEN.CONTAINER_EXPORT_INDIRETA VALUES (3652, 3650, 3650)");
  Altera(2401, 2401, 3650, [&](Dialogo& g) {
    // Altera hands over only the dialog, so the container's data set is reached through the data
    // source of the edit.
    db::TDataSet& c = *g.DBEditFornecedor->DataSource()->DataSet();
    c.FieldByName("CODIGO_FORNECEDOR_IND").SetAsInteger(3651);
    driver_.ExpectDialog(DialogKind::Error,
                         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar "
                         "o Cadastro de Entidades! ");
    // Calling the handler directly works although the edit is locked while the container has
    // notes, and lets the EAbort reach the test.
    EXPECT_THROW(g.DBEditFornecedorExit(g.DBEditFornecedor), rtl::EAbort);
    // The name is looked up before the refusal, so the inactive supplier's name is already in the
    // field.
    EXPECT_EQ(c.FieldByName("RAZAO_FORNECEDOR_IND").AsString(), "Frigorífico Inativo Ltda");
    // Cancel brings the stored supplier back and Edit restores the state the dialog opened in, so
    // leaving asks nothing.
    c.Cancel();
    c.Edit();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing

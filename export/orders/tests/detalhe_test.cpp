// The order detail: every refusal of the header validation over the demo
// orders (text, kind, focus, the order left in edit and unwritten), the
// production distribution, the tabs by category and type, the loading of
// the invoices, the read-only mode, "&Novo" after a failing save, Cancel on
// the close question and the delete of an order with invoices.
#include <gtest/gtest.h>

#include <functional>

#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

// Title of the two message boxes, for the commission type and the labels, that are not titled with
// the form's own subject.
const char* const kAdvertencia = ".:: Advertência ::.";

// Adds only the caption lookup to the shared order fixture. Errors raised by the application
// collect in `errors_`, so most tests end by checking that list is empty, and a test that provokes
// one examines and clears it.
class DetalheTest : public OrdemTest {
 protected:
  // Counts everything the driver has shown since it started, forms as well as messages. An index
  // beyond the last throws instead of returning an empty caption.
  std::string Caption(std::size_t i) { return driver_.Shown().at(i).caption; }
};

// Each row changes an order so that one step refuses it (the earlier steps
// pass); `controle` is the control the step focuses.
struct Caso {
  // Names the case in failure output and starts with the number of the check. One case is also
  // recognised by its full text in the test, so renaming that one drops its extra assertion.
  const char* passo;
  int ordem;
  // Fields to change, applied in this order. A null value clears the field.
  std::vector<std::pair<const char*, const char*>> campos;
  DialogKind kind;
  std::string texto;
  // Null means the focus is not checked.
  const char* controle = nullptr;
  // Null means the caption is not checked.
  const char* titulo = nullptr;
  // A statement that switches on a setting of the demo for this case. The test resets only the
  // three settings used here, so a case that changes another one needs its own reset.
  const char* prepara = nullptr;
};

// Builds the common refusal for an inactive party, where only the role changes. The trailing blank
// is part of the expected text.
std::string Inativo(const char* parte) {
  return std::string("Atenção! Esse ") + parte +
         " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
}

// The first case clears description and country together, and the description is reported, which
// fixes the order of the two checks. A missing end year counts as earlier than 2024, and a missing
// end week as earlier than 30. An importer key that has no row, 9999, is refused with the same
// text as an inactive one.
std::vector<Caso> Casos() {
  return {
      {"1 description first",
       2402,
       {{"DESCRICAO", nullptr}, {"CODIGO_PAIS", nullptr}},
       DialogKind::Warning,
       "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.",
       "DBEdit1"},
      {"2 Incoterms under the integration",
       2402,
       {{"CODIGO_INCOTERMS", nullptr}},
       DialogKind::Warning,
       "ATENÇÃO: É necessário informar o código Incoterms.",
       "DBEdit8",
       nullptr,
       "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1"
       " WHERE CODIGO_EMPRESA = 1"},
      {"4 country",
       2402,
       {{"CODIGO_PAIS", nullptr}},
       DialogKind::Warning,
       "ATENÇÃO: É necessário informar o País.",
       "DBEdit6"},
      {"6 contract of another company group",
       2402,
       {{"NUMERO_CONTRATO_PREFERENCIA", "2024/0003"}},
       DialogKind::Error,
       "Contrato câmbio preferêncial inexistente nesta empresa!"},
      {"6 contract of another bank",
       2402,
       {{"NUMERO_CONTRATO_PREFERENCIA", "2024/0001"}, {"CODIGO_BANCO_PREFERENCIA", "2402"}},
       DialogKind::Error,
       "Contrato câmbio preferêncial inexistente nesta empresa para o banco preferêncial "
       "informado !"},
      {"7 importer of an order with invoices",
       1002,
       {{"CODIGO_CLIENTE", nullptr}},
       DialogKind::Information,
       "O importador não pode ser nulo se existir invoice cadastrada!",
       "DBEdit4"},
      {"8 no producing company",
       1003,
       {{"DESCRICAO", "Outra descrição"}},
       DialogKind::Warning,
       "É necessário selecionar pelo menos uma empresa para liberar a produção!"},
      {"9 agent without commission type",
       2402,
       {{"CODIGO_AGENTE", "2402"}, {"TIPO_COMISSAO", "G"}},
       DialogKind::MessageBox,
       "Agente não possui \"Tipo de Comissão\" informada no seu cadastro.\n"
       "Somente agentes com Tipo de Comissão serão aceitos!",
       nullptr,
       kAdvertencia},
      {"10 country of an order with labels",
       2401,
       {{"CODIGO_PAIS", "351"}},
       DialogKind::MessageBox,
       "Alteração do \"Mercado Destino\" não é permitida pois já existem 3 etiquetas "
       "produzidas!",
       nullptr,
       kAdvertencia},
      {"11 plant enabled for the EU",
       2402,
       {{"ID_DESTINO_ABATE", nullptr}},
       DialogKind::MessageBox,
       "É Necessário Informar o Destino do Abate !",
       "dbedtDestinoAbate",
       "",
       "UPDATE NAVIR_PEC.PARAMETROS SET HABILITADO_UE = 1 WHERE CODIGO_EMPRESA = 1"},
      {"12 end year before start year",
       2402,
       {{"SHIP_ANO_INICIO", "2025"}, {"SHIP_ANO_FINAL", "2024"}},
       DialogKind::MessageBox,
       "O ano do Shipments Date não pode ser maior que o ano do Shipments Date Finish",
       nullptr,
       "Ordem Venda de Exportação"},
      {"12 only the start year",
       2402,
       {{"SHIP_ANO_INICIO", "2024"}, {"SHIP_ANO_FINAL", nullptr}},
       DialogKind::MessageBox,
       "O ano do Shipments Date não pode ser maior que o ano do Shipments Date Finish",
       nullptr,
       "Ordem Venda de Exportação"},
      {"12 same year, earlier end week",
       2402,
       {{"SHIP_ANO_INICIO", "2024"},
        {"SHIP_SEMANA_INICIO", "30"},
        {"SHIP_ANO_FINAL", "2024"},
        {"SHIP_SEMANA_FINAL", nullptr}},
       DialogKind::MessageBox,
       "A semana do Shipments Date não pode ser maior que a semana do Shipments Date Finish",
       nullptr,
       "Ordem Venda de Exportação"},
      {"13 inactive importer",
       2402,
       {{"CODIGO_CLIENTE", "2403"}},
       DialogKind::Error,
       Inativo("Importador")},
      {"13 importer without a row",
       2402,
       {{"CODIGO_CLIENTE", "9999"}},
       DialogKind::Error,
       Inativo("Importador")},
      {"13 blocked importer",
       2402,
       {{"CODIGO_CLIENTE", "2402"}},
       DialogKind::Error,
       "Não é possível realizar esta operação com um Cliente Bloqueado!"},
      {"13 inactive notify party",
       2402,
       {{"CODIGO_NOTIFICADO", "2403"}},
       DialogKind::Error,
       Inativo("Notificador")},
      {"13 inactive consignee",
       2402,
       {{"CODIGO_CONSIGNATARIO", "2403"}},
       DialogKind::Error,
       Inativo("Consignatário")},
      {"13 inactive dispatcher",
       2402,
       {{"CODIGO_DESPACHANTE", "2402"}},
       DialogKind::Error,
       Inativo("Despachante")},
      {"13 inactive agent",
       2402,
       {{"CODIGO_AGENTE", "2403"}, {"TIPO_COMISSAO", "G"}},
       DialogKind::Error,
       Inativo("Agente")},
      {"14 proforma of an order in production",
       2401,
       {{"NUMERO_PROFORMA", "PF-2402/24"}},
       DialogKind::Warning,
       "Operação não Permitida! Não é possível alterar a Proforma, pois a Ordem de Venda já "
       "está relacionada a uma Ordem de Produção."},
      {"17 required buyer",
       2402,
       {},
       DialogKind::Warning,
       "É necessário informar o campo Comprador!",
       "dbeComprador",
       nullptr,
       "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET OBRIGA_COMPRADOR_ORDEM_VENDA = 1"
       " WHERE CODIGO_EMPRESA = 1"},
  };
}

TEST_F(DetalheTest, EachHeaderCheckRefusesTheSaveAndLeavesTheOrderInEdit) {
  for (const Caso& c : Casos()) {
    SCOPED_TRACE(c.passo);
    // Runs before the order is opened, so the detail already finds the changed setting when it
    // loads.
    if (c.prepara != nullptr) Exec(c.prepara);
    Vai(c.ordem);
    // The stored row before the attempt. Comparing it afterwards covers the whole header, not only
    // the fields the case touched.
    const std::string antes = Linha(c.ordem);
    // Remembers how much was shown by earlier cases, since the driver's list keeps growing over
    // the loop.
    const std::size_t mostrados = driver_.Shown().size();
    Detalhe()
        .Run([&](vcl::TCustomForm&) {
          T().Edit();
          for (const auto& [campo, valor] : c.campos) {
            if (valor == nullptr) {
              F(campo).Clear();
            } else {
              F(campo).SetAsString(valor);
            }
          }
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm& form) {
          EXPECT_TRUE(form.Visible());
          EXPECT_EQ(T().State(), db::dsEdit);
          // The refusal has to come before the order is posted into the list's cache. A pending
          // update here could be written later by another save.
          EXPECT_FALSE(T().UpdatesPending());
          if (c.controle != nullptr) {
            // Fatal, because the next line reads the control's name.
            ASSERT_NE(form.ActiveControl(), nullptr);
            EXPECT_EQ(form.ActiveControl()->Name(), c.controle);
          }
          // This check also puts the old proforma back. The other cases leave the rejected values
          // as typed.
          if (std::string(c.passo) == "14 proforma of an order in production") {
            EXPECT_EQ(F("NUMERO_PROFORMA").AsString(), "PF-2401/24");
          }
          // Drops the rejected values. Without it, closing would ask whether to save them, a
          // dialog the script does not expect.
          T().Cancel();
        })
        .Click("B_Sair");
    driver_.ExpectDialog(c.kind, c.texto);
    Faz(Click("B_Altera"));
    if (c.titulo != nullptr) {
      // The first thing shown after the count was taken is the detail itself and the message comes
      // second, hence the + 1.
      EXPECT_EQ(Caption(mostrados + 1), c.titulo);
    }
    EXPECT_EQ(Linha(c.ordem), antes);
    EXPECT_EQ(errors_, std::vector<std::string>{});
    if (c.prepara != nullptr) {
      // Back to the demo's settings for the next row.
      Exec(
          "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 0,"
          " OBRIGA_COMPRADOR_ORDEM_VENDA = 0 WHERE CODIGO_EMPRESA = 1");
      // Resets every company, not just the one the case changed, so it assumes the demo starts
      // with the flag off everywhere.
      Exec("UPDATE NAVIR_PEC.PARAMETROS SET HABILITADO_UE = 0");
    }
  }
}

TEST_F(DetalheTest, TheDistributionWritesTheItemSumsOfTheOnlyProducingCompany) {
  // Order 2406 is produced by company 2 alone, so the save can work out the distribution without
  // asking: it writes the 5 000 of product 101 to that company.
  Vai(2406);
  Detalhe().Type("DBEdit1", "Dianteiro para Xangai (revisto)").Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT SEQUENCIAL_PRODUTO || ':' || QUANTIDADE || ':' || CODIGO_EMPRESA"
                  " FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = 2406"),
            "101:5000:2");
  EXPECT_EQ(Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2406"),
            "Dianteiro para Xangai (revisto)");
}

TEST_F(DetalheTest, TwoProducingCompaniesLeaveTheDistributionAndTheSaveInforms) {
  // A second producing company makes the split ambiguous, as nothing says how much each should
  // produce.
  Exec(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO,"
      " ID_ORDEM_VENDA, CODIGO_EMPRESA) VALUES (2499, 2401, 2)");
  Vai(2401);
  Detalhe().Type("DBEdit1", "Cortes congelados (dois produtores)").Click("B_Grava");
  // Information only, not a refusal. The new description is stored, while the distribution keeps
  // its single row of 10 000 and is left for the user to adjust.
  driver_.ExpectDialog(DialogKind::Information,
                       "ATENÇÃO: É necessário ajustar a distribuição de volume a produzir.");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT LISTAGG(SEQUENCIAL_PRODUTO || ':' || QUANTIDADE, ',') WITHIN GROUP"
                  " (ORDER BY SEQUENCIAL_PRODUTO) FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO"
                  " WHERE ID_ORDEM_VENDA = 2401"),
            "101:10000");
  EXPECT_EQ(Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2401"),
            "Cortes congelados (dois produtores)");
}

TEST_F(DetalheTest, AnOrderWithoutProformaSavedAfterOneWithProformaKeepsNone) {
  // Order 2404 has no proforma and, with this production item, may not
  // change it; order 2401 before it has PF-2401/24.
  Exec(
      "INSERT INTO NAVIR_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP,"
      " SEQUENCIAL_PRODUTO, ID_ORDEM_VENDA) VALUES (2491, 2401, 101, 2404)");
  Vai(2401);
  Detalhe().Type("DBEdit1", "Cortes congelados (revisto)").Click("B_Grava");
  Faz(Click("B_Altera"));
  // The order without proforma must come second. If anything of the first order's proforma were
  // kept between the two saves, this one would either be refused as a change or be given a
  // proforma.
  Vai(2404);
  Detalhe().Type("DBEdit1", "Sem contrato (revisto)").Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT DESCRICAO || '|' || NVL(TO_CHAR(ID_PROFORMA), '-')"
                  " FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2404"),
            "Sem contrato (revisto)|-");
  // This 2404 is the key of proforma PF-2401/24, not the order of the same number saved above.
  EXPECT_EQ(Value("SELECT ID_PROFORMA FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2401"),
            "2404");
}

TEST_F(DetalheTest, TabsFollowCategoryAndType) {
  // The orders are opened one after another in one test on purpose: visibility set for one order
  // must be set again for the next, not carried over.
  Abre(2402, [](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_FALSE(d.TabLinhaProducao->TabVisible());  // 'IE'
    EXPECT_FALSE(d.tabOrdemCompra->TabVisible());
    for (vcl::TTabSheet* aba :
         {d.TabInvoices, d.TabFinanceiro, d.TabDocumento, d.TabDocsAnexos, d.tabOrdensPagamento}) {
      EXPECT_TRUE(aba->TabVisible()) << aba->Name();
    }
    EXPECT_TRUE(d.pnlTipo->Visible());
    // Category and type are shown for an existing order but cannot be changed, and the set of tabs
    // depends on them.
    EXPECT_FALSE(d.rgCategoria->Enabled());
    EXPECT_FALSE(d.rdgTipo->Enabled());
    EXPECT_EQ(d.PageControl1->ActivePage(), d.TabDados);
    EXPECT_EQ(d.PageControl2->ActivePage(), d.tabNegociacao);
    // Its market (Hong Kong) controls counter-marks.
    EXPECT_TRUE(d.tbContraMarca->TabVisible());
  });
  // An order without contract hides the contract tabs and the type panel;
  // after the 'IE' order the production tab stays hidden.
  Abre(2404, [](TF_OrdemVendaExportacaoDetalhe& d) {
    for (vcl::TTabSheet* aba :
         {d.TabInvoices, d.TabFinanceiro, d.TabDocumento, d.TabDocsAnexos, d.tabOrdensPagamento}) {
      EXPECT_FALSE(aba->TabVisible()) << aba->Name();
    }
    EXPECT_FALSE(d.pnlTipo->Visible());
    EXPECT_FALSE(d.TabLinhaProducao->TabVisible());
    EXPECT_FALSE(d.tbContraMarca->TabVisible());
  });
  Abre(2401, [](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_TRUE(d.TabLinhaProducao->TabVisible());  // 'ED'
    EXPECT_FALSE(d.tabOrdemCompra->TabVisible());
  });
  Abre(2403, [](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_TRUE(d.tabOrdemCompra->TabVisible());  // 'IC'
    EXPECT_FALSE(d.TabLinhaProducao->TabVisible());
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DetalheTest, InvoicesLoadOnTheirTabsFirstActivationPerShownOrder) {
  // Rows are added behind the open form, and the record count shows whether the tab read the table
  // again. It goes from 3 to 4 on the first visit, stays at 4 on the second although a fifth
  // invoice exists, and reaches 5 when the order is opened again.
  Abre(1001, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.Q_Invoice->RecordCount(), 3);  // loaded by the sale tab
    // The flag records the visit to the tab, not whether invoices are loaded: three are present
    // while it is still false.
    EXPECT_FALSE(d.abriuInvoice);
    Exec(
        "INSERT INTO NAVIR_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE)"
        " VALUES (599, 1001, 'EXP-1001/D')");
    d.PageControl1->UserPick("Invoices");
    EXPECT_TRUE(d.abriuInvoice);
    EXPECT_EQ(d.Q_Invoice->RecordCount(), 4);
    Exec(
        "INSERT INTO NAVIR_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE)"
        " VALUES (598, 1001, 'EXP-1001/E')");
    d.PageControl1->UserPick("Documentos Anexos");
    d.PageControl1->UserPick("Invoices");
    // The return to the tab must not query again, so the fifth invoice stays out until the next
    // opening.
    EXPECT_EQ(d.Q_Invoice->RecordCount(), 4);
  });
  // Shown again: loaded anew.
  Abre(1001, [](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_FALSE(d.abriuInvoice);
    d.PageControl1->UserPick("Invoices");
    EXPECT_EQ(d.Q_Invoice->RecordCount(), 5);
  });
}

TEST_F(DetalheTest, WithoutTheUpdateRightTheFormIsReadOnly) {
  // The right is withdrawn from the connected database user, since that is who the application
  // runs as.
  Exec("UPDATE NAVIR.USUARIO_PERMISSAO SET NO_UPDATE = 1 WHERE USUARIO = USER");
  Abre(2402, [](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_FALSE(d.B_Grava->Enabled());
    EXPECT_FALSE(d.B_Novo->Enabled());
    // Closing must stay possible, otherwise a user without the right could not leave the form.
    EXPECT_TRUE(d.B_Sair->Enabled());
  });
}

TEST_F(DetalheTest, AFailingNewSaveCreatesNothing) {
  // "&Novo" saves the current order before it starts another. With the description cleared that
  // save is refused, and the form must stay on order 2402 instead of moving to an empty one.
  Vai(2402);
  const std::string antes = Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA");
  Detalhe()
      .Run([&](vcl::TCustomForm&) { F("DESCRICAO").Clear(); })
      .Click("B_Novo")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_EQ(F("ID_ORDEM_VENDA").AsInteger(), 2402);
        T().Cancel();
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Warning,
                       "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.");
  Faz(Click("B_Altera"));
  // The count covers the whole table, so a new order under any key would show.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA"), antes);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DetalheTest, NewPostsAPendingDiscountEditBeforeTheNextOrder) {
  // The discount exists before the order opens, so the test changes a stored row and can look for
  // the new reason by its key.
  Exec(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_DESCONTO (ID_ORDEM_VENDA_DESCONTO, ID_ORDEM_VENDA,"
      " ID_INVOICE, SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_TAXA_CAMBIO, MOTIVO)"
      " VALUES (2791, 1001, 502, 2712, 300, 5.2, 'Avaria')");
  // Order 1001 releases its production to company 1, so it saves.
  Exec(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO,"
      " ID_ORDEM_VENDA, CODIGO_EMPRESA) VALUES (2492, 1001, 1)");
  Vai(1001);
  Detalhe()
      .Pick("PageControl1", "Financeiro")
      .Run([&](vcl::TCustomForm&) {
        // Left in edit without posting. Only the button's own handling can write it before the
        // form moves to the next order.
        D().Q_Desconto->Edit();
        D().Q_Desconto->FieldByName("MOTIVO").SetAsString("Avaria parcial");
      })
      .Click("B_Novo")
      .Run([&](vcl::TCustomForm&) {
        // The save went through and the form stands on a new order, which is then dropped so that
        // closing asks nothing.
        EXPECT_EQ(T().State(), db::dsInsert);
        EXPECT_NE(D().Q_Desconto->State(), db::dsEdit);
        T().Cancel();
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Value("SELECT MOTIVO FROM NAVIR_VEN.ORDEM_VENDA_DESCONTO"
                  " WHERE ID_ORDEM_VENDA_DESCONTO = 2791"),
            "Avaria parcial");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Opening an order and leaving it at once changes nothing of it, so
// "&Sair" asks nothing (the driver fails on any dialog) and the stored row
// stays as it was.
TEST_F(DetalheTest, AnUntouchedOrderClosesWithoutTheQuestion) {
  // The driver has no dialog to expect here, so a field changed just by opening one of these
  // orders would bring up the question and fail the test.
  for (int ordem : {3401, 4801, 2402}) {
    SCOPED_TRACE(ordem);
    Vai(ordem);
    const std::string antes = Linha(ordem);
    Detalhe().Click("B_Sair");
    Faz(Click("B_Altera"));
    EXPECT_EQ(Linha(ordem), antes);
    // Confirms that the script was used up, that is, the detail opened and was closed by its
    // button.
    EXPECT_FALSE(driver_.Pending());
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The form must stay usable after Cancel, so the invoices may not be closed before the question is
// answered. The second click on close asks nothing because the change was dropped in between, and
// only then are the invoices closed, as the last line checks.
TEST_F(DetalheTest, CancelOnTheCloseQuestionKeepsTheInvoicesOpen) {
  Vai(1002);
  Detalhe()
      .Type("DBEdit1", "Embarque avulso (alterado)")
      .Click("B_Sair")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_TRUE(form.Visible());
        EXPECT_TRUE(D().Q_Invoice->Active());
        T().Cancel();
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
      .Answer(vcl::mrCancel);
  Faz(Click("B_Altera"));
  EXPECT_FALSE(D().Q_Invoice->Active());
}

TEST_F(DetalheTest, DeletingAnOrderWithInvoicesDeletesNothing) {
  Vai(1002);
  driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
  Faz(Click("B_Exclui"));
  // The database refuses the delete because invoices still refer to the order. Fatal, because the
  // next line reads the first error.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("ORA-02292"), std::string::npos) << errors_[0];
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 1002"), "1");
  // The refused delete must not stay in the cache, where a later save would send it again, and the
  // order must be back in the list.
  EXPECT_FALSE(T().UpdatesPending());
  EXPECT_TRUE(T().Locate("ID_ORDEM_VENDA", db::Variant(1002.0)));
  // The expected error has been examined and is taken off the list.
  errors_.clear();
}

}  // namespace
}  // namespace orders::testing

namespace orders::testing {
namespace {

// An item row of order 2401 as the product dialog edits it: product 101
// (code "1010") has three labels of the order weighing 73.5 kg.
class ItemTest : public DetalheTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, as opening order 2401 at the end relies on it.
    DetalheTest::SetUp();
    item.FieldDefs().Add("CODIGO_PRODUTO", db::ftString, 20);
    item.FieldDefs().Add("TIPO_UNIDADE", db::ftString, 1);
    item.FieldDefs().Add("QUANTIDADE", db::ftFloat);
    // Creates the table in memory from the definitions above, so they must be complete by now.
    item.CreateDataSet();
    item.Append();
    item.FieldByName("CODIGO_PRODUTO").SetAsString("1010");
    item.FieldByName("TIPO_UNIDADE").SetAsString("P");
    item.FieldByName("QUANTIDADE").SetAsFloat(12000);
    // Posting makes 12 000 the stored quantity. The tests then edit this row, so a change can be
    // told from an unchanged value, and cancelling returns to it.
    item.Post();
    Vai(2401);
  }
  // Stands in for the product dialog's dataset, with only the fields these tests set. Nothing in
  // it reaches the database.
  db::TClientDataSet item;
};

TEST_F(ItemTest, AnItemQuantityBelowWhatWasProducedIsRefused) {
  // Hides the struct of the same name used by the header checks. It applies only within this test.
  struct Caso {
    const char* unidade;
    double quantidade;
    bool aceita;
  };
  // By weight the produced 73.5 kg count, by unit the 3 labels; an
  // unchanged quantity passes.
  for (const Caso& c : {Caso{"P", 70, false}, Caso{"P", 73.5, true}, Caso{"U", 2, false},
                        Caso{"U", 3, true}, Caso{"P", 12000, true}}) {
    SCOPED_TRACE(std::string(c.unidade) + std::to_string(c.quantidade));
    item.Edit();
    item.FieldByName("TIPO_UNIDADE").SetAsString(c.unidade);
    item.FieldByName("QUANTIDADE").SetAsFloat(c.quantidade);
    // The message is queued only for refusals, so an accepted quantity that brought up a dialog
    // would fail. It names the produced amount in the item's own unit, "73,5" by weight or "3" by
    // unit.
    if (!c.aceita) {
      driver_.ExpectDialog(
          DialogKind::Warning,
          std::string("Operação não Permitida! A Quantidade da Ordem de Venda não pode ser menor "
                      "que a produzida(") +
              (std::string(c.unidade) == "P" ? "73,5" : "3") + ")");
    }
    EXPECT_EQ(D().ValidaQuantidadeProduzida(item), c.aceita);
    // A refusal cancels the edit itself and leaves the row in browse. An accepted row stays in
    // edit for the caller to post, so the test cancels it and each case starts from 12 000 again.
    EXPECT_EQ(item.State(), c.aceita ? db::dsEdit : db::dsBrowse);
    if (c.aceita) item.Cancel();
    EXPECT_EQ(item.FieldByName("QUANTIDADE").AsFloat(), 12000);
  }
  // A new item is not checked.
  item.Append();
  item.FieldByName("CODIGO_PRODUTO").SetAsString("1010");
  item.FieldByName("QUANTIDADE").SetAsFloat(1);
  // Accepted with quantity 1, although three labels of the product exist.
  EXPECT_TRUE(D().ValidaQuantidadeProduzida(item));
}

TEST_F(ItemTest, ALabelMovedInFromAnotherOrderCountsAsProduced) {
  // A fourth label of the item's production, its own order key that of
  // order 2402 (a label transfer): 73.5 + 26.5 kg produced.
  Exec(
      "INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF, PESO, ID_ORDEM_VENDA,"
      " ID_TABELA_PCP) VALUES (2491, '1234', 26.5, 2402, 2401)");
  // The row still has the unit P from the set-up, so the comparison is by weight: 99 is below 100
  // and refused. Counting only labels that carry this order's own key would give 73.5 and let it
  // pass.
  item.Edit();
  item.FieldByName("QUANTIDADE").SetAsFloat(99);
  driver_.ExpectDialog(DialogKind::Warning,
                       "Operação não Permitida! A Quantidade da Ordem de Venda não pode ser menor "
                       "que a produzida(100)");
  EXPECT_FALSE(D().ValidaQuantidadeProduzida(item));
}

TEST_F(ItemTest, ExcluiDistribuicaoProducaoDeletesOnlyThatCompanysRows) {
  // Gives company 2 a row beside the existing one of company 1, so that deleting by order alone
  // would be noticed.
  Exec(
      "INSERT INTO NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO (ID_ITEM_DISTRIBUICAO_PRODUCAO,"
      " ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, CODIGO_EMPRESA)"
      " VALUES (2498, 2401, 102, 80, 2)");
  EXPECT_TRUE(D().ExcluiDistribuicaoProducao(2401, 1));
  // Company 1's row for product 101 is gone, and company 2's row for 102 remains.
  EXPECT_EQ(Value("SELECT LISTAGG(CODIGO_EMPRESA || ':' || SEQUENCIAL_PRODUTO, ',') WITHIN GROUP"
                  " (ORDER BY 1) FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO"
                  " WHERE ID_ORDEM_VENDA = 2401"),
            "2:102");
}

}  // namespace
}  // namespace orders::testing

namespace orders::testing {
namespace {

TEST_F(DetalheTest, TheParametersOfTheCompanyAndOfItsHeadOffice) {
  // Emptied so that the defaults become visible. The two switches must read "0" rather than null,
  // and the missing number mask an empty text.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET ATIVA_VENDA_FINS_EXPORTACAO = NULL,"
      " PERMITE_VINC_CONTRATO_INVOICE = NULL, MASCARA_NUMERO_SD = NULL WHERE CODIGO_EMPRESA = 2");
  Abre(2406, [](TF_OrdemVendaExportacaoDetalhe& d) {
    db::TQuery& p = *d.Q_ParametroExportacao;
    EXPECT_EQ(p.FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
    EXPECT_EQ(p.FieldByName("ATIVA_VENDA_FINS_EXPORTACAO").AsString(), "0");
    EXPECT_EQ(p.FieldByName("PERMITE_VINC_CONTRATO_INVOICE").AsString(), "0");
    // Not touched by the update above, so it shows that the company's own values still come
    // through beside the defaults.
    EXPECT_EQ(p.FieldByName("MASCARA_CONTRATO_CAMBIO").AsString(), "999999999-9;1;_;0");
    EXPECT_EQ(p.FieldByName("MASCARA_NUMERO_SD").AsString(), "");
    // Company 2 is a branch of company 1, whose numbering it uses.
    EXPECT_EQ(d.empresaMatriz, 1);
    // Two parameter rows are open at once, that of the order's company and that of its head
    // office. Fatal, because reading a field needs the second query open.
    ASSERT_TRUE(d.Q_ParametroMatriz->Active());
    EXPECT_EQ(d.Q_ParametroMatriz->FieldByName("MASCARA_NUMERO_INVOICE").AsString(), "9999/99;1;_");
  });
}

}  // namespace
}  // namespace orders::testing

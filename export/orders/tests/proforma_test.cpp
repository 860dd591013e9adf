// The order's proforma on the demo proformas of company 1: the refusals of
// the proforma exit with their texts, the order in production, the valid
// proforma's header data, locks and producing companies, the search and
// its F3, the company's and category's rules, the pre-payment choice, the
// replacement of the items on save, and the exchange check of a container.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "U_PesquisaGlobal5.h"
#include "db/client_dataset.h"
#include "ordem_fixture.h"
#include "rtl/exceptions.h"
#include "vcl_test_support.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

const char* const kNaoLocalizada =
    "Atenção! Proforma não localizada no Sistema ou relacionada a uma Ordem de Venda! Por favor, "
    "verifique!";

class ProformaTest : public OrdemTest {
 protected:
  // Opens order `ordem` for change; `passos` drives the detail form, which
  // is then left without saving.
  void Abre(int ordem, const std::function<void(vcl::ScriptedDriver::Expectation&)>& passos) {
    Vai(ordem);
    auto& e = Detalhe();
    e.Run([&](vcl::TCustomForm&) { T().Edit(); });
    passos(e);
    e.Run([&](vcl::TCustomForm&) {
       if (T().State() == db::dsEdit) T().Cancel();
     }).Click("B_Sair");
    Faz(Click("B_Altera"));
    EXPECT_EQ(errors_, std::vector<std::string>{});
  }
  // Types `numero` into the proforma edit and leaves it.
  static void Digita(vcl::ScriptedDriver::Expectation& e, const char* numero) {
    if (*numero != '\0') {
      e.Type("edtProforma", numero);
    } else {
      e.Focus("edtProforma").Run([](vcl::TCustomForm& form) {
        vcl::FindRequired<vcl::TDBEdit>(form, "edtProforma")->SetText("");
      });
    }
    e.Focus("DBEdit2");
  }
  // Whether the header fields a proforma fills are all locked (read-only in
  // the button-face colour, search disabled) or all open.
  void Travado(bool trava) {
    TF_OrdemVendaExportacaoDetalhe& d = D();
    const std::pair<vcl::TDBEdit*, vcl::TSpeedButton*> campos[] = {
        {d.DBEdit11, d.b_moeda},
        {d.DBEdit4, d.b_cliente},
        {d.DBEdit6, d.b_pais},
        {d.edtPortoDestino, d.btnPortoDestino},
        {d.DBEdit10, d.b_FormaPagamento},
        {d.DBEdit8, d.b_incoterms}};
    for (const auto& [edit, botao] : campos) {
      SCOPED_TRACE(edit->Name());
      EXPECT_EQ(edit->ReadOnly(), trava);
      EXPECT_EQ(edit->Color(), trava ? vcl::clBtnFace : vcl::clWindow);
      EXPECT_EQ(botao->Enabled(), !trava);
    }
    // The items: changed only, in the grid and in the product dialog.
    const vcl::TcxGridDBTableView::Options& grade = d.DTVProduto->OptionsData();
    EXPECT_EQ(grade.new_item_row, !trava);
    EXPECT_EQ(grade.inserting, !trava);
    EXPECT_EQ(grade.editing, !trava);
    EXPECT_EQ(grade.deleting, !trava);
    EXPECT_EQ(d.b_AdicionaProduto->Enabled(), !trava);
    EXPECT_EQ(d.b_ExcluiProduto->Enabled(), !trava);
    EXPECT_EQ(d.btnCopiar->Enabled(), !trava);
    EXPECT_TRUE(d.SpeedButton8->Enabled());
    auto* produto = d.dlgProduto.Get();
    ASSERT_NE(produto, nullptr);
    EXPECT_EQ(produto->DBEdit3->ReadOnly(), trava);  // quantity
    EXPECT_EQ(produto->DBEdit4->ReadOnly(), trava);  // FOB price, in PanelUnitFOB
    EXPECT_EQ(produto->DBEdit2->ReadOnly(), trava);  // sale price
    EXPECT_EQ(produto->SpeedButton1->Enabled(), !trava);
    EXPECT_EQ(produto->DBRadioGroup1->Enabled(), !trava);
  }
};

TEST_F(ProformaTest, EachRefusedProformaWarnsAndLeavesTheOrderWithoutProforma) {
  struct Caso {
    const char* numero;
    const char* texto;
  };
  const Caso casos[] = {
      {"PF-2651/26", kNaoLocalizada},  // no destination country
      {"PF-2652/26", kNaoLocalizada},  // the proforma of order 2651
      {"PF-2653/26", kNaoLocalizada},  // a further proforma of order 2650
      {"PF-2662/26", kNaoLocalizada},  // SITUACAO 'A'
      {"PF-9999/26", kNaoLocalizada},
      {"PF-2654/26",
       "Atenção! Código do Importador não informado na Proforma! Regularize o Cadastro da "
       "Proforma antes de prosseguir."},
      {"PF-2655/26",
       "Atenção! Não existem Itens Cadastrados na Proforma! Regularize o Cadastro da Proforma "
       "antes de prosseguir."},
      // Every item without product: not taken for a proforma without items.
      {"PF-2656/26",
       "Atenção! Existem Itens Cadastrados na Proforma com Código do Produto vazio ! Regularize o "
       "Cadastro da Proforma antes de prosseguir."},
      {"PF-2657/26",
       "Atenção! Deve ser informado a(s) empresa(s) produção na aba Produção! Regularize o "
       "Cadastro da Proforma antes de prosseguir."},
      {"PF-2658/26",
       "A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se "
       "encontra Aprovada! Por favor, verifique!"},
      {"PF-2659/26",
       "A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se "
       "encontra Regularizada! Por favor, verifique!"},
  };
  Abre(2653, [&](vcl::ScriptedDriver::Expectation& e) {
    for (const Caso& c : casos) {
      Digita(e, c.numero);
      driver_.ExpectDialog(DialogKind::Warning, c.texto);
      e.Run([&, c](vcl::TCustomForm& form) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(Campos({"NUMERO_PROFORMA", "ID_PROFORMA", "IMPORTADOR_PROFORMA"}), "||");
        EXPECT_EQ(D().numeroProformaOld, "PF-2660/26");
        ASSERT_NE(form.ActiveControl(), nullptr);
        EXPECT_EQ(form.ActiveControl()->Name(), "edtProforma");
        // The header keeps the previous proforma's data.
        EXPECT_EQ(Campos({"CODIGO_MOEDA", "CODIGO_CLIENTE"}), "1|2651");
      });
    }
  });
  // Nothing reached the database.
  EXPECT_EQ(Value("SELECT ID_PROFORMA FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2653"),
            "2660");
}

TEST_F(ProformaTest, WithoutTheWorkflowAPendingApprovalIsNoRefusal) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_WORKFLOW_PROFORMA = 0"
      " WHERE CODIGO_EMPRESA = 1");
  Abre(2653, [&](vcl::ScriptedDriver::Expectation& e) {
    Digita(e, "PF-2658/26");
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"NUMERO_PROFORMA", "ID_PROFORMA"}), "PF-2658/26|2658");
      EXPECT_FALSE(D().vUtilizaAprovacaoWorkflow);
    });
  });
}

TEST_F(ProformaTest, AnOrderInProductionKeepsItsProforma) {
  Abre(2652, [&](vcl::ScriptedDriver::Expectation& e) {
    Digita(e, "PF-2650/26");
    driver_.ExpectDialog(DialogKind::Warning,
                         "Operação não Permitida! Não é possível alterar a Proforma, pois a "
                         "Ordem de Venda já está relacionada a uma Ordem de Produção.");
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(Campos({"NUMERO_PROFORMA", "ID_PROFORMA"}), "PF-2661/26|2661");
      EXPECT_EQ(form.ActiveControl()->Name(), "edtProforma");
    });
  });
}

TEST_F(ProformaTest, TheValidProformaFillsAndLocksTheHeaderAndHasTheProducingCompaniesRebuilt) {
  Abre(2653, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm&) {
      Travado(true);
      D().abriuProdutosInvoice = true;
    });
    Digita(e, "PF-2650/26");
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"ID_PROFORMA", "IMPORTADOR_PROFORMA", "PRE_PAGAMENTO"}),
                "2650|Sakura Meat Imports KK|F");
      EXPECT_EQ(
          Campos({"CODIGO_MOEDA", "DESCRICAO_MOEDA", "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE"}),
          "2|Dólar Americano|2650|Sakura Meat Imports KK");
      // The country's exit proposed China's market.
      EXPECT_EQ(Campos({"CODIGO_PAIS", "DESCRICAO_PAIS", "ID_DESTINO_ABATE", "PORTO_DESTINO",
                        "DESCRICAO_PORTO"}),
                "160|China|2401|1|Xangai");
      EXPECT_EQ(Campos({"CODIGO_FORMA_PAGAMENTO", "DESCRICAO_FORMA_PAGAMENTO", "CODIGO_INCOTERMS",
                        "DESCRICAO_INCOTERMS"}),
                "CAD|Cash against documents|CFR|Cost and Freight");
      Travado(true);
      EXPECT_EQ(D().numeroProformaOld, "PF-2650/26");
      EXPECT_FALSE(D().abriuProdutosInvoice);
      // Company 1 produces the new proforma: its row waits for the order's
      // save, which writes it.
      const char* const linhas =
          "SELECT LISTAGG(CODIGO_EMPRESA || '/' || NVL(ID_LINHA_PRODUCAO, 0), ',')"
          " WITHIN GROUP (ORDER BY CODIGO_EMPRESA)"
          " FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = 2653";
      EXPECT_EQ(Value(linhas), "2/0");
      EXPECT_EQ(D().empresasProducaoProforma.AsString(), "2650");
      D().GravaEmpresasProducao();
      EXPECT_EQ(Value(linhas), "1/0");
      EXPECT_TRUE(D().empresasProducaoProforma.IsNullOrEmpty());
    });
    // Emptying the number unlinks the proforma and opens the fields.
    Digita(e, "");
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"NUMERO_PROFORMA", "ID_PROFORMA", "IMPORTADOR_PROFORMA"}), "||");
      EXPECT_EQ(D().numeroProformaOld, "");
      Travado(false);
    });
  });
}

TEST_F(ProformaTest, TheSearchOffersOnlyEligibleProformasTheOrdersOwnIncluded) {
  Abre(2653, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Focus("edtProforma").Key("F3");
    // Offered: valid, approved and regularized proformas no other order
    // names; PF-2660/26, the order's own, although order 2650 names it too.
    // Refusals the exit finds later (no country, importer, items or
    // producing company) are offered.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(1, 2),
                    "PF-2650/26=Sakura Meat Imports KK,PF-2651/26=Sakura Meat Imports KK,"
                    "PF-2654/26=Importador Avulso Ltda,PF-2655/26=Sakura Meat Imports KK,"
                    "PF-2656/26=Sakura Meat Imports KK,PF-2657/26=Sakura Meat Imports KK,"
                    "PF-2660/26=Andes Carnes SpA");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Proforma");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
        })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    // The chosen number runs the exit; leaving the edit then runs nothing.
    e.Focus("DBEdit2").Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"NUMERO_PROFORMA", "ID_PROFORMA", "CODIGO_CLIENTE"}),
                "PF-2650/26|2650|2650");
    });
  });
}

TEST_F(ProformaTest, TheProformaIsOpenOnlyToContractOrdersOfACompanyWithProformas) {
  struct Caso {
    int ordem;
    bool aberta;
    bool distribui;  // the company's DISTRIBUI_PRODUCAO_ENCOMENDADA is 1
  };
  // The production grid's "Liberado" is read-only exactly where the proforma
  // is open and the company distributes ordered production.
  auto liberado_fixo = [this] {
    return D().cxGrdProducaoDBTV->GetColumnByFieldName("LIBERADO")->Properties().ReadOnly();
  };
  // 2404: company 1 without contract; 2406: company 2, without proformas.
  for (const Caso& c : {Caso{2653, true, false}, Caso{2653, true, true}, Caso{2404, false, true},
                        Caso{2406, false, true}}) {
    SCOPED_TRACE(std::to_string(c.ordem) + (c.distribui ? " distributing" : ""));
    Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET DISTRIBUI_PRODUCAO_ENCOMENDADA = " +
         std::string(c.distribui ? "1" : "0") + " WHERE CODIGO_EMPRESA IN (1, 2)");
    Abre(c.ordem, [&](vcl::ScriptedDriver::Expectation& e) {
      e.Run([&, c](vcl::TCustomForm&) {
        EXPECT_EQ(D().edtProforma->ReadOnly(), !c.aberta);
        EXPECT_EQ(D().edtProforma->Color(), c.aberta ? vcl::clWindow : vcl::clBtnFace);
        EXPECT_EQ(D().btnProforma->Enabled(), c.aberta);
        EXPECT_EQ(D().obrigaInformarProforma, c.aberta);
        EXPECT_EQ(liberado_fixo(), c.aberta && c.distribui);
      });
      // F3 on a locked proforma edit opens no search.
      if (!c.aberta) e.Focus("edtProforma").Key("F3");
    });
  }
  // An order in edit that leaves the category with contract loses its
  // proforma, and its producing companies are released freely again.
  Abre(2653, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm&) {
      ASSERT_TRUE(liberado_fixo());
      F("CATEGORIA").SetAsString("S");
      D().buscaParametrosExp();
      EXPECT_EQ(Campos({"NUMERO_PROFORMA", "ID_PROFORMA", "IMPORTADOR_PROFORMA"}), "||");
      EXPECT_FALSE(D().obrigaInformarProforma);
      EXPECT_FALSE(liberado_fixo());
    });
  });
}

TEST_F(ProformaTest, ThePrePaymentChoiceFollowsTheTermsAdvance) {
  Exec(
      "UPDATE NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO SET PERCENTUAL_ADIANTAMENTO = 30"
      " WHERE CODIGO_FORMA_PAGAMENTO = 'ADV'");
  Exec(
      "UPDATE NAVIR_VEN.ORDEM_VENDA SET ID_FORMA_PAGAMENTO_EXPORTACAO = 2402"
      " WHERE ID_ORDEM_VENDA = 2404");
  struct Caso {
    const char* forma;
    bool habilitado;
  };
  // Order 2404 has no proforma.
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm&) { EXPECT_TRUE(D().rgPrePagamento->Enabled()); });
    e.Pick("PageControl2", "Condições");
    for (const Caso& c : {Caso{"CAD", false}, Caso{"ADV", true}, Caso{"", false}}) {
      if (*c.forma != '\0') {
        e.Type("DBEdit10", c.forma);
      } else {
        e.Focus("DBEdit10").Run([](vcl::TCustomForm& form) {
          vcl::FindRequired<vcl::TDBEdit>(form, "DBEdit10")->SetText("");
        });
      }
      e.Focus("DBEdit9").Run([&, c](vcl::TCustomForm&) {
        EXPECT_EQ(D().rgPrePagamento->Enabled(), c.habilitado) << c.forma;
      });
    }
  });
  // Order 2653's term has an advance, but the order has a proforma.
  Abre(2653, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(F("CODIGO_FORMA_PAGAMENTO").AsString(), "ADV");
      EXPECT_FALSE(D().rgPrePagamento->Enabled());
    });
  });
}

class CambioTest : public vcl::testing::VclTest {};

TEST_F(CambioTest, NegotiatedExchangeNeedsTheDateAndTheRate) {
  db::TClientDataSet container;
  container.FieldDefs().Add("CAMBIO", db::ftString, 1);
  container.FieldDefs().Add("DATA_TAXA_CAMBIO", db::ftDateTime);
  container.FieldDefs().Add("VALOR_TAXA_CAMBIO", db::ftFloat);
  container.CreateDataSet();
  struct Caso {
    const char* cambio;
    bool data;
    bool taxa;  // with the rate `valor`
    double valor;
    bool recusa;
  };
  const Caso casos[] = {
      {"N", false, true, 5.1, true}, {"N", true, true, 0, true},   {"N", true, false, 0, true},
      {"N", true, true, 5.1, false}, {"P", false, true, 0, false}, {"", false, false, 0, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.cambio) + (c.data ? " date " : " no date ") +
                 (c.taxa ? std::to_string(c.valor) : "no rate"));
    container.Append();
    container.FieldByName("CAMBIO").SetAsString(c.cambio);
    if (c.data) container.FieldByName("DATA_TAXA_CAMBIO").SetAsFloat(45400);
    if (c.taxa) container.FieldByName("VALOR_TAXA_CAMBIO").SetAsFloat(c.valor);
    if (c.recusa) {
      driver_.ExpectDialog(DialogKind::Warning,
                           "Atenção!  Para câmbio negociado é obrigatório informar a data e o "
                           "valor do câmbio! Por favor, verifique!");
      EXPECT_THROW(TF_OrdemVendaExportacaoDetalhe::validaCambio(container), rtl::EAbort);
    } else {
      EXPECT_NO_THROW(TF_OrdemVendaExportacaoDetalhe::validaCambio(container));
    }
    container.Cancel();
  }
}

}  // namespace
}  // namespace orders::testing

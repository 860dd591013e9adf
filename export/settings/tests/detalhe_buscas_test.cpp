// The lookups of the export parameters' record form on the demo database:
// a known code typed and left shows its description; an unknown one shows
// its message and keeps the focus; each search opens the dialog with its
// statement, result column, default column and operator, and a choice
// fills the field and runs its exit. Also the ledger checks that the exits
// and searches of the commitment and cost object run.
#include <gtest/gtest.h>

#include "U_PesquisaGlobal5.h"
#include "parametro_fixture.h"

namespace settings::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

class BuscasTest : public ParametroTest {
 protected:
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  // Company 1 with every group of lookups in use.
  void Prepara() {
    Exec(
        "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET ATIVA_CONTROLE_FINANCEIRO_OP = 1, "
        "UTILIZA_INTEGRACAO_OSGT = 1, INTEGRACAO_API_OSGT = 1, ID_INTEGRACAO_RECURSO_PARCEIRO = 1 "
        "WHERE CODIGO_EMPRESA = 1");
    Lista();
    ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(1.0)));
  }
  // Reveals the tab of `nome` and types `texto` into it.
  static void Digita(vcl::ScriptedDriver::Expectation& e, const char* aba, const char* nome,
                     const char* texto) {
    if (std::string(aba) == "Thomson Reuters") {
      e.Pick("PageControl1", "Integração");
    } else {
      e.Pick("PageControl1", aba);
    }
    e.Type(nome, texto);
  }
  std::string Sql() const { return F_PesquisaGlobal5->Query->SQL().Text(); }
  // The value the dialog's statement ran with for param `nome`.
  std::string Bind(const char* nome) const {
    return F_PesquisaGlobal5->Query->ParamByName(nome).AsString();
  }
};

TEST_F(BuscasTest, AKnownCodeTypedAndLeftShowsItsDescription) {
  struct Caso {
    const char* aba;
    const char* edit;
    const char* texto;
    // Columns and the values they take, joined by '|'.
    std::vector<const char*> campos;
    const char* valores;
  };
  const std::vector<Caso> casos = {
      {"Geral", "DBEdit15", "MI", {"DESCRICAO_EQUIPE_VENDA"}, "Mercado Interno"},
      {"Financeiro", "DBEdit2", "DP", {"DESCRICAO_ESPECIE_TITULO"}, "Duplicata"},
      {"Financeiro",
       "DBE_ProvisaoCC",
       "2101",
       {"CONTA_CONTABIL_PROVISAO", "DESC_CC_PROVISAO"},
       "7|Provisão de Despesas"},
      {"Financeiro",
       "DBE_ProvisaoHistorico",
       "200",
       {"HISTORICO_PROVISAO", "DESC_HISTORICO_PROVISAO"},
       "2|Despesas de Frete"},
      {"Faturamento",
       "DBEdit16",
       "2",
       {"DESC_INSTRUCAO_VENC_ORIGINAL"},
       "Vencimento original pelo BL"},
      {"Remessa Armazenagem", "DBEdit7", "1", {"DESCRICAO_CATEGORIA_PEDIDO"}, "Exportação"},
      {"Remessa Armazenagem",
       "DBEdit8",
       "10",
       {"SEQUENCIAL_TABELA_PRECO", "DESCRICAO_TABELA_PRECO"},
       "1|Tabela de Exportação"},
      {"Remessa Armazenagem",
       "DBEdit9",
       "60D",
       {"SEQUENCIAL_CONDICAO_PAGAMENTO", "DESCRICAO_CONDICAO_PAGAMENTO"},
       "2|60 dias"},
      {"Remessa Armazenagem", "DBEdit10", "1", {"DESCRICAO_ESPECIE_COBRANCA"}, "Cobrança Bancária"},
      {"Container",
       "DBEdit20",
       "2",
       {"DESC_OCORRENCIA_VENC_ORIGINAL"},
       "Vencimento original do frete"},
      {"Proforma", "edtAutoTexto", "1", {"DESC_AUTO_TEXTO"}, "Fechamento de Proforma"},
      {"Comissão", "DBEdit24", "1", {"RAZAO_SOCIAL"}, "Agência Marítima Oceânica Ltda"},
      {"Contrato Câmbio",
       "DBEEspecieTitulo",
       "cc",
       {"ESPECIE_TITULO_PAGAR", "DESC_ESP_PAGAR"},
       "3|Contrato de Câmbio"},
      {"Contrato Câmbio",
       "edtTipoBaixaContratoCambio",
       "2",
       {"DESC_BAIXA_PAG_CONTRATO_CAMBIO"},
       "Pagamento de Contrato de Câmbio"},
      {"Contrato Câmbio",
       "edtContaPagDesconto",
       "4102",
       {"DESCRICAO_PAG_DESCONTO"},
       "Variação Cambial Passiva"},
      {"Contrato Câmbio", "edtAcc", "11", {"HISTORICO_ACC_DESC"}, "Adiantamento de Cliente"},
      {"Thomson Reuters", "edtCodigoAPI", "1", {"DESC_API"}, "OSGT Thomson Reuters"},
      {"Ordem Pagamento",
       "dbeTipoBaixaInvoiceSaldo",
       "3",
       {"DESC_BAIXA_OP"},
       "Negociação de Saldo"},
      {"Ordem Pagamento",
       "dbeHistoricoInvoiceAdiantamento",
       "11",
       {"HISTORICO_DESC_OP_ADIANT", "ESPECIE_MOVIMENTO_ADIANTAMENTO"},
       "Adiantamento de Cliente|CI"},
  };
  Prepara();
  auto& e = Detalhe();
  for (const Caso& c : casos) {
    Digita(e, c.aba, c.edit, c.texto);
    e.Focus("DBEdit1");  // leaves the field
    e.Run([&, c](vcl::TCustomForm&) {
      std::string valores;
      for (const char* campo : c.campos)
        valores += (valores.empty() ? "" : "|") + F(campo).AsString();
      EXPECT_EQ(valores, c.valores) << c.edit;
    });
  }
  e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(BuscasTest, AnUnknownCodeShowsItsTextAndKeepsTheFocus) {
  struct Caso {
    const char* aba;
    const char* edit;
    const char* texto;
    DialogKind kind;
    const char* mensagem;
  };
  const std::vector<Caso> casos = {
      {"Financeiro", "DBE_ProvisaoCC", "9999", DialogKind::Error,
       "Conta Contábil não localizada. Por favor, verifique!"},
      {"Financeiro", "DBE_ProvisaoHistorico", "999", DialogKind::Error,
       "Histórico não encontrado. Por favor, verifique!"},
      {"Contrato Câmbio", "DBEEspecieTitulo", "XX", DialogKind::Error,
       "Código não encontrado, por favor verifique!"},
      // An automatic text of another notification process.
      {"Proforma", "edtAutoTexto", "3", DialogKind::Warning,
       "ATENÇÃO! Auto Texto não localizado. Por favor verifique."},
      {"Thomson Reuters", "edtCodigoAPI", "9", DialogKind::Warning,
       "ATENÇÃO! API não localizada. Por favor verifique."},
      {"Thomson Reuters", "edtCodigoParceiros", "9", DialogKind::Warning,
       "ATENÇÃO! Integração não localizada. Por favor verifique."},
      // A settlement type of another kind; a history without undefined credit.
      {"Ordem Pagamento", "dbeTipoBaixaInvoiceSaldo", "4", DialogKind::Error,
       "Código não encontrado, por favor verifique!"},
      {"Ordem Pagamento", "dbeHistoricoInvoiceAdiantamento", "10", DialogKind::Error,
       "Código não encontrado, por favor verifique!"},
  };
  Prepara();
  auto& e = Detalhe();
  for (const Caso& c : casos) {
    Digita(e, c.aba, c.edit, c.texto);
    e.Focus("DBEdit1");
    driver_.ExpectDialog(c.kind, c.mensagem);
    e.Run([&, c](vcl::TCustomForm& form) {
      ASSERT_NE(form.ActiveControl(), nullptr);
      EXPECT_EQ(form.ActiveControl()->Name(), c.edit);
      // The user empties the field to go on.
      vcl::FindRequired<vcl::TDBEdit>(form, c.edit)->SetText("");
    });
    e.Focus("DBEdit1");
  }
  e.Run([&](vcl::TCustomForm&) {
     // Nothing was saved on the way, the cleared codes cleared their columns.
     EXPECT_TRUE(F("ESPECIE_TITULO_PAGAR").IsNull());
     EXPECT_TRUE(F("DESC_API").IsNull());
     T().Cancel();
   }).Click("B_Sair");
  const std::string antes = Linha(1);
  Faz(Click("B_Altera"));
  EXPECT_EQ(Linha(1), antes);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// A company whose price tables are its own finds only its own: the exit's
// condition binds the row's company (table 30 is company 1's, 20 company
// 2's, 10 central; central tables, each found, are in the test above).
TEST_F(BuscasTest, ADecentralisedCompanysPriceTableExitFindsOnlyItsOwnTables) {
  Exec(
      "INSERT INTO NAVIR_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO,"
      " CODIGO_EMPRESA) VALUES (30, 30, 'Tabela da Matriz', 1)");
  Exec("UPDATE NAVIR_VEN.PARAMETROS SET TABELA_PRECO_DESCENTRALIZADA = 1 WHERE CODIGO_EMPRESA = 1");
  Prepara();
  auto& e = Detalhe();
  for (const auto& [tabela, valores] :
       {std::pair{"30", "30|Tabela da Matriz"}, std::pair{"20", "|"}, std::pair{"10", "|"}}) {
    Digita(e, "Remessa Armazenagem", "DBEdit8", tabela);
    e.Focus("DBEdit1");
    e.Run([&, tabela, valores](vcl::TCustomForm&) {
      EXPECT_EQ(
          F("SEQUENCIAL_TABELA_PRECO").AsString() + "|" + F("DESCRICAO_TABELA_PRECO").AsString(),
          valores)
          << tabela;
    });
  }
  e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(BuscasTest, AnUnknownVariationAccountWarnsAndLetsTheUserGoOn) {
  Prepara();
  auto& e = Detalhe();
  driver_.ExpectDialog(DialogKind::Warning, "Conta não cadastrada para esta empresa!");
  e.Pick("PageControl1", "Contrato Câmbio")
      .Type("edtContaRecAcrescimo", "9999")
      .Focus("edtContaRecDesconto")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.ActiveControl()->Name(), "edtContaRecDesconto");
        EXPECT_TRUE(F("DESCRICAO_REC_ACRESCIMO").IsNull());
        T().Cancel();
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
}

TEST_F(BuscasTest, EachSearchOpensWithItsStatementColumnsAndOperatorAndAChoiceRunsTheExit) {
  struct Caso {
    const char* aba;
    const char* edit;
    // "button" clicks the field's search button, "F3" presses F3 in the field.
    const char* como;
    const char* botao;
    std::vector<const char*> trechos;  // parts of the statement
    const char* coluna;                // default column shown
    const char* operador;
    // The title clicked to sort the rows before the choice, for a statement
    // without an ORDER BY (its rows come in no set order); nullptr keeps the
    // statement's order.
    const char* titulo;
    const char* linha;  // the row chosen
    const char* campo;  // what the choice and the exit wrote
    const char* valor;
    // The values bound to the statement's params, by name.
    std::vector<std::pair<const char*, const char*>> binds = {};
  };
  const std::vector<Caso> casos = {
      {"Geral",
       "DBEdit1",
       "F3",
       "b_empresa",
       {"SELECT /*PRG# 7307*/ razao_social \"Razão Social\", codigo_empresa \"Código\""},
       "Razão Social",
       "Contendo",
       "Código",
       "row 1",
       "RAZAO_SOCIAL_EMPRESA",
       "Frigorífico Demonstração Ltda"},
      {"Remessa Armazenagem",
       "DBEdit9",
       "button",
       "b_condicao_pagamento",
       {"/*PRG# 7307*/", "NAVIR_VEN.CONDICAO_PAGAMENTO"},
       "DESCRICAO",
       "Contendo",
       "Condição Pagamento",
       "row 2",
       "SEQUENCIAL_CONDICAO_PAGAMENTO",
       "2"},
      // Central price tables: all of them.
      {"Remessa Armazenagem",
       "DBEdit8",
       "F3",
       "b_tabela_preco",
       {"FROM NAVIR_VEN.TABELA_PRECO"},
       "Descrição",
       "Contendo",
       "Tabela",
       "row 2",
       "DESCRICAO_TABELA_PRECO",
       "Tabela da Filial Sul"},
      {"Comissão",
       "DBEdit24",
       "button",
       "b_agente_padrao",
       {"SELECT /*PRG#270*/ codigo_representante \"Código\"", "ORDER BY razao_social"},
       "Nome",
       "Iniciado",
       nullptr,
       "row 1",
       "RAZAO_SOCIAL",
       "Agência Marítima Oceânica Ltda"},
      {"Proforma",
       "edtAutoTexto",
       "F3",
       "b_edtAutoTexto",
       {"SELECT /*PRG #4773*/ ID_AUTO_TEXTO", "WHERE ID_PROCESSO_NOTIFICACAO = 4"},
       "Descrição",
       "Finalizado",
       nullptr,
       "row 2",
       "DESC_AUTO_TEXTO",
       "Aceite WEB da Proforma"},
      {"Contrato Câmbio",
       "edtContaRecAcrescimo",
       "F3",
       "b_edtContaRecAcrescimo",
       {"(C.CODIGO_EMPRESA = :empresa OR", "POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"},
       "Conta Contábil",
       "Iniciado",
       "Conta Contábil",
       "row 4",
       "CONTA_REC_ACRESCIMO",
       "3101",
       {{"empresa", "1"}}},
      {"Contrato Câmbio",
       "edtAce",
       "button",
       "b_edtAce",
       {"FROM NAVIR_FIN.HISTORICO_BANCARIO ORDER BY"},
       "Descrição",
       "Iniciado",
       nullptr,
       "row 1",
       "HISTORICO_ACE_DESC",
       "Liberação de Câmbio"},
      // The provision account: the head company's, id and number written.
      {"Financeiro",
       "DBE_ProvisaoCC",
       "button",
       "b_DBE_ProvisaoCC",
       {"FROM NAVIR_FIS.CONTA_CONTABIL WHERE CODIGO_EMPRESA = :matriz"},
       "Conta Contábil",
       "Iniciado",
       "Conta Contábil",
       "row 3",
       "CONTA_CONTABIL_PROVISAO",
       "7",
       {{"matriz", "1"}}},
      // A payment-order history brings its species.
      {"Ordem Pagamento",
       "dbeHistoricoInvoiceSaldo",
       "F3",
       "b_dbeHistoricoInvoiceSaldo",
       {"E.TIPO = 'C'", "ORDER BY H.CODIGO_HISTORICO_BANCARIO"},
       "Descrição",
       "Iniciado",
       nullptr,
       "row 2",
       "ESPECIE_MOVIMENTO_SALDO",
       "CI"},
      {"Thomson Reuters",
       "edtCodigoParceiros",
       "button",
       "b_edtCodigoParceiros",
       {"SELECT /*PRG# 7307*/ id_integracao_recurso", "WHERE id_integracao_api = :api ORDER BY"},
       "API",
       "Finalizado",
       nullptr,
       "row 1",
       "NOME_RECURSO",
       "Parceiros OSGT",
       {{"api", "1"}}},
  };
  Prepara();
  auto& e = Detalhe();
  for (const Caso& c : casos) {
    // What the choice writes is not there before.
    e.Run([&, c](vcl::TCustomForm&) { T().FieldByName(c.campo).Clear(); });
    if (std::string(c.aba) == "Thomson Reuters") {
      e.Pick("PageControl1", "Integração");
    } else {
      e.Pick("PageControl1", c.aba);
    }
    if (std::string(c.como) == "F3") {
      e.Focus(c.edit).Key("F3");
    } else {
      e.Click(c.botao);
    }
    auto& dialogo = driver_.ExpectForm("F_PesquisaGlobal5").Run([&, c](vcl::TCustomForm&) {
      for (const char* trecho : c.trechos) {
        EXPECT_NE(Sql().find(trecho), std::string::npos) << c.edit << ": " << Sql();
      }
      for (const auto& [param, valor] : c.binds) {
        EXPECT_EQ(Bind(param), valor) << c.edit << ": " << param;
      }
      EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), c.coluna) << c.edit;
      EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), c.operador) << c.edit;
    });
    if (c.titulo != nullptr) dialogo.Pick("DBGrid1", std::string("title ") + c.titulo);
    dialogo.Pick("DBGrid1", c.linha).Click("B_OK");
    e.Run([&, c](vcl::TCustomForm&) { EXPECT_EQ(F(c.campo).AsString(), c.valor) << c.edit; });
  }
  e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(BuscasTest, RowDependentSearchesWriteTheRowsNumbers) {
  // Company 2 keeps price tables of its own; not unified, its commitments
  // are those linked to it.
  Lista();
  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(2.0)));
  auto& e = Detalhe();
  e.Pick("PageControl1", "Remessa Armazenagem").Click("b_tabela_preco");
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_NE(Sql().find("FROM NAVIR_VEN.TABELA_PRECO WHERE CODIGO_EMPRESA = :empresa"),
                  std::string::npos);
        EXPECT_EQ(Bind("empresa"), "2");
        EXPECT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 1);
      })
      .Click("B_Cancela");
  e.Type("DBEdit8", "10").Focus("DBEdit9").Run([&](vcl::TCustomForm&) {
    // The central table is not company 2's.
    EXPECT_TRUE(F("DESCRICAO_TABELA_PRECO").IsNull());
  });
  e.Pick("PageControl1", "Financeiro").Click("b_empenho");
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_NE(Sql().find("EC.CODIGO_EMPRESA = :empresa"), std::string::npos) << Sql();
        EXPECT_EQ(Bind("empresa"), "2");
        EXPECT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 1);  // 3101
      })
      .Click("B_Cancela");
  e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(BuscasTest, ExactlyUnifiedTheCommitmentExitChecksItsAccountAndNarrowsTheCostObjects) {
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 1");
  Lista();
  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(1.0)));
  auto& e = Detalhe();
  e.Pick("PageControl1", "Financeiro")
      .Type("DBEdit5", "3103")
      .Focus("DBEdit2")
      .Run([&](vcl::TCustomForm&) {
        // No cost centres: cleared and locked, the search button too.
        EXPECT_EQ(F("DESCRICAO_EMPENHO").AsString(), "Despesas Bancárias");
        EXPECT_TRUE(F("CODIGO_OBJETO_CUSTO").IsNull());
        EXPECT_TRUE(D().DBEdit4->ReadOnly());
        EXPECT_FALSE(vcl::FindRequired<vcl::TControl>(D(), "b_objeto_custo")->Enabled());
      })
      .Type("DBEdit5", "3102")
      .Focus("DBEdit2")
      .Click("b_objeto_custo");
  // Two cost objects on the account: only those.
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_NE(Sql().find("X.CODIGO_CONTA_CONTABIL = :conta"), std::string::npos) << Sql();
        EXPECT_EQ(Bind("conta"), "3");
        EXPECT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 2);
      })
      .Pick("DBGrid1", "row 2")
      .Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(F("DESCRICAO_OBJETO_CUSTO").AsString(), "Logística");
     T().Cancel();
   }).Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

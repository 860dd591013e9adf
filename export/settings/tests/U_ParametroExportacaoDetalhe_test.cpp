// The record form of the export parameters: its tabs and data controls on
// the list's data source, how check boxes, radio groups and the memo store
// what the user does, the chart-of-accounts setting read at each show with
// the account check it runs, the switches and the groups that follow them,
// the substitution fields, and the proforma users written at once.
#include <gtest/gtest.h>

#include "U_PesquisaGlobal5.h"
#include "parametro_fixture.h"

namespace settings::testing {
namespace {

using vcl::ui::Click;

class DetalheTest : public ParametroTest {
 protected:
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  void Altera(int empresa) {
    Lista();
    ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(double(empresa))));
    Faz(Click("B_Altera"));
  }
};

TEST_F(DetalheTest, TabsInOrderAndEveryDataControlOnAColumnOfTheList) {
  Lista();
  TF_ParametroExportacaoDetalhe& d = D();
  EXPECT_EQ(d.Caption(), "Detalhes Parâmetro do Módulo Exportação");
  std::vector<std::string> abas;
  for (int i = 0; i < d.PageControl1->PageCount(); ++i)
    abas.push_back(d.PageControl1->Pages(i)->Caption());
  EXPECT_EQ(abas, (std::vector<std::string>{
                      "Geral", "Financeiro", "Faturamento", "Remessa Armazenagem", "Máscaras",
                      "Fechamento da Expedição", "Container", "Proforma", "Comissão", "Invoice",
                      "Contrato Câmbio", "Integração", "Ordem Pagamento"}));
  ASSERT_EQ(d.PageControl2->PageCount(), 1);
  EXPECT_EQ(d.PageControl2->Pages(0)->Caption(), "Thomson Reuters");
  EXPECT_EQ(d.PageControl2->Parent(), d.PageControl1->Pages(11));

  // Every table column but the ids resolved from typed codes has a control,
  // and every control names a field of the list's query.
  int ligados = 0;
  for (int i = 0; i < d.ComponentCount(); ++i) {
    auto* ligado = dynamic_cast<vcl::FieldBound*>(d.Components(i));
    if (ligado == nullptr) continue;
    SCOPED_TRACE(d.Components(i)->Name());
    ++ligados;
    EXPECT_EQ(ligado->DataSource(), lista_->DS_MainTable.get());
    EXPECT_NE(T().FindField(ligado->DataField()), nullptr);
  }
  EXPECT_GT(ligados, 100);
  EXPECT_TRUE(d.dbeEspecieInvoiceSaldo->ReadOnly());
  EXPECT_EQ(d.FindComponent("lbdbeEspecieInvoiceSaldo")->Tag(), 99);
}

TEST_F(DetalheTest, GroupedSettingsSitInTheirGroupOnTheirTab) {
  Lista();
  TF_ParametroExportacaoDetalhe& d = D();
  struct Caso {
    const char* controle;
    const char* grupo;
    const char* aba;
  };
  const Caso casos[] = {
      {"DBEdit2", "Adiantamento", "Financeiro"},
      {"DBEdit4", "Adiantamento", "Financeiro"},
      {"DBEdit5", "Adiantamento", "Financeiro"},
      {"edtPrevisaoSaida", "Vencimento de Títulos de Exportação", "Financeiro"},
      {"edtGatilhoPagamento", "Vencimento de Títulos de Exportação", "Financeiro"},
      {"DBE_ProvisaoCC", "Provisão Despesas", "Financeiro"},
      {"DBE_ProvisaoHistorico", "Provisão Despesas", "Financeiro"},
      {"edtTipoBaixaInvoice", "Liquidação Invoice", "Contrato Câmbio"},
      {"edtContaRecAcrescimo", "Liquidação Invoice", "Contrato Câmbio"},
      {"edtContaRecDesconto", "Liquidação Invoice", "Contrato Câmbio"},
      {"edtTipoBaixaContratoCambio", "Liquidação Contrato Câmbio", "Contrato Câmbio"},
      {"edtContaPagAcrescimo", "Liquidação Contrato Câmbio", "Contrato Câmbio"},
      {"edtContaPagDesconto", "Liquidação Contrato Câmbio", "Contrato Câmbio"},
      {"edtHistoricoPronto", "Histórico Contábil - Liberação Crédito", "Contrato Câmbio"},
      {"edtAcc", "Histórico Contábil - Liberação Crédito", "Contrato Câmbio"},
      {"edtAce", "Histórico Contábil - Liberação Crédito", "Contrato Câmbio"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.controle);
    // The edit and its caption share the group.
    for (const std::string& nome : {std::string(c.controle), "lb" + std::string(c.controle)}) {
      auto* parte = dynamic_cast<vcl::TControl*>(d.FindComponent(nome));
      ASSERT_NE(parte, nullptr) << nome;
      auto* grupo = dynamic_cast<vcl::TGroupBox*>(parte->Parent());
      ASSERT_NE(grupo, nullptr) << nome;
      EXPECT_EQ(grupo->Caption(), c.grupo) << nome;
      auto* aba = dynamic_cast<vcl::TTabSheet*>(grupo->Parent());
      ASSERT_NE(aba, nullptr) << nome;
      EXPECT_EQ(aba->Caption(), c.aba) << nome;
    }
  }
}

TEST_F(DetalheTest, CheckBoxesRadioGroupsAndTheMemoStoreWhatTheUserDid) {
  Lista();
  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(2.0)));
  Detalhe()
      .Pick("PageControl1", "Proforma")
      .Click("cbUtilizaProforma")
      .Pick("PageControl1", "Faturamento")
      .Pick("rgTipoTransferencia", "Transfere entre Filiais")
      .Focus("DBMemo1")
      .Type("Navio <nome navio>")
      .Key("Enter")
      .Type("Taxa <taxa>")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(D().ActiveControl(), D().DBMemo1); })
      .Pick("PageControl1", "Fechamento da Expedição")
      .Pick("rgTipoToleranciaExpedicao", "Percentual")
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT UTILIZA_PROFORMA || TIPO_TRANSFERENCIA || TIPO_TOLERANCIA_EXPEDICAO "
                  "FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 2"),
            "1FE");
  EXPECT_EQ(Value("SELECT REPLACE(REPLACE(MENSAGEM_NOTA_FISCAL, CHR(13), '\\r'), CHR(10), '\\n') "
                  "FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 2"),
            "Navio <nome navio>\\nTaxa <taxa>");

  Detalhe().Pick("PageControl1", "Proforma").Click("cbUtilizaProforma").Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Value("SELECT UTILIZA_PROFORMA FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 2"),
            "0");
}

TEST_F(DetalheTest, ShowReadsTheSettingAndUnderAUnifiedChartChecksTheStoredAccount) {
  Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET CODIGO_EMPENHO = 3101 WHERE CODIGO_EMPRESA = 1");
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 1");
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(D().plano_contas_unificado, 1);
        EXPECT_EQ(D().lbEmpenho->Caption(), "Conta Contábil");
        EXPECT_EQ(D().PageControl1->ActivePageIndex(), 0);
        // The account's only cost object, filled and locked.
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_EQ(F("CODIGO_OBJETO_CUSTO").AsString(), "1");
        EXPECT_EQ(F("DESCRICAO_OBJETO_CUSTO").AsString(), "Exportação");
        EXPECT_TRUE(D().DBEdit4->ReadOnly());
        // Two cost objects: the field is free again.
        D().verifica_conta_contabil(3102);
        EXPECT_FALSE(D().DBEdit4->ReadOnly());
        EXPECT_EQ(D().Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsString(), "2");
        EXPECT_TRUE(D().Q_ContaContabil->FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
        // No cost centres: cleared and locked.
        D().verifica_conta_contabil(3103);
        EXPECT_TRUE(F("CODIGO_OBJETO_CUSTO").IsNull());
        EXPECT_TRUE(F("DESCRICAO_OBJETO_CUSTO").IsNull());
        EXPECT_TRUE(D().DBEdit4->ReadOnly());
        T().Cancel();
      })
      .Click("B_Sair");
  Altera(1);

  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 2");
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(D().lbEmpenho->Caption(), "Empenho");
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_TRUE(F("CODIGO_OBJETO_CUSTO").IsNull());  // no account check
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DetalheTest, SwitchesSetTheirGroupsAndAUsersUncheckClearsWhatDependsOnIt) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_WORKFLOW_PROFORMA = 1, "
      "UTILIZA_PROCESSO_WEB_PROFORMA = 1, INCLUI_VALOR_CONTAINER_XML = 1, "
      "VALOR_COBERTURA_CONTAINER = 5000, TIPO_TOLERANCIA_EXPEDICAO = 'E' WHERE CODIGO_EMPRESA = 1");
  auto enabled = [&](const char* nome) {
    return vcl::FindRequired<vcl::TControl>(D(), nome)->Enabled();
  };
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        // Shown: nothing of the row changed by the show itself.
        EXPECT_FALSE(T().Modified());
        EXPECT_TRUE(enabled("edtPercentTolerancia"));
        EXPECT_FALSE(enabled("edtPesoTolerancia"));
        // Company 1 numbers its invoices, not its proformas.
        EXPECT_FALSE(enabled("gbNumeracaoProforma"));
        EXPECT_TRUE(enabled("gbNumeracaoInvoice"));
        EXPECT_FALSE(D().gbThomsonReuters->Enabled());
        EXPECT_TRUE(D().dbeValorCoberturaContainer->Enabled());
        // The payment order is off: its controls disabled, the species' of tag 99 too.
        EXPECT_FALSE(D().dbeTipoBaixaInvoiceSaldo->Enabled());
        EXPECT_EQ(D().dbeTipoBaixaInvoiceSaldo->Color(), vcl::clBtnFace);
      })
      .Pick("PageControl1", "Fechamento da Expedição")
      .Pick("rgTipoToleranciaExpedicao", "Peso")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(enabled("edtPercentTolerancia"));
        EXPECT_TRUE(enabled("edtPesoTolerancia"));
      })
      .Pick("PageControl1", "Proforma")
      .Click("cbNumeracaoAutomaticaProforma")
      .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(enabled("gbNumeracaoProforma")); })
      .Click("cbUtilizaProforma")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("UTILIZA_WORKFLOW_PROFORMA").AsString(), "0");
        EXPECT_EQ(F("UTILIZA_PROCESSO_WEB_PROFORMA").AsString(), "0");
        EXPECT_FALSE(enabled("cbUtilizaWorkflowProforma"));
        EXPECT_TRUE(vcl::FindRequired<vcl::TDBEdit>(D(), "edtAutoTexto")->ReadOnly());
        EXPECT_TRUE(D().dbeEmail->ReadOnly());
        EXPECT_FALSE(D().cxGrid2DBTableView1->GetColumnByFieldName("FECHAR")->Editing());
      })
      .Pick("PageControl1", "Container")
      .Click("cbIncluiValorContainerXML")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("VALOR_COBERTURA_CONTAINER").AsFloat(), 0);
        EXPECT_FALSE(D().dbeValorCoberturaContainer->Enabled());
      })
      .Pick("PageControl1", "Integração")
      .Click("cxUtilizaIntegracaoOSGT")
      .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(D().gbThomsonReuters->Enabled()); })
      .Pick("rgOSGTEnvioExpedicao", "Assíncrono")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("OSGT_ENVIO_EXPEDICAO").AsString(), "A");
        EXPECT_EQ(F("OSGT_ENVIO_EXPEDICAO_PACOTE").AsString(), "U");
      })
      .Pick("rgOSGTEnvioExpedicao", "Síncrono")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(F("OSGT_ENVIO_EXPEDICAO_PACOTE").AsString(), "V"); })
      .Pick("PageControl1", "Ordem Pagamento")
      .Click("cbAtivaControleFinanceiroOP")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(D().dbeTipoBaixaInvoiceSaldo->Enabled());
        EXPECT_EQ(D().dbeTipoBaixaInvoiceSaldo->Color(), vcl::clWindow);
        EXPECT_TRUE(enabled("b_dbeHistoricoInvoiceSaldo"));
        // Tag 99: the species' labels and buttons stay disabled.
        EXPECT_FALSE(enabled("lbdbeEspecieInvoiceSaldo"));
        EXPECT_FALSE(enabled("b_dbeEspecieInvoiceAdiantamento"));
        EXPECT_TRUE(D().dbeEspecieInvoiceSaldo->ReadOnly());
        T().Cancel();
      })
      .Click("B_Sair");
  Altera(1);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DetalheTest, AStoredApiThatIsGoneWarnsOnShowAndTheShowGoesOn) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1, "
      "INTEGRACAO_API_OSGT = 9, ID_INTEGRACAO_RECURSO_PARCEIRO = 1, INCLUI_VALOR_CONTAINER_XML = "
      "1, "
      "VALOR_COBERTURA_CONTAINER = 10, ATIVA_CONTROLE_FINANCEIRO_OP = 1 WHERE CODIGO_EMPRESA = 1");
  driver_.ExpectDialog(vcl::DialogKind::Warning,
                       "ATENÇÃO! API não localizada. Por favor verifique.");
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(D().gbThomsonReuters->Enabled());
        EXPECT_EQ(F("NOME_RECURSO").AsString(), "Parceiros OSGT");
        EXPECT_TRUE(D().dbeValorCoberturaContainer->Enabled());
        EXPECT_TRUE(D().dbeTipoBaixaInvoiceSaldo->Enabled());
        T().Cancel();
      })
      .Click("B_Sair");
  Altera(1);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DetalheTest, TheResourceSearchWithoutAnApiSendsTheUserToTheApi) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1 WHERE CODIGO_EMPRESA "
      "= 1");
  auto& e = Detalhe();
  driver_.ExpectDialog(
      vcl::DialogKind::Warning,
      "Atenção! É obrigatório informar a API para integração. Por favor verifique.");
  e.Pick("PageControl1", "Integração")
      .Click("b_edtCodigoParceiros")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.ActiveControl(), D().edtCodigoAPI);
        T().Cancel();
      })
      .Click("B_Sair");
  Altera(1);
}

TEST_F(DetalheTest, ASubstitutionFieldLandsAtTheMemosCursor) {
  auto& e = Detalhe();
  e.Pick("PageControl1", "Faturamento")
      .Focus("DBMemo1")
      .Type("Navio  chegou")
      .Run([&](vcl::TCustomForm&) { D().DBMemo1->SetSelStart(6); })
      .Key("F3");
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        std::vector<std::string> campos;
        for (F_PesquisaGlobal5->Query->First(); !F_PesquisaGlobal5->Query->Eof();
             F_PesquisaGlobal5->Query->Next()) {
          campos.push_back(F_PesquisaGlobal5->Query->Fields(0).AsString() + "=" +
                           F_PesquisaGlobal5->Query->Fields(1).AsString());
        }
        EXPECT_EQ(campos, (std::vector<std::string>{"<incoterms>=Claúsula", "<reserva>=Reserva",
                                                    "<referencia>=Contrato", "<nome navio>=Navio",
                                                    "<numero container>=Container",
                                                    "<numero lacre agencia>=Lacre",
                                                    "<numero invoice>=Invoice", "<taxa>=Indice"}));
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Significado");
      })
      .Pick("DBGrid1", "row 4")
      .Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(D().DBMemo1->Text(), "Navio <nome navio> chegou");
     EXPECT_EQ(D().b_VariaveisOBS->Hint(), "Campos de Substituição");
     T().Cancel();
   }).Click("B_Sair");
  Altera(1);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

class UsuariosTest : public DetalheTest {
 protected:
  std::string Usuarios(int empresa) {
    return Value(
        "SELECT LISTAGG(USUARIO || ':' || MANUTENCAO || FECHAR || REABRIR, ',') WITHIN GROUP "
        "(ORDER BY USUARIO) FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA WHERE CODIGO_EMPRESA = " +
        std::to_string(empresa));
  }
  vcl::TcxGridDBTableView& V() { return *D().cxGrid2DBTableView1; }
  vcl::TcxGridDBColumn* C(const char* campo) { return V().GetColumnByFieldName(campo); }
};

TEST_F(UsuariosTest, AddedUsersAndFlagsAreWrittenAtOnceAndTheFlagsFollowMaintenance) {
  auto& e = Detalhe();
  e.Pick("PageControl1", "Proforma").Click("b_addUsuario");
  // Active employees with a user, not yet on the list.
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        // Not DEMO_ANA (on the list), DEMO_CARLOS (inactive) nor Daniela (no user);
        // OPERADOR is the host's user, the employee of the mail account.
        std::vector<std::string> usuarios;
        for (db::TQuery& q = *F_PesquisaGlobal5->Query; !q.Eof(); q.Next()) {
          usuarios.push_back(q.Fields(0).AsString());
        }
        EXPECT_EQ(usuarios, (std::vector<std::string>{"DEMO_BRUNO", "OPERADOR", "VENDAS01"}));
        F_PesquisaGlobal5->Query->First();
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Usuário");
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
      })
      .Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(Usuarios(1), "DEMO_ANA:100,DEMO_BRUNO:100");
     EXPECT_EQ(C("USUARIO")->Caption(), "Usuário");
     EXPECT_FALSE(C("USUARIO")->Editing());
     EXPECT_FALSE(V().OptionsData().deleting);
     // DEMO_ANA, row 1: without maintenance she can close nothing.
     V().UserToggleCheck(0, C("MANUTENCAO"));
     EXPECT_EQ(Usuarios(1), "DEMO_ANA:000,DEMO_BRUNO:100");
     V().UserToggleCheck(0, C("FECHAR"));
     EXPECT_EQ(Usuarios(1), "DEMO_ANA:110,DEMO_BRUNO:100");
     V().UserToggleCheck(0, C("REABRIR"));
     V().UserToggleCheck(0, C("MANUTENCAO"));
     EXPECT_EQ(Usuarios(1), "DEMO_ANA:000,DEMO_BRUNO:100");
     V().UserToggleCheck(1, C("REABRIR"));
     EXPECT_EQ(Usuarios(1), "DEMO_ANA:000,DEMO_BRUNO:101");
   }).Click("B_Sair");  // the parameter row is left unsaved
  Altera(1);
  EXPECT_EQ(Usuarios(1), "DEMO_ANA:000,DEMO_BRUNO:101");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(UsuariosTest, DeletingAsksFirstAndTheRowStaysTheFormsOwn) {
  auto& e = Detalhe();
  e.Pick("PageControl1", "Proforma").Click("b_excUsuario");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrNo);
  e.Run([&](vcl::TCustomForm&) { EXPECT_EQ(Usuarios(1), "DEMO_ANA:100"); }).Click("b_excUsuario");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?")
      .Answer(vcl::mrYes);
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(Usuarios(1), "");
     EXPECT_TRUE(D().Q_ProformaUsuario->IsEmpty());
     EXPECT_EQ(D().MainTable, &T());
     // An empty list: nothing to ask.
   })
      .Click("b_excUsuario")
      .Pick("PageControl1", "Geral")
      .Type("DBEdit15", "MI")
      .Click("B_Grava");
  Altera(1);
  EXPECT_EQ(Value("SELECT ID_EQUIPE_VENDA FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 1"),
            "2");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(UsuariosTest, AddingOnANewRowSavesItFirstAndAFailedSaveAddsNobody) {
  Lista();
  // The new row for company 3 fails the save: an automatic text without e-mail.
  auto& e = Detalhe();
  e.Type("DBEdit1", "3")
      .Run([&](vcl::TCustomForm&) { F("ID_AUTO_TEXTO").SetAsInteger(1); })
      .Pick("PageControl1", "Proforma")
      .Click("cbUtilizaProforma")
      .Click("b_addUsuario");
  driver_.ExpectDialog(vcl::DialogKind::Error,
                       "Não foi informado o e-mail para o destinatário da proforma! ");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(Usuarios(3), "");
     EXPECT_EQ(Linha(3), "<none>");
     F("EMAIL_PROFORMA").SetAsString("proforma@frigodemo.example");
   }).Click("b_addUsuario");
  driver_.ExpectForm("F_PesquisaGlobal5").Pick("DBGrid1", "row 1").Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_NE(Linha(3), "<none>");
     EXPECT_EQ(T().State(), db::dsEdit);
     EXPECT_EQ(Usuarios(3), "DEMO_ANA:100");
   }).Click("B_Sair");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

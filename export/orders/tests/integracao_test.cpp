// The order's trade-compliance queue through the order list and its detail
// form on the demo database: the latest status and operation in their
// colours, the export type, which controls follow the company's
// integration, "Integrar OSGT" and the update row that a save queues.
// Demo queue: order 2401 ends in an update with error, 2402's inclusion is
// done; companies 1 and 2 have the integration off until a test sets it.
#include <gtest/gtest.h>

#include <cmath>

#include "U_NAVIR.h"
#include "ordem_fixture.h"
#include "rtl/datetime.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

class IntegracaoTest : public OrdemTest {
 protected:
  void Integra(int empresa, int integra, int edita_invoice = 1) {
    Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = " +
         std::to_string(integra) + ", OSGT_PERMITE_EDITAR_INVOICE = " +
         std::to_string(edita_invoice) + " WHERE CODIGO_EMPRESA = " + std::to_string(empresa));
  }
  std::string Fila(int ordem) {
    return Value("SELECT COUNT(*) FROM NAVIR_VEN.INTEGRACAO_OSGT WHERE CHAVE = " +
                 std::to_string(ordem));
  }
  // The order's newest queue row (latest time, then larger key):
  // table/transaction/status/company/user.
  std::string Ultima(int ordem, const char* colunas =
                                    "TABELA || '/' || TIPO_TRANSACAO || '/' || STATUS_INTEGRACAO"
                                    " || '/' || CODIGO_EMPRESA || '/' || USUARIO") {
    return Value(std::string("SELECT ") + colunas +
                 " FROM NAVIR_VEN.INTEGRACAO_OSGT Q WHERE Q.CHAVE = " + std::to_string(ordem) +
                 " AND Q.ID_INTEGRACAO_OSGT = (SELECT MAX(Q2.ID_INTEGRACAO_OSGT)"
                 " FROM NAVIR_VEN.INTEGRACAO_OSGT Q2 WHERE Q2.CHAVE = Q.CHAVE"
                 " AND Q2.DATA_TRANSACAO = (SELECT MAX(Q3.DATA_TRANSACAO)"
                 " FROM NAVIR_VEN.INTEGRACAO_OSGT Q3 WHERE Q3.CHAVE = Q.CHAVE))");
  }
  // Opens `ordem` for change and presses "&Grava" (or "&Novo", whose new
  // row is then left).
  void Salva(int ordem, const char* botao = "B_Grava") {
    Vai(ordem);
    auto& form = Detalhe().Click(botao);
    if (std::string(botao) == "B_Novo") {
      form.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
    }
    Faz(Click("B_Altera"));
  }
  static std::string Estado(TF_OrdemVendaExportacaoDetalhe& d) {
    return d.dbIntegracao->Caption() + "/" + d.dbOperacao->Caption() + "/" +
           (d.B_Integrar_OSGT->Enabled() ? "enabled" : "disabled");
  }
};

TEST_F(IntegracaoTest, ShowsTheLatestStatusInItsColourAndTheOperation) {
  Integra(1, 1);
  struct Caso {
    int ordem;
    const char* estado;
    vcl::TColor cor;
  };
  for (const Caso& c : {Caso{2401, "ERRO/ATUALIZAÇÃO/disabled", vcl::clRed},
                        Caso{2402, "REALIZADA/INCLUSÃO/disabled", vcl::clGreen}}) {
    Abre(c.ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      EXPECT_EQ(Estado(d), c.estado) << c.ordem;
      EXPECT_EQ(d.dbIntegracao->FontColor(), c.cor) << c.ordem;
      EXPECT_TRUE(d.B_Integrar_OSGT->Visible());
      EXPECT_TRUE(d.dbTipoExportacao->Visible());
      EXPECT_TRUE(d.lbIntegracao->Visible());
      // The list reads the empty stored type as '08'.
      EXPECT_EQ(F("TIPO_EXPORTACAO_OSGT").AsString(), "08");
      EXPECT_EQ(d.dbTipoExportacao->Text(), "Outros");
      EXPECT_EQ(d.dbTipoExportacao->ListItems().size(), 8u);
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(IntegracaoTest, ANewOrderShowsNoStatusTheFirstTypeAndMayBeIntegrated) {
  Integra(1, 1);
  Abre(2401, [](TF_OrdemVendaExportacaoDetalhe&) {});
  Busca(1, 'A', 'C');
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        TF_OrdemVendaExportacaoDetalhe& d = D();
        // The queue dataset still holds order 2401's row.
        EXPECT_EQ(d.Q_Integracao_OSGT->FieldByName("CHAVE").AsInteger(), 2401);
        EXPECT_EQ(Estado(d), "//enabled");
        EXPECT_EQ(F("TIPO_EXPORTACAO_OSGT").AsString(), "01");
        EXPECT_EQ(d.dbTipoExportacao->Text(), "Exportação direta");
        T().Cancel();
      })
      .Click("B_Sair");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Which invoice controls may add and delete, by the company's integration
// and its permission to edit invoices; without the integration nothing of
// the queue shows.
TEST_F(IntegracaoTest, TheInvoiceButtonsFollowTheIntegrationsPermission) {
  struct Caso {
    int integra, edita;
    bool mostra, habilita;
  };
  for (const Caso& c : {Caso{0, 0, false, true}, Caso{1, 0, true, false}, Caso{1, 1, true, true}}) {
    Integra(1, c.integra, c.edita);
    Abre(2402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      const std::string caso = std::to_string(c.integra) + "/" + std::to_string(c.edita);
      for (vcl::TControl* controle : std::initializer_list<vcl::TControl*>{
               d.B_Integrar_OSGT, d.lbIntegracao, d.dbIntegracao, d.lbOperacao, d.dbOperacao,
               d.lbTipoExportacao, d.dbTipoExportacao}) {
        EXPECT_EQ(controle->Visible(), c.mostra) << caso << " " << controle->Name();
      }
      EXPECT_EQ(d.b_adiciona->Enabled(), c.habilita) << caso;
      EXPECT_EQ(d.b_exclui->Enabled(), c.habilita) << caso;
      EXPECT_EQ(d.Adiciona1->Enabled(), c.habilita) << caso;
      EXPECT_EQ(d.Exclui1->Enabled(), c.habilita) << caso;
    });
  }
}

TEST_F(IntegracaoTest, IntegratingWithoutAnExportTypeOnlySaysSo) {
  Integra(2, 1);
  Vai(2406);
  Detalhe()
      .Run([&](vcl::TCustomForm&) { F("TIPO_EXPORTACAO_OSGT").Clear(); })
      .Click("B_Integrar_OSGT")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_EQ(Estado(D()), "//enabled");
        ASSERT_NE(form.ActiveControl(), nullptr);
        EXPECT_EQ(form.ActiveControl()->Name(), "dbTipoExportacao");
        T().Cancel();
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Error, "Informe o tipo exportação!");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Fila(2406), "0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Order 2406 of company 2 was never queued: the button saves the order and
// queues its inclusion, stamped in whole seconds of the clock.
TEST_F(IntegracaoTest, IntegratingSavesTheOrderAndQueuesItsInclusion) {
  Integra(2, 1);
  rtl::SetClock(
      [] { return rtl::EncodeDate(2026, 3, 9) + rtl::EncodeTime(14, 5, 7, 750).Value(); });
  Vai(2406);
  Detalhe()
      .Type("DBEdit3", "PO-2406")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(Estado(D()), "//enabled"); })
      .Click("B_Integrar_OSGT")
      .Run([&](vcl::TCustomForm&) {
        TF_OrdemVendaExportacaoDetalhe& d = D();
        EXPECT_EQ(Estado(d), "PENDENTE/INCLUSÃO/disabled");
        EXPECT_EQ(d.dbIntegracao->FontColor(), vcl::clNavy);
        EXPECT_EQ(T().State(), db::dsEdit);
        T().Cancel();
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  rtl::SetClock(nullptr);
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT NUMERO_REFERENCIA_CLIENTE FROM NAVIR_VEN.ORDEM_VENDA"
                  " WHERE ID_ORDEM_VENDA = 2406"),
            "PO-2406");
  EXPECT_EQ(Fila(2406), "1");
  EXPECT_EQ(Ultima(2406), "ORDEM_VENDA/I/P/2/" + UsuarioBanco());
  EXPECT_EQ(Ultima(2406, "TO_CHAR(DATA_TRANSACAO, 'DD/MM/YYYY HH24:MI:SS')"),
            "09/03/2026 14:05:07");
  // No fraction of a second is stored.
  EXPECT_EQ(Ultima(2406,
                   "(DATA_TRANSACAO - TO_DATE('09/03/2026 14:05:07', 'DD/MM/YYYY HH24:MI:SS'))"
                   " * 86400"),
            "0");
}

// A queue row that cannot be filled shows the error's own text and is not
// created; the order's save before it stands.
TEST_F(IntegracaoTest, AnErrorFillingTheRowShowsItsTextAndQueuesNothing) {
  Integra(2, 1);
  Exec("DROP SEQUENCE NAVIR_VEN.SQ_INTEGRACAO_OSGT");
  Vai(2406);
  Detalhe()
      .Type("DBEdit3", "PO-2406")
      .Click("B_Integrar_OSGT")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(D().Q_Integracao_OSGT->State(), db::dsBrowse);
        EXPECT_FALSE(D().Q_Integracao_OSGT->UpdatesPending());
        if (T().State() == db::dsEdit) T().Cancel();
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Error, "Sequence NAVIR_VEN.SQ_INTEGRACAO_OSGT não existe!");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Fila(2406), "0");
  EXPECT_EQ(Value("SELECT NUMERO_REFERENCIA_CLIENTE FROM NAVIR_VEN.ORDEM_VENDA"
                  " WHERE ID_ORDEM_VENDA = 2406"),
            "PO-2406");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(IntegracaoTest, ANewOrderRefusedBySaveChecksQueuesNothing) {
  Integra(1, 1);
  const std::string antes = Value("SELECT COUNT(*) FROM NAVIR_VEN.INTEGRACAO_OSGT");
  Busca(1, 'A', 'C');
  Detalhe()
      .Click("B_Integrar_OSGT")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(T().State(), db::dsInsert);
        EXPECT_TRUE(D().B_Integrar_OSGT->Enabled());
        T().Cancel();
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Warning,
                       "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.");
  Faz(Click("B_Novo"));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INTEGRACAO_OSGT"), antes);
}

// Saving an order whose latest queue row is done queues one update, and no
// second while it is pending; an inclusion pending or failed, or an update
// failed, queues none.
TEST_F(IntegracaoTest, ASaveQueuesOneUpdateOfAnOrderWhoseLastTransactionIsDone) {
  Integra(1, 1);
  Salva(2402);
  EXPECT_EQ(Fila(2402), "2");
  EXPECT_EQ(Ultima(2402), "ORDEM_VENDA/U/P/1/" + UsuarioBanco());
  Salva(2402);
  EXPECT_EQ(Fila(2402), "2");
  // The outside process takes the update.
  Exec("UPDATE NAVIR_VEN.INTEGRACAO_OSGT SET STATUS_INTEGRACAO = 'I' WHERE CHAVE = 2402");
  Salva(2402, "B_Novo");
  EXPECT_EQ(Fila(2402), "3");
  EXPECT_EQ(Ultima(2402), "ORDEM_VENDA/U/P/1/" + UsuarioBanco());
  // A pending update of another company's row also counts.
  Exec("UPDATE NAVIR_VEN.INTEGRACAO_OSGT SET STATUS_INTEGRACAO = 'I' WHERE CHAVE = 2402");
  Exec(
      "INSERT INTO NAVIR_VEN.INTEGRACAO_OSGT VALUES (3831, 2402, SYSDATE - 1, 'ORDEM_VENDA',"
      " 'U', 'P', 2, 'VENDAS01')");
  Salva(2402);
  EXPECT_EQ(Fila(2402), "4");
  Salva(2401);
  EXPECT_EQ(Fila(2401), "2");
  for (const char* status : {"P", "E"}) {
    Exec(std::string("UPDATE NAVIR_VEN.INTEGRACAO_OSGT SET TIPO_TRANSACAO = 'I',"
                     " STATUS_INTEGRACAO = '") +
         status + "' WHERE CHAVE = 2401");
    Salva(2401);
    EXPECT_EQ(Fila(2401), "2") << status;
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(IntegracaoTest, AnUpdateQueuedBeforeARefusedSaveStays) {
  Integra(1, 1);
  Vai(2402);
  Detalhe()
      .Run([&](vcl::TCustomForm&) { F("DESCRICAO").Clear(); })
      .Click("B_Grava")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(T().State(), db::dsEdit);
        T().Cancel();
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Warning,
                       "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Fila(2402), "2");
  EXPECT_EQ(Ultima(2402), "ORDEM_VENDA/U/P/1/" + UsuarioBanco());
}

}  // namespace
}  // namespace orders::testing

// The validation before each post of a parameter row: every step that can
// stop the save, with its exact text and kind, the control it focuses or
// reveals, the row left in edit and the table untouched; the codes it
// resolves; and the chart-of-accounts steps under each setting.
#include <gtest/gtest.h>

#include <functional>

#include "parametro_fixture.h"
#include "vcl/comctrls.h"

namespace settings::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

// Activates the tab sheets on the way to `control`, as a user would.
void MostraAba(vcl::TWinControl* control) {
  // Climbs from the control to the form and activates each tab sheet it passes, so nested page
  // controls are opened too. A control that is on no tab changes nothing.
  for (vcl::TWinControl* c = control; c != nullptr; c = c->Parent()) {
    if (auto* aba = dynamic_cast<vcl::TTabSheet*>(c)) aba->PageControl()->SetActivePage(aba);
  }
}

// Tests change a row through Para when the save must be refused and through Grava when it must
// succeed. Both work on company 1 and press B_Altera on the list, so the validation runs from the
// real record form.
class ValidacaoTest : public ParametroTest {
 protected:
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  // Opens the list on first use and makes the company's row current; T and F dereference lista_
  // and need this first. A failed assertion here leaves the helper but not the test.
  void Vai(int empresa) {
    Lista();
    ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(double(empresa))));
  }
  // Saves company 1's row changed by `muda` and expects the save to stop
  // at the dialog (kind, text); `verifica` runs after it, with the row
  // still in the record form.
  void Para(const std::function<void()>& muda, DialogKind kind, const std::string& texto,
            const std::function<void()>& verifica) {
    Vai(1);
    // The whole stored row is kept as text, so the comparison at the end notices a change in any
    // column, not just in those the case touched.
    const std::string antes = Linha(1);
    // The form's script is queued first: change the row, try to save, check what the refusal left
    // behind, then leave. Nothing runs until B_Altera is clicked further down.
    Detalhe()
        .Run([&](vcl::TCustomForm&) { muda(); })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm& form) {
          EXPECT_TRUE(form.Visible());
          // A refused save must keep the user's changes open for correction: the row is still in
          // edit and no update is waiting to be applied.
          EXPECT_EQ(T().State(), db::dsEdit);
          EXPECT_FALSE(T().UpdatesPending());
          verifica();
          // Drops the refused changes after the checks, so that B_Sair has nothing to ask about
          // and the next case starts from the stored row.
          T().Cancel();
        })
        .Click("B_Sair");
    // Queued after the form's script but still before the click below, which is what makes the
    // dialog appear.
    driver_.ExpectDialog(kind, texto);
    Faz(Click("B_Altera"));
    EXPECT_EQ(Linha(1), antes);
    EXPECT_EQ(errors_, std::vector<std::string>{});
  }
  // Saves company 1's row changed by `muda`; the save goes through.
  void Grava(const std::function<void()>& muda) {
    // This helper checks that no error was recorded, not what was stored; callers query the table
    // afterwards. After it returns, the row of company 1 is the current one.
    Vai(1);
    Detalhe().Run([&](vcl::TCustomForm&) { muda(); }).Click("B_Grava");
    Faz(Click("B_Altera"));
    EXPECT_EQ(errors_, std::vector<std::string>{});
  }
  // Call it before the record form is opened. The commitment test changes the setting between
  // cases on the same list and expects the form to have picked up the new value each time.
  void Unificado(int valor) {
    Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = " + std::to_string(valor));
  }
};

// Each row sets what makes one step fail (the earlier steps pass) and
// names the control the step points at: focused when the user has its tab
// open (`foca`), revealed from any tab (`revela`), or none.
struct Caso {
  // The step's number, with a word for the variant where there are several; it is printed in the
  // trace when a case fails.
  const char* passo;
  std::function<void(db::TQuery&)> muda;
  DialogKind kind;
  std::string texto;
  // Null means the step points at no control, and the focus is then expected to stay on DBEdit1.
  const char* controle = nullptr;
  // When true the test leaves the tabs as they are, so the validation itself has to bring the
  // control into view. When false the test opens the tab beforehand.
  bool revela = false;
};

const char* const kHistSaldoTexto =
    "Ao marcar \"Ativa Controle Financeiro na Ordem de Pagamento\", é obrigatório informar o "
    "\"Histórico\" em \"Liquidação Invoices - Saldo\".";

// Builds the cases so that each meets the steps before its own. The payment-order lists grow one
// stage at a time: op turns the switch on, tipo_ok adds the settlement type, saldo_ok the
// balance's history and species, adiant_ok the advance's history.
std::vector<Caso> Casos() {
  // Turns a list of field and text pairs into a function that sets them on the row. The list is
  // captured by value because the function runs long after this call has ended. A null text clears
  // the field, which is a different case from "0": step 14 tests both.
  auto com = [](std::vector<std::pair<const char*, const char*>> campos) {
    return [campos](db::TQuery& t) {
      for (const auto& [campo, valor] : campos) {
        if (valor == nullptr) {
          t.FieldByName(campo).Clear();
        } else {
          t.FieldByName(campo).SetAsString(valor);
        }
      }
    };
  };
  using P = std::vector<std::pair<const char*, const char*>>;
  const P op = {{"ATIVA_CONTROLE_FINANCEIRO_OP", "1"}};
  // The first list is taken by value, so extending it leaves the original as it was and op,
  // tipo_ok and the others can be reused by several cases.
  auto mais = [](P a, const P& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Case 6.3 uses this list as it stands: switch on and type 1 given, so the missing history is
  // the first thing to stop the save. Case 6.5 adds history 10 and stops at the missing species.
  const P tipo_ok = mais(op, {{"TIPO_BAIXA_INVOICE", "1"}});
  const P saldo_ok =
      mais(tipo_ok, {{"CODIGO_HISTORICO_SALDO", "10"}, {"ESPECIE_MOVIMENTO_SALDO", "CR"}});
  const P adiant_ok = mais(saldo_ok, {{"CODIGO_HISTORICO_ADIANTAMENTO", "11"}});
  // "4 before 5" breaks two steps at once and expects the text of step 4, which fixes their order.
  // In the same way, the cases of step 13 supply one more value each time, so the next missing one
  // is reported: encryption address, application address, automatic text.
  return {
      {"1 inactive category", com({{"SEQUENCIAL_CATEGORIA_PEDIDO", "2"}}), DialogKind::MessageBox,
       "Atenção! Esta categoria está desativada!", "DBEdit7"},
      {"4", com({{"ID_AUTO_TEXTO", "1"}}), DialogKind::Error,
       "Não foi informado o e-mail para o destinatário da proforma! ", "dbeEmail"},
      {"4 before 5", com({{"ID_AUTO_TEXTO", "1"}, {"INCLUI_VALOR_CONTAINER_XML", "1"}}),
       DialogKind::Error, "Não foi informado o e-mail para o destinatário da proforma! ",
       "dbeEmail"},
      {"5", com({{"INCLUI_VALOR_CONTAINER_XML", "1"}}), DialogKind::Error,
       "Ao marcar \"Inclui Valor do Seguro de Carga do Container no XML da Nota de Venda\", é "
       "obrigatório informar o \"Valor Cobertura Container\"! ",
       "dbeValorCoberturaContainer"},
      {"6.1", com(op), DialogKind::Error,
       "Ao marcar \"Ativa Controle Financeiro na Ordem de Pagamento\", é obrigatório informar o "
       "\"Tipo de Baixa\" em \"Liquidação Invoices - Saldo\".",
       "dbeTipoBaixaInvoiceSaldo"},
      {"6.2", com(mais(op, {{"TIPO_BAIXA_INVOICE", "4"}})), DialogKind::Error,
       "O \"Tipo Baixa Invoice\" informado em \"Liquidação Invoices - Saldo\" é inválido, por "
       "favor verifique!",
       "dbeTipoBaixaInvoiceSaldo"},
      {"6.3", com(tipo_ok), DialogKind::Error, kHistSaldoTexto, "dbeHistoricoInvoiceSaldo"},
      {"6.4", com(mais(tipo_ok, {{"CODIGO_HISTORICO_SALDO", "12"}})), DialogKind::Error,
       "O \"Histórico\" informado em \"Liquidação Invoices - Saldo\" é inválido, por favor "
       "verifique!",
       "dbeHistoricoInvoiceSaldo"},
      {"6.5", com(mais(tipo_ok, {{"CODIGO_HISTORICO_SALDO", "10"}})), DialogKind::Error,
       "Ao marcar \"Ativa Controle Financeiro na Ordem de Pagamento\", é obrigatório informar a "
       "\"Espécie\" em \"Liquidação Invoices - Saldo\".",
       "dbeEspecieInvoiceSaldo"},
      {"6.6",
       com(mais(tipo_ok, {{"CODIGO_HISTORICO_SALDO", "10"}, {"ESPECIE_MOVIMENTO_SALDO", "DB"}})),
       DialogKind::Warning,
       "A \"Espécie\" informada em \"Liquidação Invoices - Saldo\" é inválida, por favor "
       "verifique!",
       "dbeEspecieInvoiceSaldo"},
      {"6.7", com(saldo_ok), DialogKind::Error,
       "Ao marcar \"Ativa Controle Financeiro na Ordem de Pagamento\", é obrigatório informar o "
       "\"Histórico\" em \"Liquidação Invoices - Adiantamentos\".",
       "dbeHistoricoInvoiceAdiantamento"},
      {"6.8", com(mais(saldo_ok, {{"CODIGO_HISTORICO_ADIANTAMENTO", "12"}})), DialogKind::Error,
       "O \"Histórico\" informado em \"Liquidação Invoices - Adiantamentos\" é inválido, por "
       "favor verifique!",
       "dbeHistoricoInvoiceAdiantamento"},
      {"6.9", com(adiant_ok), DialogKind::Error,
       "Ao marcar \"Ativa Controle Financeiro na Ordem de Pagamento\", é obrigatório informar a "
       "\"Espécie\" em \"Liquidação Invoices - Adiantamentos\".",
       "dbeEspecieInvoiceAdiantamento"},
      {"6.10", com(mais(adiant_ok, {{"ESPECIE_MOVIMENTO_ADIANTAMENTO", "XX"}})),
       DialogKind::Warning,
       "A \"Espécie\" informada em \"\"Liquidação Invoices - Adiantamentos\" é inválida, por "
       "favor verifique!",
       "dbeEspecieInvoiceAdiantamento"},
      {"7 inactive commitment", com({{"CODIGO_EMPENHO", "5001"}}), DialogKind::Error,
       "Empenho inválido!\rVerifique se o mesmo está ativo para esta empresa, se é do tipo "
       "financeiro e se pertence a um grupo de empenho do tipo 'Despesas' ou 'Não "
       "Operacionais'."},
      {"7 not financial", com({{"CODIGO_EMPENHO", "5002"}}), DialogKind::Error,
       "Empenho inválido!\rVerifique se o mesmo está ativo para esta empresa, se é do tipo "
       "financeiro e se pertence a um grupo de empenho do tipo 'Despesas' ou 'Não "
       "Operacionais'."},
      {"7 other group", com({{"CODIGO_EMPENHO", "5003"}}), DialogKind::Error,
       "Empenho inválido!\rVerifique se o mesmo está ativo para esta empresa, se é do tipo "
       "financeiro e se pertence a um grupo de empenho do tipo 'Despesas' ou 'Não "
       "Operacionais'."},
      {"8 not linked", com({{"CODIGO_EMPENHO", "3101"}, {"CODIGO_OBJETO_CUSTO", "2"}}),
       DialogKind::Error,
       "Objeto custo inválido!\rVerifique se o mesmo está habilitado para o empenho e empresa "
       "informados e se está ativo."},
      {"8 inactive", com({{"CODIGO_EMPENHO", "3103"}, {"CODIGO_OBJETO_CUSTO", "3"}}),
       DialogKind::Error,
       "Objeto custo inválido!\rVerifique se o mesmo está habilitado para o empenho e empresa "
       "informados e se está ativo."},
      {"9 due date", com({{"INSTRUCAO_PRORROGACAO_BL", "4"}}), DialogKind::Error,
       "Instrução de correçao de vencimento inválida!\rVerifique na configuraçao do complemento "
       "da mesma, se o tipo é data, campo = data vencimento e operação = sobrepor."},
      {"9 original due date", com({{"INSTRUCAO_VENCIMENTO_ORIGINAL", "1"}}), DialogKind::Error,
       "Instrução de correçao de Vencimento Original inválida!\rVerifique na configuraçao do "
       "complemento da mesma, se o tipo é data, campo = Vencimento Original e operação = "
       "sobrepor."},
      {"9 discount", com({{"INSTRUCAO_DESCONTO", "2"}}), DialogKind::Error,
       "Instrução de desconto inválida!\rVerifique na configuraçao do complemento da mesma, se o "
       "tipo é número, campo = abatimento e operação = somar."},
      {"11 receivable", com({{"TIPO_BAIXA_REC_CONTRATO_CAMBIO", "2"}}), DialogKind::Error,
       "Tipo de Baixa Título Receber Invoce não localizado. Por favor verifique!"},
      {"11 payable", com({{"TIPO_BAIXA_PAG_CONTRATO_CAMBIO", "1"}}), DialogKind::Error,
       "Tipo de Baixa Título Pagar Contrato Câmbio não localizado. Por favor verifique!"},
      {"12 first account", com({{"CONTA_REC_ACRESCIMO", "3100"}}), DialogKind::Error,
       "Variação Cambial Ativa (Liquidação Invoice) não é do último nível !"},
      {"12 last account", com({{"CONTA_REC_ACRESCIMO", "4101"}, {"CONTA_PAG_DESCONTO", "3100"}}),
       DialogKind::Error,
       "Variação Cambial Passiva (Liquidação Contrato Câmbio) não é do último nível !"},
      {"13 encryption", com({{"UTILIZA_PROCESSO_WEB_PROFORMA", "1"}}), DialogKind::Warning,
       "Atenção! É obrigatório informar a URL Criptografia do Processo Aceite WEB. Por favor "
       "verifique.",
       "edtURLCriptograficaProforma", true},
      {"13 application",
       com({{"UTILIZA_PROCESSO_WEB_PROFORMA", "1"}, {"URL_CRIPTOGRAFIA_PROFORMA", "https://c"}}),
       DialogKind::Warning,
       "Atenção! É obrigatório informar a URL Aplicação WEB do Processo Aceite WEB. Por favor "
       "verifique.",
       "edtURLAplicacaoWEBProforma", true},
      {"13 automatic text",
       com({{"UTILIZA_PROCESSO_WEB_PROFORMA", "1"},
            {"URL_CRIPTOGRAFIA_PROFORMA", "https://c"},
            {"URL_PROCESSO_WEB_PROFORMA", "https://a"}}),
       DialogKind::Warning,
       "Atenção! É obrigatório informar o Auto Texto do Processo Aceite WEB. Por favor "
       "verifique.",
       "edtAutoTextoProcessoWEBProforma", true},
      {"14 API", com({{"UTILIZA_INTEGRACAO_OSGT", "1"}, {"INTEGRACAO_API_OSGT", nullptr}}),
       DialogKind::Warning,
       "Atenção! É obrigatório informar a API para integração. Por favor verifique.",
       "edtCodigoAPI", true},
      // A new row's API and resource are 0, which names none.
      {"14 API 0", com({{"UTILIZA_INTEGRACAO_OSGT", "1"}, {"INTEGRACAO_API_OSGT", "0"}}),
       DialogKind::Warning,
       "Atenção! É obrigatório informar a API para integração. Por favor verifique.",
       "edtCodigoAPI", true},
      {"14 resource",
       com({{"UTILIZA_INTEGRACAO_OSGT", "1"},
            {"INTEGRACAO_API_OSGT", "1"},
            {"ID_INTEGRACAO_RECURSO_PARCEIRO", nullptr}}),
       DialogKind::Warning,
       "Atenção! É obrigatório informar o recurso de parceiros. Por favor verifique.",
       "edtCodigoParceiros", true},
      {"14 resource 0",
       com({{"UTILIZA_INTEGRACAO_OSGT", "1"},
            {"INTEGRACAO_API_OSGT", "1"},
            {"ID_INTEGRACAO_RECURSO_PARCEIRO", "0"}}),
       DialogKind::Warning,
       "Atenção! É obrigatório informar o recurso de parceiros. Por favor verifique.",
       "edtCodigoParceiros", true},
      {"15 spot", com({{"HISTORICO_LIBERACAO_PRONTO", "99"}}), DialogKind::Error,
       "Código Histórico Bancário do Contrato Pronto Não Cadastrado. Por favor verifique!"},
      {"15 ACE", com({{"HISTORICO_LIBERACAO_PRONTO", "10"}, {"HISTORICO_LIBERACAO_ACE", "99"}}),
       DialogKind::Error,
       "Código Histórico Bancário do Contrato ACE Não Cadastrado. Por favor verifique!"},
  };
}

// The cases share one session and one list, so each depends on the one before having left the
// stored row untouched, which Para checks.
TEST_F(ValidacaoTest, EveryStepThatStopsShowsItsTextPointsAtItsControlAndLeavesTheRowInEdit) {
  for (const Caso& caso : Casos()) {
    SCOPED_TRACE(caso.passo);
    // Declared outside both functions because the first one finds the control and the second
    // compares it with the focus. Both run inside Para, so capturing it by reference holds.
    vcl::TWinControl* controle = nullptr;
    Para(
        [&] {
          if (caso.controle != nullptr) {
            controle = vcl::FindRequired<vcl::TWinControl>(D(), caso.controle);
            // A failure here leaves just this inner function; the row would stay unchanged and the
            // save would then not stop as expected.
            ASSERT_NE(controle, nullptr);
            // A control to be focused has its tab open; one to be revealed does not.
            if (!caso.revela) MostraAba(controle);
          }
          caso.muda(T());
        },
        caso.kind, caso.texto,
        [&] {
          if (controle != nullptr) {
            EXPECT_EQ(D().ActiveControl(), controle);
          } else {
            EXPECT_EQ(D().ActiveControl(), D().DBEdit1);  // where the form put the focus
          }
        });
    // After a failure the row or the form may not be in the state the next case starts from, so
    // later results would mean little.
    if (HasFailure()) break;
  }
}

// Repeats step 4 without opening the tab of dbeEmail. The text still appears, but the first page
// stays active and the focus stays on DBEdit1, unlike the steps marked revela, which bring their
// control forward.
TEST_F(ValidacaoTest, AControlOnATabNotShownIsNotFocused) {
  Para([&] { F("ID_AUTO_TEXTO").SetAsFloat(1); }, DialogKind::Error,
       "Não foi informado o e-mail para o destinatário da proforma! ",
       [&] {
         EXPECT_EQ(D().PageControl1->ActivePageIndex(), 0);
         EXPECT_EQ(D().ActiveControl(), D().DBEdit1);
       });
}

// With the switch off, values that steps 6.2, 6.4 and 6.6 would refuse are stored unchanged as
// 4/12/XX.
TEST_F(ValidacaoTest, PaymentOrderStepsRunOnlyWhenTheirSwitchIsOn) {
  Grava([&] {
    F("TIPO_BAIXA_INVOICE").SetAsFloat(4);
    F("CODIGO_HISTORICO_SALDO").SetAsFloat(12);
    F("ESPECIE_MOVIMENTO_SALDO").SetAsString("XX");
  });
  EXPECT_EQ(Value("SELECT TIPO_BAIXA_INVOICE || '/' || CODIGO_HISTORICO_SALDO || '/' || "
                  "ESPECIE_MOVIMENTO_SALDO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 1"),
            "4/12/XX");
  // Turning the switch on brings the checks into force for the values saved just before, so this
  // save has to replace all three and also supply the advance's history and species.
  Grava([&] {
    F("ATIVA_CONTROLE_FINANCEIRO_OP").SetAsFloat(1);
    F("TIPO_BAIXA_INVOICE").SetAsFloat(3);
    F("CODIGO_HISTORICO_SALDO").SetAsFloat(10);
    F("ESPECIE_MOVIMENTO_SALDO").SetAsString("CR");
    F("CODIGO_HISTORICO_ADIANTAMENTO").SetAsFloat(11);
    F("ESPECIE_MOVIMENTO_ADIANTAMENTO").SetAsString("CI");
  });
  EXPECT_EQ(Value("SELECT ATIVA_CONTROLE_FINANCEIRO_OP FROM NAVIR_VEN.PARAMETRO_EXPORTACAO "
                  "WHERE CODIGO_EMPRESA = 1"),
            "1");
}

// Saves three pairs of codes in turn on the same row and reads back the ids they resolve to. It
// ends by reopening the list, to see that a row whose species resolves to nothing is still listed.
TEST_F(ValidacaoTest, TeamAndSpeciesCodesSetTheirIdsAndABlankSpeciesStaysListed) {
  struct Codigo {
    const char* equipe;
    const char* especie;
    const char* ids;  // ID_EQUIPE_VENDA/SEQUENCIAL_ESPECIE_TITULO stored
  };
  // The order matters. The unknown codes of the second case keep the 2/2 stored by the first,
  // which could not be told apart from a fresh lookup if the row started empty. Two spaces count
  // as blank, just like an empty text.
  const Codigo codigos[] = {
      {"MI", "DP", "2/2"},      // known codes set the ids
      {"NADA", "NADA", "2/2"},  // unknown codes keep them
      {"  ", "", "0/0"},        // blank codes give 0
  };
  for (const Codigo& c : codigos) {
    SCOPED_TRACE(c.equipe);
    Grava([&] {
      F("CODIGO_EQUIPE_VENDA").SetAsString(c.equipe);
      F("CODIGO_ESPECIE_TITULO").SetAsString(c.especie);
    });
    EXPECT_EQ(Value("SELECT ID_EQUIPE_VENDA || '/' || SEQUENCIAL_ESPECIE_TITULO FROM "
                    "NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1"),
              c.ids);
  }
  // Running the query again shows what a user would find on opening the list, not the values left
  // in the dataset by the last save.
  T().Close();
  T().Open();
  EXPECT_EQ(T().RecordCount(), 2);  // the row with species 0 is still there to mend
  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(1.0)));
  EXPECT_TRUE(F("CODIGO_ESPECIE_TITULO").IsNull());
}

// Category 2 is the one that the first case of the table refuses as inactive.
TEST_F(ValidacaoTest, TheCategoryIsCheckedOnlyWhenNewOrChanged) {
  // Writes the inactive category straight to the table before the list is opened, so the edit
  // finds it already there. Saving a change to another field must then pass, and so must a change
  // to category 1.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET SEQUENCIAL_CATEGORIA_PEDIDO = 2 WHERE "
      "CODIGO_EMPRESA = 1");
  Grava([&] { F("DIAS_PREVISAO_SAIDA").SetAsFloat(5); });
  EXPECT_EQ(Value("SELECT DIAS_PREVISAO_SAIDA FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 1"),
            "5");
  Grava([&] { F("SEQUENCIAL_CATEGORIA_PEDIDO").SetAsFloat(1); });
  EXPECT_EQ(Value("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 1"),
            "1");
}

// The user types account numbers, but the row stores their ids: 4101 becomes 5 and 4102 becomes 6.
// An account that is not found is stored as null, and the save still goes through.
TEST_F(ValidacaoTest, VariationAccountsStoreTheLeafIdOrNullAndHistoriesTheirDescriptions) {
  Grava([&] {
    F("CONTA_REC_ACRESCIMO").SetAsFloat(4101);
    F("CONTA_REC_DESCONTO").SetAsFloat(9999);  // in no company of the group
    F("HISTORICO_LIBERACAO_ACC").SetAsFloat(10);
  });
  // In Oracle a null joined to text adds nothing, so "5//10" reads as id 5, no discount account,
  // and history 10.
  EXPECT_EQ(Value("SELECT CONTA_CONTABIL_REC_ACRESCIMO || '/' || CONTA_CONTABIL_REC_DESCONTO "
                  "|| '/' || HISTORICO_LIBERACAO_ACC FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 1"),
            "5//10");
  EXPECT_EQ(F("HISTORICO_ACC_DESC").AsString(), "Liberação de Câmbio");
  // The branch uses its head office's chart.
  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(2.0)));
  // Grava goes to company 1, so the steps are written out here for company 2, which must already
  // be the current row.
  Detalhe()
      .Run([&](vcl::TCustomForm&) { F("CONTA_PAG_ACRESCIMO").SetAsFloat(4102); })
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Value("SELECT CONTA_CONTABIL_PAG_ACRESCIMO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO "
                  "WHERE CODIGO_EMPRESA = 2"),
            "6");
}

// Both codes are set in the table first, and the edit changes an unrelated field. Saving any
// change with the integration off must therefore clear them; -1 stands for null in the result.
TEST_F(ValidacaoTest, TheIntegrationOffClearsItsApiAndResource) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET INTEGRACAO_API_OSGT = 1, "
      "ID_INTEGRACAO_RECURSO_PARCEIRO = 1 WHERE CODIGO_EMPRESA = 1");
  Grava([&] { F("DIAS_GATILHO_PAGAMENTO").SetAsFloat(3); });
  EXPECT_EQ(Value("SELECT NVL(INTEGRACAO_API_OSGT, -1) || '/' || "
                  "NVL(ID_INTEGRACAO_RECURSO_PARCEIRO, -1) FROM NAVIR_VEN.PARAMETRO_EXPORTACAO "
                  "WHERE CODIGO_EMPRESA = 1"),
            "-1/-1");
}

// Runs the same commitments under settings 0, 1 and 2 of PLANO_CONTAS_UNIFICADO, since the setting
// decides which checks apply and whether the cost object is taken over, kept or cleared.
TEST_F(ValidacaoTest, CommitmentAndCostObjectUnderEachChartOfAccountsSetting) {
  const std::string empenho =
      "Empenho inválido!\rVerifique se o mesmo está ativo para esta empresa, se é do tipo "
      "financeiro e se pertence a um grupo de empenho do tipo 'Despesas' ou 'Não "
      "Operacionais'.";
  const std::string conta =
      "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
      "necessário configurá-la no cadastro de Plano de Contas! ";
  const std::string objeto_inativo = "Objeto custo inválido!\rVerifique se o mesmo está ativo.";
  const std::string rateio =
      "Objeto de Custo não permitido para este Empenho! Verificar Tabela de Rateio! ";
  // Hides the outer Caso inside this test. An empty erro selects the path that saves, and guardado
  // is compared on that path alone.
  struct Caso {
    int plano;
    const char* empenho;
    const char* objeto;    // typed (nullptr: none)
    std::string erro;      // "" when the row saves
    const char* guardado;  // the cost object stored
  };
  // The setting changes the outcome for the same input. Commitment 3103 with cost object 2 is
  // stored without a cost object under 1, but with 2 under setting 2. Commitment 3102 with none
  // typed is refused under 1 and saved empty under 2.
  const Caso casos[] = {
      {0, "3100", nullptr, empenho, ""},  // not linked to the company
      {0, "3101", "1", "", "1"},
      {1, "3100", nullptr, conta, ""},  // a parent account
      {1, "5001", nullptr, conta, ""},  // inactive
      {1, "3101", "2", "", "1"},        // one cost object: the account's own
      {1, "3101", nullptr, "", "1"},
      {1, "3102", nullptr, rateio, ""},  // two cost objects: one of them must be chosen
      {1, "3102", "2", "", "2"},
      {1, "3102", "3", objeto_inativo, ""},
      {1, "3103", "2", "", ""},  // no cost centres: cleared
      {2, "3100", nullptr, conta, ""},
      {2, "3102", nullptr, "", ""},  // the account's cost objects are checked only under 1
      {2, "3103", "2", "", "2"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.plano) + " " + c.empenho + " " + (c.objeto ? c.objeto : "-"));
    // Written before Para or Grava opens the record form; the first check in muda confirms that
    // the form has read the new value.
    Unificado(c.plano);
    auto muda = [&] {
      EXPECT_EQ(D().plano_contas_unificado, c.plano);
      F("CODIGO_EMPENHO").SetAsString(c.empenho);
      // With no cost object typed, the field keeps the null that the reset below leaves, so the
      // case really tests a missing one.
      if (c.objeto != nullptr) F("CODIGO_OBJETO_CUSTO").SetAsString(c.objeto);
    };
    if (!c.erro.empty()) {
      Para(muda, DialogKind::Error, c.erro, [] {});
    } else {
      Grava(muda);
      // A null cost object adds nothing to the joined text, so commitment 3102 saved without one
      // reads "3102/".
      EXPECT_EQ(Value("SELECT CODIGO_EMPENHO || '/' || CODIGO_OBJETO_CUSTO FROM "
                      "NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1"),
                std::string(c.empenho) + "/" + c.guardado);
      // A saved case leaves its codes in the row, so they are cleared for the next one. Refused
      // cases need no reset, because Para cancels the edit.
      Exec(
          "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET CODIGO_EMPENHO = NULL, "
          "CODIGO_OBJETO_CUSTO = NULL WHERE CODIGO_EMPRESA = 1");
      // The reset went past the dataset, which would otherwise still hold the saved codes. Vai
      // finds the row again at the start of the next case.
      T().Close();
      T().Open();
    }
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace settings::testing

// The direct purchase-order list on the demo database, in the library's
// session with the server clock stopped at 10/01/2026 10:00: the holder the
// connection constructor makes and frees, the two origins, the situations
// the view gives, a new order's defaults and free number, the checks before
// a post, ticking orders for sending one by one and in bulk, the send
// button's refusals and the keys it leaves, and the buttons of a user
// without the insert and delete rights. The window is shown modally and
// worked through the scripted driver; the record operations open the
// detail form.
#include "U_OrdemCompraDireta.h"

#include <gtest/gtest.h>

#include "C_DetailGridXE.h"
#include "Ostrivel.h"
#include "U_DataModule_Library.h"
#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_Preview.h"
#include "compra_fixture.h"
#include "engine/engine.h"
#include "fixture.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/text.h"
#include "sessao_fixture.h"
#include "vcl/dbctrls.h"

namespace settings::testing {
namespace {

// Ownership decides who frees the shared connection holder. A list made by Nova becomes the owner
// of Global_Library and sets destroyGlobalLibrary, so freeing the list clears both global
// pointers. A list made with a plain owner and name uses the holder already there and must leave
// it connected.
TEST_F(CompraDiretaTest, TheConnectionConstructorMakesTheHolderAndTheListFreesIt) {
  ASSERT_EQ(Global_Library, nullptr);
  TF_OrdemCompraDireta& l = Nova();
  ASSERT_NE(Global_Library, nullptr);
  EXPECT_EQ(Global_Library->Owner(), &l);
  EXPECT_TRUE(l.destroyGlobalLibrary);
  EXPECT_TRUE(Global_Library->DBXConnection->Connected());
  EXPECT_EQ(UsuarioBancoXE(), P("USER NAME"));
  EXPECT_EQ(l.MainTable->GetConnection(), Global_Library->DBXConnection.get());
  EXPECT_EQ(l.Caption(), "Compra Direta");
  EXPECT_EQ(l.OrigemOrdemCompra, "C");
  EXPECT_EQ(F_OrdemCompraDireta.Get(), &l);
  engine::Connection* primeira = Global_Library->DBXConnection->Handle();
  // Free destroys the form that l refers to, so l may not be used after this. lista_ points to the
  // same form and is not reset by Free, so it is cleared by hand before the next list is made.
  l.Free();
  lista_ = nullptr;
  EXPECT_EQ(Global_Library, nullptr);
  EXPECT_EQ(F_OrdemCompraDireta.Get(), nullptr);

  // The next list connects anew.
  Nova();
  ASSERT_NE(Global_Library, nullptr);
  EXPECT_TRUE(Global_Library->DBXConnection->Connected());
  (void)primeira;
  lista_->Free();
  lista_ = nullptr;

  // A plain list on a holder of another owner leaves it alive.
  auto* dono = vcl::Create<vcl::TForm>(vcl::Application(), "Dono");
  // dono owns this holder and is freed last, after the checks that the holder outlived the list.
  // Freeing dono earlier would leave the reference dangling.
  TGlobal_Library& holder = ConectaGlobal_Library(*dono);
  auto* simples = vcl::Create<TF_OrdemCompraDireta>(vcl::Application(), "");
  EXPECT_FALSE(simples->destroyGlobalLibrary);
  // The detail form lives with the list.
  ASSERT_NE(simples->F_OrdemCompraDiretaDetalhe.Get(), nullptr);
  EXPECT_EQ(simples->F_OrdemCompraDiretaDetalhe.Get()->Owner(), simples);
  simples->Free();
  EXPECT_EQ(Global_Library, &holder);
  EXPECT_TRUE(holder.DBXConnection->Connected());
  dono->Free();
}

TEST_F(CompraDiretaTest, ListsOneExportOrdersOrdersOrACompanysOfThePeriod) {
  TF_OrdemCompraDireta& l = Lista("O", 2403, 2);
  // Rows come by year and then by number, both descending, which is why 2026/4413 stands before
  // 2025/4414 although its number is lower.
  EXPECT_EQ(Linhas(nullptr), "2026/4413;2025/4414;");
  EXPECT_EQ(l.cmbEmpresa->KeyValue().ToText(), "2");
  EXPECT_EQ(l.qryEmpresa->FieldByName("CODIGO_EMPRESA").AsString(), "2");
  // The final date is the stopped clock's day and the initial date lies 30 days before it: ten
  // days back from 10/01/2026 is 31/12/2025, and twenty more give 11/12/2025.
  EXPECT_EQ(l.edtDateFinal->Date(), rtl::EncodeDate(2026, 1, 10).Value());
  EXPECT_EQ(l.edtDateInicial->Date(), rtl::EncodeDate(2025, 12, 11).Value());
  // An empty export order: every order one holds.
  l.IdOrdemVenda = 0;
  l.B_LocalizaClick(&l);
  EXPECT_EQ(Linhas(nullptr), "2026/4802;2026/4801;2026/4413;2025/4414;2024/11;2024/10;");

  // Origin "C": the current company's orders of the last 30 days.
  lista_->Free();
  lista_ = nullptr;
  // The same export order and company are passed as for origin "O", but with "C" neither takes
  // effect: the combo shows company 1, not 2, and the rows are not limited to export order 2403.
  TF_OrdemCompraDireta& c = Lista("C", 2403, 2);
  EXPECT_EQ(c.cmbEmpresa->KeyValue().ToText(), "1");
  EXPECT_EQ(Linhas(nullptr),
            "2026/4407;2026/4406;2026/4405;2026/4404;2026/4403;2026/4402;2026/4401;"
            "2025/4411;2025/4410;2025/4409;2025/4408;");
  // No company: every company's.
  c.qryEmpresa->Close();
  // A closed company query leaves the search without a company to filter by, so 2026/5000 and
  // 2026/4412 join the eleven orders of company 1.
  c.B_LocalizaClick(&c);
  EXPECT_EQ(Linhas(nullptr),
            "2026/5000;2026/4412;2026/4407;2026/4406;2026/4405;2026/4404;2026/4403;2026/4402;"
            "2026/4401;2025/4411;2025/4410;2025/4409;2025/4408;");
  // The company list: the user's companies with their purchase columns.
  c.qryEmpresa->Open();
  // The fields below are read from the current row, so a failed Locate must stop the test here;
  // otherwise they would describe some other company.
  ASSERT_TRUE(c.qryEmpresa->Locate("CODIGO_EMPRESA", db::Variant(1.0)));
  EXPECT_EQ(c.qryEmpresa->FieldByName("RAZAO_SOCIAL").AsString(),
            "( 01) Frigorífico Demonstração Ltda");
  EXPECT_EQ(c.qryEmpresa->FieldByName("DESCRICAO_EMPRESA").AsString(),
            "1 - Frigorífico Demonstração Ltda");
  EXPECT_EQ(c.qryEmpresa->FieldByName("E_MAIL_COMPRADOR").AsString(), "compras@frigorifico.com.br");
  EXPECT_EQ(c.qryEmpresa->RecordCount(), 6);

  // The purchasing parameters of a company; no entry-note row reads 0.
  for (const auto& [empresa, esperado] : {std::pair{1, "1|1"}, std::pair{2, "0|0"}}) {
    // The query takes its parameter when it opens, so it is closed and reopened for each company.
    // Without that the second turn would still read company 1's values.
    c.Q_Parametros->Close();
    c.Q_Parametros->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    c.Q_Parametros->Open();
    EXPECT_EQ(c.Q_Parametros->FieldByName("UTILIZA_NORMATIVA_BRC").AsString() + "|" +
                  c.Q_Parametros->FieldByName("UTILIZA_CONSOLE_DIVERGENCIA").AsString(),
              esperado);
  }
  // An order is identified by number and year together: 4407 has items in 2026, while the same
  // number asked for 2025 finds none. 4406 is a listed order that has no items.
  EXPECT_TRUE(c.possuiItens(4407, 2026));
  EXPECT_FALSE(c.possuiItens(4406, 2026));
  EXPECT_FALSE(c.possuiItens(4407, 2025));
}

// The situation is not typed in but worked out when the list is read, so a change made in the
// tables shows only after the search runs again. That is why each later check reloads the list and
// then finds its order anew.
TEST_F(CompraDiretaTest, EachOrderShowsItsSituationAndANewOneIsPendingUntilNoProcessIsLeft) {
  Lista("C");
  EXPECT_EQ(Linhas(),
            "2026/4407 Aprovado;2026/4406 Reprovado;2026/4405 Aguardando Recebimento;"
            "2026/4404 Recebimento em Atraso;2026/4403 Recebimento Parcial;"
            "2026/4402 Recebimento Integral;2026/4401 Baixadas;2025/4411 Aprovado;"
            "2025/4410 Baixadas;2025/4409 Pendente;2025/4408 Liberado Aprovação;");
  Vai(2026, 4405);
  EXPECT_EQ(F("DESCRICAO_EMPRESA"), "1 - Frigorífico Demonstração Ltda");
  EXPECT_EQ(F("DESCRICAO_MOEDA_CIFRA"), "(R$) Real");
  EXPECT_EQ(F("LOCAL_ENTREGA"), "Câmara Fria 2");
  EXPECT_EQ(F("RAZAO_SOCIAL_TRANSPORTADORA"), "Transportes Rodovia Ltda");
  EXPECT_EQ(F("DESCRICAO_CATEGORIA"), "Ativo Imobilizado");
  EXPECT_EQ(F("SOLICITA_JUSTIFICATIVA"), "1");
  EXPECT_EQ(T().FieldByName("FRETE").DisplayText(), "80,00");

  // The script is queued before the click, because the click opens the detail form and comes back
  // only once B_Grava has closed it.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
      .Type("edtFornecedor", "2")
      .Pick("PageControl1", "Condições Comerciais")
      .Type("edtPrevisaoEntrega", "20/01/2026")
      .Click("B_Grava");
  lista_->btnNovo->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // The number depends on how far the sequence has run in this process, so it is read from the
  // saved row, and it is kept because the reload below loses the place.
  const int nova = T().FieldByName("NUMERO_ORDEM_COMPRA").AsInteger();
  lista_->B_LocalizaClick(lista_);
  Vai(2026, nova);
  EXPECT_EQ(F("SITUACAO_COMPRA"), "Pendente");
  // This empties the whole table, not just the new order's rows. With no process left, the same
  // untouched order reads Baixadas instead of Pendente.
  Exec("DELETE NAVIR_MAT.PROCESSO_COMPRA");
  lista_->B_LocalizaClick(lista_);
  Vai(2026, nova);
  EXPECT_EQ(F("SITUACAO_COMPRA"), "Baixadas");
}

TEST_F(CompraDiretaTest, ANewOrderTakesItsDefaultsAndTheNextFreeNumber) {
  // The sequence's next number is taken this year (the demo's 2026/5000 in
  // a fresh process; the engine keeps a sequence's values per process):
  // the saved order has the next free one.
  Lista("C");
  // The call itself uses up one number, so the one after it is what the new order will be offered.
  // If the call gives 6000, livre is 6001 and proximo is 6002.
  const int livre = int(ProximoSequencialXE("NAVIR_MAT.SQ_NUMERO_ORDEM_COMPRA")) + 1;
  const std::string proximo = std::to_string(livre + 1);
  // The blocking order belongs to company 2 while the new one is made for company 1, so the number
  // must be free in the year across companies, not just within one.
  Exec(
      "INSERT INTO NAVIR_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, "
      "CODIGO_FORNECEDOR, CODIGO_EMPRESA, SEQUENCIAL_ORDEM_COMPRA) VALUES (" +
      std::to_string(livre) + ", 2026, 1, 2, 4499)");
  // While the form is open the order still shows the number already taken, and saving moves it on.
  // With livre at 6001, the form shows 2026/6001 and the saved row has 2026/6002, with the
  // sequential following to 6002.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
      .Run(
          [&](vcl::TCustomForm&) { EXPECT_EQ(F("NUMERO_ORDEM"), "2026/" + std::to_string(livre)); })
      .Type("edtFornecedor", "1")
      .Pick("PageControl1", "Condições Comerciais")
      .Type("edtPrevisaoEntrega", "20/01/2026")
      .Click("B_Grava");
  lista_->btnNovo->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(F("NUMERO_ORDEM"), "2026/" + proximo);
  EXPECT_EQ(Linha("SELECT SEQUENCIAL_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, "
                  "ID_CATEGORIA_COMPRA_DIRETA, ORIGEM, REDESPACHO FROM NAVIR_MAT.ORDEM_COMPRA "
                  "WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = " +
                  proximo),
            proximo + "|2026/" + proximo + "|1|2|C|0|");
  lista_->Free();
  lista_ = nullptr;

  struct Caso {
    const char* origem;
    const char* id_ordem_venda;
    const char* descricao;
  };
  // Both turns pass export order 2403, but it is kept on the new order only for origin "O"; for
  // "C" the field stays empty.
  for (const Caso& c : {Caso{"C", "", "Cadastro"}, Caso{"O", "2403", "Ordem Venda"}}) {
    SCOPED_TRACE(c.origem);
    Lista(c.origem, 2403, 1);
    // The defaults are filled in as the row is appended, so nothing needs to be posted to see
    // them, and the Cancel at the end of the turn drops the row.
    T().Append();
    const std::string numero = F("NUMERO_ORDEM_COMPRA");
    EXPECT_EQ(F("SEQUENCIAL_ORDEM_COMPRA"), numero);
    EXPECT_EQ(F("ANO_ORDEM_COMPRA"), "2026");
    EXPECT_EQ(F("NUMERO_ORDEM"), "2026/" + numero);
    EXPECT_EQ(F("SELECIONADO"), "0");
    // Joined fields are compared one character per field: DIRETA is 1, and WORKFLOW, ENVIADA and
    // REDESPACHO are 0. The next two lines read the same way, so "PPC" means P for surcharge and
    // discount and C for freight.
    EXPECT_EQ(F("DIRETA") + F("WORKFLOW") + F("ENVIADA") + F("REDESPACHO"), "1000");
    EXPECT_EQ(F("TIPO_ACRESCIMO") + F("TIPO_DESCONTO") + F("TIPO_FRETE"), "PPC");
    EXPECT_EQ(F("ACRESCIMOS") + F("DESCONTO") + F("DESCONTO2") + F("IPI") + F("FRETE"), "00000");
    EXPECT_EQ(F("CODIGO_INDICE"), "1");
    EXPECT_EQ(F("SITUACAO_COMPRA"), "Pendente");
    EXPECT_EQ(F("USUARIO_CRIACAO"), P("USER NAME"));
    EXPECT_EQ(F("DATA_CRIACAO"), "10/01/2026 10:00:00");
    EXPECT_EQ(F("DATA_EMISSAO"), "10/01/2026");
    EXPECT_EQ(F("CODIGO_EMPRESA"), "1");
    EXPECT_EQ(F("DESCRICAO_EMPRESA"), "1 - Frigorífico Demonstração Ltda");
    EXPECT_EQ(F("ORIGEM"), c.origem);
    EXPECT_EQ(F("ID_ORDEM_VENDA"), c.id_ordem_venda);
    EXPECT_EQ(F("ORIGEM_DESCRICAO"), c.descricao);
    EXPECT_EQ(F("ID_CATEGORIA_COMPRA_DIRETA") + "|" + F("CODIGO_CATEGORIA") + "|" +
                  F("DESCRICAO_CATEGORIA"),
              "2|2|Compra Direta");
    EXPECT_EQ(F("SEQUENCIAL_LOCAL_ENTREGA") + "|" + F("LOCAL_ENTREGA"),
              "4401|Almoxarifado Central");
    T().Cancel();
    lista_->Free();
    lista_ = nullptr;
  }
}

TEST_F(CompraDiretaTest, BeforePostTheHeaderIsCheckedUnlessTheOrderWaitsForApproval) {
  Lista("C");
  // muda spoils or sets fields on a row already in edit. prazo is the delivery term expected after
  // a successful post and is not looked at when mensagem is set.
  struct Caso {
    const char* nome;
    std::function<void()> muda;
    const char* mensagem;  // nullptr: posts
    const char* prazo;
  };
  auto poe = [&](const char* campo, const char* valor) {
    // A null pointer stands for an empty field and must take this branch, since a string cannot be
    // built from it.
    if (valor == nullptr) {
      T().FieldByName(campo).Clear();
    } else {
      T().FieldByName(campo).SetAsString(valor);
    }
  };
  const Caso casos[] = {
      {"no category", [&] { poe("ID_CATEGORIA_COMPRA_DIRETA", nullptr); },
       "ATENÇÃO! É obrigatório informar a Categoria da Compra Direta. Por favor verifique.", ""},
      {"no emission", [&] { poe("DATA_EMISSAO", nullptr); },
       "ATENÇÃO! Data de Emissão precisa estar preenchida. Por favor verifique.", ""},
      {"forecast before emission",
       [&] {
         poe("DATA_EMISSAO", "09/01/2026");
         poe("PREVISAO_ENTREGA", "08/01/2026");
       },
       "ATENÇÃO! Data de Previsão de Entrega precisa ser maior ou igual a Data de Emissão. Por "
       "favor verifique.",
       ""},
      {"forecast on the emission day",
       [&] {
         // Equal dates are the boundary: the forecast may fall on the emission day, and the term
         // then comes out as 1, not 0.
         poe("DATA_EMISSAO", "09/01/2026");
         poe("PREVISAO_ENTREGA", "09/01/2026");
       },
       nullptr, "1"},
      {"forecast ahead", [&] { poe("PREVISAO_ENTREGA", "20/01/2026"); }, nullptr, "9"},
      {"unknown place", [&] { poe("SEQUENCIAL_LOCAL_ENTREGA", "9999"); },
       "ATENÇÃO! Local de Entrega não localizado. Por favor verifique.", ""},
      {"waiting for approval",
       [&] {
         // With WORKFLOW at 1, three faults that each stop a post in the cases above go through
         // together. The term also stays empty, as it was cleared before the case ran.
         poe("WORKFLOW", "1");
         poe("ID_CATEGORIA_COMPRA_DIRETA", nullptr);
         poe("DATA_EMISSAO", nullptr);
         poe("SEQUENCIAL_LOCAL_ENTREGA", "9999");
       },
       nullptr, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Vai(2025, 4409);
    T().Edit();
    // Clearing the term first makes sure that the value read after the post was worked out by that
    // post and not left from the stored row.
    poe("PRAZO_ENTREGA", nullptr);
    c.muda();
    if (c.mensagem != nullptr) {
      driver_.ExpectDialog(vcl::DialogKind::Error, c.mensagem).Answer(vcl::mrOk);
      // The refusal ends in EAbort after its dialog, and the row stays in edit with its changes,
      // so the test has to cancel it before moving on.
      EXPECT_THROW(T().Post(), rtl::EAbort);
      EXPECT_EQ(T().State(), db::dsEdit);
      if (std::string(c.nome) == "unknown place") {
        EXPECT_EQ(F("LOCAL_ENTREGA"), "");
      }
      T().Cancel();
    } else {
      T().Post();
      EXPECT_EQ(F("PRAZO_ENTREGA"), c.prazo);
    }
    // A successful post only reaches the cache, so the change is dropped here and the next case
    // starts from the stored order 2025/4409 again.
    T().CancelUpdates();
  }
}

TEST_F(CompraDiretaTest, TheRedispatchBoxIsWrittenWithTheOrderAndATickIsNeverStored) {
  Lista("C");
  // A ticked order waits in the cache; saving another writes both rows'
  // own columns only.
  Marca(4407);
  Vai(2025, 4409);
  // Its instalment, which the detail's save check asks for.
  Exec(
      "INSERT INTO NAVIR_MAT.PAGAMENTO_ORDEM (ID_PAGAMENTO_ORDEM, ANO_ORDEM_COMPRA, "
      "NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, VALOR_PARCELA) VALUES (4599, 2025, 4409, 4501, "
      "250)");
  driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
      .Run([&](vcl::TCustomForm&) { T().FieldByName("REDESPACHO").SetAsInteger(1); })
      .Click("B_Grava");
  lista_->btnAltera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT REDESPACHO FROM NAVIR_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025 "
                  "AND NUMERO_ORDEM_COMPRA = 4409"),
            "1");
  // Nothing is left waiting in the cache, yet the tick on 4407 is still there below: saving
  // settles the ticked row without losing its mark in the list.
  EXPECT_FALSE(T().UpdatesPending());
  Vai(2026, 4407);
  EXPECT_EQ(F("SELECIONADO"), "1");
}

TEST_F(CompraDiretaTest, OnlyOrdersThatMayBeSentAreTicked) {
  Lista("C");
  struct Caso {
    int numero;
    const char* erro;  // nullptr: ticked
  };
  // Each refused order fails a different check: 4406 has no items, 4411 has no delivery forecast,
  // and 4409 is still Pendente.
  const Caso casos[] = {
      {4406,
       "OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por favor "
       "verifique."},
      {4411,
       "OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de Compra. "
       "Por favor verifique."},
      {4409,
       "OPERAÇÃO NÃO PERMITIDA! Não é permitido selecionar uma Ordem de Compra com a situação "
       "Pendente. Por favor verifique!"},
      {4407, nullptr},
  };
  NaJanela([&] {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.numero);
      errors_.clear();
      // The tick runs inside the shown window, so a refusal lands in errors_ instead of leaving
      // the test. errors_ is emptied each turn to hold this order's message alone.
      vcl::Application().Perform(*lista_,
                                 vcl::ui::Run([&](vcl::TCustomForm&) { Marca(c.numero); }));
      EXPECT_EQ(errors_, c.erro ? std::vector<std::string>{c.erro} : std::vector<std::string>{});
      EXPECT_EQ(T().FieldByName("SELECIONADO").AsString(), c.erro ? "0" : "1");
      // A refused tick must not leave the row in edit, or the next move in the list would post it.
      EXPECT_EQ(T().State(), db::dsBrowse);
    }
    // Unticking asks nothing.
    Marca(4407);
    EXPECT_EQ(Marcados(), "");
  });
}

TEST_F(CompraDiretaTest, BulkSelectionActsOnEligibleOrdersAndKeepsTheCursor) {
  Lista("C");
  NaJanela([&] {
    Vai(2026, 4406);
    lista_->b_SelecionarTodos->Click();
    EXPECT_EQ(F("NUMERO_ORDEM_COMPRA"), "4406");
    // Of the eleven listed orders four are passed over: 4406 without items, 4411 without a
    // forecast, 4409 Pendente and 4408 Liberado Aprovação. The cursor was on 4406, so it stays
    // even on an order that is not ticked.
    EXPECT_EQ(Marcados(), "4407;4405;4404;4403;4402;4401;4410;");
    lista_->b_DesmarcarTodos->Click();
    EXPECT_EQ(Marcados(), "");
    Marca(4407);
    Vai(2025, 4408);
    // Only eligible orders are turned over: 4407 was ticked and loses its mark, the other six gain
    // one, and the four passed over by the bulk tick stay unticked.
    lista_->b_InverterSelecao->Click();
    EXPECT_EQ(F("NUMERO_ORDEM_COMPRA"), "4408");
    EXPECT_EQ(Marcados(), "4405;4404;4403;4402;4401;4410;");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDiretaTest, SendingRefusesWithoutAFitOrderAndListsTheTickedOrdersByYear) {
  Lista("C");
  // The error dialog's answer has to be queued before the click that raises it.
  auto envia = [&](const char* erro) {
    driver_.ExpectDialog(vcl::DialogKind::Error, erro).Answer(vcl::mrOk);
    vcl::Application().Perform(*lista_, vcl::ui::Click("btnEnviarOrdemCompra"));
  };
  NaJanela([&] {
    envia(
        "OPERAÇÃO NÃO PERMITIDA! É obrigatório é necessário Selecionar uma Ordem de Compra. Por "
        "favor verifique.");
    Marca(4405);
    Marca(4410);
    // Two fit orders are already ticked, but the button also checks the order under the cursor,
    // ticked or not. Standing on 4411 and then on 4406 is therefore enough to be refused.
    Vai(2025, 4411);
    envia(
        "OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de "
        "Compra. Por favor verifique.");
    Vai(2026, 4406);
    envia(
        "OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por "
        "favor verifique.");
    EXPECT_EQ(errors_, std::vector<std::string>{});
    // Refused sends must leave no keys behind, so the rows found at the end come from the one
    // accepted click.
    EXPECT_EQ(NaConexao("SELECT COUNT(*) FROM NAVIR.CLAUSULA_IN"), "0|;");
    Vai(2026, 4405);
    // The sending dialog opens over the ticked orders.
    driver_.ExpectForm("TF_OrdemCompraDiretaEnviar").Close(vcl::mrCancel);
    vcl::Application().Perform(*lista_, vcl::ui::Click("btnEnviarOrdemCompra"));
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // Key 20 holds one row per ticked order, with its number and its year/number text, and key 21
  // holds the years of those orders. They are still there after the dialog was cancelled.
  EXPECT_EQ(NaConexao("SELECT CHAVE, NUMERO, CARACTER, DATA FROM NAVIR.CLAUSULA_IN "
                      "ORDER BY CHAVE, NUMERO DESC"),
            "20|4410|2025/4410||;20|4405|2026/4405||;21|2026|||;21|2025|||;");
}

TEST_F(CompraDiretaTest, PrintPreviewsTheGridTitledAsTheList) {
  Lista("O", 2403, 1);
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm& f) {
        auto* preview = dynamic_cast<TF_Preview*>(&f);
        // A failed ASSERT returns from this lambda only, not from the test, but it does keep the
        // null pointer from being used below.
        ASSERT_NE(preview, nullptr);
        const report::TPage& pagina = preview->ppViewer1->CurrentPage();
        EXPECT_EQ(pagina.FindText("QRLabel1")->text, "Compra Direta");
      })
      .Key("Esc");
  lista_->btnImprime->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDiretaTest, AUserWithoutInsertAndDeleteRightsCannotAddOrDelete) {
  // CONSULTA logs on (its account is locked in the demo).
  Exec("DROP USER CONSULTA");
  // A user just created holds no rights, so the role is granted before Nova logs on with it.
  Exec("CREATE USER CONSULTA IDENTIFIED BY \"Consulta#2026\"");
  Exec("GRANT NAVIR_USER TO CONSULTA");
  TF_OrdemCompraDireta& l = Nova("CONSULTA", "Consulta#2026");
  // The show handler is called directly because this test opens no window; the row count below
  // confirms that the list was filled.
  l.FormShow(&l);
  EXPECT_EQ(UsuarioBancoXE(), "CONSULTA");
  EXPECT_GT(T().RecordCount(), 0);
  EXPECT_FALSE(l.btnNovo->Enabled());
  EXPECT_FALSE(l.btnExclui->Enabled());
  EXPECT_TRUE(l.btnAltera->Enabled());
}

}  // namespace
}  // namespace settings::testing

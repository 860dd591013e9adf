// The direct purchase-order detail on the demo database (orders 2026/4501
// to 4506 and the list's 4401 to 4414), opened through the list in the
// library's session with the server clock stopped at 10/01/2026 10:00: a
// new order's header and lookups, the BRC rules on new items, the totals
// panel, the save check, closing within or beyond the user's authority and
// reopening, the read-only states, the divergences tab, the close question
// and the items' own key.
#include "U_OrdemCompraDiretaDetalhe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "C_PesquisaGlobalXE.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDiretaDetalheItem.h"
#include "U_OrdemCompraDiretaDetalheItemDistribuicao.h"
#include "compra_fixture.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace settings::testing {
namespace {

// The text ends at the equals sign, so a caller appends an item's key. Linha puts a bar after each
// column and shows a null as nothing, so "1|USER|10/01/2026 10:00|" is an approved item and "|||"
// one whose three columns are null. TO_CHAR fixes the date's text to the minute, independent of
// the session's date format.
constexpr const char* kItemSQL =
    "SELECT APROVADO, USUARIO, TO_CHAR(DATA_APROVADO, 'DD/MM/YYYY HH24:MI') FROM "
    "NAVIR_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = ";
// Takes the order's number at its end, with the year fixed at 2026. An approved order reads
// "S|1|0|10/01/2026 10:00|": approved, sent, not in workflow, with its sending date. One waiting
// for approval reads "|0|1||" and a pending one "|0|0||", because a null approval or date leaves
// nothing between its bars.
constexpr const char* kOrdemSQL =
    "SELECT APROVADO, ENVIADA, WORKFLOW, TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY HH24:MI') FROM "
    "NAVIR_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = ";

// The forms are reached through their global or member pointers at every call and never cached
// here, so the accessors follow a form that is replaced. L() goes through It(), which goes through
// D(): a missing form anywhere in that chain is a null dereference. Tests either show the detail
// with Abre and call its handlers directly, or queue a script on driver_ and then click the button
// that opens the form.
class CompraDetalheTest : public CompraDiretaTest {
 protected:
  TF_OrdemCompraDiretaDetalhe& D() { return *F_OrdemCompraDiretaDetalhe.Get(); }
  TF_OrdemCompraDiretaDetalheItemDistribuicao& L() {
    // The cast is unchecked. It holds as long as the item form's pointer really carries this
    // class, so a change of the class created there must be made here too.
    return static_cast<TF_OrdemCompraDiretaDetalheItemDistribuicao&>(
        *It().F_OrdemCompraDiretaDetalheItemDistribuicao.Get());
  }
  TF_OrdemCompraDiretaDetalheItem& It() {
    return static_cast<TF_OrdemCompraDiretaDetalheItem&>(*D().F_OrdemCompraDiretaDetalheItem.Get());
  }
  db::TFDQuery& Itens() { return *D().Q_ItemCompra; }
  // Reads the current item row as text. The totals (SUBTOTAL, TOTAL_GERAL and so on) are columns
  // of this same query, so they too are read from whatever row the cursor is on. Numbers come with
  // a decimal comma and without trailing zeros, as in "17,4".
  std::string I(const char* campo) { return Itens().FieldByName(campo).AsString(); }
  // The list from 01/11/2025 (the detail's demo orders are older than its
  // last 30 days) for `empresa`.
  TF_OrdemCompraDireta& ListaDesde(int empresa = 1) {
    // The list of an earlier call is freed and its pointer cleared before another is opened, which
    // lets a test call Abre repeatedly and see rows changed by SQL in between.
    if (lista_ != nullptr) lista_->Free();
    lista_ = nullptr;
    TF_OrdemCompraDireta& l = Lista("C");
    if (empresa != 1) {
      EXPECT_TRUE(l.qryEmpresa->Locate("CODIGO_EMPRESA", db::Variant(double(empresa))));
    }
    // The date goes in before the click, because the click is what runs the search. Set
    // afterwards, it would leave the older demo orders out of the rows and Vai could not reach
    // them.
    l.edtDateInicial->SetDate(rtl::EncodeDate(2025, 11, 1).Value());
    l.B_LocalizaClick(&l);
    return l;
  }
  // Order 2026/`numero` of `empresa` in edit and the detail shown on it
  // (not modally), as AlteraRegistro does.
  void Abre(int numero, int empresa = 1) {
    // The order of these steps matters: the search loads the rows, Vai moves to the wanted one,
    // the detail is pointed at the table of the list just opened, and that row enters edit before
    // the form is shown. Leaving MainTable as it was would keep the detail on the table of the
    // list that ListaDesde replaced.
    ListaDesde(empresa);
    Vai(2026, numero);
    D().MainTable = &T();
    T().Edit();
    D().Show();
  }
  // Runs `acao`; an abort (after its message) is swallowed.
  static bool Aborta(const std::function<void()>& acao) {
    // Only EAbort is caught. Any other exception passes through and fails the test, so a true
    // result means the action was refused deliberately and not that it crashed. A false result
    // means it ran to its end, even if it showed a message on the way.
    try {
      acao();
    } catch (const rtl::EAbort&) {
      return true;
    }
    return false;
  }
  // Must be called before the action that raises the dialog, since the action does not return
  // until the dialog has been answered. The default answer is OK, which suits messages; questions
  // pass mrYes or mrNo.
  void Espera(vcl::DialogKind tipo, const std::string& texto,
              vcl::TModalResult resposta = vcl::mrOk) {
    driver_.ExpectDialog(tipo, texto).Answer(resposta);
  }
  // Upper case, because this is the form in which the user's name is compared with the items'
  // USUARIO column and inserted as the workflow approver's USERNAME.
  std::string Host() { return rtl::UpperCase(P("USER NAME")); }
};

TEST_F(CompraDetalheTest, ANewOrderIsEditedThroughItsLookupsAndSavedWithTheListsDefaults) {
  Lista("C");
  // This only queues the script. It runs when btnNovo is clicked near the end of the test, and by
  // then the search dialog and the two error messages it provokes have been queued as well.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Detalhes Compra Direta");
        EXPECT_EQ(f.ActiveControl(), D().edtFornecedor);
        EXPECT_EQ(D().dtSituacao->Caption(), "Pendente");
        EXPECT_EQ(D().dtSituacao->FontColor(), vcl::clRed);
        EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Fechar");
        EXPECT_TRUE(D().B_FecharReabrir->Enabled());
        EXPECT_EQ(D().B_FecharReabrir->Hint(), "Fechar/Reabrir Compra Direta");
        EXPECT_TRUE(D().permiteAlteracao);
        // The list's new row ran the currency exit.
        EXPECT_EQ(F("DESCRICAO_MOEDA_CIFRA"), "(R$) Real");
        EXPECT_FALSE(D().lblOrdemVenda->Visible());
        EXPECT_FALSE(D().dtDestino->Visible());
      })
      .Focus("edtFornecedor")
      .Key("F3")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("CODIGO_FORNECEDOR"), "4501");
        EXPECT_EQ(F("RAZAO_SOCIAL_FORNECEDOR"), "Embalagens Vigentes Ltda");
        // The supplier's payment conditions: the general ones with lines.
        EXPECT_EQ(D().Q_ListaCondicaoPagamento->RecordCount(), 3);
      })
      .Type("edtCategoria", "1")
      .Focus("edtMoeda")
      .Run([&](vcl::TCustomForm&) {
        // Category 1 is refused with a message, and the refusal leaves no half-filled lookup: four
        // empty fields joined by three bars give "|||".
        EXPECT_EQ(F("ID_CATEGORIA_COMPRA_DIRETA") + "|" + F("DESCRICAO_CATEGORIA") + "|" +
                      F("SOLICITA_JUSTIFICATIVA") + "|" + F("APLICACAO"),
                  "|||");
      })
      .Run([&](vcl::TCustomForm&) { T().FieldByName("CODIGO_CATEGORIA").Clear(); })
      .Type("edtCategoria", "4401")
      .Run([&](vcl::TCustomForm&) { T().FieldByName("CODIGO_INDICE").Clear(); })
      .Type("edtMoeda", "99")
      .Focus("edtDataEmissao")
      .Run([&](vcl::TCustomForm&) {
        // Category 4401 brings its whole lookup along: its key, its description, the flag that
        // asks for a justification and the application "A". Currency 99 does not exist, so its
        // description is left empty instead of keeping the earlier "(R$) Real".
        EXPECT_EQ(F("ID_CATEGORIA_COMPRA_DIRETA") + "|" + F("DESCRICAO_CATEGORIA") + "|" +
                      F("SOLICITA_JUSTIFICATIVA") + "|" + F("APLICACAO"),
                  "4401|Ativo Imobilizado|1|A");
        EXPECT_EQ(F("DESCRICAO_MOEDA_CIFRA"), "");
      })
      .Run([&](vcl::TCustomForm&) {
        // Both codes are emptied so that the valid ones are typed into blank fields. The order is
        // then saved with category 2 and currency 2.
        T().FieldByName("CODIGO_CATEGORIA").Clear();
        T().FieldByName("CODIGO_INDICE").Clear();
      })
      .Type("edtCategoria", "2")
      .Type("edtMoeda", "2")
      .Pick("PageControl1", "Condições Comerciais")
      .Type("edtPrevisaoEntrega", "20/01/2026")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("DESCRICAO_MOEDA_CIFRA"), "(US$) Dólar Americano");
      })
      .Click("B_Grava");
  // The search dialog is opened by F3 in the middle of the detail's script. Its own script types
  // the supplier's name and confirms, and the supplier fields checked after F3 are the result.
  driver_.ExpectForm("F_PesquisaGlobalXE").Type("Embalagens").Key("Enter");
  Espera(vcl::DialogKind::Error,
         "ATENÇÃO! Categoria (1 - Não classificada) não permitida. Por favor verifique.");
  Espera(vcl::DialogKind::Error, "ATENÇÃO! Moeda não localizada. Por favor verifique.");
  // The click opens the detail modally and returns once B_Grava has closed it, so everything below
  // looks at the saved order.
  lista_->btnNovo->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // Supplier, category, currency and delivery forecast come from the script. The other values,
  // such as DIRETA 1, TIPO_FRETE "C", TIPO_DESCONTO "P" and ORIGEM "C", were not typed, so they
  // show what a new order is given before the user touches it.
  EXPECT_EQ(Linha("SELECT CODIGO_FORNECEDOR, ID_CATEGORIA_COMPRA_DIRETA, CODIGO_INDICE, DIRETA, "
                  "WORKFLOW, ENVIADA, TIPO_FRETE, TIPO_DESCONTO, REDESPACHO, ORIGEM, "
                  "TO_CHAR(PREVISAO_ENTREGA, 'DD/MM/YYYY'), USUARIO_CRIACAO "
                  "FROM NAVIR_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2026 AND "
                  "NUMERO_ORDEM_COMPRA = " +
                  F("NUMERO_ORDEM_COMPRA")),
            "4501|2|2|1|0|0|C|P|0|C|20/01/2026|" + P("USER NAME") + "|");
}

TEST_F(CompraDetalheTest, TheHeaderShowsTheRedispatchDestinationAndTheExportOrder) {
  Abre(4405);
  EXPECT_TRUE(D().lblDestino->Visible());
  EXPECT_TRUE(D().dtDestino->Visible());
  EXPECT_EQ(D().dtDestino->Caption(), "( 01) Frigorífico Demonstração Ltda");
  EXPECT_EQ(D().lblDestino->Caption(), "Destino");
  // Setting the field from code is not a click, so the box's handler is called by hand to make the
  // destination follow the new value.
  T().FieldByName("REDESPACHO").SetAsFloat(0);
  D().DBCkB_RedespachoClick(D().DBCkB_Redespacho);
  EXPECT_FALSE(D().dtDestino->Visible());
  EXPECT_FALSE(D().lblDestino->Visible());
  // A closed order: navy, "&Reabrir", editing locked but the item button.
  EXPECT_EQ(D().dtSituacao->FontColor(), vcl::clNavy);
  EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Reabrir");
  EXPECT_TRUE(D().B_FecharReabrir->Enabled());
  EXPECT_FALSE(D().permiteAlteracao);
  EXPECT_TRUE(D().edtFornecedor->ReadOnly());
  EXPECT_EQ(D().edtFornecedor->Color(), vcl::clBtnFace);
  EXPECT_FALSE(D().btnFornecedor->Enabled());
  EXPECT_FALSE(D().B_Adiciona->Enabled());
  EXPECT_FALSE(D().B_Exclui->Enabled());
  EXPECT_FALSE(D().DBCkB_Redespacho->Enabled());
  EXPECT_TRUE(D().B_Altera->Enabled());

  Abre(4406);  // "Reprovado": nothing to close or reopen
  // Colour and caption do not go together: a pending order is red with "&Fechar", a closed one
  // navy with "&Reabrir", and this rejected one red with "&Reabrir" on a disabled button.
  EXPECT_EQ(D().dtSituacao->FontColor(), vcl::clRed);
  EXPECT_FALSE(D().B_FecharReabrir->Enabled());
  EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Reabrir");

  // Abre would open the list in mode "C", so its steps are repeated here for a list opened in mode
  // "O" on sales order 2403. That same number must come back as the caption of dtOrdemVenda.
  lista_->Free();
  lista_ = nullptr;
  Lista("O", 2403, 1);
  Vai(2026, 4413);
  D().MainTable = &T();
  T().Edit();
  D().Show();
  EXPECT_TRUE(D().lblOrdemVenda->Visible());
  EXPECT_EQ(D().dtOrdemVenda->Caption(), "2403");
  EXPECT_EQ(D().edtFornecedor->Color(), vcl::clWindow);
  EXPECT_FALSE(D().edtFornecedor->ReadOnly());
}

// A click on "Redespacho" shows or hides the destination at once, and the
// instalment grid edits while the order may be changed.
TEST_F(CompraDetalheTest, TheRedispatchBoxShowsItsDestinationAtOnceAndAnOpenOrdersInstalmentsEdit) {
  Abre(4601);
  ASSERT_TRUE(D().permiteAlteracao);
  EXPECT_TRUE(D().cxGridParcelasDBTV->OptionsData().editing);
  ASSERT_FALSE(D().lblDestino->Visible());
  // The click goes through the application to the box itself, unlike a direct call of its handler,
  // and the focus stays where it is. The destination must therefore react to the click and not
  // wait for the field to be left.
  vcl::Application().Perform(D(), vcl::ui::Click("DBCkB_Redespacho"));
  EXPECT_TRUE(D().lblDestino->Visible());
  EXPECT_TRUE(D().dtDestino->Visible());
  vcl::Application().Perform(D(), vcl::ui::Click("DBCkB_Redespacho"));
  EXPECT_FALSE(D().lblDestino->Visible());
  EXPECT_FALSE(D().dtDestino->Visible());
  // The edit is dropped before Abre replaces the list, so the two clicks on the box are not
  // carried into the next order.
  T().Cancel();
  Abre(4405);  // closed
  EXPECT_FALSE(D().cxGridParcelasDBTV->OptionsData().editing);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDetalheTest, NewItemsMatchTheOrdersTracingAndTheSuppliersHomologation) {
  // One attempt to post an item. A null `fornecedor` keeps the order's supplier, a `tipo` of 0
  // leaves the BRC type fields null and so makes the item untraced, and an empty `mensagem` means
  // that the post must succeed.
  struct Caso {
    int ordem;
    int empresa;
    const char* fornecedor;  // nullptr: the order's own
    int material;
    int tipo;  // 0: untraced
    const char* descricao;
    const char* mensagem;  // "" posts
  };
  const char* kRastreado =
      "ATENÇÃO! Já existe(m) item(s) rastreado(s) e não é permitido inserir um item não "
      "rastreado. Por favor verifique.";
  const char* kNaoRastreado =
      "ATENÇÃO! Já existe(m) item(s) não rastreado(s) e não é permitido inserir um item "
      "rastreado. Por favor verifique.";
  const char* kVencida =
      "ATENÇÃO! O Fornecedor informado não está com homologação vigente. Por favor verifique.";
  // Order 4502 has no items, so it accepts a traced or an untraced first item. Both posts can be
  // tried on it because the first is not written to the database and Abre loads the order afresh.
  // Order 4503 already holds a traced item and 4501 untraced ones, so each refuses the opposite
  // kind. Suppliers 4502 and 4503 are refused for their homologation even though the item itself
  // would fit.
  const Caso casos[] = {
      {4502, 1, nullptr, 4501, 4501, "Embalagem primária", ""},
      {4502, 1, nullptr, 4503, 0, nullptr, ""},
      {4503, 1, nullptr, 4503, 0, nullptr, kRastreado},
      {4501, 1, nullptr, 4501, 4501, "Embalagem primária", kNaoRastreado},
      {4502, 1, "4502", 4501, 4501, "Embalagem primária", kVencida},
      {4502, 1, "4503", 4501, 4501, "Embalagem primária", kVencida},
      // The latest homologation (current) is read, not the older one that
      // covered this type.
      {4502, 1, nullptr, 4502, 4502, "Produto químico",
       "ATENÇÃO! O Tipo de Material 4502 - Produto químico não está homologado para o "
       "fornecedor informado. Por favor verifique."},
      {4504, 2, nullptr, 4502, 4502, "Produto químico", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.ordem) + " " + std::to_string(c.material));
    Abre(c.ordem, c.empresa);
    if (c.fornecedor != nullptr) T().FieldByName("CODIGO_FORNECEDOR").SetAsString(c.fornecedor);
    Itens().Append();
    Itens().FieldByName("CODIGO_MATERIAL").SetAsFloat(c.material);
    Itens().FieldByName("QUANTIDADE").SetAsFloat(2);
    if (c.tipo > 0) {
      Itens().FieldByName("ID_TIPO_MATERIAL_BRC").SetAsFloat(c.tipo);
      Itens().FieldByName("DESCRICAO_TIPO_MATERIAL_BRC").SetAsString(c.descricao);
    }
    if (*c.mensagem != '\0') Espera(vcl::DialogKind::Error, c.mensagem);
    // The abort must occur exactly when a message is expected, so one comparison covers the
    // accepted and the refused cases.
    EXPECT_EQ(Aborta([&] { Itens().Post(); }), *c.mensagem != '\0');
    if (*c.mensagem == '\0') {
      // Posting copies the quantity of 2 into QUANTIDADE_GERADA, which the test never sets itself.
      EXPECT_EQ(I("QUANTIDADE_GERADA"), "2");
    } else {
      // A refused post leaves the row in insert state, so the user could correct it and try again.
      // Here it is cancelled, so that no unfinished item is pending when the next order is opened.
      EXPECT_EQ(Itens().State(), db::dsInsert);
      Itens().Cancel();
    }
  }

  // A quantity or a unit price of zero or less is refused before anything
  // is written (its total would be zero or negative).
  const char* kQuantidade =
      "ATENÇÃO! A quantidade do item deve ser maior que zero. Por favor verifique.";
  const char* kUnitario =
      "ATENÇÃO! O valor unitário do item deve ser maior que zero. Por favor verifique.";
  Abre(4502, 1);
  // Two cases per rule, one at zero and one below it: 0 x 10 and -1 x 10 give the quantity
  // message, 2 x 0 and 2 x -5 the unit price message. In each case the other factor is valid, so
  // the message shows which rule spoke.
  for (const auto& [quantidade, unitario, mensagem] :
       {std::tuple{0.0, 10.0, kQuantidade}, std::tuple{-1.0, 10.0, kQuantidade},
        std::tuple{2.0, 0.0, kUnitario}, std::tuple{2.0, -5.0, kUnitario}}) {
    SCOPED_TRACE(std::to_string(quantidade) + " x " + std::to_string(unitario));
    Itens().Append();
    Itens().FieldByName("CODIGO_MATERIAL").SetAsFloat(4503);
    Itens().FieldByName("QUANTIDADE").SetAsFloat(quantidade);
    Itens().FieldByName("VALOR_UNITARIO").SetAsFloat(unitario);
    Espera(vcl::DialogKind::Error, mensagem);
    EXPECT_TRUE(Aborta([&] { Itens().Post(); }));
    EXPECT_EQ(Itens().State(), db::dsInsert);
    Itens().Cancel();
  }
  Abre(4504, 2);

  // A new item's defaults: the order's key, IPI by percentage, the
  // application from the category's.
  for (const auto& [aplicacao, tipo] : {std::pair{"Ativo", "A"}, std::pair{"Despesa", "A"},
                                        std::pair{"Estoque", "E"}, std::pair{"", "E"}}) {
    SCOPED_TRACE(aplicacao);
    // The item's application is derived from the order's APLICACAO text: "Ativo" and "Despesa"
    // give "A", while "Estoque" and an empty text give "E". The field has to be set before Append,
    // which is when the defaults are filled.
    T().FieldByName("APLICACAO").SetAsString(aplicacao);
    Itens().Append();
    // The key is present right after Append, before any post. New keys start at 5000, above the
    // demo rows' own keys, so a new item cannot collide with one of them.
    EXPECT_GE(Itens().FieldByName("ID_ITEM_COMPRA").AsFloat(), 5000);
    EXPECT_EQ(I("ANO_ORDEM_COMPRA") + "/" + I("NUMERO_ORDEM_COMPRA"), "2026/4504");
    EXPECT_EQ(I("TIPO_IPI"), "P");
    EXPECT_EQ(I("TIPO_APLICACAO"), tipo);
    // Four fields joined without a separator: "0000" proves that each holds a real zero, since a
    // null would make the text shorter.
    EXPECT_EQ(I("DESCONTO_PERCENTUAL") + I("VALOR_IPI") + I("QUANTIDADE_GERADA") + I("IPI"),
              "0000");
    Itens().Cancel();
  }
}

TEST_F(CompraDetalheTest, TheTotalsPanelSumsTheItemsAndTheSaveStoresTheOrdersValues) {
  Abre(4501);
  // Items 500 (+50 IPI), 300 (+20 ST) and 0; freight 30, 10 % discount of
  // the items' 870.00.
  EXPECT_EQ(I("SUBTOTAL") + "|" + I("TOTAL_FRETE") + "|" + I("TOTAL_DESCONTO") + "|" +
                I("TOTAL_ACRESCIMO") + "|" + I("TOTAL_IPI") + "|" + I("TOTAL_ST") + "|" +
                I("TOTAL_GERAL"),
            "800|30|87|0|50|20|813");
  EXPECT_EQ(Itens().FieldByName("TOTAL_GERAL").DisplayText(), "813,00");
  EXPECT_EQ(Itens().FieldByName("VALOR_UNITARIO").DisplayText(), "50,0000");
  EXPECT_EQ(I("ITENS_BRC_RASTREADO"), "0");
  // FItensRastreados has three states, seen across this test: 0 for an order with untraced items,
  // 1 for one with traced items and -1 for one without items. The -1 is what lets an empty order
  // take either kind.
  EXPECT_EQ(D().FItensRastreados, 0);
  EXPECT_FALSE(D().imgBRCFOOD->Visible());
  EXPECT_EQ(I("DESCRICAO_MATERIAL"), "Fita adesiva");
  D().Grava();
  EXPECT_EQ(Linha("SELECT VALOR_TOTAL, VALOR_DESCONTOS, VALOR_ACRESCIMOS, IPI FROM "
                  "NAVIR_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2026 AND "
                  "NUMERO_ORDEM_COMPRA = 4501"),
            "813|87|0|50|");

  // The discount and surcharge kinds, on the items' 870.00.
  struct Caso {
    double desconto;
    const char* tipo_desconto;
    double desconto_prazo;
    double acrescimo;
    const char* tipo_acrescimo;
    const char* esperado;  // D|S|TOTAL_GERAL
  };
  // Before discount and surcharge the order is worth 800 + 30 + 50 + 20 = 900. A fixed 10 gives
  // 890. With 10 % and then 2 %, the second works on what the first leaves: 87 + 2 % of 783 =
  // 102.66, so 797.34. The 2 % alone is 17.40. A surcharge of 1.5 % is 13.05 on the 870, and a
  // fixed 7.50 is added as it stands.
  for (const Caso& c :
       {Caso{10, "V", 0, 0, "P", "10|0|890"}, Caso{10, "P", 2, 0, "P", "102,66|0|797,34"},
        Caso{0, "P", 2, 0, "P", "17,4|0|882,6"}, Caso{0, "P", 0, 1.5, "P", "0|13,05|913,05"},
        Caso{0, "P", 0, 7.5, "V", "0|7,5|907,5"}}) {
    SCOPED_TRACE(c.esperado);
    D().Altera();
    T().FieldByName("DESCONTO").SetAsFloat(c.desconto);
    T().FieldByName("TIPO_DESCONTO").SetAsString(c.tipo_desconto);
    T().FieldByName("DESCONTO2").SetAsFloat(c.desconto_prazo);
    T().FieldByName("ACRESCIMOS").SetAsFloat(c.acrescimo);
    T().FieldByName("TIPO_ACRESCIMO").SetAsString(c.tipo_acrescimo);
    // The fields were set from code, so the exit handler that recomputes the totals has to be
    // called. It also puts the new total into the order's VALOR_TOTAL at once, before any save.
    D().edtDescontoExit(D().edtDesconto);
    EXPECT_EQ(I("TOTAL_DESCONTO") + "|" + I("TOTAL_ACRESCIMO") + "|" + I("TOTAL_GERAL"),
              c.esperado);
    EXPECT_EQ(F("VALOR_TOTAL"), I("TOTAL_GERAL"));
    // Cancelling restores the stored discount and surcharge, so the cases do not build on one
    // another. The next round enters edit again with Altera.
    T().Cancel();
  }

  // Without items the stored total stays.
  Abre(4502);
  // With no item rows there is nothing to add up, and recomputing would replace the order's stored
  // 55 with zero. The closing test relies on this same 55.
  EXPECT_TRUE(Itens().IsEmpty());
  EXPECT_EQ(D().FItensRastreados, -1);
  EXPECT_EQ(F("VALOR_TOTAL"), "55");
  // A traced order shows the BRC image.
  Abre(4503);
  EXPECT_TRUE(D().imgBRCFOOD->Visible());
  EXPECT_EQ(D().FItensRastreados, 1);
}

TEST_F(CompraDetalheTest, TheSaveCheckRunsEveryStepAndSparesAClosedOrder) {
  // The second instalment is set to 406.49, and 812.99 - 406.49 leaves 406.50 for the first. With
  // 406.5 in both, the sum is exactly 813.00, so a single cent is enough to fail the check.
  const std::string kParcelas =
      "ATENÇÃO! O Valor Total das Parcelas das Condições Comerciais(R$ 812,99) está divergente "
      "do Valor Total da Compra(R$ 813,00). Por favor verifique.";
  const std::string kJustificativa =
      "ATENÇÃO! A Categoria da Compra solicita que seja informado uma justificativa com mais de "
      "10 caracteres. Por favor verifique.";
  const std::string kPrazo = "ATENÇÃO! É obrigatório informar o Prazo Entrega. Por favor verifique";
  // Order 4501 under the category that asks a justification.
  Exec(
      "UPDATE NAVIR_MAT.ORDEM_COMPRA SET ID_CATEGORIA_COMPRA_DIRETA = 4401 "
      "WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = 4501");
  struct Caso {
    const char* nome;
    const char* parcela;  // the second instalment's value
    const char* justificativa;
    bool previsao;
    std::vector<std::pair<vcl::DialogKind, std::string>> mensagens;
  };
  // "Peças ok!!" has ten characters and passes, while "Peças ok!" has nine and fails. Characters
  // are counted and not bytes: in UTF-8 the "ç" takes two bytes, so the nine-character text would
  // already reach ten. The last case shows that the check does not stop at its first failure, but
  // gives its three messages in a fixed order.
  const Caso casos[] = {
      {"passes", "406.5", "Peças ok!!", true, {}},
      {"one cent off", "406.49", "Peças ok!!", true, {{vcl::DialogKind::Error, kParcelas}}},
      {"nine characters", "406.5", "Peças ok!", true, {{vcl::DialogKind::Warning, kJustificativa}}},
      {"no forecast", "406.5", "Peças ok!!", false, {{vcl::DialogKind::Error, kPrazo}}},
      {"all three",
       "406.49",
       "",
       false,
       {{vcl::DialogKind::Error, kParcelas},
        {vcl::DialogKind::Warning, kJustificativa},
        {vcl::DialogKind::Error, kPrazo}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The instalment is changed in the table before Abre, so that the detail loads the new value
    // when it opens.
    Exec(std::string("UPDATE NAVIR_MAT.PAGAMENTO_ORDEM SET VALOR_PARCELA = ") + c.parcela +
         " WHERE ID_PAGAMENTO_ORDEM = 4502");
    Abre(4501);
    EXPECT_EQ(F("SOLICITA_JUSTIFICATIVA"), "1");
    T().FieldByName("OBSERVACAO").SetAsString(c.justificativa);
    if (!c.previsao) T().FieldByName("PREVISAO_ENTREGA").Clear();
    for (const auto& [tipo, texto] : c.mensagens) Espera(tipo, texto);
    EXPECT_EQ(D().ValidaGravacao(), c.mensagens.empty());
  }
  // A closed order saves without checks.
  Abre(4405);
  T().FieldByName("PREVISAO_ENTREGA").Clear();
  EXPECT_TRUE(D().ValidaGravacao());
}

TEST_F(CompraDetalheTest, ClosingApprovesWithinTheAuthorityOrSendsToApprovalAndReopeningUndoes) {
  struct Caso {
    const char* nome;
    std::string preparo;
    int ordem;
    bool aprova;
  };
  const std::string host = Host();
  // The limit is inclusive: 813 approves a total of 813.00 and 812.99 does not. In the third case
  // the general limit of 5000 would be ample, but the special family and group's 100.00 decides.
  // In the fourth the user is entered as an approver of the workflow, and this outweighs the
  // special limit on the same order.
  const Caso casos[] = {
      {"limit equals the total", "UPDATE NAVIR_MAT.USUARIO_ALCADA SET VALOR_LIMITE = 813", 4501,
       true},
      {"one cent below", "UPDATE NAVIR_MAT.USUARIO_ALCADA SET VALOR_LIMITE = 812.99", 4501, false},
      // Its item is of the special family and group, whose limit is 100.00.
      {"special authority", "UPDATE NAVIR_MAT.USUARIO_ALCADA SET VALOR_LIMITE = 5000", 4506, false},
      {"workflow approver",
       "INSERT INTO NAVIR_GER.WORKFLOW_ITEM (ID_WORKFLOW_ITEM, ID_WORKFLOW, OPERACAO, USERNAME, "
       "ATIVO) VALUES (4599, 4501, 'A', '" +
           host + "', 1)",
       4506, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec(c.preparo);
    Abre(c.ordem);
    Espera(vcl::DialogKind::Confirmation, "Confirma o Fechamento da Ordem de Compra Direta?",
           vcl::mrYes);
    D().B_FecharReabrir->Click();
    EXPECT_EQ(errors_, std::vector<std::string>{});
    EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Reabrir");
    EXPECT_FALSE(D().permiteAlteracao);
    EXPECT_TRUE(D().edtFornecedor->ReadOnly());
    EXPECT_TRUE(D().B_Altera->Enabled());
    // Closing stores the order yet leaves the table in edit, so the form stays usable and can be
    // asked to reopen the order straight away.
    EXPECT_EQ(T().State(), db::dsEdit);
    EXPECT_EQ(D().dtSituacao->FontColor(), vcl::clNavy);
    const std::string ordem = std::to_string(c.ordem);
    // Approval marks the order "S" and sent, dated by the stopped clock. Without authority nothing
    // is approved or sent, and only the WORKFLOW flag is raised.
    if (c.aprova) {
      EXPECT_EQ(F("SITUACAO_COMPRA"), "Aguardando Recebimento");
      EXPECT_EQ(Linha(kOrdemSQL + ordem), "S|1|0|10/01/2026 10:00|");
    } else {
      EXPECT_EQ(F("SITUACAO_COMPRA"), "Liberado Aprovação");
      EXPECT_EQ(Linha(kOrdemSQL + ordem), "|0|1||");
    }
    if (c.ordem == 4501 && c.aprova) {
      // The user and the date are written to both items, but the approval differs: item 4501 gets
      // 1, while item 4503, whose quantity is zero, gets 0.
      EXPECT_EQ(Linha(kItemSQL + std::string("4501")), "1|" + host + "|10/01/2026 10:00|");
      EXPECT_EQ(Linha(kItemSQL + std::string("4503")), "0|" + host + "|10/01/2026 10:00|");
    }

    // Reopening clears approval and sending on the order and its items.
    Espera(vcl::DialogKind::Confirmation, "Confirma a Reabertura da Ordem de Compra Direta?",
           vcl::mrYes);
    // Besides being checked itself, reopening puts the order back to pending, which the next case
    // needs: the first two cases close order 4501 and the last two order 4506.
    D().B_FecharReabrir->Click();
    EXPECT_EQ(errors_, std::vector<std::string>{});
    EXPECT_EQ(F("SITUACAO_COMPRA"), "Pendente");
    EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Fechar");
    EXPECT_TRUE(D().permiteAlteracao);
    EXPECT_FALSE(D().edtFornecedor->ReadOnly());
    EXPECT_EQ(D().dtSituacao->FontColor(), vcl::clRed);
    EXPECT_EQ(Linha(kOrdemSQL + ordem), "|0|0||");
    EXPECT_EQ(Linha(kItemSQL + std::string(c.ordem == 4501 ? "4501" : "4506")), "|||");
  }

  // No keeps the situation.
  Abre(4501);
  Espera(vcl::DialogKind::Confirmation, "Confirma o Fechamento da Ordem de Compra Direta?",
         vcl::mrNo);
  D().B_FecharReabrir->Click();
  EXPECT_EQ(F("SITUACAO_COMPRA"), "Pendente");
  EXPECT_EQ(Linha(kOrdemSQL + std::string("4501")), "|0|0||");

  // An order without a forecast or without items is not closed.
  Abre(4502);
  Espera(vcl::DialogKind::Confirmation, "Confirma o Fechamento da Ordem de Compra Direta?",
         vcl::mrYes);
  Espera(vcl::DialogKind::Error,
         "ATENÇÃO! O Valor Total das Parcelas das Condições Comerciais(R$ 0,00) está divergente "
         "do Valor Total da Compra(R$ 55,00). Por favor verifique.");
  // The empty order still stores a total of 55.00 but has no instalments, so the save check
  // refuses it. This path shows its message and returns normally, hence false, whereas the refusal
  // for missing items further down aborts.
  EXPECT_FALSE(Aborta([&] { D().B_FecharReabrir->Click(); }));
  EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Fechar");
  // A stored total of 0 matches the instalments' sum of 0, so the save check lets the order
  // through and closing gets as far as asking for items.
  Exec("UPDATE NAVIR_MAT.ORDEM_COMPRA SET VALOR_TOTAL = 0 WHERE NUMERO_ORDEM_COMPRA = 4502");
  Abre(4502);
  Espera(vcl::DialogKind::Confirmation, "Confirma o Fechamento da Ordem de Compra Direta?",
         vcl::mrYes);
  Espera(vcl::DialogKind::Error,
         "OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por "
         "favor verifique.");
  EXPECT_TRUE(Aborta([&] { D().B_FecharReabrir->Click(); }));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(D().B_FecharReabrir->Caption(), "&Fechar");
}

TEST_F(CompraDetalheTest, AUserWithoutTheUpdateRightSeesTheOrderReadOnly) {
  Exec("DROP USER CONSULTA");
  Exec("CREATE USER CONSULTA IDENTIFIED BY \"Consulta#2026\"");
  Exec("GRANT NAVIR_USER TO CONSULTA");
  // The list is opened as the new user, who holds just the NAVIR_USER role. The default start date
  // would hide order 4501, so the date is set here as in ListaDesde.
  TF_OrdemCompraDireta& l = Nova("CONSULTA", "Consulta#2026");
  l.FormShow(&l);
  l.edtDateInicial->SetDate(rtl::EncodeDate(2025, 11, 1).Value());
  l.B_LocalizaClick(&l);
  Vai(2026, 4501);
  driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(D().B_Grava->Enabled());
        EXPECT_FALSE(D().B_Novo->Enabled());
        EXPECT_FALSE(D().B_FecharReabrir->Enabled());
        EXPECT_TRUE(D().B_Sair->Enabled());
      })
      .Click("B_Sair");
  // btnAltera still opens the detail for a user without the update right. What is withheld is
  // saving, creating, closing and reopening; leaving stays possible.
  l.btnAltera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDetalheTest, TheDivergencesTabGroupsTheOccurrencesOfCompanyOneOnly) {
  Abre(4505);
  ASSERT_TRUE(D().tabDivergencias->TabVisible());
  D().PageControl1->UserPick("Ocorrências de Divergências");
  db::TFDQuery& itens = *D().Q_ItensOcorencias;
  std::string linhas;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    for (const char* c :
         {"ID_NOTA_ENTRADA_OCORR_ITEM", "DESCRICAO_TIPO_DIVERGENCIA", "DESCRICAO_DIVERGENCIA",
          "DESCRICAO_OCORRENCIA_COMPRAS", "NECESSITA_JUSTIFICATIVA", "NECESSITA_APROVACAO",
          "DESCRICAO_SITUACAO", "SITUACAO_OCORRENCIA"}) {
      linhas += itens.FieldByName(c).AsString() + "|";
    }
    linhas += ";";
  }
  EXPECT_EQ(linhas,
            "4501|Nota Entrada x Ordem Compra|Preço divergente|Aceitar com desconto|1|1|"
            "Aguardando Aprovação|Aguardando Aprovação|;"
            "4502|Nota Entrada x Físico|Quantidade faltante|Devolver ao fornecedor|0|0|Pendente|"
            "Aguardando Aprovação|;"
            "4503|Nota Entrada x Físico|Quantidade faltante|Devolver ao fornecedor|0|0|Reprovada|"
            "Resolvida|;");
  db::TFDQuery& historico = *D().Q_Historico;
  std::string log;
  for (historico.First(); !historico.Eof(); historico.Next()) {
    log += historico.FieldByName("ID_NOTA_ENTRADA_OCORR_LOG").AsString() + " " +
           historico.FieldByName("SITUACAO_OCORRENCIA").AsString() + ";";
  }
  // The history does not come in key order: 4502 stands before 4501. A change of the query's
  // sorting would show here.
  EXPECT_EQ(log, "4502 Aguardando Aprovação;4501 Aguardando Aprovação;4503 Resolvida;");
  // Two groups of occurrence, each with its situation's group, expanded:
  // every data row is on show.
  vcl::TcxGridDBBandedTableView& v = *D().cxGridOcorrenciasDBBTV;
  EXPECT_EQ(v.GroupedColumns().size(), 2u);
  // RecordCount includes the group rows on show: 2 occurrences + 2 situations + 3 data rows = 7. A
  // collapsed group would hide what lies below it and give a smaller number.
  EXPECT_EQ(v.RecordCount(), 2 + 2 + 3);
  EXPECT_EQ(D().cxGridHistoricoDBBTV->RecordCount(), 2 + 2 + 3);
  std::string bandas;
  for (int i = 0; i < v.BandCount(); ++i) bandas += v.Bands(i).Caption() + ";";
  EXPECT_EQ(bandas, "Divergência;Ocorrência de Resolução;Criação;Aprovação;");
  EXPECT_EQ(D().cxGridHistoricoDBBTV->Bands(1).Caption(), "Estação de Trabalho");

  Abre(4504, 2);
  EXPECT_FALSE(D().tabDivergencias->TabVisible());
}

TEST_F(CompraDetalheTest, ClosingWithAPendingChangeAsksAndKeepsAFailingOrderOpen) {
  // Category 4401 asks for a justification, so the five characters of "curta" cannot be saved.
  Exec(
      "UPDATE NAVIR_MAT.ORDEM_COMPRA SET ID_CATEGORIA_COMPRA_DIRETA = 4401 "
      "WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = 4501");
  ListaDesde();
  Vai(2026, 4501);
  // The first B_Sair asks, is told Yes, fails the save check and leaves the form open with the
  // typed text intact. The second asks again, is told No and closes. The three dialogs queued
  // below follow that sequence.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
      .Pick("PageControl1", "Observação")
      .Type("mmoJustificativa", "curta")
      .Click("B_Sair")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(F("OBSERVACAO"), "curta");
      })
      .Click("B_Sair");
  Espera(vcl::DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?", vcl::mrYes);
  Espera(vcl::DialogKind::Warning,
         "ATENÇÃO! A Categoria da Compra solicita que seja informado uma justificativa com mais "
         "de 10 caracteres. Por favor verifique.");
  Espera(vcl::DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?", vcl::mrNo);
  lista_->btnAltera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // The typed text never reached the table, neither through the refused save nor through leaving
  // without one.
  EXPECT_EQ(Value("SELECT OBSERVACAO FROM NAVIR_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 4501"),
            "");
}

TEST_F(CompraDetalheTest, ChangingOneOfTwoLinesOfAMaterialLeavesTheOtherAsStored) {
  Abre(4501);
  // The item is found by its own key, because two lines of this order share one material and the
  // material would not tell them apart.
  ASSERT_TRUE(Itens().Locate("ID_ITEM_COMPRA", db::Variant(4501.0)));
  Itens().Edit();
  Itens().FieldByName("QUANTIDADE").SetAsFloat(11);
  Itens().Post();
  Itens().ApplyUpdates();
  Itens().CommitUpdates();
  EXPECT_EQ(Value("SELECT LISTAGG(ID_ITEM_COMPRA || ':' || QUANTIDADE, ',') WITHIN GROUP (ORDER BY "
                  "ID_ITEM_COMPRA) FROM NAVIR_MAT.ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 4501"),
            "4501:11,4502:5,4503:0");
}

TEST_F(CompraDetalheTest, APaymentConditionGeneratesInstalmentsThatAddUpToTheTotal) {
  Abre(4601);
  D().PageControl1->SetActivePage(D().tabCondicoes);
  // The conditions with lines, for every supplier or for this one.
  std::string condicoes;
  for (const std::string& c : D().cmbPrazoPagamento->ListItems()) condicoes += c + ";";
  EXPECT_EQ(condicoes, "0/30/60 dias;30/60 dias;Forma extinta;");
  const std::string kMudanca = "Esta mudança irá regerar as parcelas! Deseja prosseguir?";
  // Reads through to the end of the query and leaves the cursor there, so a caller that wants a
  // particular instalment afterwards must move to it first.
  auto parcelas = [&] {
    std::string out;
    db::TFDQuery& q = *D().Q_CondicaoPagamento;
    for (q.First(); !q.Eof(); q.Next()) {
      out += q.FieldByName("DATA_VENCIMENTO").AsString() + " " +
             q.FieldByName("VALOR_PARCELA").AsString() + ";";
    }
    return out;
  };
  // The combo's enter handler is called before the pick, as it would be for a user who moves into
  // the field.
  auto escolhe = [&](const char* condicao) {
    D().cmbPrazoPagamentoEnter(D().cmbPrazoPagamento);
    D().cmbPrazoPagamento->UserPick(condicao);
  };
  // 33.33 % three times: the 60-day line, last by its days, takes the
  // remainder and falls on Saturday 21/03, past Sunday and Monday's holiday.
  Espera(vcl::DialogKind::Confirmation, kMudanca, vcl::mrYes);
  // The days count from the delivery forecast, 20/01/2026: 0 days is that day, 30 days is 19/02
  // and 60 days is 21/03, moved on to Tuesday 24/03. Rounding gives 33.33 twice, and the last
  // takes 100 - 66.66 = 33.34, so that the instalments add up exactly.
  escolhe("0/30/60 dias");
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(parcelas(), "20/01/2026 33,33;19/02/2026 33,33;24/03/2026 33,34;");
  EXPECT_EQ(D().Q_CondicaoPagamento->FieldByName("TOTAL_PARCELAS").AsString(), "100");
  // This field remembers the last condition that instalments were generated for. A refused change
  // returns to it.
  EXPECT_EQ(D().condicaoPagamentoCompraOld, 4601);
  // The order was saved with the condition's discount.
  EXPECT_EQ(Linha("SELECT ID_CONDICAO_PAGAMENTO_COMPRA, DESCONTO2 FROM NAVIR_MAT.ORDEM_COMPRA "
                  "WHERE NUMERO_ORDEM_COMPRA = 4601"),
            "4601|2|");

  // The same condition asks nothing; No puts the old one back.
  escolhe("0/30/60 dias");
  Espera(vcl::DialogKind::Confirmation, kMudanca, vcl::mrNo);
  escolhe("30/60 dias");
  EXPECT_EQ(F("ID_CONDICAO_PAGAMENTO_COMPRA"), "4601");

  // Without a forecast: the message, the chosen condition kept, the old
  // one remembered, the instalments as they were.
  T().FieldByName("PREVISAO_ENTREGA").Clear();
  Espera(vcl::DialogKind::Confirmation, kMudanca, vcl::mrYes);
  Espera(vcl::DialogKind::Error,
         "ATENÇÃO! É necessário informar o Prazo de Entrega na aba Entrega antes de Gerar as "
         "Parcelas Pagamento. Por favor verifique.");
  escolhe("30/60 dias");
  // Unlike an answer of No, the missing forecast does not undo the pick: the order's field moves
  // on to 4501 while the remembered condition stays at 4601, the one the existing instalments
  // belong to.
  EXPECT_EQ(F("ID_CONDICAO_PAGAMENTO_COMPRA"), "4501");
  EXPECT_EQ(D().condicaoPagamentoCompraOld, 4601);
  EXPECT_EQ(parcelas(), "20/01/2026 33,33;19/02/2026 33,33;24/03/2026 33,34;");

  // A failing generation leaves the instalments in place.
  T().FieldByName("PREVISAO_ENTREGA").SetAsDateTime(rtl::EncodeDate(2026, 1, 20).Value());
  // Without its sequence, new instalments cannot be given keys, so generation fails after the user
  // has confirmed. The old ones must survive in the grid's query as well as in the table, so their
  // removal may not stand once the insertion fails.
  Exec("DROP SEQUENCE NAVIR_MAT.SQ_PAGAMENTO_ORDEM");
  Espera(vcl::DialogKind::Confirmation, "Deseja regerar as Parcelas?", vcl::mrYes);
  EXPECT_THROW(D().btnGeraParcelasClick(D().btnGeraParcelas), rtl::Exception);
  EXPECT_EQ(parcelas(), "20/01/2026 33,33;19/02/2026 33,33;24/03/2026 33,34;");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_MAT.PAGAMENTO_ORDEM WHERE NUMERO_ORDEM_COMPRA = "
                  "4601"),
            "3");

  // An edited instalment is written at once.
  D().Q_CondicaoPagamento->First();
  D().btnAlteraParcelaClick(D().btnAlteraParcela);
  EXPECT_TRUE(D().cxGridParcelasDBTV->OptionsData().editing);
  D().Q_CondicaoPagamento->FieldByName("VALOR_PARCELA").SetAsFloat(40);
  // Nothing here applies updates, yet the table holds 40 right afterwards, so the post alone has
  // to write. It also ends the editing that btnAlteraParcela switched on.
  D().Q_CondicaoPagamento->Post();
  EXPECT_FALSE(D().cxGridParcelasDBTV->OptionsData().editing);
  EXPECT_EQ(Value("SELECT VALOR_PARCELA FROM NAVIR_MAT.PAGAMENTO_ORDEM WHERE NUMERO_ORDEM_COMPRA = "
                  "4601 AND DATA_VENCIMENTO = TO_DATE('20/01/2026', 'DD/MM/YYYY')"),
            "40");
  EXPECT_FALSE(D().mnuExcluiParcela->Visible());
}

TEST_F(CompraDetalheTest, AnItemIsAddedThroughItsFormAndItsValuesFollowWhatIsTyped) {
  Abre(4601);
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Detalhes Itens Compra Direta");
        EXPECT_EQ(f.ActiveControl(), It().edtMaterial);
        // Category 2 is of stock: the application is fixed.
        EXPECT_EQ(I("TIPO_APLICACAO"), "E");
        EXPECT_FALSE(It().rgAplicacao->Enabled());
        EXPECT_FALSE(It().gbDistribuicao->Visible());
      })
      .Type("edtMaterial", "4503")
      .Type("edtQuantidade", "3")
      .Type("edtValorUnitario", "1,2345")
      .Type("edtIPI", "10")
      .Focus("edtST")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(I("DESCRICAO_MATERIAL") + "|" + I("CODIGO_UNIDADE_MEDIDA"), "Fita adesiva|CX");
        // 3 x 1.2345 = 3.7035 is rounded to 3.70 first, and the 10 % IPI is then taken from the
        // rounded total: 0.37.
        EXPECT_EQ(I("VALOR_TOTAL") + "|" + I("PERCENTUAL_IPI") + "|" + I("VALOR_IPI"),
                  "3,7|10|0,37");
      })
      .Click("B_Grava");
  D().B_Adiciona->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // Saved, and the order's totals recomputed with it.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_MAT.ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 4601 "
                  "AND CODIGO_MATERIAL = 4503 AND VALOR_TOTAL = 3.7"),
            "1");
  // The order held items of 100, so the new one makes 103.70, and its IPI of 0.37 brings the
  // order's total to 104.07.
  EXPECT_EQ(I("SUBTOTAL"), "103,7");
  EXPECT_EQ(F("VALOR_TOTAL"), "104,07");

  // The value rules, on the current item.
  struct Caso {
    double quantidade, unitario, ipi;
    const char* tipo;
    double acrescimo, desconto;
    const char* esperado;  // VALOR_TOTAL|PERCENTUAL_IPI|VALOR_IPI
  };
  // By percentage, 10 % of 250 gives 25. By value, 12.50 is kept and the percentage follows: 12.5
  // / 250 = 5 %. With a quantity of zero the percentage is 0, which avoids a division by zero, and
  // the value stays. The last case adds the surcharge and takes off the discount: 2 x 10.005 +
  // 1.50 - 0.50 = 21.01.
  for (const Caso& c :
       {Caso{10, 25, 10, "P", 0, 0, "250|10|25"}, Caso{10, 25, 12.5, "V", 0, 0, "250|5|12,5"},
        Caso{0, 25, 12.5, "V", 0, 0, "0|0|12,5"}, Caso{2, 10.005, 0, "P", 1.5, 0.5, "21,01|0|0"}}) {
    SCOPED_TRACE(c.esperado);
    Itens().Edit();
    for (const auto& [campo, valor] :
         {std::pair{"QUANTIDADE", c.quantidade}, std::pair{"VALOR_UNITARIO", c.unitario},
          std::pair{"IPI", c.ipi}, std::pair{"ACRESCIMO_VALOR", c.acrescimo},
          std::pair{"DESCONTO_VALOR", c.desconto}}) {
      Itens().FieldByName(campo).SetAsFloat(valor);
    }
    Itens().FieldByName("TIPO_IPI").SetAsString(c.tipo);
    It().edtIPIExit(It().edtIPI);
    EXPECT_EQ(I("VALOR_TOTAL") + "|" + I("PERCENTUAL_IPI") + "|" + I("VALOR_IPI"),
              std::string(c.esperado));
    Itens().Cancel();
  }
}

// Laying out the distribution ends by running the pending messages.
TEST_F(CompraDetalheTest, TheDistributionsLayoutRunsThePendingMessages) {
  Exec(
      "UPDATE NAVIR_MAT.ORDEM_COMPRA SET ID_CATEGORIA_COMPRA_DIRETA = 4401 "
      "WHERE NUMERO_ORDEM_COMPRA = 4601");
  Abre(4601);
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Run([&](vcl::TCustomForm&) {
        bool rodou = false;
        // A posted message waits until pending messages are processed, so the flag turns true only
        // if rgAplicacaoExit does that before it returns. The message refers to a local variable
        // and must have run before this step ends.
        vcl::Application().PostMessage([&rodou] { rodou = true; });
        It().rgAplicacaoExit(It().rgAplicacao);
        EXPECT_TRUE(rodou);
      })
      .Click("B_Sair");
  // The item added by B_Adiciona counts as a change even with nothing typed, so leaving its form
  // asks the question.
  Espera(vcl::DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?", vcl::mrNo);
  D().B_Adiciona->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDetalheTest, ADirectApplicationItemTakesOnlyMaterialsTheUserMayBuySo) {
  Exec(
      "UPDATE NAVIR_MAT.ORDEM_COMPRA SET ID_CATEGORIA_COMPRA_DIRETA = 4401 "
      "WHERE NUMERO_ORDEM_COMPRA = 4601");
  Abre(4601);
  struct Caso {
    const char* aplicacao;
    int material;
    bool achado;
  };
  // Material 4503 is found for stock but not for direct application, so the application decides
  // and not the material alone. It has to be set before the exit handler runs, because the handler
  // reads it while searching.
  for (const Caso& c : {Caso{"E", 4503, true}, Caso{"A", 4503, false}, Caso{"A", 4504, false},
                        Caso{"A", 4501, true}, Caso{"A", 4502, true}}) {
    SCOPED_TRACE(std::to_string(c.material) + c.aplicacao);
    Itens().Append();
    Itens().FieldByName("TIPO_APLICACAO").SetAsString(c.aplicacao);
    Itens().FieldByName("CODIGO_MATERIAL").SetAsFloat(c.material);
    if (!c.achado) {
      Espera(vcl::DialogKind::Error, "ATENÇÃO! Material não localizada. Por favor verifique.");
    }
    // A material that is not found aborts the exit, and the description stays empty, so the item
    // does not pass with a code that means nothing for its application.
    EXPECT_EQ(Aborta([&] { It().edtMaterialExit(It().edtMaterial); }), !c.achado);
    EXPECT_EQ(I("DESCRICAO_MATERIAL").empty(), !c.achado);
    Itens().Cancel();
  }
  // Category "A": the user chooses; direct application shows the
  // distribution group.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(It().rgAplicacao->Enabled());
        EXPECT_EQ(I("TIPO_APLICACAO"), "A");
        EXPECT_TRUE(It().gbDistribuicao->Visible());
      })
      .Pick("rgAplicacao", "Estoque")
      .Focus("edtMaterial")
      .Run([&](vcl::TCustomForm&) { EXPECT_FALSE(It().gbDistribuicao->Visible()); })
      .Click("B_Sair");
  Espera(vcl::DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?", vcl::mrNo);
  D().B_Adiciona->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});

  // A closed order's item opens read-only.
  Abre(4405);
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(It().edtMaterial->ReadOnly());
        EXPECT_EQ(It().edtQuantidade->Color(), vcl::clBtnFace);
        EXPECT_FALSE(It().btnMaterial->Enabled());
        EXPECT_FALSE(It().B_Grava->Enabled());
        EXPECT_FALSE(It().rgAplicacao->Enabled());
      })
      .Click("B_Sair");
  D().B_Altera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDetalheTest, ADirectApplicationItemClosesOnlyWhenItsCostLinesAddUp) {
  Abre(4602);
  // Lists the item's stored cost lines as account:value in key order, so "3100:60,3101:40" shows
  // the accounts, the amounts and how many lines there are. No lines give an empty text.
  auto linhas = [&] {
    return Value(
        "SELECT LISTAGG(CODIGO_EMPENHO || ':' || VALOR, ',') WITHIN GROUP (ORDER BY "
        "ID_ITEM_COMPRA_CUSTO) FROM NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = "
        "4602");
  };
  const std::string kDivergente =
      "Valor da distribuição divergente!\nValor do Item: 100,00 , Valor distribuido: 60,00";
  Exec("DELETE NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 4602");
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(It().gbDistribuicao->Visible());
        EXPECT_TRUE(It().rgAplicacao->Enabled());
        EXPECT_EQ(It().Q_Distrib->RecordCount(), 1);
        EXPECT_EQ(It().Q_Distrib->FieldByName("DESCRICAO_EMPENHO").AsString(),
                  "Despesas com Exportação");
        EXPECT_EQ(It().Q_Distrib->FieldByName("DESCRICAO_OBJ").AsString(), "Exportação");
      })
      .Click("B_Sair")
      .Run([&](vcl::TCustomForm& f) {
        // 60.00 alone: the form stays.
        EXPECT_TRUE(f.Visible());
        // The missing 40.00 is inserted straight into the table while the form is open. The second
        // B_Sair then closes without a message, so the check must see what is stored and not just
        // the lines the form loaded at first.
        Exec(
            "INSERT INTO NAVIR_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, "
            "CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (4699, 4602, 3101, 2, 40)");
      })
      .Click("B_Sair");
  Espera(vcl::DialogKind::Error, kDivergente);
  D().B_Altera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(linhas(), "3100:60,3101:40");

  // The 60/40 table replaces a single line and adds up to the item.
  Exec("DELETE NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 4699");
  // The item is brought back to a single line of 100.00, so that the two lines found afterwards
  // can only come from the distribution table.
  Exec("UPDATE NAVIR_MAT.ITEM_COMPRA_CUSTO SET VALOR = 100 WHERE ID_ITEM_COMPRA_CUSTO = 4601");
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Type("edtTabelaDistribuicao", "4601")
      .Focus("edtMaterial")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(It().lblTabelaDistribuicao->Caption(), "Rateio 60/40");
      })
      .Click("btnGerarDistribuicao")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(It().Q_Distrib->RecordCount(), 2); })
      .Click("B_Sair");
  Espera(vcl::DialogKind::Confirmation,
         "Deseja incluir a Distribuição Financeira com base na Tabela Rateio 60/40?", vcl::mrYes);
  D().B_Altera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(linhas(), "3100:60,3101:40");

  // Switched to stock and closed unsaved: the lines stay.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Pick("rgAplicacao", "Estoque")
      .Focus("edtMaterial")
      .Run([&](vcl::TCustomForm&) { EXPECT_FALSE(It().gbDistribuicao->Visible()); })
      .Click("B_Sair");
  Espera(vcl::DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?", vcl::mrNo);
  D().B_Altera->Click();
  EXPECT_EQ(linhas(), "3100:60,3101:40");
  // Switched and saved: they go with the save.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Pick("rgAplicacao", "Estoque")
      .Focus("edtMaterial")
      .Click("B_Grava");
  D().B_Altera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(linhas(), "");
  EXPECT_EQ(Value("SELECT TIPO_APLICACAO FROM NAVIR_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = 4602"),
            "E");
}

TEST_F(CompraDetalheTest, ACostLineTakesAPositiveValueUpToWhatIsLeft) {
  Abre(4602);
  // Sets up the cost lines directly, without showing the item form, so the rules tried below are
  // those of the query's own post.
  It().MontaDistribuicao();
  db::TFDQuery& linhas = *It().Q_Distrib;
  // Posts one value on the current line. The account is filled in when it is missing, because it
  // is mandatory and its own message would hide the one about the value. After a refusal the line
  // is cancelled, so each call starts from a line that the caller has appended or put in edit.
  auto posta = [&](double valor, const char* mensagem) {
    if (mensagem != nullptr) Espera(vcl::DialogKind::MessageBox, mensagem);
    linhas.FieldByName("VALOR").SetAsFloat(valor);
    if (linhas.FieldByName("CODIGO_EMPENHO").IsNull()) {
      linhas.FieldByName("CODIGO_EMPENHO").SetAsFloat(3100);
    }
    EXPECT_EQ(Aborta([&] { linhas.Post(); }), mensagem != nullptr) << valor;
    if (mensagem != nullptr) linhas.Cancel();
  };
  const char* kZero = "O Valor deve ser maior do que 0 (zero).";
  const char* kUltrapassado = "Valor a ser distribuído foi ultrapassado !";
  // The item is fully distributed (60 + 40).
  It().AbreTotalDistribuicao();
  EXPECT_EQ(It().Q_TotalDistrib->FieldByName("VALOR_A_DISTRIBUIR").AsString(), "0");
  // The item has nothing left to distribute, and still the message is the one about zero: that
  // rule is tested before the remaining amount.
  for (double valor : {0.0, -1.0}) {
    linhas.Append();
    EXPECT_GE(linhas.FieldByName("ID_ITEM_COMPRA_CUSTO").AsFloat(), 5000);
    posta(valor, kZero);
  }
  ASSERT_TRUE(linhas.Locate("ID_ITEM_COMPRA_CUSTO", db::Variant(4601.0)));
  linhas.Edit();
  // Nothing is left, but the line's own stored 60.00 counts as available while it is edited. So
  // 60.01 is refused and 60 can be posted again.
  posta(60.01, kUltrapassado);
  linhas.Edit();
  posta(60, nullptr);
  // With 60.00 stored, 40.00 is left.
  Exec("DELETE NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 4602");
  // The remaining amount is held in Q_TotalDistrib and does not notice the line deleted by SQL. It
  // has to be opened again before 40.00 counts as free.
  It().AbreTotalDistribuicao();
  linhas.Append();
  posta(40.01, kUltrapassado);
  linhas.Append();
  posta(40, nullptr);
  // A line without its account is refused.
  linhas.Edit();
  linhas.FieldByName("CODIGO_EMPENHO").Clear();
  Espera(vcl::DialogKind::MessageBox, "Campo obrigatório: Empenho.");
  EXPECT_TRUE(Aborta([&] { linhas.Post(); }));
  linhas.Cancel();
}

TEST_F(CompraDetalheTest, ACostLinesAccountFollowsTheMaterialsGroupAndTheLedgerUnderAUnifiedPlan) {
  Abre(4602);
  It().MontaDistribuicao();
  L().Show();
  db::TFDQuery& linhas = *It().Q_Distrib;
  const char* kGrupo =
      "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no "
      "grupo famila deste material! Verifique o cadastro de Conta Contábil!";
  struct Caso {
    int material;
    int conta;
    bool aceita;
  };
  // 4501: its group's own account; 4504: the accounts listed for its group;
  // 4601: any active account.
  for (const Caso& c : {Caso{4501, 3100, true}, Caso{4501, 3101, false}, Caso{4504, 3101, true},
                        Caso{4504, 3100, false}, Caso{4601, 3102, true}, Caso{4601, 5001, false}}) {
    SCOPED_TRACE(std::to_string(c.material) + "/" + std::to_string(c.conta));
    // The material is changed only in memory and cancelled at the end of the round, so each pair
    // starts from the stored item.
    Itens().Edit();
    Itens().FieldByName("CODIGO_MATERIAL").SetAsFloat(c.material);
    linhas.Append();
    linhas.FieldByName("CODIGO_EMPENHO").SetAsFloat(c.conta);
    if (!c.aceita) Espera(vcl::DialogKind::Warning, kGrupo);
    // A refused account aborts the exit and its description stays null. For an accepted one the
    // exit fills the description in.
    EXPECT_EQ(Aborta([&] { L().dbEmpenhoExit(L().dbEmpenho); }), !c.aceita);
    EXPECT_EQ(linhas.FieldByName("DESCRICAO_EMPENHO").IsNull(), !c.aceita);
    linhas.Cancel();
    Itens().Cancel();
  }
  // The rules of a stock item: `mensagem` for a refused account.
  auto estoque = [&](const std::vector<std::pair<int, bool>>& casos, const char* mensagem) {
    for (const auto& [conta, aceita] : casos) {
      SCOPED_TRACE(conta);
      Itens().Edit();
      Itens().FieldByName("TIPO_APLICACAO").SetAsString("E");
      linhas.Append();
      linhas.FieldByName("CODIGO_EMPENHO").SetAsFloat(conta);
      if (!aceita) Espera(vcl::DialogKind::Warning, mensagem);
      EXPECT_EQ(Aborta([&] { L().dbEmpenhoExit(L().dbEmpenho); }), !aceita);
      linhas.Cancel();
      Itens().Cancel();
    }
  };
  // Not unified: the financial accounts of the company's cost objects that
  // are the user's (employee 4001: cost objects 1 and 2).
  estoque({{3101, true}, {3103, false}, {5002, false}},
          "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
          "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!");
  // An unknown cost object warns and keeps the code.
  linhas.Append();
  linhas.FieldByName("CODIGO_OBJETO_CUSTO").SetAsFloat(999);
  Espera(vcl::DialogKind::MessageBox, "\"Objeto de Custo\" não encontrado!");
  // Called without Aborta: an unknown cost object gives a warning and the exit ends normally,
  // unlike an account that is refused.
  L().dbObjCustoExit(L().dbObjCusto);
  EXPECT_EQ(linhas.FieldByName("CODIGO_OBJETO_CUSTO").AsString(), "999");
  linhas.Cancel();

  // A unified plan: the ledger account decides the cost object.
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 1");
  Exec("DELETE NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 4602");
  It().AbreTotalDistribuicao();
  // FormShow is called again for the form to take up the changed setting, and the new caption of
  // Label4 shows that it has. The deleted line leaves 40.00 free, so the values posted below stay
  // within the amount left.
  L().FormShow(&L());
  EXPECT_EQ(L().Label4->Caption(), "Conta Contábil");
  // Unified: financial accounts with a leaf ledger account of the company.
  estoque(
      {{3101, true}, {3100, false}},
      "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
      "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!");
  linhas.Append();
  linhas.FieldByName("VALOR").SetAsFloat(10);
  // 3101 has a cost centre and one linked cost object: filled and locked.
  L().verifica_conta_contabil(3101);
  EXPECT_EQ(linhas.FieldByName("CODIGO_OBJETO_CUSTO").AsString() + "|" +
                linhas.FieldByName("DESCRICAO_OBJ").AsString(),
            "1|Exportação");
  EXPECT_FALSE(L().b_ObjCusto->Enabled());
  EXPECT_TRUE(L().dbObjCusto->ReadOnly());
  // 3103 has no cost centre: cleared and locked.
  L().verifica_conta_contabil(3103);
  EXPECT_TRUE(linhas.FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
  EXPECT_FALSE(L().b_ObjCusto->Enabled());
  // 3102 has two: the user picks, and none is refused.
  linhas.FieldByName("CODIGO_EMPENHO").SetAsFloat(3102);
  L().verifica_conta_contabil(3102);
  EXPECT_TRUE(L().b_ObjCusto->Enabled());
  Espera(vcl::DialogKind::Error,
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
  EXPECT_TRUE(Aborta([&] { linhas.Post(); }));
  linhas.FieldByName("CODIGO_OBJETO_CUSTO").SetAsFloat(2);
  linhas.Post();
  EXPECT_EQ(linhas.State(), db::dsBrowse);
  // Another company's ledger account is refused (company 2 is a branch of
  // company 1 and may use its chart; company 3 is not).
  linhas.Edit();
  // The company is set on the form directly. The account rule at post reads it, so an otherwise
  // usable account is refused for company 3.
  L().Empresa = 3;
  linhas.FieldByName("CODIGO_EMPENHO").SetAsFloat(3103);
  Espera(vcl::DialogKind::Error,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
         "É necessário configurá-la no cadastro de Plano de Contas! ");
  EXPECT_TRUE(Aborta([&] { linhas.Post(); }));
  linhas.Cancel();
  // Without an account: refused, the label naming the field.
  linhas.Append();
  linhas.FieldByName("VALOR").SetAsFloat(1);
  Espera(vcl::DialogKind::MessageBox, "Campo obrigatório: Conta Contábil.");
  EXPECT_TRUE(Aborta([&] { linhas.Post(); }));
  linhas.Cancel();
}

// The line form's searches hand the dialog the item's material, the order's
// company and the ledger account as bound values, never in the statement's
// text, and each value lists its own rows: the accounts of the material's
// group (4501: its own 3100; 4504: the listed 3101 and 3103; 4601: every
// active account of a 'D' or 'I' group), the leaf ledger accounts of
// company 1 (none of company 3, which is no branch of it) and the two cost
// objects linked to the ledger account 3 of 3102 (demo data).
TEST_F(CompraDetalheTest, TheCostLineSearchesBindTheMaterialTheCompanyAndTheLedgerAccount) {
  Abre(4602);
  It().MontaDistribuicao();
  L().Show();
  db::TFDQuery& linhas = *It().Q_Distrib;
  // The search of `botao`: param `param` holds `valor`, which the statement
  // does not spell out as `fora`; column `coluna` of the rows, sorted.
  auto pesquisa = [&](vcl::TSpeedButton* botao, const char* param, const char* valor,
                      const std::string& fora, int coluna, const char* esperadas) {
    SCOPED_TRACE(std::string(param) + "=" + valor);
    driver_.ExpectForm("F_PesquisaGlobalXE")
        .Run([&](vcl::TCustomForm& f) {
          auto& dialogo = dynamic_cast<TF_PesquisaGlobalXE&>(f);
          const std::string sql = dialogo.query->SQL().Text();
          EXPECT_NE(sql.find(std::string(":") + param), std::string::npos) << sql;
          // For a material the number itself may not appear in the statement. A company or ledger
          // number is too short for that, since a digit like 1 can occur elsewhere, so for those
          // `fora` is the whole comparison, such as "CODIGO_EMPRESA = 1".
          EXPECT_EQ(sql.find(fora), std::string::npos) << sql;
          EXPECT_EQ(dialogo.query->ParamByName(param).AsString(), valor);
          std::vector<std::string> codigos;
          for (dialogo.cdsMain->First(); !dialogo.cdsMain->Eof(); dialogo.cdsMain->Next()) {
            codigos.push_back(dialogo.cdsMain->Fields(coluna).AsString());
          }
          // Sorting makes the result depend on which rows the dialog lists and not on the order it
          // lists them in.
          std::sort(codigos.begin(), codigos.end());
          std::string lista;
          for (const std::string& c : codigos) lista += c + ";";
          EXPECT_EQ(lista, esperadas);
        })
        .Key("Esc");
    botao->Click();
  };
  struct Material {
    int codigo;
    const char* contas;
  };
  for (const Material& m : {Material{4501, "3100;"}, Material{4504, "3101;3103;"},
                            Material{4601, "3100;3101;3102;3103;5002;"}}) {
    Itens().Edit();
    Itens().FieldByName("CODIGO_MATERIAL").SetAsFloat(m.codigo);
    // The temporary text behind c_str() lives until this whole call has ended, which covers the
    // dialog's script as well.
    pesquisa(L().b_Empenho, "CODIGO_MATERIAL", std::to_string(m.codigo).c_str(),
             std::to_string(m.codigo), 1, m.contas);
    Itens().Cancel();
  }
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 1");
  L().FormShow(&L());
  Itens().Edit();
  // For a stock item under the unified plan the company's ledger accounts are searched, not the
  // accounts of the material's group, so the bound value changes from the material to the company.
  Itens().FieldByName("TIPO_APLICACAO").SetAsString("E");
  for (const auto& [empresa, contas] : {std::pair{1, "3101;3102;3103;"}, std::pair{3, ""}}) {
    L().Empresa = empresa;
    pesquisa(L().b_Empenho, "CODIGO_EMPRESA", std::to_string(empresa).c_str(),
             "CODIGO_EMPRESA = " + std::to_string(empresa), 1, contas);
  }
  // Company 3 has no accounts to offer, so company 1 is put back before the cost objects are
  // searched.
  L().Empresa = 1;
  linhas.Append();
  linhas.FieldByName("CODIGO_EMPENHO").SetAsFloat(3102);
  pesquisa(L().b_ObjCusto, "CODIGO_CONTA_CONTABIL", "3", "CODIGO_CONTA_CONTABIL = 3", 0, "1;2;");
  linhas.Cancel();
  Itens().Cancel();
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(CompraDetalheTest, ACostLineIsAddedThroughItsFormFromTheItemForm) {
  // Leaves 60.00 of the item's 100.00 distributed, so the new line has 40.00 to take.
  Exec("DELETE NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = 4602");
  Abre(4602);
  // Three scripts are queued in the order in which their forms open: the item form, the material
  // search called by its F3, and the cost line form called by its B_Adiciona. The item form's
  // script goes on after each of the other two has closed.
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItem")
      .Focus("edtMaterial")
      .Key("F3")
      .Click("B_Adiciona")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(It().Q_Distrib->RecordCount(), 2); })
      .Click("B_Grava");
  // For direct application the search lists the materials the user may buy
  // so: 4501 ('DI'), 4502 ('AM') and 4601 (any account), not 4503 nor 4504.
  driver_.ExpectForm("F_PesquisaGlobalXE")
      .Run([&](vcl::TCustomForm& f) {
        auto& dialogo = dynamic_cast<TF_PesquisaGlobalXE&>(f);
        std::string codigos;
        for (dialogo.cdsMain->First(); !dialogo.cdsMain->Eof(); dialogo.cdsMain->Next()) {
          codigos += dialogo.cdsMain->Fields(0).AsString() + ";";
        }
        // The codes are compared unsorted, so this also fixes the dialog's own order, which is not
        // by code: 4502 comes first.
        EXPECT_EQ(codigos, "4502;4501;4601;");
      })
      .Key("Esc");
  driver_.ExpectForm("F_OrdemCompraDiretaDetalheItemDistribuicao")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Distribuição Financeira");
        EXPECT_EQ(f.ActiveControl(), L().dbValor);
        EXPECT_EQ(L().Label4->Caption(), "Empenho");
        EXPECT_EQ(It().Q_TotalDistrib->FieldByName("VALOR_A_DISTRIBUIR").DisplayText(), "40,00");
      })
      .Type("dbValor", "40")
      .Type("dbEmpenho", "3100")
      .Focus("dbObjCusto")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(L().dbLbl_Empenho->Caption(), "Despesas com Exportação");
      })
      .Click("B_Grava");
  D().B_Altera->Click();
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT SUM(VALOR) FROM NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = 4602"),
            "100");
}

TEST_F(CompraDetalheTest, ItemsOfNothingGiveNoDiscount) {
  // With every item at zero, the base for discount and surcharge is zero as well.
  Exec(
      "UPDATE NAVIR_MAT.ITEM_COMPRA SET VALOR_TOTAL = 0, VALOR_IPI = 0, VALOR_ICMS_ST = 0 "
      "WHERE NUMERO_ORDEM_COMPRA = 4501");
  Exec(
      "UPDATE NAVIR_MAT.ORDEM_COMPRA SET TIPO_DESCONTO = 'V', ACRESCIMOS = 5 "
      "WHERE NUMERO_ORDEM_COMPRA = 4501");
  Abre(4501);
  // The fixed discount is not taken off the freight, and the surcharge does not apply to a base of
  // zero either. What remains is the freight of 30.
  EXPECT_EQ(I("TOTAL_DESCONTO") + "|" + I("TOTAL_ACRESCIMO") + "|" + I("TOTAL_GERAL"), "0|0|30");
  EXPECT_EQ(F("VALOR_TOTAL"), "30");
}

}  // namespace
}  // namespace settings::testing

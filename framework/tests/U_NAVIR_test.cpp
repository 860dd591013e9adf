// The global routines against a small database of the host: lookups, the
// sequence error, the clock, the company and the selection list, the
// session rows, and the record-changed test.
#include "U_NAVIR.h"

#include "bridge_fixture.h"
#include "db/client_dataset.h"
#include "os/system.h"
#include "rtl/exceptions.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/extctrls.h"
#include "vcl/mask.h"

namespace {

using framework::testing::BridgeTest;

using framework::testing::ErrorOf;

// A control of kind T on `owner`, placed in `parent`, named by a count.
int contador_filhos = 0;
template <typename T>
T* Filho(vcl::TComponent& owner, vcl::TWinControl* parent) {
  // The count runs across the whole program and is not reset between forms, so two controls on one
  // owner cannot get the same name: the first is "C0", the next "C1". The form passed as `owner`
  // holds the control; the pointer handed back is just for looking at it.
  auto* c = vcl::Create<T>(owner, "C" + std::to_string(contador_filhos++));
  c->SetParent(parent);
  return c;
}

class U_NAVIRTest : public BridgeTest {
 protected:
  // The base fixture is set up first and Attach() runs after it, so a test body can use both the
  // host and the routines from its first line.
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
  }
};

TEST_F(U_NAVIRTest, BuscaValorAndBuscaRegistro) {
  // The arguments are the table, the wanted column, the key column and the key value; the
  // condition and its values may follow.
  EXPECT_EQ(BuscaValor("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2).ToText(),
            "Carnes do Norte");
  // A key without a row gives Null and does not raise, and the Null key below gives the same
  // answer.
  EXPECT_TRUE(BuscaValor("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 9).IsNull());
  EXPECT_TRUE(
      BuscaValor("NAVIR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", rtl::Variant::Null())
          .IsNull());
  // The condition is a second line: it can rule the row out.
  EXPECT_TRUE(BuscaValor("NAVIR_VEN.CATEGORIA_PEDIDO", "SEQUENCIAL_CATEGORIA_PEDIDO",
                         "SEQUENCIAL_CATEGORIA_PEDIDO", 2, "ativa = 1")
                  .IsNull());
  // The same condition with category 1 finds its row, which shows that the Null above comes from
  // the condition and not from a statement that failed.
  EXPECT_EQ(BuscaValor("NAVIR_VEN.CATEGORIA_PEDIDO", "SEQUENCIAL_CATEGORIA_PEDIDO",
                       "SEQUENCIAL_CATEGORIA_PEDIDO", 1, "ativa = 1")
                .AsInteger(),
            1);
  // A null column is Null.
  EXPECT_TRUE(BuscaValor("NAVIR_FIS.EMPRESA", "LOGOTIPO", "CODIGO_EMPRESA", 1).IsNull());

  // The record lookup reports a missing row with a null pointer, where BuscaValor reports it with
  // a Null value, so callers must test the pointer before use.
  EXPECT_EQ(BuscaRegistro("NAVIR_FIS.EMPRESA", "*", "CODIGO_EMPRESA", 9), nullptr);
  auto registro = BuscaRegistro("NAVIR_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO",
                                "CODIGO_EMPRESA", 1);
  ASSERT_NE(registro, nullptr);
  // The params follow the column list: place 0 is CODIGO_EMPRESA, place 1 RAZAO_SOCIAL and place 2
  // LOGOTIPO.
  ASSERT_EQ(registro->Count(), 3);
  EXPECT_EQ(registro->Items(0).Name(), "CODIGO_EMPRESA");
  // Names are found in any letter case, and a numeric column can be read as text.
  EXPECT_EQ(registro->ParamByName("codigo_empresa").AsString(), "1");
  EXPECT_EQ(registro->ParamByName("RAZAO_SOCIAL").AsString(), "Frigorífico Sul Ltda");
  // The column is null for this company, and a null read as a string is the empty text.
  EXPECT_EQ(registro->ParamByName("LOGOTIPO").AsString(), "");
  EXPECT_EQ(registro->Items(1).ParamType(), db::ptInputOutput);
}

// A condition with params of its own takes their values by name (the key
// stays ":1"): a param used twice takes its value in both places, a Null
// value matches nothing, and a value that names no param of the condition
// is the caller's mistake and raises.
TEST_F(U_NAVIRTest, AConditionsParamsTakeTheirBoundValues) {
  const char* kCategoria = "NAVIR_VEN.CATEGORIA_PEDIDO";
  const char* kChave = "SEQUENCIAL_CATEGORIA_PEDIDO";
  struct Caso {
    int categoria;
    const char* condicao;
    framework::Valores valores;
    const char* esperado;  // "" for Null
  };
  // Category 1 has ativa = 1 and category 2 has ativa = 0. In the fourth case the row must stay
  // out because 1 = 5 and 5 IS NULL are both false; were the second ":a" left Null, its test would
  // hold and the row would come back.
  const Caso casos[] = {
      {1, "ativa = :ativa", {{"ativa", rtl::Variant(1)}}, "1"},
      {2, "ativa = :ativa", {{"ativa", rtl::Variant(1)}}, ""},
      {2, "ativa = :ativa", {{"ativa", rtl::Variant(0)}}, "2"},
      {1, "ativa = :a OR :a IS NULL", {{"a", rtl::Variant(5)}}, ""},
      {1, "ativa = :ativa", {{"ativa", rtl::Variant::Null()}}, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.categoria) + " " + c.condicao);
    // The key column is also the wanted column, so a hit gives back the category's own number and
    // a miss gives Null, whose text is "".
    EXPECT_EQ(BuscaValor(kCategoria, kChave, kChave, c.categoria, c.condicao, c.valores).ToText(),
              c.esperado);
    // The record lookup must pick the same row under the same condition. A null pointer is turned
    // into "" here, so one expected text serves both routines.
    auto registro = BuscaRegistro(kCategoria, kChave, kChave, c.categoria, c.condicao, c.valores);
    EXPECT_EQ(registro ? registro->Items(0).AsString() : std::string(), c.esperado);
  }
  // The condition has no param at all, yet a value named "ativa" is passed, so the call must raise
  // and not ignore it.
  EXPECT_THROW(BuscaValor(kCategoria, kChave, kChave, 1, "ativa = 1", {{"ativa", rtl::Variant(1)}}),
               std::exception);
}

TEST_F(U_NAVIRTest, ValorConfiguracaoAndProximoSequencial) {
  EXPECT_EQ(ValorConfiguracao("CALCULO_FATURAMENTO").AsInteger(), 2);
  // Without its row the setting reads as Null; the routine does not raise.
  Exec("DELETE NAVIR.CONFIG_NAVIR");
  EXPECT_TRUE(ValorConfiguracao("CALCULO_FATURAMENTO").IsNull());

  // Blanks around the name are cut off, so both spellings reach the same sequence: the first call
  // takes 41 and the second 42.
  EXPECT_EQ(ProximoSequencial(" NAVIR.SEQ_TESTE "), 41);
  EXPECT_EQ(ProximoSequencial("NAVIR.SEQ_TESTE"), 42);
  // The message carries the trimmed name, without the leading blanks, the trailing blank or the
  // tab.
  EXPECT_EQ(ErrorOf([] { ProximoSequencial("  NAVIR.SEQ_NADA \t"); }),
            "Sequence NAVIR.SEQ_NADA não existe!");
}

TEST_F(U_NAVIRTest, ClockUserAndCompany) {
  // Half a day is exact in binary, so the time can be compared for equality after its trip through
  // the database.
  const double agora = 46000.5;
  engine::SetServerTime(agora);
  EXPECT_EQ(DataServidor().Value(), agora);
  EXPECT_EQ(UsuarioBanco(), "NAVIR");

  // The company is set by the package and read back without an argument. The result must be an
  // integer Variant, so its type is checked besides its value.
  Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(2); END;");
  const rtl::Variant empresa = EmpresaAtual();
  EXPECT_EQ(empresa.Type(), rtl::varInteger);
  EXPECT_EQ(empresa.AsInteger(), 2);

  // Zero and negative codes stand for all companies, while a positive code without a company, such
  // as 99 below, gives an empty text.
  EXPECT_EQ(NomeEmpresa(0), "<Todas>");
  EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
  // The name comes back in capitals, the accented letter included: the column holds "Frigorífico
  // Sul Ltda".
  EXPECT_EQ(NomeEmpresa(1), "FRIGORÍFICO SUL LTDA");
  EXPECT_EQ(NomeEmpresa(99), "");

  // 101 is a branch; 2 is both a company and a branch row: the branch wins.
  EXPECT_EQ(EmpresaDaFilial(101), 1);
  EXPECT_EQ(EmpresaDaFilial(2), 1);
  EXPECT_EQ(EmpresaDaFilial(1), 1);
  // A code that leads to no company gives 0, so callers have to test for it; nothing is raised.
  EXPECT_EQ(EmpresaDaFilial(55), 0);
  EXPECT_EQ(EntidadeAtiva(7), 1);
  EXPECT_EQ(EntidadeAtiva(8), 0);
}

// A 1x1 24-bit BMP of one red pixel.
std::vector<std::uint8_t> RedPixelBmp() {
  std::vector<std::uint8_t> b;
  // Writes the low byte first, as the BMP format wants: put(58, 4) appends 3A 00 00 00.
  const auto put = [&b](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  b = {'B', 'M'};
  // The headers take 14 + 40 = 54 bytes, which is where the pixels begin, and one row of 4 bytes
  // brings the file to 58.
  put(58, 4), put(0, 4), put(54, 4);  // file header
  // The header size, a width and height of 1, one plane, 24 bits per pixel, no compression and 4
  // bytes of image data.
  put(40, 4), put(1, 4), put(1, 4), put(1, 2), put(24, 2), put(0, 4), put(4, 4);
  put(0, 4), put(0, 4), put(0, 4), put(0, 4);  // info header
  // Low byte first this is 00 00 FF 00. The pixel takes three bytes, and the fourth fills the row
  // up to a multiple of four.
  put(0x00FF0000, 4);                          // blue, green, red, padding
  return b;
}

TEST_F(U_NAVIRTest, LogotipoEmpresa) {
  // Replaces the logo of company 1 through a bound value, so the raw bytes do not have to be
  // written into the statement's text.
  const auto set_logo = [&](engine::Blob bytes) {
    auto st = host->Prepare("UPDATE NAVIR_FIS.EMPRESA SET LOGOTIPO = :b WHERE CODIGO_EMPRESA = 1");
    st->Bind("b", engine::Value::BlobOf(std::move(bytes)));
    st->Execute();
  };
  // LogotipoEmpresa takes no argument and reads the row of the current company, so the company has
  // to be set before the first call.
  Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
  EXPECT_EQ(LogotipoEmpresa(), nullptr);  // null column
  set_logo({1, 2, 3, 4, 5});
  EXPECT_EQ(LogotipoEmpresa(), nullptr);  // not a picture
  set_logo(RedPixelBmp());
  auto logo = LogotipoEmpresa();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->Width(), 1);
  // The pixel is known to be red, so in this value the lowest byte is red while green and blue are
  // zero.
  EXPECT_EQ(logo->Pixel(0, 0), 0xFF0000FFu);
  Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(9); END;");
  EXPECT_EQ(LogotipoEmpresa(), nullptr);  // no row
  // This step comes last because the table is gone afterwards. The failing query has to end as a
  // null picture and must not reach the caller as an exception.
  Exec("DROP TABLE NAVIR_FIS.EMPRESA");
  EXPECT_EQ(LogotipoEmpresa(), nullptr);  // an error
}

TEST_F(U_NAVIRTest, CategoriaPedidoAtiva) {
  EXPECT_TRUE(CategoriaPedidoAtiva(0));
  EXPECT_TRUE(CategoriaPedidoAtiva(1));
  // The answer is registered before the call, since the message box is modal and the call does not
  // return until it is closed.
  driver_.ExpectDialog(vcl::DialogKind::MessageBox, "Atenção! Esta categoria está desativada!")
      .Answer(vcl::mrOk);
  EXPECT_FALSE(CategoriaPedidoAtiva(2));
  driver_.ExpectDialog(vcl::DialogKind::MessageBox, "Categoria não cadastrada!").Answer(vcl::mrOk);
  EXPECT_FALSE(CategoriaPedidoAtiva(3));
  // Two dialogs in total: categories 0 and 1 were accepted without a message.
  ASSERT_EQ(driver_.Shown().size(), 2u);
  EXPECT_EQ(driver_.Shown()[0].caption, "Atenção");
  EXPECT_EQ(driver_.Shown()[1].caption, "Atenção");
}

TEST_F(U_NAVIRTest, InsereClausulaInByValueType) {
  // Clears key 5, so that the counts below see just the rows written here.
  ApagaClausulaIn(5);
  InsereClausulaIn(5, 12);
  InsereClausulaIn(5, 2.5);
  // A byte is accepted as a number, although the wider unsigned types further down are refused.
  InsereClausulaIn(5, static_cast<std::uint8_t>(7));
  InsereClausulaIn(5, rtl::Currency::FromDouble(3.25));
  InsereClausulaIn(5, "ação");
  InsereClausulaIn(5, rtl::Variant::WideString("largo"));
  InsereClausulaIn(5, rtl::TDateTime(45000));     // 15/03/2023
  InsereClausulaIn(5, rtl::TDateTime(45000.75));  // with its time
  // A row under another key, there to show later that deleting key 5 leaves it alone.
  InsereClausulaIn(6, 1);
  // The value's type chooses the column. Integers, floats, bytes and currency go to NUMERO, and
  // the sort is numeric, since as text "12" would come before "2,5".
  EXPECT_EQ(HostValue("SELECT LISTAGG(NUMERO, ';') WITHIN GROUP (ORDER BY NUMERO) FROM "
                      "NAVIR.CLAUSULA_IN WHERE CHAVE = 5"),
            "2,5;3,25;7;12");
  // Both the plain and the wide string end in CARACTER.
  EXPECT_EQ(HostValue("SELECT LISTAGG(CARACTER, ';') WITHIN GROUP (ORDER BY CARACTER) FROM "
                      "NAVIR.CLAUSULA_IN WHERE CHAVE = 5"),
            "ação;largo");
  // Dates keep their time of day: 45000 is midnight and 45000.75 is 0.75 * 24 = 18 hours on the
  // same day.
  EXPECT_EQ(HostValue("SELECT LISTAGG(TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI'), ';') WITHIN GROUP "
                      "(ORDER BY DATA) FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 5"),
            "15/03/2023 00:00;15/03/2023 18:00");

  // Null, the unset value, booleans, 64-bit integers and the 16- and 32-bit unsigned types have no
  // column of their own and raise.
  for (const rtl::Variant& invalido :
       {rtl::Variant::Null(), rtl::Variant(), rtl::Variant(true),
        rtl::Variant(static_cast<std::int64_t>(1)), rtl::Variant(static_cast<std::uint16_t>(1)),
        rtl::Variant(static_cast<std::uint32_t>(1))}) {
    EXPECT_EQ(ErrorOf([&] { InsereClausulaIn(5, invalido); }), "Tipo de dado inválido!")
        << invalido.Type();
  }
  // Four numbers, two texts and two dates make 8, so the refused values left no row behind.
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 5"), "8");

  ApagaClausulaIn(5);
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.CLAUSULA_IN"), "1");
}

TEST_F(U_NAVIRTest, ParametrosSessaoBDEReadsInOrderAndDeletesOnlyItsRows) {
  // The rows go in with the order numbers 2, 1, 3, so a result in insertion order would fail the
  // check.
  Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*USER NAME', 'NAVIR', 2)");
  Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*SERVER NAME', 'TESTDB', 1)");
  Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('*BDE*LANGUAGE', '2', 3)");
  Exec("INSERT INTO NAVIR.NAVIR_SESSION VALUES ('OUTRA', 'x', 0)");
  // The order follows the third column, the "*BDE*" prefix is cut from the names, and each pair
  // ends with a line break.
  EXPECT_EQ(ParametrosSessaoBDE(), "SERVER NAME=TESTDB\nUSER NAME=NAVIR\nLANGUAGE=2\n");
  // Reading consumes the rows: "OUTRA", which lacks the prefix, is the one that remains, and a
  // second read finds nothing.
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION"), "1");
  EXPECT_EQ(ParametrosSessaoBDE(), "");
}

TEST_F(U_NAVIRTest, RegistroAlterado) {
  EXPECT_FALSE(RegistroAlterado(nullptr));
  db::TClientDataSet cds;
  cds.FieldDefs().Add("NOME", db::ftString, 20);
  cds.FieldDefs().Add("OBS", db::ftMemo);
  cds.FieldDefs().Add("QTD", db::ftInteger);  // stays null: no value compares as ""
  EXPECT_FALSE(RegistroAlterado(&cds));       // closed
  cds.CreateDataSet();
  EXPECT_FALSE(RegistroAlterado(&cds));  // empty
  cds.Append();
  EXPECT_FALSE(RegistroAlterado(&cds));  // empty: the new record is not counted
  cds.FieldByName("NOME").SetAsString("a");
  cds.Post();
  EXPECT_FALSE(RegistroAlterado(&cds));  // browsing
  // Edit mode alone is no change; the answer turns true when a value differs from the stored one,
  // here "b" against "a".
  cds.Edit();
  EXPECT_FALSE(RegistroAlterado(&cds));
  cds.FieldByName("NOME").SetAsString("b");
  EXPECT_TRUE(RegistroAlterado(&cds));
  // Cancel drops the pending edit, so the insert that follows starts from a clean state.
  cds.Cancel();
  cds.Insert();
  EXPECT_FALSE(RegistroAlterado(&cds));  // every field null
  cds.FieldByName("NOME").SetAsString("c");
  // A new record has no stored values to differ from, so one filled field is enough to count it as
  // changed.
  EXPECT_TRUE(RegistroAlterado(&cds));
  cds.Cancel();
  // Back on the posted record, to show that a change in a memo field counts as well.
  cds.Edit();
  cds.FieldByName("OBS").SetAsString("nota");
  EXPECT_TRUE(RegistroAlterado(&cds));
}

TEST_F(U_NAVIRTest, ControlHelpers) {
  auto form = vcl::Make<vcl::TForm>();
  auto* edit = vcl::Create<vcl::TEdit>(*form, "E");
  edit->SetParent(form.get());
  auto* painel = vcl::Create<vcl::TPanel>(*form, "P");
  painel->SetParent(form.get());
  auto* memo = vcl::Create<vcl::TMemo>(*form, "M");
  memo->SetParent(painel);
  auto* mascara = vcl::Create<vcl::TMaskEdit>(*form, "ME");
  mascara->SetParent(painel);
  auto* botao = vcl::Create<vcl::TButton>(*form, "B");
  botao->SetParent(painel);
  auto* rotulo = vcl::Create<vcl::TLabel>(*form, "L");
  rotulo->SetParent(painel);
  // The call starts at the form yet reaches the controls inside the panel. The panel itself must
  // stay enabled, as must the label.
  HabilitaControles(form.get(), false);
  // A plain edit is made read-only and stays enabled, while the memo and the masked edit are
  // disabled outright.
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_TRUE(edit->Enabled());
  EXPECT_FALSE(memo->Enabled());
  EXPECT_FALSE(mascara->Enabled());
  EXPECT_FALSE(botao->Enabled());
  EXPECT_TRUE(rotulo->Enabled());
  EXPECT_TRUE(painel->Enabled());
  HabilitaControles(form.get(), true);
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_TRUE(botao->Enabled());

  auto* paginas = vcl::Create<vcl::TPageControl>(*form, "PC");
  paginas->SetParent(form.get());
  auto* folha1 = vcl::Create<vcl::TTabSheet>(*form, "TS1");
  folha1->SetPageControl(paginas);
  auto* folha2 = vcl::Create<vcl::TTabSheet>(*form, "TS2");
  folha2->SetPageControl(paginas);
  auto* campo = vcl::Create<vcl::TEdit>(*form, "E2");
  campo->SetParent(folha2);
  // The other page is made active on purpose: a control on a hidden page cannot take the focus, so
  // FocaControle has to turn the page first.
  paginas->SetActivePage(folha1);
  form->Show();
  FocaControle(campo);
  EXPECT_EQ(paginas->ActivePage(), folha2);
  EXPECT_EQ(form->ActiveControl(), campo);

  // Each line is trimmed and the lines are joined by one blank. The empty second line adds nothing
  // but its own blank, which is why two stand between "um" and "dois"; "\r\n" counts as one break.
  EXPECT_EQ(JuntaLinhas("  um \n\n dois  \r\ntrês "), "um  dois três");
  EXPECT_EQ(JuntaLinhas(""), "");

  EXPECT_EQ(IIf(true, 1, 2).AsInteger(), 1);
  // The condition is read as a truth value, so the number 0 chooses the second result.
  EXPECT_EQ(IIf(0, "a", "b").ToText(), "b");
}

// Every kind of control HabilitaControles knows, nested two levels deep,
// and what it does to each: read-only, disabled, or left alone.
TEST_F(U_NAVIRTest, HabilitaControlesByKind) {
  enum Efeito { SomenteLeitura, Desabilita, Nada };
  struct Caso {
    vcl::TControl* controle;
    Efeito efeito;
  };
  auto form = vcl::Make<vcl::TForm>();
  auto* painel = vcl::Create<vcl::TPanel>(*form, "P");
  painel->SetParent(form.get());
  auto* grupo = vcl::Create<vcl::TGroupBox>(*form, "G");
  grupo->SetParent(painel);
  // The controls are spread over the form, the panel and the group box inside the panel, so a walk
  // that stops at the first level fails here. The containers are listed too, because they must not
  // be switched off with their contents.
  const Caso casos[] = {
      {Filho<vcl::TEdit>(*form, grupo), SomenteLeitura},
      {Filho<vcl::TDBEdit>(*form, grupo), SomenteLeitura},
      {Filho<vcl::TcxDBDateEdit>(*form, grupo), Desabilita},
      {Filho<vcl::TcxDateEdit>(*form, painel), Desabilita},
      {Filho<vcl::TcxRadioGroup>(*form, painel), Desabilita},
      {Filho<vcl::TMemo>(*form, grupo), Desabilita},
      {Filho<vcl::TDBMemo>(*form, painel), Desabilita},
      {Filho<vcl::TMaskEdit>(*form, painel), Desabilita},
      {Filho<vcl::TButton>(*form, grupo), Desabilita},
      {Filho<vcl::TcxButton>(*form, grupo), Desabilita},
      {Filho<vcl::TSpeedButton>(*form, grupo), Desabilita},
      {Filho<vcl::TRadioGroup>(*form, grupo), Desabilita},
      {Filho<vcl::TDBRadioGroup>(*form, grupo), Desabilita},
      {Filho<vcl::TcxDBRadioGroup>(*form, grupo), Desabilita},
      {Filho<vcl::TCheckBox>(*form, painel), Desabilita},
      {Filho<vcl::TDBCheckBox>(*form, painel), Desabilita},
      {Filho<vcl::TcxDBCheckBox>(*form, painel), Desabilita},
      {Filho<vcl::TDBLookupComboBox>(*form, painel), Desabilita},
      {Filho<vcl::TcxGrid>(*form, form.get()), Desabilita},
      {Filho<vcl::TDBGrid>(*form, form.get()), Nada},
      {Filho<vcl::TComboBox>(*form, grupo), Nada},
      {Filho<vcl::TDBComboBox>(*form, grupo), Nada},
      {Filho<vcl::TDBNavigator>(*form, grupo), Nada},
      {Filho<vcl::TLabel>(*form, grupo), Nada},
      {grupo, Nada},
      {painel, Nada},
  };
  // TDBEdit is asked through its own type first and other edits through TCustomEdit. A control
  // that is neither counts as not read-only.
  auto somente_leitura = [](vcl::TControl* c) {
    if (auto* e = dynamic_cast<vcl::TDBEdit*>(c)) return e->ReadOnly();
    auto* e = dynamic_cast<vcl::TCustomEdit*>(c);
    return e != nullptr && e->ReadOnly();
  };
  // Off comes first and on second, so the second round proves that the first one is undone
  // completely.
  for (bool habilita : {false, true}) {
    HabilitaControles(form.get(), habilita);
    for (const Caso& caso : casos) {
      SCOPED_TRACE(std::string(caso.controle->ClassName()) + (habilita ? " on" : " off"));
      // The two checks together pin down the effect. With `habilita` false an edit is read-only
      // but enabled, a button is disabled and a label is untouched; with true the three are
      // enabled and writable.
      EXPECT_EQ(somente_leitura(caso.controle), caso.efeito == SomenteLeitura && !habilita);
      EXPECT_EQ(caso.controle->Enabled(), caso.efeito != Desabilita || habilita);
    }
  }
}

TEST_F(U_NAVIRTest, NomeEstacao) {
  // The machine's own name is what the routine falls back to when it does not take the client
  // name.
  const std::string computador = os::ComputerName();
  struct Caso {
    const char* cliente;  // nullptr: not set
    std::string esperado;
  };
  // An accepted client name comes back in capitals with its outer blanks kept, as " pc de ana "
  // shows; the first seven entries give the machine's name.
  const Caso casos[] = {
      {nullptr, computador},         {"   ", computador},          {"Console", computador},
      {"MS Sans Serif", computador}, {"abc", computador},          {"ab?cd", computador},
      {"estaçãoÿ", computador},      {"estacao-07", "ESTACAO-07"}, {" pc de ana ", " PC DE ANA "},
  };
  // The variable belongs to the whole process, so it is set or removed anew for each case and
  // removed after the loop; otherwise later tests would inherit the last value.
  for (const Caso& c : casos) {
    if (c.cliente == nullptr) {
      ::unsetenv("ClientName");
    } else {
      ::setenv("ClientName", c.cliente, 1);
    }
    EXPECT_EQ(NomeEstacao(), c.esperado) << (c.cliente ? c.cliente : "<unset>");
  }
  ::unsetenv("ClientName");
}

}  // namespace

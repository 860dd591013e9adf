// The shared description of a form's data controls and the code-field
// lookup on a small table: every kind made in row order with its label,
// description, place and binding; the members taken typed; a misspelt
// name failing when the form is built, with the name in the message; and
// the lookup's button, F3, guard, choice hook and exit.
#include "Controles.h"

#include "Buscas.h"
#include "U_PesquisaGlobal5.h"
#include "bridge_fixture.h"
#include "db/query.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"

namespace {

using framework::Busca;
using framework::Buscas;
using framework::Controle;
using framework::CriaControles;
using framework::testing::ErrorOf;
using T = framework::TipoControle;

const Controle kLinhas[] = {
    {"Panel1", T::Edit, "DBEdit1", "CODIGO", "Código", "NOME"},
    {"Panel1", T::UpperEdit, "dbeMarca", "NOME", "Marca"},
    {"gbDados", T::Memo, "DBMemo1", "OBS", "Observação", nullptr, nullptr, 500},
    {"gbDados", T::Memo, "DBMemo2", "OBS", ""},
    {"gbDados", T::Spin, "edtAno", "ANO", "Ano"},
    {"gbDados", T::Date, "edtData", "DATA", "Data"},
    {.lugar = "gbDados",
     .tipo = T::Number,
     .nome = "edtValor",
     .campo = "VALOR",
     .legenda = "Valor",
     .decimais = 3},
    {"gbDados", T::Check, "cbAtivo", "ATIVO", "Ativo"},
    {.lugar = "gbDados",
     .tipo = T::CxCheck,
     .nome = "cxSituacao",
     .campo = "SITUACAO",
     .legenda = "Aberta",
     .marcado = "A",
     .desmarcado = "F"},
    {.lugar = "gbDados",
     .tipo = T::Lookup,
     .nome = "cmbSemana",
     .campo = "ANO",
     .legenda = "Semana",
     .lista = "dsSemanas",
     .chave = "NUMERO",
     .mostra = "SEMANA"},
    {.lugar = "Panel1",
     .tipo = T::CxRadio,
     .nome = "rgTipo",
     .campo = "TIPO",
     .legenda = "Tipo",
     .itens = {{"Peso", "P"}, {"Unidade", "U"}},
     .colunas = 2},
    {.lugar = "Panel1",
     .tipo = T::Radio,
     .nome = "rgOutro",
     .campo = "TIPO",
     .itens = {{"Peso", "P"}}},
    {"Panel1", T::Combo, "cbNome", "NOME"},
    {"", T::Edit, "edtNaForma", "NOME", "Na forma"},
    {.lugar = "Panel1",
     .tipo = T::Text,
     .nome = "dtSemana",
     .campo = "SEMANA",
     .legenda = "Semana",
     .fonte = "dsSemanas"},
};

class ControlesTest : public framework::testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Exec(
        "CREATE TABLE NAVIR.ITEM (CODIGO NUMBER(6), NOME VARCHAR2(40), OBS VARCHAR2(600), "
        "ANO NUMBER(4), DATA DATE, VALOR NUMBER(12,3), ATIVO NUMBER(1), SITUACAO CHAR(1), "
        "TIPO CHAR(1))");
    Exec("INSERT INTO NAVIR.ITEM (CODIGO, NOME, TIPO) VALUES (10, 'Ana', 'U')");
    Exec("CREATE TABLE NAVIR.PESSOA (CODIGO NUMBER(6), NOME VARCHAR2(40))");
    Exec("INSERT INTO NAVIR.PESSOA VALUES (20, 'Bruno Dias')");
    Exec("INSERT INTO NAVIR.PESSOA VALUES (21, 'Carla Dias')");
    Attach();
    UseOwnConnection();
    F_PesquisaGlobal5 = vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), "F_PesquisaGlobal5");
    itens.SetDatabaseName("Data_Base");
    itens.SQL().SetText("SELECT * FROM NAVIR.ITEM");
    itens.SetCachedUpdates(true);
    itens.SetUpdateObject(&upd_itens);
    semanas.SetDatabaseName("Data_Base");
    semanas.SQL().SetText("SELECT 1 NUMERO, 'Semana 1' SEMANA FROM DUAL");
    form = vcl::Create<vcl::TForm>(vcl::Application(), "F_Controles");
    auto* painel = vcl::Create<vcl::TPanel>(*form, "Panel1");
    painel->SetParent(form);
    vcl::Create<vcl::TGroupBox>(*form, "gbDados")->SetParent(painel);
  }
  void TearDown() override {
    F_PesquisaGlobal5 = nullptr;
    BridgeTest::TearDown();
  }
  framework::Controles Cria() {
    return CriaControles(*form, &ds_itens, kLinhas, {{"dsSemanas", &ds_semanas}});
  }
  std::vector<std::string> Nomes() const {
    std::vector<std::string> nomes;
    for (int i = 0; i < form->ComponentCount(); ++i) nomes.push_back(form->Components(i)->Name());
    return nomes;
  }

  db::TQuery itens;
  db::TUpdateSQL upd_itens;  // never applied: the rows change in memory
  db::TQuery semanas;
  db::TDataSource ds_itens{&itens};
  db::TDataSource ds_semanas{&semanas};
  vcl::TForm* form = nullptr;
};

TEST_F(ControlesTest, AMisspeltNameFailsAtFormCreationWithAClearMessage) {
  struct Caso {
    std::function<void()> cria;
    const char* texto;
  };
  const Caso casos[] = {
      {[&] {
         const Controle linha[] = {{"Panle1", T::Edit, "DBEdit1", "CODIGO", "Código"}};
         CriaControles(*form, &ds_itens, linha);
       },
       "TForm F_Controles has no component named Panle1"},
      {[&] {
         const Controle linha[] = {{.lugar = "Panel1",
                                    .tipo = T::Lookup,
                                    .nome = "cmbSemana",
                                    .campo = "ANO",
                                    .lista = "dsSemana"}};
         CriaControles(*form, &ds_itens, linha);
       },
       "TForm F_Controles has no component named dsSemana"},
      {[&] {
         vcl::TDBEdit* membro = nullptr;
         Cria().Liga(membro, "DBEdti1");
       },
       "TForm F_Controles has no component named DBEdti1"},
      {[&] {
         vcl::TDBMemo* membro = nullptr;
         Cria().Liga(membro, "DBEdit1");
       },
       "DBEdit1 (TDBEdit) of TForm F_Controles is not a TDBMemo"},
      {[&] {
         Cria();
         Buscas(*form, {Busca{.edit = "DBEdit11"}});
       },
       "TForm F_Controles has no component named DBEdit11"},
  };
  for (const Caso& c : casos) {
    for (int i = form->ComponentCount() - 1; i >= 2; --i) form->Components(i)->Free();
    EXPECT_EQ(ErrorOf(c.cria), c.texto);
  }
}

TEST_F(ControlesTest, RowsBecomeBoundControlsInTheirOrderAndPlaces) {
  const framework::Controles c = Cria();
  EXPECT_EQ(Nomes(),
            (std::vector<std::string>{
                "Panel1",      "gbDados",    "lbDBEdit1",  "DBEdit1",  "dtDBEdit1", "lbdbeMarca",
                "dbeMarca",    "lbDBMemo1",  "DBMemo1",    "DBMemo2",  "lbedtAno",  "edtAno",
                "lbedtData",   "edtData",    "lbedtValor", "edtValor", "cbAtivo",   "cxSituacao",
                "lbcmbSemana", "cmbSemana",  "rgTipo",     "rgOutro",  "cbNome",    "lbedtNaForma",
                "edtNaForma",  "lbdtSemana", "dtSemana"}));
  vcl::TDBEdit* codigo = nullptr;
  c.Liga(codigo, "DBEdit1");
  EXPECT_EQ(codigo->Parent()->Name(), "Panel1");
  EXPECT_EQ(codigo->DataSource(), &ds_itens);
  EXPECT_EQ(codigo->DataField(), "CODIGO");
  EXPECT_EQ(c.Legenda("DBEdit1")->Caption(), "Código");
  EXPECT_EQ(c.Legenda("DBEdit1")->Parent(), codigo->Parent());
  EXPECT_EQ(c.Obtem<vcl::TDBText>("dtDBEdit1")->DataField(), "NOME");
  EXPECT_EQ(c.Obtem<vcl::TDBEdit>("dbeMarca")->CharCase(), vcl::TEditCharCase::ecUpperCase);
  EXPECT_EQ(c.Obtem<vcl::TDBEdit>("DBEdit1")->CharCase(), vcl::TEditCharCase::ecNormal);
  EXPECT_EQ(c.Obtem<vcl::TDBMemo>("DBMemo1")->MaxLength(), 500);
  EXPECT_EQ(c.Obtem<vcl::TDBMemo>("DBMemo1")->Parent()->Name(), "gbDados");
  EXPECT_EQ(c.Obtem<vcl::TDBMemo>("DBMemo2")->MaxLength(), 0);
  EXPECT_STREQ(c.Obtem<vcl::TDBEdit>("edtAno")->ClassName(), "TcxDBSpinEdit");
  EXPECT_STREQ(c.Obtem<vcl::TDBEdit>("edtData")->ClassName(), "TcxDBDateEdit");
  EXPECT_STREQ(c.Obtem<vcl::TDBEdit>("edtValor")->ClassName(), "TDBEdit");
  auto* ativo = c.Obtem<vcl::TDBCheckBox>("cbAtivo");
  EXPECT_STREQ(ativo->ClassName(), "TDBCheckBox");
  EXPECT_EQ(ativo->Caption(), "Ativo");
  EXPECT_EQ(ativo->ValueChecked(), "1");
  EXPECT_EQ(ativo->ValueUnchecked(), "0");
  auto* situacao = c.Obtem<vcl::TcxDBCheckBox>("cxSituacao");
  EXPECT_EQ(situacao->ValueChecked(), "A");
  EXPECT_EQ(situacao->ValueUnchecked(), "F");
  auto* semana = c.Obtem<vcl::TDBLookupComboBox>("cmbSemana");
  EXPECT_EQ(semana->ListSource(), &ds_semanas);
  EXPECT_EQ(semana->KeyField(), "NUMERO");
  EXPECT_EQ(semana->ListField(), "SEMANA");
  auto* tipo = c.Obtem<vcl::TcxDBRadioGroup>("rgTipo");
  EXPECT_EQ(tipo->Caption(), "Tipo");
  EXPECT_EQ(tipo->Columns(), 2);
  EXPECT_EQ(tipo->Items().Lines(), (std::vector<std::string>{"Peso", "Unidade"}));
  EXPECT_EQ(tipo->Values().Lines(), (std::vector<std::string>{"P", "U"}));
  EXPECT_STREQ(c.Obtem<vcl::TDBRadioGroup>("rgOutro")->ClassName(), "TDBRadioGroup");
  EXPECT_EQ(c.Obtem<vcl::TDBText>("dtSemana")->DataSource(), &ds_semanas);
  EXPECT_EQ(c.Obtem<vcl::TDBComboBox>("cbNome")->DataField(), "NOME");
  EXPECT_EQ(c.Obtem<vcl::TDBEdit>("edtNaForma")->Parent(), form);  // "": the form itself

  // Bound: the open dataset shows in the controls, and the number rows'
  // fields take their decimals.
  itens.Open();
  semanas.Open();
  c.FormataNumeros(itens);
  EXPECT_EQ(itens.FieldByName("VALOR").DisplayFormat(), ",0.000");
  EXPECT_EQ(codigo->Text(), "10");
  EXPECT_EQ(tipo->ItemIndex(), 1);
  EXPECT_EQ(framework::FormatoNumero(0), ",0");
  EXPECT_EQ(framework::FormatoNumero(2), ",0.00");
}

class BuscasTest : public ControlesTest {
 protected:
  void SetUp() override {
    ControlesTest::SetUp();
    const framework::Controles c = Cria();
    c.Liga(codigo, "DBEdit1");
    c.Liga(marca, "dbeMarca");
    itens.Open();
    form->Show();
  }
  // The search on NAVIR.PESSOA that a lookup opens.
  static std::string Pessoas() {
    return "SELECT /*PRG# 1*/ CODIGO \"Código\", NOME \"Nome\" FROM NAVIR.PESSOA";
  }
  void F3(vcl::TWinControl& edit) {
    vcl::Word key = vcl::VK_F3;
    ASSERT_TRUE(edit.OnKeyDown);
    edit.OnKeyDown(&edit, key, {});
    EXPECT_EQ(key, 0);
  }
  vcl::TDBEdit* codigo = nullptr;
  vcl::TDBEdit* marca = nullptr;
  std::vector<std::string> saidas;
};

TEST_F(BuscasTest, AChoiceFillsTheFieldAndRunsTheExitWithTheButton) {
  Buscas buscas(*form,
                {Busca{.edit = "DBEdit1",
                       .sql = Pessoas,
                       .saida = [&](vcl::TObject* s) { saidas.push_back(s->Name()); }},
                 Busca{.edit = "dbeMarca", .botao = "btnMarca", .sql = Pessoas, .f3 = false}});
  vcl::TSpeedButton* botao = buscas.Botao("DBEdit1");
  EXPECT_EQ(botao->Name(), "b_DBEdit1");
  EXPECT_EQ(botao->Parent(), codigo->Parent());
  EXPECT_EQ(buscas.Botao("dbeMarca")->Name(), "btnMarca");
  EXPECT_FALSE(marca->OnKeyDown);  // no F3
  EXPECT_FALSE(marca->OnExit);     // no exit of its own

  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([](vcl::TCustomForm&) {
        EXPECT_EQ(F_PesquisaGlobal5->Query->SQL().Lines()[1], Pessoas());
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Nome");
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
      })
      .Pick("DBGrid1", "row 2")
      .Click("B_OK");
  botao->Click();
  EXPECT_EQ(form->ActiveControl(), codigo);  // the search focused the field
  EXPECT_EQ(itens.State(), db::dsEdit);
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "21");
  EXPECT_EQ(saidas, (std::vector<std::string>{"b_DBEdit1"}));

  // Leaving the edit runs the exit with the edit; a cancelled search
  // changes nothing.
  codigo->OnExit(codigo);
  driver_.ExpectForm("F_PesquisaGlobal5").Click("B_Cancela");
  F3(*codigo);
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "21");
  EXPECT_EQ(saidas, (std::vector<std::string>{"b_DBEdit1", "DBEdit1"}));

  // F3 searches only while the button is enabled.
  botao->SetEnabled(false);
  F3(*codigo);
  EXPECT_EQ(saidas.size(), 2u);
}

TEST_F(BuscasTest, TheGuardTheChoiceHookAndTheColumnsComeFromTheRow) {
  bool pode = false;
  rtl::Variant escolhido;
  Buscas buscas(*form, {Busca{.edit = "DBEdit1",
                              .sql = Pessoas,
                              .resultado = 2,
                              .coluna = 1,
                              .operador = 1,
                              .pode = [&] { return pode; },
                              .escolha = [&](const rtl::Variant& v) { escolhido = v; },
                              .saida = [&](vcl::TObject* s) { saidas.push_back(s->Name()); }}});
  buscas.Pesquisa("DBEdit1");  // refused by the guard: no dialog
  pode = true;
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([](vcl::TCustomForm&) {
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Código");
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Iniciado");
      })
      .Pick("DBGrid1", "row 1")
      .Click("B_OK");
  buscas.Pesquisa("DBEdit1");
  EXPECT_EQ(escolhido.AsString(), "Bruno Dias");
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "10");  // the hook decides
  EXPECT_TRUE(saidas.empty());
  EXPECT_EQ(ErrorOf([&] { buscas.Pesquisa("dbeMarca"); }), "No lookup on dbeMarca");
}

}  // namespace

// The shared description of a form's data controls and the code-field
// lookup on a small table: every kind made in row order with its label,
// description, place and binding; the members taken typed; a misspelt
// name failing when the form is built, with the name in the message; the
// lookup's button, F3, guard, choice hook and exit; the grids made from
// their description (views, levels, columns and their editors, summaries)
// and a cell's search with its bound values.
#include "Controles.h"

#include "Buscas.h"
#include "Grades.h"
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

// The rows are made from top to bottom, so their order is also the order of the components. A
// legend makes a label, except for checks and radio groups, which take it as their own caption; an
// empty or absent one makes none. The sixth value of the first row names the field shown as a
// description beside the edit.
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
    // The lookups open their search through this global, so it has to be set before a test starts
    // one. TearDown clears it again before the base takes the rest down.
    F_PesquisaGlobal5 = vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), "F_PesquisaGlobal5");
    itens.SetDatabaseName("Data_Base");
    itens.SQL().SetText("SELECT * FROM NAVIR.ITEM");
    // Cached updates together with an update object let the query be edited; the changes stay in
    // memory.
    itens.SetCachedUpdates(true);
    itens.SetUpdateObject(&upd_itens);
    semanas.SetDatabaseName("Data_Base");
    semanas.SQL().SetText("SELECT 1 NUMERO, 'Semana 1' SEMANA FROM DUAL");
    form = vcl::Create<vcl::TForm>(vcl::Application(), "F_Controles");
    // The two places that the table's rows refer to must exist before Cria() is called. They are
    // components 0 and 1 of the form, and gbDados sits inside Panel1.
    auto* painel = vcl::Create<vcl::TPanel>(*form, "Panel1");
    painel->SetParent(form);
    vcl::Create<vcl::TGroupBox>(*form, "gbDados")->SetParent(painel);
  }
  void TearDown() override {
    F_PesquisaGlobal5 = nullptr;
    BridgeTest::TearDown();
  }
  framework::Controles Cria() {
    // The map gives meaning to the source names used in the rows: dsSemanas is found here for both
    // the lookup's list and the text's own source. Rows that name no source use ds_itens.
    return CriaControles(*form, &ds_itens, kLinhas, {{"dsSemanas", &ds_semanas}});
  }
  std::vector<std::string> Nomes() const {
    std::vector<std::string> nomes;
    // Components are listed in the order they were created, so this shows the order in which the
    // rows were worked through.
    for (int i = 0; i < form->ComponentCount(); ++i) nomes.push_back(form->Components(i)->Name());
    return nomes;
  }

  db::TQuery itens;
  db::TUpdateSQL upd_itens;  // never applied: the rows change in memory
  db::TQuery semanas;
  // The data sources are declared after their queries, so they are built on existing objects and
  // destroyed before them.
  db::TDataSource ds_itens{&itens};
  db::TDataSource ds_semanas{&semanas};
  vcl::TForm* form = nullptr;
};

TEST_F(ControlesTest, AMisspeltNameFailsAtFormCreationWithAClearMessage) {
  // Each case holds the faulty step as a function, so that it runs inside ErrorOf and its message
  // can be compared whole.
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
         // The list source is misspelt and no map is passed, and the failure names the source in
         // the same words as a missing component.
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
         // The name exists but belongs to an edit. The message gives both the real class and the
         // one that was asked for.
         vcl::TDBMemo* membro = nullptr;
         Cria().Liga(membro, "DBEdit1");
       },
       "DBEdit1 (TDBEdit) of TForm F_Controles is not a TDBMemo"},
      {[&] {
         // The controls are built correctly first, so the failure comes from the lookup's row and
         // its misspelt edit.
         Cria();
         Buscas(*form, {Busca{.edit = "DBEdit11"}});
       },
       "TForm F_Controles has no component named DBEdit11"},
  };
  for (const Caso& c : casos) {
    // Frees what the previous case made and keeps Panel1 and gbDados, at 0 and 1. It goes
    // backwards because each Free shortens the list; without it the next Cria() would meet its own
    // names again.
    for (int i = form->ComponentCount() - 1; i >= 2; --i) form->Components(i)->Free();
    EXPECT_EQ(ErrorOf(c.cria), c.texto);
  }
}

TEST_F(ControlesTest, RowsBecomeBoundControlsInTheirOrderAndPlaces) {
  const framework::Controles c = Cria();
  // A label comes just before its control and a description just after it, as in lbDBEdit1,
  // DBEdit1, dtDBEdit1. DBMemo2 and cbNome have no legend and so no label.
  EXPECT_EQ(Nomes(),
            (std::vector<std::string>{
                "Panel1",      "gbDados",    "lbDBEdit1",  "DBEdit1",  "dtDBEdit1", "lbdbeMarca",
                "dbeMarca",    "lbDBMemo1",  "DBMemo1",    "DBMemo2",  "lbedtAno",  "edtAno",
                "lbedtData",   "edtData",    "lbedtValor", "edtValor", "cbAtivo",   "cxSituacao",
                "lbcmbSemana", "cmbSemana",  "rgTipo",     "rgOutro",  "cbNome",    "lbedtNaForma",
                "edtNaForma",  "lbdtSemana", "dtSemana"}));
  vcl::TDBEdit* codigo = nullptr;
  // The type comes from the pointer that is passed in, so a member of the wrong class fails here
  // and not at its first use.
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
  // The row gives no length, and 0 is what the memo keeps.
  EXPECT_EQ(c.Obtem<vcl::TDBMemo>("DBMemo2")->MaxLength(), 0);
  // The spin and date editors can be taken as TDBEdit, so their class names are what tells them
  // apart from a plain edit.
  EXPECT_STREQ(c.Obtem<vcl::TDBEdit>("edtAno")->ClassName(), "TcxDBSpinEdit");
  EXPECT_STREQ(c.Obtem<vcl::TDBEdit>("edtData")->ClassName(), "TcxDBDateEdit");
  EXPECT_STREQ(c.Obtem<vcl::TDBEdit>("edtValor")->ClassName(), "TDBEdit");
  auto* ativo = c.Obtem<vcl::TDBCheckBox>("cbAtivo");
  EXPECT_STREQ(ativo->ClassName(), "TDBCheckBox");
  EXPECT_EQ(ativo->Caption(), "Ativo");
  // The row sets no values, so 1 and 0 are the defaults; cxSituacao below replaces them with A and
  // F.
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
  // The pairs of the row are split into two lists that must stay in step: "Unidade" and "U" are
  // both at index 1.
  EXPECT_EQ(tipo->Items().Lines(), (std::vector<std::string>{"Peso", "Unidade"}));
  EXPECT_EQ(tipo->Values().Lines(), (std::vector<std::string>{"P", "U"}));
  EXPECT_STREQ(c.Obtem<vcl::TDBRadioGroup>("rgOutro")->ClassName(), "TDBRadioGroup");
  // The row's own source wins over the one given for the whole form.
  EXPECT_EQ(c.Obtem<vcl::TDBText>("dtSemana")->DataSource(), &ds_semanas);
  EXPECT_EQ(c.Obtem<vcl::TDBComboBox>("cbNome")->DataField(), "NOME");
  EXPECT_EQ(c.Obtem<vcl::TDBEdit>("edtNaForma")->Parent(), form);  // "": the form itself

  // Bound: the open dataset shows in the controls, and the number rows'
  // fields take their decimals.
  itens.Open();
  semanas.Open();
  // Called after opening, when the dataset has its fields. VALOR asks for 3 decimals and gets
  // ",0.000".
  c.FormataNumeros(itens);
  EXPECT_EQ(itens.FieldByName("VALOR").DisplayFormat(), ",0.000");
  EXPECT_EQ(codigo->Text(), "10");
  // The item's TIPO is 'U', the second of the values P and U, hence index 1.
  EXPECT_EQ(tipo->ItemIndex(), 1);
  EXPECT_EQ(framework::FormatoNumero(0), ",0");
  EXPECT_EQ(framework::FormatoNumero(2), ",0.00");
}

class BuscasTest : public ControlesTest {
 protected:
  void SetUp() override {
    ControlesTest::SetUp();
    // The description object goes away at the end of SetUp, but the controls belong to the form,
    // so the two pointers stay valid.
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
  // Calls the edit's key handler directly. The key is passed by reference, and 0 afterwards means
  // that the handler has consumed it, even when no search opens.
  void F3(vcl::TWinControl& edit) {
    vcl::Word key = vcl::VK_F3;
    ASSERT_TRUE(edit.OnKeyDown);
    edit.OnKeyDown(&edit, key, {});
    EXPECT_EQ(key, 0);
  }
  vcl::TDBEdit* codigo = nullptr;
  vcl::TDBEdit* marca = nullptr;
  // Names of the senders passed to the exit, in order, which tells a run from the button from a
  // run by the edit.
  std::vector<std::string> saidas;
};

TEST_F(BuscasTest, AChoiceFillsTheFieldAndRunsTheExitWithTheButton) {
  Buscas buscas(*form,
                {Busca{.edit = "DBEdit1",
                       .sql = Pessoas,
                       .saida = [&](vcl::TObject* s) { saidas.push_back(s->Name()); }},
                 Busca{.edit = "dbeMarca", .botao = "btnMarca", .sql = Pessoas, .f3 = false}});
  // With no button name in the row it becomes "b_" and the edit's name; the second row gives its
  // own.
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
  // The click returns after the dialog closes, so the choice can be checked straight away. Row 2
  // is Carla Dias, code 21, and the dataset goes into edit to take it.
  botao->Click();
  EXPECT_EQ(form->ActiveControl(), codigo);  // the search focused the field
  EXPECT_EQ(itens.State(), db::dsEdit);
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "21");
  EXPECT_EQ(saidas, (std::vector<std::string>{"b_DBEdit1"}));

  // Leaving the edit runs the exit with the edit; a cancelled search
  // changes nothing.
  codigo->OnExit(codigo);
  driver_.ExpectForm("F_PesquisaGlobal5").Click("B_Cancela");
  // Cancelling keeps 21 and does not run the exit: the second name in the list comes from the
  // OnExit call above.
  F3(*codigo);
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "21");
  EXPECT_EQ(saidas, (std::vector<std::string>{"b_DBEdit1", "DBEdit1"}));

  // F3 searches only while the button is enabled.
  botao->SetEnabled(false);
  // No search form is expected now, and the unchanged count shows that the exit did not run
  // either.
  F3(*codigo);
  EXPECT_EQ(saidas.size(), 2u);
}

TEST_F(BuscasTest, TheGuardTheChoiceHookAndTheColumnsComeFromTheRow) {
  bool pode = false;
  rtl::Variant escolhido;
  // Columns count from 1 here: resultado 2 returns the name instead of the code, and coluna 1
  // starts the search on "Código". The guard is captured by reference, so the same lookup sees it
  // change.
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
  // With a choice hook the value goes to the hook alone: the field keeps 10 and the exit is not
  // run, although the row has one.
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "10");  // the hook decides
  EXPECT_TRUE(saidas.empty());
  EXPECT_EQ(ErrorOf([&] { buscas.Pesquisa("dbeMarca"); }), "No lookup on dbeMarca");
}

using C = framework::TipoCelula;

// A banded view of the items with one column of each editor, a detail
// level of the people under it and a plain grid of the people.
std::vector<framework::VistaDeGrade> Grades(db::TDataSource* itens, db::TDataSource* pessoas) {
  // The second entry names the same grid and has tvItens as its master, so it becomes a level
  // below that view, linked by CODIGO on both sides. Bands count from 0, so banda 1 is "Valores".
  // The entry for DBGrid1 has no view name and is found by the grid's name.
  return {
      {.grade = "cxGrid1",
       .lugar = "gbDados",
       .nome = "tvItens",
       .fonte = itens,
       .chave = "CODIGO",
       .tipo = framework::TipoVista::Bandas,
       .bandas = {"", "Valores"},
       .colunas =
           {{.campo = "CODIGO", .legenda = "Código", .tipo = C::Busca, .largura = 50},
            {.campo = "NOME", .legenda = "Nome", .tipo = C::Maiusculas},
            {.campo = "OBS", .tipo = C::Memo, .tamanho = 5, .altura = 90},
            {.campo = "DATA", .legenda = "Data", .tipo = C::Data},
            {.campo = "VALOR", .tipo = C::Numero, .decimais = 3, .banda = 1},
            {.campo = "ATIVO", .tipo = C::Check, .marcado = "S", .desmarcado = "N"},
            {.campo = "TIPO", .tipo = C::Combo, .posta = true, .itens = {"P", "U"}, .fixa = true},
            {.campo = "SITUACAO", .edita = false, .visivel = false, .grupo = 0}},
       .somas = {{.campo = "VALOR", .formato = ",0.0", .grupo = true}},
       .rodape = true,
       .expandida = true},
      {.grade = "cxGrid1",
       .lugar = "",
       .nome = "tvPessoas",
       .fonte = pessoas,
       .mestre = "tvItens",
       .chave_mestre = "CODIGO",
       .chave_detalhe = "CODIGO",
       .colunas = {{.campo = "NOME", .legenda = "Pessoa", .leitura = true}}},
      {.grade = "DBGrid1",
       .lugar = "Panel1",
       .nome = "",
       .fonte = pessoas,
       .tipo = framework::TipoVista::Simples,
       .colunas = {{.campo = "NOME", .legenda = "Nome", .tipo = C::Memo, .altura = 140}},
       .edita = false},
  };
}

class GradesTest : public BuscasTest {
 protected:
  void SetUp() override {
    BuscasTest::SetUp();
    // The query is set up but not opened here, so the people's columns come from their description
    // and not from fields already read.
    pessoas.SetDatabaseName("Data_Base");
    pessoas.SQL().SetText("SELECT * FROM NAVIR.PESSOA");
  }
  db::TQuery pessoas;
  db::TDataSource ds_pessoas{&pessoas};
};

TEST_F(GradesTest, RowsBecomeViewsLevelsAndColumnsWithTheirEditors) {
  // A master that is not there fails before anything of its row is made.
  EXPECT_EQ(ErrorOf([&] {
              framework::CriaGrades(*form, {{.grade = "cxGridX",
                                             .lugar = "Panel1",
                                             .nome = "tvX",
                                             .fonte = &ds_itens,
                                             .mestre = "tvNada"}});
            }),
            "TForm F_Controles has no component named tvNada");
  EXPECT_EQ(form->FindComponent("cxGridX"), nullptr);

  const framework::Grades g = framework::CriaGrades(*form, Grades(&ds_itens, &ds_pessoas));
  vcl::TcxGridDBBandedTableView* tv = nullptr;
  vcl::TcxGrid* grade = nullptr;
  vcl::TDBGrid* simples = nullptr;
  // Views and grids are fetched by name through the same call, with the pointer's type deciding
  // what is accepted.
  g.Liga(tv, "tvItens");
  g.Liga(grade, "cxGrid1");
  g.Liga(simples, "DBGrid1");
  EXPECT_EQ(ErrorOf([&] { g.Liga(simples, "tvItens"); }),
            "tvItens (TcxGridDBBandedTableView) of TForm F_Controles is not a TDBGrid");
  EXPECT_EQ(grade->Parent()->Name(), "gbDados");
  EXPECT_EQ(grade->Align(), vcl::TAlign::alClient);
  EXPECT_EQ(grade->Levels().Items(0).GridView(), tv);
  // The detail is a child of the first level, not a second level beside it.
  vcl::TcxGridDBTableView* detalhe = grade->Levels().Items(0).Items(0).GridView();
  EXPECT_EQ(detalhe, g.Vista("tvPessoas"));
  EXPECT_EQ(detalhe->MasterKeyFieldNames() + "|" + detalhe->DetailKeyFieldNames(), "CODIGO|CODIGO");
  EXPECT_TRUE(detalhe->GetColumnByFieldName("NOME")->Properties().ReadOnly());

  EXPECT_EQ(tv->KeyFieldNames(), "CODIGO");
  EXPECT_EQ(tv->Bands(1).Caption(), "Valores");
  EXPECT_TRUE(tv->OptionsData().footer);
  EXPECT_TRUE(tv->OptionsData().groups_always_expanded);
  // Shortens the checks below; it must return a reference, because the properties belong to the
  // column.
  auto p = [&](const char* campo) -> vcl::TcxColumnProperties& {
    return g.Coluna("tvItens", campo)->Properties();
  };
  vcl::TcxGridDBColumn* codigo = g.Coluna("tvItens", "CODIGO");
  // The component name joins view and field without a separator, while the error for a missing
  // column further down writes them with a dot.
  EXPECT_EQ(codigo->Name(), "tvItensCODIGO");
  EXPECT_EQ(codigo->Caption() + "|" + std::to_string(codigo->Width()), "Código|50");
  EXPECT_EQ(p("CODIGO").Kind(), vcl::TcxEditKind::ButtonEdit);
  EXPECT_EQ(p("NOME").CharCase(), vcl::TEditCharCase::ecUpperCase);
  EXPECT_EQ(p("OBS").Kind(), vcl::TcxEditKind::PopupMemo);
  // For this memo tamanho is the text limit and altura the height of the popup.
  EXPECT_EQ(p("OBS").MemoMaxLength(), 5);
  EXPECT_EQ(p("OBS").PopupHeight(), 90);
  EXPECT_EQ(p("DATA").Kind(), vcl::TcxEditKind::DateEdit);
  EXPECT_EQ(p("VALOR").DisplayFormat(), ",0.000");
  EXPECT_EQ(p("VALOR").Alignment(), vcl::TAlignment::taRightJustify);
  EXPECT_EQ(p("NOME").Alignment(), vcl::TAlignment::taLeftJustify);
  EXPECT_EQ(g.Coluna("tvItens", "VALOR")->BandIndex(), 1);
  EXPECT_EQ(p("ATIVO").ValueChecked() + p("ATIVO").ValueUnchecked(), "SN");
  // fixa allows only the listed items, and posta makes a choice post at once.
  EXPECT_EQ(p("TIPO").DropDownListStyle(), vcl::TcxDropDownListStyle::lsFixedList);
  EXPECT_EQ(p("TIPO").Items().Lines(), (std::vector<std::string>{"P", "U"}));
  EXPECT_TRUE(p("TIPO").ImmediatePost());
  vcl::TcxGridDBColumn* situacao = g.Coluna("tvItens", "SITUACAO");
  EXPECT_EQ(situacao->GroupIndex(), 0);
  EXPECT_FALSE(situacao->Visible());
  EXPECT_FALSE(situacao->Editing());
  // The single sum is marked grupo, so it appears twice: once in the footer and once as the
  // default for groups.
  ASSERT_EQ(tv->FooterSummaryItems().size(), 1u);
  ASSERT_EQ(tv->DefaultGroupSummaryItems().size(), 1u);
  EXPECT_EQ(tv->FooterSummaryItems()[0].column, g.Coluna("tvItens", "VALOR"));
  EXPECT_EQ(ErrorOf([&] { g.Coluna("tvItens", "NADA"); }),
            "TForm F_Controles has no component named tvItens.NADA");

  // edita = false on the entry makes the whole plain grid read-only.
  EXPECT_TRUE(simples->ReadOnly());
  EXPECT_EQ(simples->Columns()[0].Title().Caption(), "Nome");
  EXPECT_TRUE(simples->Columns()[0].PopupMemo());
  EXPECT_EQ(simples->Columns()[0].PopupHeight(), 140);
}

// The cell's search opens on its statement with the values bound by name
// (none written into the text), stores the choice into its field, runs the
// cell's exit, and F3 on the focused cell searches while its button is
// enabled.
TEST_F(GradesTest, ACellsSearchBindsItsValuesAndStoresTheChoice) {
  const framework::Grades g = framework::CriaGrades(*form, Grades(&ds_itens, &ds_pessoas));
  vcl::TcxGridDBTableView* tv = g.Vista("tvItens");
  // Captured by reference and read when a search opens, so changing it later changes what the next
  // search binds.
  std::string sobrenome = "%Dias";
  Buscas buscas;
  buscas.Cria(
      *form, {Busca{.edit = "CODIGO",
                    .vista = "tvItens",
                    .sql = [] { return Pessoas() + " WHERE NOME LIKE :nome AND CODIGO > :minimo"; },
                    .valores =
                        [&] {
                          return framework::Valores{{"nome", rtl::Variant(sobrenome)},
                                                    {"minimo", rtl::Variant(20.0)}};
                        },
                    .saida = [&](vcl::TObject* s) { saidas.push_back(s->Name()); }}});
  // A cell's lookup goes by view and field, joined with a dot, and makes no button on the form.
  EXPECT_EQ(buscas.Botao("tvItens.CODIGO"), nullptr);
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        db::TQuery& q = *F_PesquisaGlobal5->Query;
        EXPECT_EQ(q.SQL().Lines()[1], Pessoas() + " WHERE NOME LIKE :nome AND CODIGO > :minimo");
        EXPECT_EQ(q.ParamByName("nome").AsString(), "%Dias");
        EXPECT_EQ(q.ParamByName("minimo").AsString(), "20");
        // Both people match "%Dias", but the code must be greater than 20, which leaves out Bruno
        // (20) and keeps Carla (21).
        EXPECT_EQ(q.RecordCount(), 1);
      })
      .Pick("DBGrid1", "row 1")
      .Click("B_OK");
  // Row 0 is the group row of the item's (empty) situation.
  EXPECT_TRUE(tv->UserButtonClick(1, g.Coluna("tvItens", "CODIGO")));
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "21");
  // The exit gets the view as its sender, where an edit's lookup passes the button or the edit.
  EXPECT_EQ(saidas, (std::vector<std::string>{"tvItens"}));
  // Ends the edit that the choice started, so the next part begins with 21 stored in the row.
  itens.Post();

  // F3 on the focused cell; another value bound this time, the view's own
  // key handler still hears the other keys.
  std::vector<vcl::Word> teclas;
  sobrenome = "Bruno%";
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F_PesquisaGlobal5->Query->ParamByName("nome").AsString(), "Bruno%");
        // "Bruno%" matches code 20 alone, and the bound minimum excludes it, so the search opens
        // empty.
        EXPECT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 0);
      })
      .Click("B_Cancela");
  // F3 is handled by the view, which needs the focused column to know which cell's search to open.
  tv->SetFocusedColumn(g.Coluna("tvItens", "CODIGO"));
  vcl::Word f3 = vcl::VK_F3;
  tv->OnKeyDown(tv, f3, {});
  EXPECT_EQ(f3, 0);
  EXPECT_EQ(itens.FieldByName("CODIGO").AsString(), "21");
  // A locked cell (its button disabled) does not search.
  g.Coluna("tvItens", "CODIGO")->Properties().SetButtonEnabled(false);
  f3 = vcl::VK_F3;
  // No search form is expected this time, so opening one would not go unnoticed.
  tv->OnKeyDown(tv, f3, {});
  // Validating the cell runs the exit with the view.
  EXPECT_TRUE(tv->UserEditValue(g.Coluna("tvItens", "CODIGO"), "20"));
  // The second entry comes from the validated edit; neither the cancelled search nor the locked
  // cell added one.
  EXPECT_EQ(saidas, (std::vector<std::string>{"tvItens", "tvItens"}));
}

}  // namespace

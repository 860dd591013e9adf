// The list base: the buttons from the rights (read at every show) and the
// rows, the shortcuts, Enter in the grid, the filter dialog and the
// listing, the kept filter criteria, and the translations.
#include <gtest/gtest.h>

#include "C_FiltroGlobal2.h"
#include "U_Preview.h"
#include "records_fixture.h"
#include "rtl/text.h"
#include "vcl/types.h"

namespace framework::testing {
namespace {

// Tests see a table with two rows, Alfa (ID 1) and Beta (ID 2). Rights and data are set up before
// Show is called, because Show is the step that turns both into button states.
class EntryGridTest : public RecordsTest {
 protected:
  // The application is the form's owner, so a test holds a plain pointer and does not delete it.
  TF_ListaTeste* NovaLista() { return vcl::Create<TF_ListaTeste>(vcl::Application(), "F_Lista"); }
  // "NAEP" for the enabled buttons New, Alter, Exclude, Print ("-" when
  // disabled), after checking that each menu item follows its button.
  static std::string Botoes(TF_EntryGrid5& f) {
    EXPECT_EQ(f.Novo1->Enabled(), f.B_Novo->Enabled());
    EXPECT_EQ(f.Altera1->Enabled(), f.B_Altera->Enabled());
    EXPECT_EQ(f.Exclui1->Enabled(), f.B_Exclui->Enabled());
    EXPECT_EQ(f.Imprime1->Enabled(), f.B_Print->Enabled());
    std::string out;
    out += f.B_Novo->Enabled() ? 'N' : '-';
    out += f.B_Altera->Enabled() ? 'A' : '-';
    out += f.B_Exclui->Enabled() ? 'E' : '-';
    out += f.B_Print->Enabled() ? 'P' : '-';
    return out;
  }
};

// One form serves every case, so a pass also proves that Show works the buttons out again instead
// of keeping what an earlier Show found.
TEST_F(EntryGridTest, RightsAndRowsSetTheButtonsAtEveryShow) {
  struct Case {
    std::optional<int> no_insert, no_update, no_delete;
    bool rows;
    const char* expected;
  };
  // The cases without rows must stay last, because the DELETE they trigger is not undone between
  // cases. With rows present, a denied insert or delete switches off its own button. Without rows,
  // Alter, Exclude and Print go off whatever the rights say, so {0, 0, 0, false} leaves "N---".
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, true, "NAEP"},
      {1, 0, 0, true, "-AEP"},
      {0, 0, 1, true, "NA-P"},
      {0, 1, 0, true, "NAEP"},  // the update right does not act on the list
      {2, 0, 2, true, "NAEP"},  // only 1 denies
      {0, 0, 0, false, "N---"},
      {1, 1, 1, false, "----"},
  };
  auto* lista = NovaLista();
  for (const Case& c : cases) {
    Rights(c.no_insert, c.no_update, c.no_delete);
    if (!c.rows) Exec("DELETE FROM NAVIR.TESTE_REGISTRO");
    lista->Show();
    EXPECT_EQ(Botoes(*lista), c.expected) << c.expected;
    lista->Close();
    // Closing the form is not relied on to close its query. With the query closed here, the next
    // Show has to fetch the rows again and notices that they were deleted.
    lista->MainTable->Close();
  }
  // With no rights row at all the package answers null: everything allowed.
  Exec("DELETE FROM NAVIR.USUARIO_PERMISSAO");
  // The last two cases left the table empty. Without a row the buttons would be off for that
  // reason alone, and the check would say nothing about missing rights.
  Exec("INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (1, 'Alfa')");
  lista->Show();
  EXPECT_EQ(Botoes(*lista), "NAEP");
  // The flags follow the same rule as the buttons: a null answer counts as not denied.
  EXPECT_FALSE(lista->NO_Insert || lista->NO_Update || lista->NO_Delete);
}

TEST_F(EntryGridTest, ButtonsFollowDeletesAndAHiddenButtonKeepsItsState) {
  Rights(0, 0, 0);
  auto* lista = NovaLista();
  // Hiding touches visibility only. Botoes reads Enabled, so the state of the hidden button can
  // still be observed.
  lista->B_Print->SetVisible(false);
  lista->Show();
  EXPECT_EQ(Botoes(*lista), "NAEP");
  db::TQuery& t = *lista->MainTable;
  t.Delete();
  t.Delete();
  // Both rows are gone, so Alter and Exclude go off without another Show. A visible Print would go
  // off too and give "N---"; the hidden one is skipped and keeps its earlier "P".
  EXPECT_EQ(Botoes(*lista), "N--P");
  t.Append();
  t.FieldByName("ID").SetAsFloat(9);
  t.Post();
  EXPECT_EQ(Botoes(*lista), "NAEP");
}

TEST_F(EntryGridTest, AFailingRightsQueryStopsTheShow) {
  // A missing table makes the query itself fail, unlike a missing rights row, which allows
  // everything. The error has to reach the caller and must not be taken for a null answer.
  Exec("DROP TABLE NAVIR.USUARIO_PERMISSAO");
  auto* lista = NovaLista();
  EXPECT_THROW(lista->Show(), rtl::EDatabaseError);
  // The failure must also leave the list unopened, so no rows are loaded for a user whose rights
  // could not be read.
  EXPECT_FALSE(lista->MainTable->Active());
}

TEST_F(EntryGridTest, ShortcutsPressTheirButtonsWhileEnabled) {
  Rights(1, 0, 0);
  auto* lista = NovaLista();
  int novos = 0;
  // The counter takes the place of the form's own handler, so pressing New opens nothing and each
  // press can be counted.
  lista->B_Novo->OnClick = [&](vcl::TObject*) { ++novos; };
  lista->Show();
  lista->PressKey(vcl::VK_INSERT);
  EXPECT_EQ(novos, 0);
  // Rights are read at Show, so the form has to be closed and shown again before the new ones can
  // enable the button.
  lista->Close();
  Rights(0, 0, 0);
  lista->Show();
  lista->PressKey(vcl::VK_INSERT);
  EXPECT_EQ(novos, 1);
}

TEST_F(EntryGridTest, LocateRunsThePendingExitHandlerFirst) {
  auto* lista = NovaLista();
  auto* edit = vcl::Create<vcl::TEdit>(*lista, "E_Busca");
  edit->SetParent(lista);
  int saidas = 0;
  edit->OnExit = [&](vcl::TObject*) { ++saidas; };
  lista->Show();
  edit->SetFocus();
  // Calling the handler directly does not move the focus as a real click on a button could. The
  // exit event must therefore come from the handler itself, which gives up the active control;
  // that is why ActiveControl is null afterwards.
  lista->B_LocalizaClick(lista);
  EXPECT_EQ(saidas, 1);
  EXPECT_EQ(lista->ActiveControl(), nullptr);
}

TEST_F(EntryGridTest, EnterInTheGridMovesToTheNextColumnAndWraps) {
  auto* lista = NovaLista();
  lista->Show();
  lista->DBGrid1->SetFocus();
  // Enter arrives as a character, not as a key code. The first one leads to column index 1, the
  // last of the grid, and the second wraps to index 0.
  lista->TypeChar(U'\r');
  EXPECT_EQ(lista->DBGrid1->SelectedIndex(), 1);
  lista->TypeChar(U'\r');
  EXPECT_EQ(lista->DBGrid1->SelectedIndex(), 0);
}

// The filter dialog seam: a stand-in that shows what it was seeded with,
// adds one criterion and answers as told.
class FiltroTeste : public TF_EntryGrid5::TFiltroLista {
 public:
  // Copies the statement of the form's criteria query, so both sets have the same columns and rows
  // can be carried between them. The vector is held by reference and must outlive this object;
  // here it belongs to the form that creates the dialog.
  FiltroTeste(const db::TQuery& modelo, bool confirma, std::vector<int>& vistos)
      : confirma_(confirma), vistos_(vistos) {
    // An update object together with cached updates makes the result set editable in memory. The
    // insert statement is a mere SQL comment, and nothing in this class applies the updates.
    upd_.InsertSQL().Add("/* inserido para permitir inserir */");
    criterios_.SetDatabaseName("Data_Base");
    criterios_.SetCachedUpdates(true);
    criterios_.SetUpdateObject(&upd_);
    criterios_.SQL().Assign(modelo.SQL());
  }
  db::TQuery& Criterios() override { return criterios_; }
  // The set must already be open, because this method does not open it: the form opens and seeds
  // it through Criterios() first. The list query passed in is ignored.
  void Filtro(db::TQuery&) override {
    vistos_.push_back(criterios_.RecordCount());
    criterios_.Append();
    criterios_.FieldByName("CAMPO").SetAsString("NOME");
    // The size already includes this run, so the first run writes "Alfa 1" and the fourth "Alfa
    // 4". That tells later which runs were kept.
    criterios_.FieldByName("VALOR1").SetAsString("Alfa " + std::to_string(vistos_.size()));
    criterios_.Post();
    ok_ = confirma_;
  }
  bool OK() const override { return ok_; }

 private:
  // Declared before the query that points to it, so it is destroyed after that query.
  db::TUpdateSQL upd_;
  db::TQuery criterios_;
  bool confirma_;
  bool ok_ = false;
  std::vector<int>& vistos_;
};

// Replaces the form's two outward steps, creating the filter dialog and printing, while the button
// handlers of the base class run unchanged.
class TF_ListaComFiltro : public TF_ListaTeste {
 public:
  // One answer per filter run, in order; true confirms the run and false cancels it.
  std::vector<bool> respostas;
  std::vector<int> vistos;
  std::vector<std::string> titulos;
  bool durante = false;

 protected:
  std::unique_ptr<TFiltroLista> CriaFiltro() override {
    // vistos grows by one in each run, so its size beforehand is the index of the current run. A
    // run with no answer prepared makes at() throw.
    const bool confirma = respostas.at(vistos.size());
    return std::make_unique<FiltroTeste>(*Q_Criterio_Filtro2, confirma, vistos);
  }
  void ImprimeListagem(vcl::TDBGrid* grid, vcl::TcxGridDBTableView* view,
                       vcl::TcxGridDBBandedTableView*, const std::string& titulo) override {
    // The suffix records which control was handed over; the grid is tested first and wins if both
    // are set.
    titulos.push_back(titulo + (grid != nullptr ? " [grid]" : view != nullptr ? " [view]" : ""));
  }
};

TEST_F(EntryGridTest, ConfirmedCriteriaSeedTheNextFilterCancelledOnesDoNot) {
  auto* lista = vcl::Create<TF_ListaComFiltro>(vcl::Application(), "F_Lista");
  lista->respostas = {true, false, true, true};
  lista->Show();
  for (int i = 0; i < 4; ++i) lista->B_FiltroClick(lista);
  // Run 1 starts from 0 rows and is confirmed, which keeps 1. Run 2 sees 1 and is cancelled, so
  // run 3 sees 1 again. Its confirmation makes 2, which run 4 sees and raises to 3.
  EXPECT_EQ(lista->vistos, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(lista->F_FiltroGlobal2, nullptr);
  db::TQuery& kept = *lista->Q_Criterio_Filtro2;
  ASSERT_EQ(kept.RecordCount(), 3);
  kept.Last();
  // The kept rows are "Alfa 1", "Alfa 3" and "Alfa 4"; the row of the cancelled second run is
  // absent.
  EXPECT_EQ(kept.FieldByName("VALOR1").AsString(), "Alfa 4");
  EXPECT_EQ(kept.FieldByName("CONECTOR").Size(), 2);
  EXPECT_EQ(kept.FieldByName("VALOR2").Size(), 40);
  // Closing the form empties them.
  lista->Close();
  EXPECT_FALSE(kept.Active());
}

TEST_F(EntryGridTest, PrintTitleIsTheTranslatedPrefixAndTheCaption) {
  auto* lista = vcl::Create<TF_ListaComFiltro>(vcl::Application(), "F_Lista");
  lista->Show();
  lista->B_PrintClick(lista);
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(3);
  lista->Grid = nullptr;
  lista->B_PrintClick(lista);  // nothing set: nothing happens
  auto* view = vcl::Create<vcl::TcxGridDBTableView>(*lista, "cxGridTV1");
  lista->cxGridTV = view;
  lista->B_PrintClick(lista);
  // Three clicks give two titles, since the click with neither grid nor view records nothing. The
  // prefix follows the language while the caption does not. The missing space in "ReportRegistros"
  // is expected, because the parts are joined as they are.
  EXPECT_EQ(lista->titulos,
            (std::vector<std::string>{"Listagem Registros [grid]", "ReportRegistros [view]"}));
}

TEST_F(EntryGridTest, TheFilterDialogFiltersTheListAndSeedsTheNextRun) {
  auto* lista = NovaLista();
  lista->Show();
  // Walks the whole list from the first row, so the cursor is left at the end after each call.
  auto ids = [&] {
    std::string out;
    db::TQuery& t = *lista->MainTable;
    for (t.First(); !t.Eof(); t.Next()) out += t.FieldByName("ID").AsString() + ";";
    return out;
  };
  // The script is queued before the click because the dialog runs inside B_FiltroClick. No
  // operator is picked, so the inserted row keeps its default, IGUAL, and NOME = Beta leaves ID 2.
  driver_.ExpectForm("F_FiltroGlobal2")
      .Pick("DBNavigator1", "Insert")
      .Pick("DBComboBox1", "NOME")
      .Focus("DBEdit1")
      .Type("DBEdit1", "Beta")
      .Click("B_OK");
  lista->B_FiltroClick(lista);
  EXPECT_EQ(ids(), "2;");
  EXPECT_EQ(lista->F_FiltroGlobal2, nullptr);
  // The form's pointer being null is not enough: the dialog must also have left the owner's
  // component list, where the next run creates one of the same name.
  EXPECT_EQ(lista->FindComponent("F_FiltroGlobal2"), nullptr);

  // The second run starts from the first one's criteria; a cancelled run
  // keeps them and the list as they were.
  std::string semente;
  driver_.ExpectForm("F_FiltroGlobal2")
      .Run([&](vcl::TCustomForm& f) {
        db::TQuery& q = *static_cast<TF_FiltroGlobal2&>(f).Q_Criterio;
        semente = std::to_string(q.RecordCount()) + " " +
                  rtl::Trim(q.FieldByName("CAMPO").AsString()) + " " +
                  rtl::Trim(q.FieldByName("VALOR1").AsString());
      })
      .Pick("DBComboBox2", "DIFERENTE")
      .Click("B_Cancela");
  lista->B_FiltroClick(lista);
  EXPECT_EQ(semente, "1 NOME Beta");
  EXPECT_EQ(ids(), "2;");
  // Only the operator changes; field and value come from the kept row. NOME different from Beta
  // leaves ID 1, and the kept set still has one row because the confirmed criteria replace the old
  // ones.
  driver_.ExpectForm("F_FiltroGlobal2").Pick("DBComboBox2", "DIFERENTE").Click("B_OK");
  lista->B_FiltroClick(lista);
  EXPECT_EQ(ids(), "1;");
  db::TQuery& kept = *lista->Q_Criterio_Filtro2;
  ASSERT_EQ(kept.RecordCount(), 1);
  EXPECT_EQ(rtl::Trim(kept.FieldByName("OPERADOR").AsString()), "DIFERENTE");
}

TEST_F(EntryGridTest, PrintPreviewsTheListingOfTheGridAndFreesIt) {
  auto* lista = NovaLista();
  lista->Show();
  // Taken before printing and compared afterwards, so a preview or report left behind on the
  // application would show up as a higher count.
  const int componentes = vcl::Application().ComponentCount();
  std::string titulo, linhas;
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm& f) {
        const report::TPage& pagina = static_cast<TF_Preview&>(f).ppViewer1->CurrentPage();
        titulo = pagina.FindText("QRLabel1")->text;
        // The second report column holds NOME, so its texts list the names in row order.
        for (const report::TPageText* t : pagina.TextsOf("QRDBTextColuna2"))
          linhas += t->text + ";";
      })
      .Key("Esc");
  lista->B_PrintClick(lista);
  EXPECT_EQ(titulo, "Listagem Registros");
  EXPECT_EQ(linhas, "Alfa;Beta;");
  EXPECT_EQ(vcl::Application().ComponentCount(), componentes);
}

TEST_F(EntryGridTest, LanguageOfTheDispatcherSetsTheCaptions) {
  auto* lista = NovaLista();
  // Mixes buttons and menu items on purpose, so both kinds are checked. The hint comes last and
  // stays in Portuguese in all three languages.
  auto captions = [&] {
    return lista->B_Novo->Caption() + "|" + lista->Altera1->Caption() + "|" +
           lista->B_Exclui->Caption() + "|" + lista->B_Localiza->Caption() + "|" +
           lista->Filtro1->Caption() + "|" + lista->B_Print->Caption() + "|" +
           lista->Sair1->Caption() + "|" + lista->B_Exclui->Hint();
  };
  EXPECT_EQ(captions(),
            "&Novo|&Altera|&Exclui|&Localiza|&Filtro|&Imprime|&Sair|Exclui o registro corrente");
  i18n::TsiLangDispatcher& d = *DataModule_Library->siLangDispatcher_Main;
  // The form already exists, so the change has to reach it through the dispatcher, without a new
  // Show.
  d.SetActiveLanguage(2);
  EXPECT_EQ(captions(),
            "&Nuevo|&Edita|&Borra|En&contra|&Filtro|&Imprime|&Salir|Exclui o registro corrente");
  d.SetActiveLanguage(3);
  EXPECT_EQ(captions(), "&New|&Edit|&Delete|&Find|&Filter|&Print|E&xit|Exclui o registro corrente");
  // A form made while the dispatcher is on English comes up in English.
  auto* outra = vcl::Create<TF_ListaTeste>(vcl::Application(), "F_Outra");
  EXPECT_EQ(outra->B_Sair->Caption(), "E&xit");
}

TEST_F(EntryGridTest, StandardDialogsTakeTheTranslatedCaptionAndButtons) {
  auto* lista = NovaLista();
  i18n::TsiLangDispatcher& d = *DataModule_Library->siLangDispatcher_Main;
  struct Case {
    int language;
    vcl::TMsgDlgType type;
    const char* caption;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {1, vcl::TMsgDlgType::mtConfirmation, "Confirmação", {"&Sim", "&Não", "Cancela"}},
      {2, vcl::TMsgDlgType::mtConfirmation, "Confirmação", {"&Si", "&No", "Cancela"}},
      {3, vcl::TMsgDlgType::mtConfirmation, "Confirm", {"&Yes", "&No", "Cancel"}},
      {2, vcl::TMsgDlgType::mtInformation, "Informacíon", {"&Si", "&No", "Cancela"}},
      {1, vcl::TMsgDlgType::mtWarning, "Advertência", {"&Sim", "&Não", "Cancela"}},
      {2, vcl::TMsgDlgType::mtError, "Error", {"&Si", "&No", "Cancela"}},
  };
  for (const Case& c : cases) {
    d.SetActiveLanguage(c.language);
    // The driver expects a dialog by kind, so the message type is mapped here; mtError takes the
    // final branch.
    const vcl::DialogKind kind =
        c.type == vcl::TMsgDlgType::mtConfirmation  ? vcl::DialogKind::Confirmation
        : c.type == vcl::TMsgDlgType::mtInformation ? vcl::DialogKind::Information
        : c.type == vcl::TMsgDlgType::mtWarning     ? vcl::DialogKind::Warning
                                                    : vcl::DialogKind::Error;
    driver_.ExpectDialog(kind, "?").Answer(vcl::mrNo);
    EXPECT_EQ(lista->MessageDlg("?", c.type, vcl::mbYesNoCancel), vcl::mrNo);
    // Stops the test before back() is called on an empty list, which would be undefined behaviour.
    ASSERT_FALSE(driver_.Shown().empty());
    EXPECT_EQ(driver_.Shown().back().caption, c.caption);
    EXPECT_EQ(driver_.Shown().back().buttons, c.buttons);
  }
  d.SetActiveLanguage(3);
  driver_.ExpectDialog(vcl::DialogKind::Error, "x").Answer(vcl::mrAbort);
  lista->MessageDlg("x", vcl::TMsgDlgType::mtError, vcl::mbAbortRetryIgnore);
  EXPECT_EQ(driver_.Shown().back().buttons,
            (std::vector<std::string>{"&Abort", "&Retry", "&Ignore"}));
}

// The platform's own dialogs a form raises without its base (vcl::MessageDlg,
// the application's message box) speak the dispatcher's language too; a
// message box keeps the caption its caller gives.
TEST_F(EntryGridTest, ThePlatformsDialogsSpeakTheDispatchersLanguage) {
  i18n::TsiLangDispatcher& d = *DataModule_Library->siLangDispatcher_Main;
  struct Case {
    int language;
    bool message_box;
    vcl::TMsgDlgType type;
    const char* caption;
    std::vector<std::string> buttons;
  };
  // For message boxes the type is a filler that is not read. The last row shows the split: English
  // buttons under the caller's Portuguese caption.
  const Case cases[] = {
      {1, false, vcl::TMsgDlgType::mtConfirmation, "Confirmação", {"&Sim", "&Não", "Cancela"}},
      {1, false, vcl::TMsgDlgType::mtInformation, "Informação", {"&Sim", "&Não", "Cancela"}},
      {2, false, vcl::TMsgDlgType::mtWarning, "Advertência", {"&Si", "&No", "Cancela"}},
      {3, false, vcl::TMsgDlgType::mtError, "Error", {"&Yes", "&No", "Cancel"}},
      {1, true, vcl::TMsgDlgType::mtCustom, ".:: Advertência ::.", {"&Sim", "&Não", "Cancela"}},
      {3, true, vcl::TMsgDlgType::mtCustom, ".:: Advertência ::.", {"&Yes", "&No", "Cancel"}},
  };
  for (const Case& c : cases) {
    d.SetActiveLanguage(c.language);
    if (c.message_box) {
      driver_.ExpectDialog(vcl::DialogKind::MessageBox, "?").Answer(vcl::mrNo);
      // The driver answers mrNo and the box returns IDNO; in the VCL both names have the same
      // value.
      EXPECT_EQ(vcl::Application().MessageBox("?", c.caption, vcl::MB_YESNOCANCEL), vcl::IDNO);
    } else {
      driver_.ExpectDialog(vcl::MessageDlgRequest("?", c.type, {}).kind, "?").Answer(vcl::mrNo);
      EXPECT_EQ(vcl::MessageDlg("?", c.type, vcl::mbYesNoCancel), vcl::mrNo);
    }
    ASSERT_FALSE(driver_.Shown().empty());
    EXPECT_EQ(driver_.Shown().back().caption, c.caption) << c.language;
    EXPECT_EQ(driver_.Shown().back().buttons, c.buttons) << c.language;
  }
}

}  // namespace
}  // namespace framework::testing

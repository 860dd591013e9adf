#include <gtest/gtest.h>

#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"
#include "vcl/spin.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

class Controls : public testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form = Create<testing::TestBaseForm>(Application(), "F_Controls");
  }
  template <class T>
  T* Add(const std::string& name, TWinControl* parent = nullptr) {
    T* control = Create<T>(*form, name);
    control->SetParent(parent != nullptr ? parent : form);
    return control;
  }
  void Do(const UiAction& action) { Application().Perform(*form, action); }
  TForm* form = nullptr;
};

TEST_F(Controls, EditTypingKeepsMaxLengthCaseReadOnlyAndSelection) {
  auto* edit = Add<TEdit>("Edit1");
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetMaxLength(4);
  edit->SetCharCase(TEditCharCase::ecUpperCase);
  form->Show();
  int beeps = Application().BeepCount();
  Do(ui::Type("ação!"));
  EXPECT_EQ(edit->Text(), "AÇÃO");
  EXPECT_EQ(Application().BeepCount(), beeps + 1);  // the fifth character
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(edit->Modified());
  edit->SetSelStart(1);
  edit->SetSelLength(2);
  EXPECT_EQ(edit->SelText(), "ÇÃ");
  Do(ui::Type("x"));
  EXPECT_EQ(edit->Text(), "AXO");
  Do(ui::Key("BkSp"));
  Do(ui::Key("Home"));
  Do(ui::Key("Del"));
  EXPECT_EQ(edit->Text(), "O");
  edit->SetReadOnly(true);
  Do(ui::Type("z"));
  EXPECT_EQ(edit->Text(), "O");
  edit->SetText("abc");  // code: case applied, caret at the start, not modified
  EXPECT_EQ(edit->Text(), "ABC");
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_FALSE(edit->Modified());
  edit->SetPasswordChar(U'*');
  EXPECT_EQ(edit->DisplayText(), "***");
}

TEST_F(Controls, MemoLinesAndTextAreOneContent) {
  auto* memo = Add<TMemo>("Memo1");
  memo->Lines().Add("primeira");
  memo->Lines().Add("segunda");
  EXPECT_EQ(memo->Text(), "primeira\nsegunda");
  form->Show();
  Do(ui::Focus("Memo1"));
  Do(ui::Key("End"));
  Do(ui::Key("Enter"));  // the test base form leaves Enter to the memo
  Do(ui::Type("terceira"));
  ASSERT_EQ(memo->Lines().Count(), 3);
  EXPECT_EQ(memo->Lines()[2], "terceira");
  memo->SetWantReturns(false);
  Do(ui::Key("Enter"));
  EXPECT_EQ(memo->Lines().Count(), 3);
}

// Wrapping at a width in characters: where lines break, and what deleting
// a wrapped line does to the text.
TEST_F(Controls, MemoWrapsAtItsWidthInCharacters) {
  auto* memo = Add<TMemo>("Memo1");
  memo->SetCharsPerLine(10);
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"exatamente", {"exatamente"}},                          // 10: fits
      {"uma linha longa", {"uma linha", "longa"}},             // breaks at the last blank
      {"dez chars  seguinte", {"dez chars", "seguinte"}},      // blank right after a full line
      {"palavralongademais x", {"palavralon", "gademais x"}},  // a word cut at the width
      {"ação à vista já", {"ação à", "vista já"}},             // characters, not bytes
      {"curta\n\nlinha muito longa", {"curta", "", "linha", "muito", "longa"}},
      {"abc defghij    \nz", {"abc", "defghij", "z"}},  // blanks up to a break end the line
      {"a\n", {"a"}},
  };
  for (const Case& c : cases) {
    memo->SetText(c.text);
    std::vector<std::string> lines;
    for (int i = 0; i < memo->Lines().Count(); ++i) lines.push_back(memo->Lines()[i]);
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(memo->Text(), c.text);  // wrapping never changes the text
  }

  memo->SetText("primeira segunda\nterceira quarta");
  ASSERT_EQ(memo->Lines().Count(), 4);
  memo->Lines().Delete(1);  // "segunda" and the line break after it
  EXPECT_EQ(memo->Text(), "primeira terceira quarta");
  ASSERT_EQ(memo->Lines().Count(), 3);
  EXPECT_EQ(memo->Lines()[1], "terceira");
  memo->Lines().Delete(2);  // the last line goes with the blank before it
  EXPECT_EQ(memo->Text(), "primeira terceira");
  memo->Lines().Delete(0);
  EXPECT_EQ(memo->Text(), "terceira");
  memo->Lines().Add("nova");
  EXPECT_EQ(memo->Text(), "terceira\nnova");

  memo->SetText("uma linha longa");
  memo->SetWordWrap(false);  // hard lines only
  EXPECT_EQ(memo->Lines().Count(), 1);
  memo->SetWordWrap(true);
  memo->SetCharsPerLine(0);
  EXPECT_EQ(memo->Lines().Count(), 1);
}

TEST_F(Controls, ChecksRadiosAndItemListsFireAsThePlatformDoes) {
  auto* check = Add<TCheckBox>("CheckBox1");
  int check_clicks = 0;
  check->OnClick = [&](TObject*) { ++check_clicks; };
  auto* group = Add<TGroupBox>("GroupBox1");
  auto* r1 = Add<TRadioButton>("Radio1", group);
  auto* r2 = Add<TRadioButton>("Radio2", group);
  auto* other = Add<TRadioButton>("Radio3");  // another parent, another group
  auto* radios = Add<TRadioGroup>("RadioGroup1");
  radios->Items().Add("Pessoa física");
  radios->Items().Add("Pessoa jurídica");
  int radio_clicks = 0;
  radios->OnClick = [&](TObject*) { ++radio_clicks; };
  auto* combo = Add<TComboBox>("ComboBox1");
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  for (const char* item : {"Iniciado", "Finalizado", "Contendo"}) combo->Items().Add(item);
  int combo_changes = 0;
  combo->OnChange = [&](TObject*) { ++combo_changes; };
  auto* list = Add<TListBox>("ListBox1");
  list->SetMultiSelect(true);
  for (const char* item : {"a", "b", "c"}) list->Items().Add(item);
  form->Show();

  check->SetChecked(true);  // from code too
  Do(ui::Click("CheckBox1"));
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(check_clicks, 2);
  other->SetChecked(true);
  r1->SetChecked(true);
  Do(ui::Click("Radio2"));
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());
  EXPECT_TRUE(other->Checked());
  radios->SetItemIndex(1);
  Do(ui::Pick("RadioGroup1", "Pessoa física"));
  EXPECT_EQ(radios->ItemIndex(), 0);
  EXPECT_EQ(radio_clicks, 2);
  combo->SetItemIndex(2);  // code: no OnChange
  EXPECT_EQ(combo->Text(), "Contendo");
  combo->SetText("Finalizado");
  EXPECT_EQ(combo->ItemIndex(), 1);
  Do(ui::Pick("ComboBox1", "Iniciado"));
  Do(ui::Type("f"));  // a letter picks the next item starting with it
  EXPECT_EQ(combo->Text(), "Finalizado");
  EXPECT_EQ(combo_changes, 2);
  Do(ui::Pick("ListBox1", "a"));
  Do(ui::Pick("ListBox1", "#2"));
  EXPECT_EQ(list->SelCount(), 2);
  EXPECT_EQ(list->ItemIndex(), 2);
  try {
    Do(ui::Pick("ComboBox1", "Nada"));
    FAIL();
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(), "ComboBox1 (TComboBox) has no item \"Nada\"");
  }
}

TEST_F(Controls, ButtonKindsAndSpeedButtonGroups) {
  auto* ok = Add<TBitBtn>("B_OK");
  ok->SetKind(TBitBtnKind::bkOK);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  auto* bar = Add<TToolBar>("ToolBar1");
  auto* left = Add<TSpeedButton>("SB_Left", bar);
  auto* right = Add<TSpeedButton>("SB_Right", bar);
  for (TSpeedButton* b : {left, right}) b->SetGroupIndex(1);
  form->Show();
  ASSERT_EQ(form->ActiveControl(), ok);
  Do(ui::Click("SB_Left"));
  Do(ui::Click("SB_Right"));
  EXPECT_FALSE(left->Down());
  EXPECT_TRUE(right->Down());
  Do(ui::Click("SB_Right"));  // without AllowAllUp one button stays down
  EXPECT_TRUE(right->Down());
  EXPECT_EQ(form->ActiveControl(), ok);  // speed buttons never take the focus
}

TEST_F(Controls, PageControlShowsOnlyItsActivePage) {
  auto* pages = Add<TPageControl>("PageControl1");
  auto* geral = Create<TTabSheet>(*form, "TS_Geral");
  geral->SetCaption("Geral");
  geral->SetPageControl(pages);
  auto* itens = Create<TTabSheet>(*form, "TS_Itens");
  itens->SetCaption("Itens");
  itens->SetPageControl(pages);
  auto* e1 = Add<TEdit>("Edit1", geral);
  auto* e2 = Add<TEdit>("Edit2", itens);
  std::vector<std::string> log;
  bool allow = false;
  pages->OnChanging = [&](TObject*, bool& a) {
    log.push_back("changing");
    a = allow;
  };
  pages->OnChange = [&](TObject*) { log.push_back("change"); };
  form->Show();
  EXPECT_EQ(pages->ActivePage(), geral);
  EXPECT_FALSE(e2->CanFocus());
  EXPECT_EQ(form->ActiveControl(), pages);
  Do(ui::Focus("Edit1"));
  Do(ui::Pick("PageControl1", "Itens"));
  EXPECT_EQ(pages->ActivePage(), geral);  // refused
  allow = true;
  Do(ui::Pick("PageControl1", "Itens"));
  EXPECT_EQ(pages->ActivePage(), itens);
  EXPECT_EQ(form->ActiveControl(), e2);  // the focus left the hidden page
  EXPECT_FALSE(e1->CanFocus());
  pages->SetActivePage(geral);  // code: no events
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "changing", "change"}));
  geral->SetTabVisible(false);
  EXPECT_EQ(pages->ActivePage(), itens);
}

TEST_F(Controls, SpinEditAndDatePicker) {
  auto* spin = Add<TSpinEdit>("SpinEdit1");
  spin->SetMinValue(1);
  spin->SetMaxValue(9999);
  spin->SetValue(1);
  auto* date = Add<TDateTimePicker>("DateTimePicker1");
  form->Show();
  Do(ui::Focus("SpinEdit1"));
  Do(ui::Key("Down"));
  EXPECT_EQ(spin->Value(), 1);
  Do(ui::Key("Up"));
  Do(ui::Type("x"));
  EXPECT_EQ(spin->Value(), 2);
  spin->SetValue(20000);
  EXPECT_EQ(spin->Text(), "9999");

  EXPECT_EQ(EncodeDayCount(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDayCount(2024, 1, 1), 45292);
  EXPECT_EQ(DayCountToText(45351), "29/02/2024");
  EXPECT_EQ(date->Date(), 0);
  Do(ui::Focus("DateTimePicker1"));
  Do(ui::Type("31012025"));
  EXPECT_EQ(DayCountToText(date->Date()), "31/01/2025");
  date->SetDate(0);
  Do(ui::Type("31022025"));
  try {
    form->SetActiveControl(spin);
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'31/02/2025' is not a valid date");
  }
  EXPECT_EQ(form->ActiveControl(), date);
}

// The layer's own refusals, as the platform words them.
TEST_F(Controls, RefusalsCarryThePlatformsTexts) {
  auto* panel = Add<TPanel>("Panel1");
  try {
    panel->SetParent(panel);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "A control cannot have itself as its parent");
  }
  auto* popup = Create<TPopupMenu>(*form, "PopupMenu1");
  auto* other = Create<TPopupMenu>(*form, "PopupMenu2");
  TMenuItem* item = NewMenuItem(*form, "Sair1", popup->Items(), "&Sair");
  try {
    other->Items().Add(item);
    FAIL();
  } catch (const EMenuError& e) {
    EXPECT_EQ(e.Message(), "Menu inserted twice");
  }
  TPicture picture;
  try {
    picture.LoadFromFile("/nonexistent/logo.png");
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"/nonexistent/logo.png\"");
  }
}

// The grid pack's plain editors: the radio group's index, the date edit's
// day count and the time edit's fraction of a day, typed and set from code.
TEST_F(Controls, PackRadioGroupDateAndTimeEdits) {
  auto* radio = Add<TcxRadioGroup>("VexlorRadioGroup1");
  radio->Items().SetText("Guia\nCertificado\nAdicional");
  radio->SetItemIndex(1);
  auto* date = Add<TcxDateEdit>("edit_data_emissao");
  auto* time = Add<TcxTimeEdit>("VexlorDateTimeEdit3");
  form->Show();
  EXPECT_EQ(radio->ItemIndex(), 1);
  Do(ui::Pick("VexlorRadioGroup1", "Guia"));
  EXPECT_EQ(radio->ItemIndex(), 0);
  EXPECT_STREQ(radio->ClassName(), "TcxRadioGroup");

  EXPECT_EQ(date->Date(), 0);
  Do(ui::Focus("edit_data_emissao"));
  Do(ui::Type("15032026"));
  EXPECT_EQ(DayCountToText(date->Date()), "15/03/2026");

  EXPECT_EQ(time->Time(), 0);
  struct Case {
    std::string typed;
    double time;  // -1: refused on leaving
  };
  for (const Case& c : std::vector<Case>{{"083015", (8 * 3600 + 30 * 60 + 15) / 86400.0},
                                         {"000000", 0},
                                         {"235959", (86399) / 86400.0},
                                         {"2460", -1},
                                         {"126100", -1}}) {
    time->SetTime(0);
    Do(ui::Focus("VexlorDateTimeEdit3"));
    Do(ui::Type(c.typed));
    if (c.time < 0) {
      try {
        form->SetActiveControl(date);
        ADD_FAILURE() << c.typed;
      } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + time->Text() + "' is not a valid time");
      }
      EXPECT_EQ(form->ActiveControl(), time);
      EXPECT_EQ(time->Time(), 0) << c.typed;
    } else {
      EXPECT_NEAR(time->Time(), c.time, 1e-9) << c.typed;
      form->SetActiveControl(date);
    }
  }
  time->SetTime(13.5 / 24);
  EXPECT_EQ(time->Text(), "13:30:00");
}

TEST_F(Controls, TheFormDumpShowsTreeValuesAndFocus) {
  form->SetCaption("Cadastro");
  auto* panel = Add<TPanel>("Panel_ToolBar");
  auto* save = Add<TSpeedButton>("B_Grava", panel);
  save->SetCaption("&Grava");
  save->SetEnabled(false);
  auto* name = Add<TEdit>("E_Nome");
  name->SetText("José \"Zé\"");
  auto* senha = Add<TEdit>("E_Senha");
  senha->SetPasswordChar(U'*');
  senha->SetText("segredo");
  auto* hidden = Add<TCheckBox>("CB_Ativo");
  hidden->SetCaption("Ativo");
  hidden->SetChecked(true);
  hidden->SetVisible(false);
  auto* status = Add<TLabel>("L_Status");
  EXPECT_EQ(status->FontColor(), clWindowText);
  status->SetFontColor(clNavy);
  auto* popup = Create<TPopupMenu>(*form, "PopupMenu1");
  NewMenuItem(*form, "Sair1", popup->Items(), "&Sair", "Esc");
  Create<TTimer>(*form, "Timer1")->SetEnabled(false);
  form->Show();
  EXPECT_EQ(DumpComponents(*form),
            "TTestBaseForm F_Controls caption=\"Cadastro\" showing active focus=\"E_Nome\" "
            "keypreview\n"
            "  TPanel Panel_ToolBar\n"
            "    TSpeedButton B_Grava caption=\"&Grava\" disabled\n"
            "  TEdit E_Nome text=\"José \\\"Zé\\\"\" focused\n"
            "  TEdit E_Senha text=\"*******\"\n"
            "  TCheckBox CB_Ativo caption=\"Ativo\" checked hidden\n"
            "  TLabel L_Status fontcolor=\"$00800000\"\n"
            "  TPopupMenu PopupMenu1\n"
            "    TMenuItem Sair1 caption=\"&Sair\" shortcut=\"Esc\"\n"
            "  TTimer Timer1 interval=1000 disabled\n");
}

}  // namespace
}  // namespace vcl

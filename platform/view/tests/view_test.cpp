// The view over plain forms: the mapping table in step with the form
// layer's classes, the layout rule, and a person working in a modal form
// and in the standard dialogs through the people's driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <tuple>

#include "../src/mapping_rows.h"
#include "../src/view_detail.h"
#include "db/client_dataset.h"
#include "db/data_source.h"
#include "db/fields.h"
#include "person.h"
#include "report/vcl_report.h"
#include "rtl/config.h"
#include "textprint/rdprint.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbcgrids.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/spin.h"
#include "vcl/stdctrls.h"

namespace view::testing {
namespace {

using vcl::Create;

// Every control class of the form layer, and the mapping row it must take:
// its own, or the one of the base it is shown as.
TEST(Mapping, EachControlClassHasItsRowAndEachRowAClass) {
  vcl::Owned<vcl::TForm> form = vcl::Make<vcl::TForm>();
  struct Case {
    vcl::TControl* control;
    const char* mapping;
  };
  vcl::TForm& f = *form;
  const Case cases[] = {
      {Create<vcl::TLabel>(f, ""), "TLabel"},
      {Create<vcl::TDBText>(f, ""), "TLabel"},
      {Create<vcl::TEdit>(f, ""), "TCustomEdit"},
      {Create<vcl::TMaskEdit>(f, ""), "TCustomEdit"},
      {Create<vcl::TDBEdit>(f, ""), "TCustomEdit"},
      {Create<vcl::TcxDBDateEdit>(f, ""), "TCustomEdit"},
      {Create<vcl::TSpinEdit>(f, ""), "TCustomEdit"},
      {Create<vcl::TMemo>(f, ""), "TMemo"},
      {Create<vcl::TDBMemo>(f, ""), "TMemo"},
      {Create<vcl::TButton>(f, ""), "TButton"},
      {Create<vcl::TBitBtn>(f, ""), "TButton"},
      {Create<vcl::TcxButton>(f, ""), "TButton"},
      {Create<vcl::TSpeedButton>(f, ""), "TSpeedButton"},
      {Create<vcl::TToolButton>(f, ""), "TToolButton"},
      {Create<vcl::TCheckBox>(f, ""), "TCheckBox"},
      {Create<vcl::TDBCheckBox>(f, ""), "TCheckBox"},
      {Create<vcl::TcxDBCheckBox>(f, ""), "TCheckBox"},
      {Create<vcl::TRadioButton>(f, ""), "TRadioButton"},
      {Create<vcl::TRadioGroup>(f, ""), "TRadioGroup"},
      {Create<vcl::TDBRadioGroup>(f, ""), "TRadioGroup"},
      {Create<vcl::TcxDBRadioGroup>(f, ""), "TRadioGroup"},
      {Create<vcl::TComboBox>(f, ""), "TComboBox"},
      {Create<vcl::TDBComboBox>(f, ""), "TComboBox"},
      {Create<vcl::TDBLookupComboBox>(f, ""), "TDBLookupComboBox"},
      {Create<vcl::TListBox>(f, ""), "TListBox"},
      {Create<vcl::TGroupBox>(f, ""), "TGroupBox"},
      {Create<vcl::TPanel>(f, ""), "TPanel"},
      {Create<vcl::TBevel>(f, ""), "TBevel"},
      {Create<vcl::TScrollBox>(f, ""), "TScrollBox"},
      {Create<vcl::TImage>(f, ""), "TImage"},
      {Create<vcl::TDBImage>(f, ""), "TDBImage"},
      {Create<vcl::TPageControl>(f, ""), "TPageControl"},
      {Create<vcl::TToolBar>(f, ""), "TToolBar"},
      {Create<vcl::TDateTimePicker>(f, ""), "TDateTimePicker"},
      {Create<vcl::TDBGrid>(f, ""), "TDBGrid"},
      {Create<vcl::TcxGrid>(f, ""), "TcxGrid"},
      {Create<vcl::TDBCtrlGrid>(f, ""), "TDBCtrlGrid"},
      {Create<vcl::TDBNavigator>(f, ""), "TDBNavigator"},
      {Create<report::TReportViewer>(f, ""), "TReportViewer"},
  };
  std::set<std::string> taken;
  for (const Case& c : cases) {
    EXPECT_EQ(detail::MappingOf(*c.control), c.mapping) << c.control->ClassName();
    taken.insert(c.mapping);
  }
  // No row of the table is left without a class of the form layer.
  for (const std::string& row : detail::MappedClasses()) EXPECT_TRUE(taken.count(row)) << row;
}

// A record form: a tool bar of buttons at the top, then labelled fields.
class RecordForm : public vcl::TForm {
 public:
  RecordForm() {
    SetCaption("Cliente");
    Bar = Create<vcl::TPanel>(*this, "Bar");
    Bar->SetParent(this);
    Bar->SetAlign(vcl::TAlign::alTop);
    OK = Create<vcl::TButton>(*this, "B_OK");
    OK->SetParent(Bar);
    OK->SetCaption("&Gravar");
    OK->SetModalResult(vcl::mrOk);
    Cancel = Create<vcl::TButton>(*this, "B_Cancel");
    Cancel->SetParent(Bar);
    Cancel->SetCaption("&Sair");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(vcl::mrCancel);
    auto labelled = [this](const char* label, const char* edit) {
      auto* l = Create<vcl::TLabel>(*this, std::string("L_") + edit);
      l->SetParent(this);
      l->SetCaption(label);
      auto* e = Create<vcl::TEdit>(*this, edit);
      e->SetParent(this);
      return e;
    };
    Code = labelled("Código", "E_Codigo");
    Name_ = labelled("Nome do cliente", "E_Nome");
    Active = Create<vcl::TCheckBox>(*this, "C_Ativo");
    Active->SetParent(this);
    Active->SetCaption("Ativo");
    Kind = Create<vcl::TComboBox>(*this, "CB_Tipo");
    Kind->SetParent(this);
    Kind->Items().Add("Interno");
    Kind->Items().Add("Exportação");
    Kind->SetStyle(vcl::TComboBoxStyle::csDropDownList);
    // The label of the kind names it, though it stands first in child order.
    auto* kind_label = Create<vcl::TLabel>(*this, "L_Tipo");
    kind_label->SetParent(this);
    kind_label->SetCaption("Tipo");
    kind_label->SetFocusControl(Kind);
  }
  vcl::TPanel* Bar;
  vcl::TButton* OK;
  vcl::TButton* Cancel;
  vcl::TEdit* Code;
  vcl::TEdit* Name_;
  vcl::TCheckBox* Active;
  vcl::TComboBox* Kind;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { vcl::Application().SetDriver(&driver_); }
  void TearDown() override { vcl::Application().SetDriver(nullptr); }
  PeopleDriver driver_;
};

TEST_F(ViewTest, ARecordFormReadsAsAColumnOfCaptionedFields) {
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Sync();
  auto label_of = [&](const char* field) -> std::string {
    QWidget* w = window.WidgetNamed(field);
    auto* layout = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
    if (layout == nullptr) return "(not in a form layout)";
    auto* label = qobject_cast<QLabel*>(layout->labelForField(w));
    return label == nullptr ? "(no label)" : label->text().toStdString();
  };
  EXPECT_EQ(label_of("E_Codigo"), "Código");
  EXPECT_EQ(label_of("E_Nome"), "Nome do cliente");
  EXPECT_EQ(label_of("CB_Tipo"), "Tipo");
  EXPECT_EQ(label_of("C_Ativo"), "(no label)");
  // The buttons share the bar's row, above the fields.
  QWidget* ok = window.WidgetNamed("B_OK");
  EXPECT_EQ(ok->parentWidget(), window.WidgetNamed("Bar"));
  EXPECT_EQ(ok->parentWidget(), window.WidgetNamed("B_Cancel")->parentWidget());
  EXPECT_EQ(qobject_cast<QPushButton*>(ok)->text(), "&Gravar");
  EXPECT_EQ(window.Window()->windowTitle(), "Cliente");
  form->Free();
}

// A 2×2 24-bit bitmap: the bottom row magenta (the transparent colour of a
// glyph) then red, the top row green then blue.
std::string TinyBitmap() {
  std::string bytes(54 + 2 * 8, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, static_cast<std::uint32_t>(bytes.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 2, 4);  // bottom-up
  put(26, 1, 2);
  put(28, 24, 2);
  const std::uint32_t rgb[4] = {0xFF00FF, 0xFF0000, 0x00FF00, 0x0000FF};  // stored B, G, R
  for (int i = 0; i < 4; ++i) put(54 + (i / 2) * 8 + (i % 2) * 3, rgb[i], 3);
  return bytes;
}

TEST_F(ViewTest, ASpeedButtonShowsItsGlyphWithoutItsBottomLeftColour) {
  auto* form = Create<vcl::TForm>(vcl::Application(), "F_Botoes");
  auto* button = Create<vcl::TSpeedButton>(*form, "b_Libera");
  button->SetParent(form);
  button->SetHint("Liberar");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Sync();
  auto* tool = qobject_cast<QToolButton*>(window.WidgetNamed("b_Libera"));
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->icon().isNull());
  EXPECT_EQ(tool->text(), "Liberar");
  vcl::TPicture image;
  image.LoadFromBytes(TinyBitmap());
  button->Glyph().Assign(image.Graphic());
  window.Sync();
  ASSERT_FALSE(tool->icon().isNull());
  EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(tool->toolTip(), "Liberar");
  const QImage shown = tool->icon().pixmap(QSize(2, 2)).toImage();
  EXPECT_EQ(qAlpha(shown.pixel(0, 1)), 0);  // magenta, bottom left
  EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 255, 0));
  button->Glyph().Assign(nullptr);
  window.Sync();
  EXPECT_TRUE(tool->icon().isNull());
  EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextOnly);
  form->Free();
}

TEST_F(ViewTest, AControlsTextColourFollowsTheModel) {
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Sync();
  auto colour = [&] {
    return window.WidgetNamed("L_E_Nome")->palette().color(QPalette::WindowText);
  };
  const QColor style = colour();
  auto* label = vcl::FindRequired<vcl::TLabel>(*form, "L_E_Nome");
  label->SetFontColor(vcl::clRed);
  window.Sync();
  EXPECT_EQ(colour(), QColor(255, 0, 0));
  label->SetFontColor(vcl::clNavy);
  window.Sync();
  EXPECT_EQ(colour(), QColor(0, 0, 128));
  label->SetFontColor(vcl::clWindowText);
  window.Sync();
  EXPECT_EQ(colour(), style);
  form->Free();
}

TEST_F(ViewTest, ALabelHearsThePointerAndShowsItsFontStyleAndCursor) {
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  auto* label = vcl::FindRequired<vcl::TLabel>(*form, "L_E_Nome");
  std::vector<std::string> events;
  label->OnMouseEnter = [&](vcl::TObject*) {
    events.push_back("enter");
    label->SetFontStyle(vcl::TFontStyles::fsBold | vcl::TFontStyles::fsUnderline);
    label->SetCursor(vcl::crHandPoint);
  };
  label->OnMouseLeave = [&](vcl::TObject*) {
    events.push_back("leave");
    label->SetFontStyle(vcl::TFontStyles::None);
  };
  label->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    events.push_back("down");
  };
  label->OnMouseUp = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    events.push_back("up");
  };
  label->OnClick = [&](vcl::TObject*) { events.push_back("click"); };
  std::vector<std::string> seen;
  auto look = [&](QWidget* w) {
    QWidget* l = Person::Find(w, "L_E_Nome");
    seen.push_back(std::string(l->font().bold() ? "bold" : "regular") +
                   (l->font().underline() ? " underlined" : "") +
                   (l->cursor().shape() == Qt::PointingHandCursor ? " hand" : ""));
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        look(w);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(Person::Find(w, "L_E_Nome"), &enter);
      })
      .Do([&](QWidget* w) {
        look(w);
        QWidget* l = Person::Find(w, "L_E_Nome");
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(l, &release);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(l, &leave);
      })
      .Do([&](QWidget* w) {
        look(w);
        Person::Key(w, Qt::Key_Escape);
      });
  form->ShowModal();
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "down", "up", "click", "leave"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"regular", "bold underlined hand", "regular hand"}));
  form->Free();
}

TEST_F(ViewTest, APersonTypesTicksPicksAndSavesWithEnter) {
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  form->OK->SetDefault(true);
  std::vector<std::string> seen;
  Person person(driver_);
  person
      .Do([](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Person::Find(w, "E_Codigo"), &press);
      })
      .Do([](QWidget* w) { Person::Type(w, "42"); })
      .Do([](QWidget* w) { Person::Key(w, Qt::Key_Tab); })
      .Do([](QWidget* w) { Person::Type(w, "Açougue"); })
      .Do([&](QWidget* w) {
        // The model's state shows: text, focus.
        seen.push_back(Person::Find<QLineEdit>(w, "E_Nome")->text().toStdString());
        seen.push_back(w->focusWidget() != nullptr ? w->focusWidget()->objectName().toStdString()
                                                   : "");
        Person::Click(w, "C_Ativo");
      })
      .Do([&](QWidget* w) {
        auto* combo = Person::Find<QComboBox>(w, "CB_Tipo");
        seen.push_back(std::to_string(combo->count()));
        emit combo->activated(1);
      })
      .Do([&](QWidget* w) {
        seen.push_back(Person::Find<QCheckBox>(w, "C_Ativo")->isChecked() ? "checked"
                                                                          : "unchecked");
        Person::Shot(w, "record_form");
        seen.push_back(Person::Find<QComboBox>(w, "CB_Tipo")->currentText().toStdString());
        Person::Key(w, Qt::Key_Return);
      });
  EXPECT_EQ(form->ShowModal(), vcl::mrOk);
  EXPECT_EQ(form->Code->Text(), "42");
  EXPECT_EQ(form->Name_->Text(), "Açougue");
  EXPECT_TRUE(form->Active->Checked());
  EXPECT_EQ(form->Kind->ItemIndex(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"Açougue", "E_Nome", "2", "checked", "Exportação"}));
  form->Free();
}

TEST_F(ViewTest, ClosingTheWindowCancelsAndEscPressesTheCancelButton) {
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  {
    Person person(driver_);
    person.Do([](QWidget* w) { w->close(); });
    EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
  }
  {
    Person person(driver_);
    person.Do([](QWidget* w) { Person::Key(w, Qt::Key_Escape); });
    EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
  }
  form->Free();
}

TEST_F(ViewTest, DialogsShowTheirTextsAndAnswerWithTheButtonChosen) {
  struct Case {
    const char* button;
    int expected;
  };
  for (const Case& c : {Case{"Yes", vcl::mrYes}, Case{"No", vcl::mrNo}}) {
    std::string text, title;
    Person person(driver_);
    person.Do([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      text = box->text().toStdString();
      title = box->windowTitle().toStdString();
      Person::Click(w, c.button);
    });
    EXPECT_EQ(
        vcl::MessageDlg("Excluir o registro?", vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo),
        c.expected);
    EXPECT_EQ(text, "Excluir o registro?");
    EXPECT_EQ(title, "Confirm");
  }
  // Esc answers Cancel in the application's message box.
  Person person(driver_);
  person.Do([](QWidget* w) { Person::Key(w, Qt::Key_Escape); });
  EXPECT_EQ(vcl::Application().MessageBox("Gravar?", "Navir", vcl::MB_YESNOCANCEL), vcl::IDCANCEL);
}

TEST_F(ViewTest, ThePrintDialogProposesTheCopiesAndPrintsToAFileWhenAsked) {
  struct Case {
    const char* button;
    int copies;  // typed into the field
    bool to_file;
    bool executed;
    int copies_after;
    std::string file_after;
  };
  const Case cases[] = {
      {"OK", 3, false, true, 3, ""},
      {"Cancel", 5, false, false, 2, ""},
      {"OK", 2, true, true, 2, "/tmp/Listagem.pdf"},
  };
  for (const Case& c : cases) {
    vcl::Owned<vcl::TPrintDialog> dialog = vcl::Make<vcl::TPrintDialog>();
    dialog->SetCopies(2);
    dialog->SetAllowPrintToFile(true);
    dialog->SetFileName("/tmp/Listagem.pdf");
    int proposed = 0;
    Person person(driver_);
    person.Do([&](QWidget* w) {
      auto* copies = Person::Find<QSpinBox>(w, "Copies");
      proposed = copies->value();
      copies->setValue(c.copies);
      if (c.to_file) Person::Find<QCheckBox>(w, "PrintToFile")->setChecked(true);
      Person::Shot(w, "print");
      Person::Click(w, c.button);
    });
    EXPECT_EQ(dialog->Execute(), c.executed) << c.button;
    EXPECT_EQ(proposed, 2);
    EXPECT_EQ(dialog->Copies(), c.copies_after);
    EXPECT_EQ(dialog->PrintToFile(), !c.file_after.empty());
    if (dialog->PrintToFile()) {
      EXPECT_EQ(dialog->FileName(), c.file_after);
    }
  }
}

// A report printed with its print dialog on screen: the copies the person
// types reach the printer queue ("lp -n"), as they do without the view.
TEST_F(ViewTest, TheCopiesTypedInThePrintDialogReachThePrinter) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ost_view_copies_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path args = dir / "args.txt";
  {
    std::ofstream lp(dir / "lp");
    lp << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string()
       << "'\n";
  }
  std::filesystem::permissions(dir / "lp", std::filesystem::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
  const rtl::Configuration old_config = rtl::Configuration::Current();
  rtl::Configuration config;
  config.Set("Report", "PrinterQueue", "fila");
  rtl::Configuration::SetCurrent(config);

  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Relatorio");
  auto* holder = Create<report::TReportComponent>(*form, "ppRelatorio");
  report::TReport& r = holder->Report();
  r.SetName("Clientes");
  report::TLabel& label = r.Band(report::TBandKind::Title).Add<report::TLabel>("ppLabel1");
  label.SetCaption("Clientes");
  label.SetBounds(0, 0, 40, 5);
  r.Band(report::TBandKind::Title).SetHeight(10);
  r.SetDeviceType("Printer");
  r.SetCopies(1);
  Person person(driver_);
  person.Do([](QWidget* w) {
    Person::Find<QSpinBox>(w, "Copies")->setValue(3);
    Person::Click(w, "OK");
  });
  r.Print();
  setenv("PATH", old_path.c_str(), 1);
  rtl::Configuration::SetCurrent(old_config);
  std::ifstream in(args);
  const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lines.substr(0, lines.find("-t")), "-d\nfila\n-n\n3\n");
  EXPECT_EQ(r.Copies(), 3);
  form->Free();
  std::filesystem::remove_all(dir);
}

// Where a scroll bar's thumb stands on it, as its style draws it.
QRect ThumbOf(QScrollBar* bar) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.subControls = QStyle::SC_All;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

// A button along the top of `form`.
vcl::TButton* TopButton(vcl::TForm& form, const char* name, const char* caption) {
  auto* button = Create<vcl::TButton>(form, name);
  button->SetParent(&form);
  button->SetAlign(vcl::TAlign::alTop);
  button->SetCaption(caption);
  return button;
}

// A preview form's viewer over a report of one page titled "Extrato", its
// status line ("L_Status") under it.
report::TReportViewer* PreviewOfOnePage(vcl::TForm& form) {
  auto* holder = Create<report::TReportComponent>(form, "ppRelatorio");
  report::TReport& r = holder->Report();
  r.SetName("Extrato");
  report::TLabel& title = r.Band(report::TBandKind::Title).Add<report::TLabel>("ppLabel1");
  title.SetCaption("Extrato");
  title.SetBounds(0, 0, 40, 5);
  r.Band(report::TBandKind::Title).SetHeight(10);
  auto* status = Create<vcl::TLabel>(form, "L_Status");
  status->SetParent(&form);
  status->SetAlign(vcl::TAlign::alBottom);
  auto* viewer = Create<report::TReportViewer>(form, "ppViewer1");
  viewer->SetParent(&form);
  viewer->SetAlign(vcl::TAlign::alClient);
  viewer->SetReport(&r);
  viewer->OnStatusChange = [status, viewer](vcl::TObject*) {
    status->SetCaption(viewer->Status());
  };
  return viewer;
}

// A preview printed to a file with the real mouse and keyboard: the print
// dialog's "Imprimir em arquivo" ticked, a path typed; the PDF is written and
// the preview's status line says where.
TEST_F(ViewTest, APreviewPrintedToAFileSaysWhereThePdfWasWritten) {
  const std::filesystem::path pdf = std::filesystem::temp_directory_path() /
                                    ("ost_view_extrato_" + std::to_string(::getpid()) + ".pdf");
  std::filesystem::remove(pdf);
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Visualiza");
  vcl::TButton* print = TopButton(*form, "B_Imprime", "&Imprime");
  report::TReportViewer* viewer = PreviewOfOnePage(*form);
  report::TReport& r = *viewer->Report();
  r.SetAllowPrintToFile(true);
  r.OnPrintDialog = report::ExecutePrintDialog;
  print->OnClick = [viewer](vcl::TObject*) { viewer->Print(); };
  std::string shown;
  Person person(driver_);
  person
      .Then([](QWidget* w) {
        QWidget* button = Person::Find(w, "B_Imprime");
        if (button == nullptr || !button->isVisible()) return false;
        Person::XClick(button, button->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "print") return false;
        auto* to_file = Person::Find<QCheckBox>(w, "PrintToFile");
        Person::XClick(to_file, QPoint(8, to_file->height() / 2));
        auto* file = Person::Find<QLineEdit>(w, "FileName");
        for (int i = 0; i < 200 && !file->isEnabled(); ++i) QApplication::processEvents();
        Person::XClick(file, file->rect().center());
        Person::XKeys("ctrl+a");
        Person::XType(pdf.string());
        for (int i = 0; i < 200 && file->text().toStdString() != pdf.string(); ++i)
          QApplication::processEvents(QEventLoop::AllEvents, 10);
        QWidget* ok = Person::Find(w, "OK");
        Person::XClick(ok, ok->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_Visualiza") return false;
        shown = Person::Find<QLabel>(w, "L_Status")->text().toStdString();
        Person::Shot(w, "preview_pdf_written");
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(shown, "Relatório gravado em " + pdf.string());
  EXPECT_TRUE(std::filesystem::exists(pdf));
  std::filesystem::remove(pdf);
  form->Free();
}

// A preview whose page is larger than its window, scrolled with the real
// mouse: the window has one vertical and one horizontal bar (the page's), a
// click on the vertical bar's track below its thumb and a turn of the wheel
// over the page move the page and the thumb together, the viewer's own
// scroll position follows them, and a page shown again keeps its place.
TEST_F(ViewTest, APreviewScrollsItsPageWithOneBarEachWay) {
  if (!Person::Real()) GTEST_SKIP() << "needs an X server";
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Visualiza");
  vcl::TButton* first = TopButton(*form, "B_Primeira", "Primeira");
  report::TReportViewer* viewer = PreviewOfOnePage(*form);
  int clicks = 0;
  first->OnClick = [viewer, &clicks](vcl::TObject*) {
    viewer->FirstPage();
    ++clicks;
  };
  viewer->SetZoomPercentage(200);  // wider and taller than the screen
  viewer->Regenerate();
  struct Look {
    int bars_v = 0, bars_h = 0;  // bars on show in the window
    int value = -1;              // the vertical bar's
    int page_top = 0;            // where the page stands in the viewer's room
    int model = -1;              // the viewer's scroll position
    int thumb = -1;              // the thumb's top on the bar
  };
  auto look = [&](QWidget* w) {
    Look l;
    for (QScrollBar* bar : w->findChildren<QScrollBar*>()) {
      if (!bar->isVisibleTo(w)) continue;
      (bar->orientation() == Qt::Vertical ? l.bars_v : l.bars_h) += 1;
    }
    auto* area = Person::Find<QScrollArea>(w, "ppViewer1");
    QScrollBar* bar = area->verticalScrollBar();
    l.value = bar->value();
    l.page_top = area->widget()->y();
    l.model = viewer->ScrollTop();
    l.thumb = ThumbOf(bar).top();
    return l;
  };
  std::vector<Look> seen;
  QScrollBar* bar = nullptr;
  QWidget* room = nullptr;
  Person person(driver_);
  person
      .Then([&](QWidget* w) {
        auto* area = Person::Find<QScrollArea>(w, "ppViewer1");
        if (area == nullptr || !area->isVisible() || area->verticalScrollBar()->maximum() == 0 ||
            !w->windowHandle()->isExposed())
          return false;
        Person::Settle(w);
        bar = area->verticalScrollBar();
        room = area->viewport();
        seen.push_back(look(w));
        // The track below the thumb, halfway down the bar.
        Person::XClick(bar, QPoint(bar->width() / 2, bar->height() * 3 / 4));
        return true;
      })
      .Then([&](QWidget* w) {
        if (bar->value() == seen.back().value) return false;
        Person::Wait(100);
        seen.push_back(look(w));
        Person::Shot(w, "preview_scrolled");
        // Three notches of the wheel down over the page.
        Person::X(Person::XMoveTo(room, room->rect().center()) + "click --repeat 3 --delay 40 5");
        return true;
      })
      .Then([&](QWidget* w) {
        if (bar->value() == seen.back().value) return false;
        Person::Wait(100);
        seen.push_back(look(w));
        // The first page shown again: the view takes the viewer's state anew.
        QWidget* button = Person::Find(w, "B_Primeira");
        Person::XClick(button, button->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (clicks == 0) return false;
        Person::Wait(100);
        seen.push_back(look(w));
        w->close();
        return true;
      });
  form->ShowModal();
  ASSERT_EQ(seen.size(), 4u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    const Look& l = seen[i];
    EXPECT_EQ(l.bars_v, 1);
    EXPECT_EQ(l.bars_h, 1);
    EXPECT_EQ(l.page_top, -l.value) << "the page stands where the bar says";
    EXPECT_EQ(l.model, l.value) << "the viewer's scroll position is the bar's";
  }
  EXPECT_EQ(seen[0].value, 0);
  EXPECT_GT(seen[1].value, seen[0].value);
  EXPECT_GT(seen[1].thumb, seen[0].thumb);
  EXPECT_GT(seen[2].value, seen[1].value);
  EXPECT_GT(seen[2].thumb, seen[1].thumb);
  EXPECT_EQ(seen[3].value, seen[2].value);
  form->Free();
}

// A form's save dialog on screen, opened and closed with the real mouse and
// keyboard: Qt's own file chooser reads in Portuguese (its captions and its
// buttons), and its "Cancelar" answers Cancel.
TEST_F(ViewTest, TheFileChooserSpeaksPortuguese) {
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Exporta");
  auto* save = Create<vcl::TSaveDialog>(*form, "SaveDialog1");
  save->SetFilter("Planilhas|*.xlsx");
  save->SetDefaultExt("xlsx");
  auto* choose = Create<vcl::TButton>(*form, "b_arquivo");
  choose->SetParent(form);
  choose->SetCaption("&Arquivo");
  bool chosen = true;
  choose->OnClick = [&](vcl::TObject*) { chosen = save->Execute(); };
  std::vector<std::string> texts;
  Person person(driver_);
  person
      .Then([](QWidget* w) {
        QWidget* button = Person::Find(w, "b_arquivo");
        if (button == nullptr || !button->isVisible()) return false;
        Person::XClick(button, button->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        if (chooser == nullptr || !chooser->isVisible()) return false;
        auto* buttons = Person::Find<QDialogButtonBox>(chooser, "buttonBox");
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
          texts.push_back(Person::Find<QLabel>(chooser, name)->text().toStdString());
        for (QAbstractButton* b : buttons->buttons()) texts.push_back(b->text().toStdString());
        Person::Shot(chooser, "file_chooser");
        QAbstractButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        Person::XClick(cancel, cancel->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_Exporta") return false;
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(texts, (std::vector<std::string>{"Procurar em:", "&Nome do arquivo:",
                                             "Arquivos do tipo:", "&Salvar", "Cancelar"}));
  EXPECT_FALSE(chosen);
  form->Free();
}

TEST_F(ViewTest, AnErrorOfAnActionReachesTheErrorDialogAndTheFormStaysOpen) {
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  form->OK->SetModalResult(vcl::mrNone);
  form->OK->OnClick = [](vcl::TObject*) { throw rtl::Exception("Código obrigatório"); };
  std::string shown;
  Person person(driver_);
  person.Do([](QWidget* w) { Person::Click(w, "B_OK"); })
      .Do([&](QWidget* w) {
        shown = qobject_cast<QMessageBox*>(w) ? qobject_cast<QMessageBox*>(w)->text().toStdString()
                                              : "";
        Person::Click(w, "OK");
      })
      .Do([](QWidget* w) { Person::Click(w, "B_Cancel"); });
  EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
  EXPECT_EQ(shown, "Código obrigatório.");
  form->Free();
}

TEST_F(ViewTest, TabsShowTheActivePageAndAPersonPicksAnother) {
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Abas");
  auto* pages = Create<vcl::TPageControl>(*form, "PC");
  pages->SetParent(form);
  pages->SetAlign(vcl::TAlign::alClient);
  for (const char* caption : {"Geral", "Fiscal"}) {
    auto* sheet = Create<vcl::TTabSheet>(*form, std::string("TS_") + caption);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
    auto* edit = Create<vcl::TEdit>(*form, std::string("E_") + caption);
    edit->SetParent(sheet);
    edit->SetText(caption);
  }
  pages->SetActivePageIndex(0);
  int changes = 0;
  pages->OnChange = [&](vcl::TObject*) { ++changes; };
  Person person(driver_);
  person
      .Do([](QWidget* w) {
        // The sheet not on show makes its controls once it is picked.
        EXPECT_EQ(w->findChild<QLineEdit*>("E_Fiscal"), nullptr);
        emit Person::Find<QTabWidget>(w, "PC")->tabBar()->tabBarClicked(1);
      })
      .Do([&](QWidget* w) {
        EXPECT_EQ(Person::Find<QTabWidget>(w, "PC")->currentIndex(), 1);
        auto* edit = w->findChild<QLineEdit*>("E_Fiscal");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Fiscal");
        EXPECT_TRUE(edit->isVisible());
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  EXPECT_EQ(changes, 1);
  form->Free();
}

// A form of two tabs: "Geral", a field, on show when it opens, and
// "Produção", a data grid of `columns` wide text columns, made when picked.
class ProductionTabForm : public vcl::TForm {
 public:
  explicit ProductionTabForm(int columns) {
    SetCaption("Ordem");
    for (int c = 0; c < columns; ++c)
      data.FieldDefs().Add("C" + std::to_string(c), db::ftString, 40);
    data.CreateDataSet();
    for (int r = 0; r < 5; ++r) {
      data.Append();
      for (int c = 0; c < columns; ++c)
        data.FieldByName("C" + std::to_string(c))
            .SetAsString("Fraldinha resfriada lote " + std::to_string(1000 + r));
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
    Pages = Create<vcl::TPageControl>(*this, "PC");
    Pages->SetParent(this);
    Pages->SetAlign(vcl::TAlign::alClient);
    auto sheet = [this](const char* name, const char* caption) {
      auto* s = Create<vcl::TTabSheet>(*this, name);
      s->SetPageControl(Pages);
      s->SetCaption(caption);
      return s;
    };
    Create<vcl::TEdit>(*this, "E_Pedido")->SetParent(sheet("TS_Geral", "Geral"));
    auto* grid = Create<vcl::TDBGrid>(*this, "G_Producao");
    grid->SetParent(sheet("TS_Producao", "Produção"));
    grid->SetAlign(vcl::TAlign::alClient);
    for (int c = 0; c < columns; ++c) grid->Columns().Add("C" + std::to_string(c));
    grid->SetDataSource(&source);
    Pages->SetActivePageIndex(0);
  }
  db::TClientDataSet data;
  db::TDataSource source;
  vcl::TPageControl* Pages;
};

// A window grows, within the screen and its frame on it, when a tab picked
// after it opened holds a grid that needs more room: a grid that fits the
// screen is shown whole; one wider than the screen takes the screen's width
// and scrolls within the window. Picking the small tab again shrinks
// nothing.
TEST_F(ViewTest, AWindowGrowsWhenATabPickedAfterItOpenedNeedsMoreRoomWithinTheScreen) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  for (const int columns : {4, 30}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    auto* form = Create<ProductionTabForm>(vcl::Application(), "F_Ordem", columns);
    QSize opened, grown;
    auto frame_of = [](QWidget* w) {
      return Person::WindowManager() ? w->frameGeometry() : w->geometry();
    };
    // Waits up to `ms` for the window to differ from `size`, then for the
    // screen keeper's move, as a person looks a moment after the click.
    auto settle = [](QWidget* w, QSize size, int ms) {
      for (int waited = 0; waited < ms && w->size() == size; waited += 20) Person::Wait(20);
      Person::Wait(150);
    };
    Person person(driver_);
    person
        .Do([&](QWidget* w) {
          Person::Settle(w, false);
          opened = w->size();
          QTabBar* bar = Person::Find<QTabWidget>(w, "PC")->tabBar();
          Person::XClick(bar, bar->tabRect(1).center());
        })
        .Then([&](QWidget* w) {
          // (Once the click has picked the tab: under load it comes late.)
          if (Person::Find<QTabWidget>(w, "PC")->currentIndex() != 1) return false;
          settle(w, opened, 2000);
          auto* table = Person::Find<QTableWidget>(w, "G_Producao");
          if (table == nullptr) {
            ADD_FAILURE() << "no grid G_Producao";
            return true;
          }
          EXPECT_TRUE(table->isVisible());
          grown = w->size();
          EXPECT_GT(grown.width(), opened.width());
          const QRect room = w->screen()->availableGeometry();
          EXPECT_TRUE(room.contains(frame_of(w)))
              << frame_of(w).x() << "," << frame_of(w).y() << " " << frame_of(w).width() << "x"
              << frame_of(w).height();
          // The form scrolls nothing sideways: the grid does, when it must.
          EXPECT_FALSE(w->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());
          const QRect table_rect(table->mapTo(w, QPoint(0, 0)), table->size());
          EXPECT_TRUE(w->rect().contains(table_rect));
          QScrollBar* sideways = table->horizontalScrollBar();
          if (columns == 4) {
            EXPECT_FALSE(sideways->isVisible()) << "the columns whole";
          } else {
            EXPECT_EQ(frame_of(w).width(), room.width());
            EXPECT_TRUE(sideways->isVisible());
            EXPECT_TRUE(
                w->rect().contains(QRect(sideways->mapTo(w, QPoint(0, 0)), sideways->size())));
          }
          Person::Shot(w, columns == 4 ? "grown_to_grid" : "grown_to_screen");
          QTabBar* bar = Person::Find<QTabWidget>(w, "PC")->tabBar();
          Person::XClick(bar, bar->tabRect(0).center());
          return true;
        })
        .Then([&](QWidget* w) {
          if (Person::Find<QTabWidget>(w, "PC")->currentIndex() != 0) return false;
          settle(w, grown, 300);
          EXPECT_EQ(w->size(), grown);
          w->close();
          return true;
        });
    form->ShowModal();
    form->Free();
  }
}

// A preview whose page is made once its window is on show (when its page
// number field takes the focus, as the print preview does), at the page's
// width, then made anew turned to landscape: the window opens at the page's
// size within the screen (the page taller than the screen, the window as
// tall as the screen's room), then grows to the wider page and stays as
// tall, its frame on the screen. The window manager is busy while the
// preview opens: it takes the window in once the view has sized it,
// answering first with the size the window was mapped at, and with the
// size asked for only later. The page is made anew as that first answer
// comes (as the preview's page, fitted to the smaller room it got then, may
// grow by a pixel): the window grows from the size the view asked for, not
// from that answer (the page a strip across the window otherwise).
TEST_F(ViewTest, APreviewMadeOnceShownOpensAtItsPagesSizeWithinTheScreen) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  vcl::TForm* owner = Create<vcl::TForm>(vcl::Application(), "F_Extrato");
  owner->SetCaption("Extrato");
  vcl::TButton* open = TopButton(*owner, "B_Visualiza", "&Visualiza");
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Visualiza");
  // The window manager busy while the preview opens (from the click on,
  // taken in).
  open->OnClick = [form](vcl::TObject*) {
    Person::WindowManagerBusy(true);
    form->ShowModal();
  };
  TopButton(*form, "B_Sair", "&Sair");
  auto* page_no = Create<vcl::TEdit>(*form, "E_Pagina");
  page_no->SetParent(form);
  page_no->SetAlign(vcl::TAlign::alTop);
  report::TReportViewer* viewer = PreviewOfOnePage(*form);
  viewer->SetZoomSetting(report::TZoomSetting::PageWidth);
  page_no->OnEnter = [viewer](vcl::TObject*) {
    if (!viewer->Generated()) viewer->Regenerate();
  };
  form->SetActiveControl(page_no);
  bool turned = false;
  auto turn = [&] {
    if (turned) return;
    turned = true;
    viewer->Report()->SetOrientation(report::TOrientation::Landscape);
    viewer->Regenerate();
    driver_.Current()->Sync();
  };
  // Sees the window manager's answer with the size the window was mapped
  // at, once the window has grown from it: the window manager is held
  // again at once (its answer with the size asked for then comes late) and
  // the page turned as the view goes on.
  class MappedSize : public QObject {
   public:
    explicit MappedSize(std::function<void()> then) : then_(std::move(then)) {}
    bool seen = false;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched->objectName() != "F_Visualiza" || !watched->isWidgetType() ||
          !static_cast<QWidget*>(watched)->isWindow())
        return false;
      if (event->type() == QEvent::Show) mapped_ = static_cast<QWidget*>(watched)->size();
      if (event->type() != QEvent::Resize || !mapped_.isValid()) return false;
      // (The event's old size is the window system's last, not the widget's.)
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      if (size == mapped_ && last_.isValid() && last_ != mapped_ && !seen) {
        seen = true;
        Person::WindowManagerBusy(true);
        QTimer::singleShot(0, this, then_);
      }
      last_ = size;
      return false;
    }

   private:
    std::function<void()> then_;
    QSize mapped_, last_;
  } mapped_size(turn);
  QApplication::instance()->installEventFilter(&mapped_size);
  QElapsedTimer since;
  struct Look {
    QRect frame;
    QSize page, area;
  };
  std::vector<Look> looks;
  Person person(driver_);
  person
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_Extrato") return false;
        QWidget* button = Person::Find(w, "B_Visualiza");
        Person::XClick(button, button->rect().center());
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_Visualiza") return false;
        auto* area = Person::Find<QScrollArea>(w, "ppViewer1");
        if (area == nullptr || !area->isVisible() || !viewer->Generated()) return false;
        if (!since.isValid()) since.start();
        if (since.elapsed() < 200) return false;
        if (!mapped_size.seen) Person::WindowManagerBusy(false);
        // (Under no window manager, or one that answers at once, the page
        // turned a moment on.)
        if (!turned && since.elapsed() < 700) return false;
        turn();
        since.restart();
        return true;
      })
      .Then([&](QWidget*) {
        if (since.elapsed() < 200) return false;
        Person::WindowManagerBusy(false);
        since.restart();
        return true;
      })
      .Then([&](QWidget* w) {
        // A look a while after, past the moment the view holds the size it
        // asked for.
        if (since.elapsed() < 900) return false;
        auto* area = Person::Find<QScrollArea>(w, "ppViewer1");
        looks.push_back({Person::WindowManager() ? w->frameGeometry() : w->geometry(),
                         area->sizeHint(), area->size()});
        Person::Shot(w, "preview_grown");
        w->close();
        return true;
      })
      .Then([&](QWidget* w) {
        if (w->objectName() != "F_Extrato") return false;
        w->close();
        return true;
      });
  owner->ShowModal();
  Person::WindowManagerBusy(false);
  QApplication::instance()->removeEventFilter(&mapped_size);
  if (Person::WindowManager() && !mapped_size.seen)
    std::cout << "(the window manager answered with the size asked for at once)\n";
  ASSERT_EQ(looks.size(), 1u);
  const Look& l = looks[0];
  const QRect room = QApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(room.contains(l.frame))
      << l.frame.x() << "," << l.frame.y() << " " << l.frame.width() << "x" << l.frame.height();
  EXPECT_EQ(l.frame.height(), room.height())
      << "as tall as the screen's room, as the portrait page made it";
  EXPECT_GT(l.page.width(), 1000) << "the landscape page";
  EXPECT_GE(l.area.width(), l.page.width()) << "the landscape page's width whole";
  form->Free();
  owner->Free();
}

// Forms opened one after another, in the windows the ones before had
// where no window manager runs (a window closed is kept for the next form
// there): a list maximised after a dialog, a dialog after the maximised
// list, and so on. Each window's frame,
// title bar included, stands on the screen; the list fills the screen's
// room, the dialog does not.
TEST_F(ViewTest, FormsInTheWindowsOfFormsBeforeStandOnTheScreenMaximisedOrNot) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  std::vector<std::string> faults;
  for (int round = 0; round < 6; ++round) {
    const bool maximised = round % 2 == 1;
    vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), maximised ? "F_Lista" : "F_Dialogo");
    form->SetCaption(maximised ? "Lista" : "Dialogo");
    if (maximised) form->SetWindowState(vcl::TWindowState::wsMaximized);
    TopButton(*form, "B_Sair", "&Sair");
    Person person(driver_);
    person.Do([&](QWidget* w) {
      Person::Settle(w, false);
      Person::Wait(300);
      const QRect room = w->screen()->availableGeometry();
      const QRect frame = Person::WindowManager() ? w->frameGeometry() : w->geometry();
      if (!room.contains(frame) || w->isMaximized() != maximised)
        faults.push_back(w->objectName().toStdString() + " " + std::to_string(frame.x()) + "," +
                         std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
                         std::to_string(frame.height()) +
                         (w->isMaximized() ? " maximised" : " not maximised"));
      w->close();
    });
    form->ShowModal();
    form->Free();
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// A maximised list opened just after a dialog closed, while the window
// manager has not let go of the dialog's window yet (openbox stopped over
// the close and the open): the list opens maximised all the same. When the
// list was opened in the dialog's window, kept for it, the window manager's
// late end of the dialog's showing took the maximised state off the list (a
// window the size of the screen, not maximised).
TEST_F(ViewTest, FormsInTheWindowsOfFormsTheWindowManagerHasNotLetGoOfYetOpenMaximised) {
  if (!Person::Real() || !Person::WindowManager())
    GTEST_SKIP() << "needs a window manager (with_window_manager.sh under xvfb-run)";
  vcl::TForm* dialog = Create<vcl::TForm>(vcl::Application(), "F_Dialogo");
  dialog->SetCaption("Dialogo");
  TopButton(*dialog, "B_Sair", "&Sair");
  Person closes(driver_);
  closes.Do([&](QWidget* w) {
    Person::Settle(w, false);
    Person::WindowManagerBusy(true);
    w->close();
  });
  dialog->ShowModal();
  dialog->Free();
  vcl::TForm* list = Create<vcl::TForm>(vcl::Application(), "F_Lista");
  list->SetCaption("Lista");
  list->SetWindowState(vcl::TWindowState::wsMaximized);
  TopButton(*list, "B_Sair", "&Sair");
  QTimer::singleShot(300, [] { Person::WindowManagerBusy(false); });
  QElapsedTimer since;
  since.start();
  bool maximised = false;
  QRect frame;
  Person looks(driver_);
  looks.Then([&](QWidget* w) {
    // A look well after the window manager has answered.
    if (since.elapsed() < 2500) return false;
    maximised = w->isMaximized();
    frame = w->frameGeometry();
    w->close();
    return true;
  });
  list->ShowModal();
  list->Free();
  EXPECT_TRUE(maximised) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                         << frame.height() << " not maximised";
  EXPECT_TRUE(QApplication::primaryScreen()->availableGeometry().contains(frame));
}

// A form far taller than the screen: 40 panels of a captioned field each.
vcl::TForm* LongForm() {
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Longo");
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    auto* group = Create<vcl::TGroupBox>(*form, "G_" + n);
    group->SetParent(form);
    group->SetCaption("Grupo " + n);
    auto* label = Create<vcl::TLabel>(*form, "L_" + n);
    label->SetParent(group);
    label->SetCaption("Campo " + n);
    auto* edit = Create<vcl::TEdit>(*form, "E_" + n);
    edit->SetParent(group);
    edit->SetText("valor " + n);
  }
  return form;
}

// Whether all of `widget` is inside the window's scrolled viewport.
bool OnShow(QWidget* window, QWidget* widget) {
  QWidget* viewport = window->findChild<QScrollArea*>()->viewport();
  return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
}

TEST_F(ViewTest, ControlsOutOfViewGetTheirWidgetsWhenScrolledOrTabbedTo) {
  vcl::TForm* form = LongForm();
  std::vector<std::string> seen;
  Person person(driver_);
  person
      .Do([](QWidget* w) {
        EXPECT_EQ(w->findChild<QLineEdit*>("E_39"), nullptr);  // far below: not made yet
        QScrollBar* bar = w->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
      })
      .Do([&](QWidget* w) {
        // The panel now in the middle of the view shows its field.
        QWidget* viewport = w->findChild<QScrollArea*>()->viewport();
        QWidget* at = nullptr;
        for (int dy : {0, 10, -10, 20}) {  // past the gap between two panels
          at = viewport->childAt(viewport->rect().center() + QPoint(0, dy));
          while (at != nullptr && qobject_cast<QGroupBox*>(at) == nullptr) at = at->parentWidget();
          if (at != nullptr) break;
        }
        ASSERT_NE(at, nullptr);
        const std::string n = at->objectName().toStdString().substr(2);
        auto* edit = at->findChild<QLineEdit*>(QString::fromStdString("E_" + n));
        ASSERT_NE(edit, nullptr) << n;
        EXPECT_EQ(edit->text().toStdString(), "valor " + n);
        EXPECT_TRUE(OnShow(w, edit)) << n;
        Person::Shot(w, "long_form_middle");
        // Shift+Tab from the first field goes round to the last one.
        Person::Key(w, Qt::Key_Backtab, Qt::ShiftModifier);
      })
      .Do([&](QWidget* w) {
        QWidget* focus = w->focusWidget();
        ASSERT_NE(focus, nullptr);
        seen.push_back(focus->objectName().toStdString());
        seen.push_back(qobject_cast<QLineEdit*>(focus)->text().toStdString());
        EXPECT_TRUE(OnShow(w, focus));
        Person::Shot(w, "long_form_end");
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"E_39", "valor 39"}));
  EXPECT_EQ(form->ActiveControl()->Name(), "E_39");
  form->Free();
}

TEST_F(ViewTest, AButtonPanelBesideAGridShowsItsButtons) {
  // A group of a memo and, at its right, a panel of buttons: the panel's
  // buttons are made and shown, though the memo takes all the room it can.
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Contratos");
  auto* group = Create<vcl::TGroupBox>(*form, "G_Adiantamentos");
  group->SetParent(form);
  group->SetAlign(vcl::TAlign::alClient);
  group->SetCaption("Adiantamentos");
  auto* panel = Create<vcl::TPanel>(*form, "P_Botoes");
  panel->SetParent(group);
  panel->SetAlign(vcl::TAlign::alRight);
  for (const char* caption : {"Inclui Item", "Altera Item", "Exclui Item"}) {
    auto* button = Create<vcl::TSpeedButton>(*form, std::string("SB_") + caption[0]);
    button->SetParent(panel);
    button->SetCaption(caption);
  }
  auto* memo = Create<vcl::TMemo>(*form, "M_Linhas");
  memo->SetParent(group);
  memo->SetAlign(vcl::TAlign::alClient);
  Person person(driver_);
  person.Do([](QWidget* w) {
    for (const char* name : {"SB_I", "SB_A", "SB_E"}) {
      auto* button = w->findChild<QToolButton*>(name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_TRUE(button->isVisible()) << name;
      EXPECT_TRUE(OnShow(w, button)) << name;
    }
    Person::Shot(w, "button_panel_beside_memo");
    w->close();
  });
  form->ShowModal();
  form->Free();
}

TEST_F(ViewTest, ATabPickedOnAControlTallerThanTheViewKeepsItsTabsOnShow) {
  // A header field over tabs, the first of them far taller than the
  // window: the tabs are as tall as their tallest sheet.
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Abas_Longas");
  auto* header = Create<vcl::TEdit>(*form, "E_Descricao");
  header->SetParent(form);
  header->SetAlign(vcl::TAlign::alTop);
  auto* pages = Create<vcl::TPageControl>(*form, "PC");
  pages->SetParent(form);
  pages->SetAlign(vcl::TAlign::alClient);
  std::vector<vcl::TTabSheet*> sheets;
  for (const char* caption : {"Venda", "Produção"}) {
    sheets.push_back(
        Create<vcl::TTabSheet>(*form, std::string("TS_") + std::to_string(sheets.size())));
    sheets.back()->SetPageControl(pages);
    sheets.back()->SetCaption(caption);
  }
  for (int i = 0; i < 60; ++i) {
    auto* edit = Create<vcl::TEdit>(*form, "E_" + std::to_string(i));
    edit->SetParent(sheets[0]);
  }
  auto* memo = Create<vcl::TMemo>(*form, "M_Etiquetas");
  memo->SetParent(sheets[1]);
  memo->SetAlign(vcl::TAlign::alClient);
  pages->SetActivePageIndex(0);
  Person person(driver_);
  person
      .Do([](QWidget* w) {
        QScrollBar* bar = w->findChild<QScrollArea*>()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);  // the window scrolls
        EXPECT_EQ(bar->value(), 0);
        QTabBar* bar_of_tabs = Person::Find<QTabWidget>(w, "PC")->tabBar();
        Person::ClickAt(bar_of_tabs, bar_of_tabs->tabRect(1).center());
      })
      .Do([](QWidget* w) {
        // The focus is on the tabs, which the view shows from their top:
        // their tab bar stays where the person clicked, not scrolled away
        // to the middle of the empty sheet.
        auto* tabs = Person::Find<QTabWidget>(w, "PC");
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_TRUE(OnShow(w, tabs->tabBar()));
        EXPECT_TRUE(OnShow(w, Person::Find(w, "E_Descricao")));
        Person::Shot(w, "long_tabs_second");
        Person::Key(w, Qt::Key_Tab);
      })
      .Do([](QWidget* w) {
        // Tab moves the focus into the sheet's memo, as tall as the sheet:
        // its start is on show, so nothing scrolls.
        EXPECT_EQ(w->focusWidget(), Person::Find(w, "M_Etiquetas"));
        EXPECT_EQ(w->findChild<QScrollArea*>()->verticalScrollBar()->value(), 0);
        auto* tabs = Person::Find<QTabWidget>(w, "PC");
        Person::ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center());
      })
      .Do([](QWidget* w) {
        auto* tabs = Person::Find<QTabWidget>(w, "PC");
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(OnShow(w, tabs->tabBar()));
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(pages->ActivePageIndex(), 0);
  form->Free();
}

TEST_F(ViewTest, TheTextPreviewPagesThroughTheReport) {
  textprint::TRDprint printer;
  printer.Abrir();
  printer.EscreveTextoFonte(1, 1, "GUIA DE TRANSITO", textprint::font::kBold);
  printer.EscreveTexto(3, 5, "Pagina um");
  printer.IniciaPagina();
  printer.EscreveTexto(2, 10, "Pagina dois");
  printer.Fechar();
  std::vector<std::string> statuses;
  Person person(driver_);
  auto status = [&](QWidget* w) {
    statuses.push_back(Person::Find<QLabel>(w, "Status")->text().toStdString() + " / " +
                       std::to_string(Person::Find<QSpinBox>(w, "Page")->value()));
  };
  person
      .Do([&](QWidget* w) {
        status(w);
        EXPECT_FALSE(Person::Find<QLabel>(w, "Sheet")->pixmap().isNull());
        Person::Shot(w, "text_preview");
        Person::Click(w, "Next");
      })
      .Do([&](QWidget* w) {
        status(w);
        Person::Click(w, "Prior");
      })
      .Do([&](QWidget* w) {
        status(w);
        Person::Click(w, "Close");
      });
  ShowTextPages(printer.Pages(), "Guia");
  EXPECT_EQ(statuses, (std::vector<std::string>{"Página 1 de 2 / 1", "Página 2 de 2 / 2",
                                                "Página 1 de 2 / 1"}));
}

// A small in-memory dataset of CODIGO and a text field, on its first row.
void FillCodes(db::TClientDataSet& data, const char* text, int size,
               std::initializer_list<std::pair<int, const char*>> rows) {
  data.FieldDefs().Add("CODIGO", db::ftInteger, 0);
  data.FieldDefs().Add(text, db::ftString, size);
  data.CreateDataSet();
  for (auto [codigo, texto] : rows) {
    data.Append();
    data.FieldByName("CODIGO").SetAsInteger(codigo);
    data.FieldByName(text).SetAsString(texto);
    data.Post();
  }
  data.First();
}

// Appends the codes `from` to `to`, each with its cut ("Corte 7") in the
// text field `text`, and goes back to the first record.
void AppendCuts(db::TClientDataSet& data, const char* text, int from, int to) {
  for (int codigo = from; codigo <= to; ++codigo) {
    data.Append();
    data.FieldByName("CODIGO").SetAsInteger(codigo);
    data.FieldByName(text).SetAsString("Corte " + std::to_string(codigo));
    data.Post();
  }
  data.First();
}

// A grid-pack list over a small in-memory dataset, with a footer count.
class GridForm : public vcl::TForm {
 public:
  GridForm() {
    FillCodes(data, "NOME", 30, {{1, "Alfa"}, {2, "Beta"}});
    source.SetDataSet(&data);
    Grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::TAlign::alClient);
    View = Create<vcl::TcxGridDBTableView>(*this, "cxGridTV");
    View->SetDataSource(&source);
    Codigo = View->CreateColumn("Codigo");
    Codigo->SetFieldName("CODIGO");
    Codigo->SetCaption("Código");
    Codigo->SetEditing(false);
    Nome = View->CreateColumn("Nome");
    Nome->SetFieldName("NOME");
    View->OptionsData().footer = true;
    View->FooterSummaryItems().push_back({Codigo, vcl::TcxSummaryKind::skCount, "0 linhas"});
    Grid->Levels().Add().SetGridView(View);
  }
  db::TClientDataSet data;
  db::TDataSource source;
  vcl::TcxGrid* Grid;
  vcl::TcxGridDBTableView* View;
  vcl::TcxGridDBColumn* Codigo;
  vcl::TcxGridDBColumn* Nome;
};

// Types `rest` into the open editor of the grid's first table and commits
// it with Enter.
void CommitCellEditor(QWidget* w, const char* rest) {
  QLineEdit* editor = w->findChildren<QTableWidget*>().front()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  Person::Type(editor, rest);
  Person::Key(editor, Qt::Key_Return);
}

TEST_F(ViewTest, AGridPackViewShowsItsRowsAndFooterAndAPersonEditsACell) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  std::vector<std::string> seen;
  // The rows of the grid's table, then its footer's cells.
  auto cells = [](QWidget* w, const char*) {
    std::string out;
    for (auto* table : w->findChildren<QTableWidget*>()) {
      for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
          out +=
              (c ? "|" : "") + (table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
        }
        out += ";";
      }
      out += "/";
    }
    const auto footer = w->findChild<QWidget*>("footer")->findChildren<QLabel*>("cell");
    for (qsizetype i = 0; i < footer.size(); ++i)
      out += (i ? "|" : "") + footer[i]->text().toStdString();
    return out + ";/";
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        seen.push_back(cells(w, ""));
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        seen.push_back(table->horizontalHeaderItem(0)->text().toStdString());
        emit table->cellClicked(1, 1);
      })
      .Do([&](QWidget* w) {
        // Typing on the editable cell opens its editor; Enter commits.
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        table->setFocus();
        Person::Key(w, Qt::Key_G, Qt::NoModifier, "G");
      })
      .Do([](QWidget* w) { CommitCellEditor(w, "ama"); })
      .Then([&](QWidget* w) {
        if (cells(w, "").find("Gama") == std::string::npos) return false;
        seen.push_back(cells(w, ""));
        Person::Shot(w, "grid_pack");
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"1|Alfa;2|Beta;/2 linhas|;/", "Código",
                                            "1|Alfa;2|Gama;/2 linhas|;/"}));
  form->data.Locate("CODIGO", db::Variant(2.0));
  EXPECT_EQ(form->data.FieldByName("NOME").AsString(), "Gama");
  form->Free();
}

// The form's view synced while a person types in a cell (a timer of the
// form, a record read behind it) leaves the cell's editor open with what
// was typed, the focus in it: the grid is the form's active control, and
// the editor holds the focus for it.
TEST_F(ViewTest, ASyncWhileACellIsEditedLeavesItsEditorOpen) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  std::vector<std::string> seen;
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        emit table->cellClicked(1, 1);
      })
      .Do([&](QWidget* w) {
        w->findChildren<QTableWidget*>().front()->setFocus();
        Person::Key(w, Qt::Key_G, Qt::NoModifier, "G");
      })
      .Do([&](QWidget* w) {
        driver_.Current()->Sync();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        seen.push_back(editor != nullptr && editor->isVisible() ? editor->text().toStdString()
                                                                : "closed");
        CommitCellEditor(w, "ama");
      })
      .Then([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        if (table->item(1, 1)->text() != "Gama") return false;
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, std::vector<std::string>{"G"});
  form->data.Locate("CODIGO", db::Variant(2.0));
  EXPECT_EQ(form->data.FieldByName("NOME").AsString(), "Gama");
  form->Free();
}

// A record appended through the dataset (a toolbar's "add") shows as a last
// row: a click on its cell focuses that column, a key typed there edits it,
// and Down off it posts it.
TEST_F(ViewTest, ARecordBeingAppendedShowsAsALastRowThatDownPosts) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  ASSERT_EQ(form->View->RecordCount(), 2);  // the rows read before the record is added
  form->data.Append();
  form->data.FieldByName("CODIGO").SetAsInteger(3);
  std::vector<std::string> seen;
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  auto rows = [&](QWidget* w) {
    std::string out;
    for (int r = 0; r < table(w)->rowCount(); ++r) {
      for (int c = 0; c < table(w)->columnCount(); ++c) {
        out += (c ? "|" : "") +
               (table(w)->item(r, c) ? table(w)->item(r, c)->text().toStdString() : "");
      }
      out += ";";
    }
    return out;
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        seen.push_back(rows(w) + std::to_string(table(w)->currentRow()));
        Person::Shot(w, "grid_pack_appended");
        emit table(w)->cellClicked(2, 1);
      })
      .Do([&](QWidget* w) {
        seen.push_back(form->View->FocusedColumn() == form->Nome ? "Nome" : "?");
        table(w)->setFocus();
        Person::Key(w, Qt::Key_G, Qt::NoModifier, "G");
      })
      .Do([](QWidget* w) { CommitCellEditor(w, "ama"); })
      .Then([&](QWidget* w) {
        if (rows(w).find("Gama") == std::string::npos) return false;
        seen.push_back(form->data.State() == db::dsInsert ? "inserting" : "posted");
        Person::Key(table(w), Qt::Key_Down);
        return true;
      })
      .Then([&](QWidget* w) {
        if (form->data.State() == db::dsInsert) return false;
        seen.push_back(rows(w) + std::to_string(table(w)->currentRow()));
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"1|Alfa;2|Beta;3|;2", "Nome", "inserting",
                                            "1|Alfa;2|Beta;3|Gama;2"}));
  EXPECT_EQ(form->data.RecordCount(), 3);
  form->Free();
}

TEST_F(ViewTest, AButtonEditCellShowsItsButtonAndAClickOnItSearches) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  form->Nome->Properties().SetKind(vcl::TcxEditKind::ButtonEdit);
  std::vector<std::string> clicks;
  form->Nome->Properties().OnButtonClick = [&](vcl::TObject* sender, int index) {
    clicks.push_back(std::to_string(index) + ":" + form->data.FieldByName("NOME").AsString() +
                     (sender == form->View ? "" : " (not the view)"));
  };
  std::vector<std::string> seen;
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  // The button state of each cell: "1" enabled, "0" disabled, "-" none.
  auto buttons = [&](QWidget* w) {
    std::string out;
    for (int r = 0; r < table(w)->rowCount(); ++r) {
      for (int c = 0; c < table(w)->columnCount(); ++c) {
        const QVariant b = table(w)->item(r, c)->data(Qt::UserRole + 1);
        out += !b.isValid() ? '-' : b.toBool() ? '1' : '0';
      }
      out += ';';
    }
    return out;
  };
  // A click on the button of a cell, or on its text (its left end).
  auto click = [&](QWidget* w, int row, int column, bool on_button) {
    const QRect cell = table(w)->visualItemRect(table(w)->item(row, column));
    Person::ClickAt(table(w)->viewport(), on_button ? QPoint(cell.right() - 3, cell.center().y())
                                                    : QPoint(cell.left() + 3, cell.center().y()));
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        seen.push_back(buttons(w));
        Person::Shot(w, "grid_pack_button");
        click(w, 1, 1, true);  // Beta's button
      })
      .Do([&](QWidget* w) {
        seen.push_back(std::to_string(table(w)->currentRow()));
        click(w, 0, 1, false);  // Alfa's text: a cell click only
      })
      .Do([&](QWidget* w) {
        seen.push_back(std::to_string(table(w)->currentRow()));
        // The model changes; a click on a cell makes the view show it.
        form->Nome->Properties().SetButtonEnabled(false);
        emit table(w)->cellClicked(0, 0);
      })
      .Do([&](QWidget* w) {
        seen.push_back(buttons(w));
        click(w, 1, 1, true);  // a disabled button does nothing but focus its row
      })
      .Do([&](QWidget* w) {
        seen.push_back(std::to_string(table(w)->currentRow()));
        form->Nome->Properties().SetButtonEnabled(true);
        form->View->OptionsData().editing = false;
        emit table(w)->cellClicked(0, 0);
      })
      .Do([&](QWidget* w) {
        seen.push_back(buttons(w));  // a view that does not edit offers no click
        click(w, 1, 1, true);
      })
      .Do([&](QWidget* w) {
        seen.push_back(std::to_string(table(w)->currentRow()));
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"-1;-1;", "1", "0", "-0;-0;", "1", "-0;-0;", "1"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"0:Beta"}));
  form->Free();
}

// A grouped view: each expanded group's footer row follows its last row,
// its sums under their columns.
TEST_F(ViewTest, AGroupsFooterFollowsItsRows) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  ASSERT_EQ(form->View->RecordCount(), 2);  // the rows read before the record is added
  form->data.Append();
  form->data.FieldByName("CODIGO").SetAsInteger(3);
  form->data.FieldByName("NOME").SetAsString("Alfa");
  form->data.Post();
  form->View->GroupFooterSummaryItems().push_back({form->Codigo, vcl::TcxSummaryKind::skSum, "0"});
  form->Nome->SetGroupIndex(0);
  form->View->FullExpand();
  std::string seen;
  Person person(driver_);
  person.Do([&](QWidget* w) {
    QTableWidget* table = w->findChildren<QTableWidget*>().front();
    for (int r = 0; r < table->rowCount(); ++r) {
      for (int c = 0; c < table->columnCount(); ++c) {
        seen += (c ? "|" : "") + (table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
      }
      seen += ";";
    }
    w->close();
  });
  form->ShowModal();
  EXPECT_EQ(seen, "- NOME : Alfa|;1|Alfa;3|Alfa;4|;- NOME : Beta|;2|Beta;2|;");
  form->Free();
}

// A hyperlink column and a pop-up memo column of at most 12 characters.
TEST_F(ViewTest, AGridPackLinkStartsOnAClickAndAMemoEditsInItsPopup) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  form->data.Edit();
  form->data.FieldByName("NOME").SetAsString("Alfa\nsegunda linha");
  form->data.Post();
  form->Codigo->Properties().SetKind(vcl::TcxEditKind::HyperLink);
  form->Codigo->Properties().SetSingleClick(true);
  std::vector<std::string> started;
  form->Codigo->Properties().OnStartClick = [&](vcl::TObject*) {
    started.push_back(form->data.FieldByName("CODIGO").AsString());
  };
  form->Nome->Properties().SetKind(vcl::TcxEditKind::PopupMemo);
  form->Nome->Properties().SetMemoMaxLength(12);
  std::vector<std::string> seen;
  auto popup_of = [](QWidget* w) { return w->findChild<QFrame*>("memo_popup"); };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        QTableWidgetItem* link = table->item(1, 0);
        seen.push_back(std::to_string(link->font().underline()));
        seen.push_back(table->item(0, 1)->text().toStdString());
        emit table->cellClicked(1, 0);
        // The first click on the memo focuses it, the second opens it.
        emit table->cellClicked(0, 1);
        emit table->cellClicked(0, 1);
      })
      .Then([&](QWidget* w) {
        QFrame* popup = popup_of(w);
        if (popup == nullptr) return false;
        auto* edit = popup->findChild<QPlainTextEdit*>();
        seen.push_back(edit->toPlainText().toStdString());
        // Past the maximum the text is cut, in characters.
        edit->setPlainText("Ação é assim demais");
        seen.push_back(edit->toPlainText().toStdString());
        popup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        if (table->item(0, 1)->text() != QString::fromUtf8("Ação é assim")) return false;
        // Read-only: the pop-up shows the text and only closes.
        form->Nome->Properties().SetReadOnly(true);
        emit table->cellClicked(0, 1);
        return true;
      })
      .Then([&](QWidget* w) {
        QFrame* popup = popup_of(w);
        if (popup == nullptr || !popup->isVisible()) return false;
        auto* edit = popup->findChild<QPlainTextEdit*>();
        seen.push_back(std::to_string(edit->isReadOnly()));
        seen.push_back(std::to_string(
            popup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok) == nullptr));
        popup->close();
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "Alfa …", "Alfa\nsegunda linha", "Ação é assim",
                                            "1", "1"}));
  EXPECT_EQ(started, std::vector<std::string>{"2"});
  form->data.First();
  EXPECT_EQ(form->data.FieldByName("NOME").AsString(), "Ação é assim");
  form->Free();
}

// A check-box column shows a box per record, ticked for its checked value,
// and a person's click on a box toggles the record's value; a read-only one
// shows the box only.
TEST_F(ViewTest, AGridPackCheckBoxColumnShowsBoxesThatAClickToggles) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  form->Nome->Properties().SetKind(vcl::TcxEditKind::CheckBox);
  form->Nome->Properties().SetValueChecked("Beta");
  form->Nome->Properties().SetValueUnchecked("Alfa");
  std::vector<std::string> seen;
  auto cells = [&](QWidget* w) {
    QTableWidget* table = w->findChildren<QTableWidget*>().front();
    std::string row;
    for (int r = 0; r < 2; ++r) {
      QTableWidgetItem* item = table->item(r, 1);
      row += "[" + item->text().toStdString() + "]" +
             std::to_string(item->data(Qt::CheckStateRole).toInt()) +
             ((item->flags() & Qt::ItemIsUserCheckable) ? "c" : "") +
             ((item->flags() & Qt::ItemIsEditable) ? "e" : "") + ";";
    }
    return row;
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        seen.push_back(cells(w));
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        table->item(0, 1)->setCheckState(Qt::Checked);  // the person's click on the box
      })
      .Then([&](QWidget* w) {
        if (form->View->DataSet()->State() != db::dsBrowse) return false;
        form->data.First();
        if (form->data.FieldByName("NOME").AsString() != "Beta") return false;
        form->Nome->Properties().SetReadOnly(true);
        emit w->findChildren<QTableWidget*>().front()->cellClicked(1, 0);  // shown anew
        return true;
      })
      .Then([&](QWidget* w) {
        const std::string now = cells(w);
        if (now == seen.front()) return false;
        seen.push_back(now);
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"[]0c;[]2c;", "[]2;[]2;"}));
  form->Free();
}

// A data grid whose second column is a read-only pop-up memo, 140 pixels.
class DataGridForm : public vcl::TForm {
 public:
  DataGridForm() {
    FillCodes(data, "PRODUTOS", 60, {{1, "Alcatra\nPicanha"}, {2, "Fraldinha, Cupim"}});
    source.SetDataSet(&data);
    Grid = Create<vcl::TDBGrid>(*this, "G");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::TAlign::alClient);
    Grid->Columns().Add("CODIGO");
    vcl::TColumn& produtos = Grid->Columns().Add("PRODUTOS");
    produtos.SetReadOnly(true);
    produtos.SetPopupMemo(true);
    produtos.SetPopupHeight(140);
    Grid->SetDataSource(&source);
  }
  db::TClientDataSet data;
  db::TDataSource source;
  vcl::TDBGrid* Grid;
};

TEST_F(ViewTest, ADataGridMemoShowsItsFirstLineAndItsPopupOnASecondClickOrF2) {
  DataGridForm* form = Create<DataGridForm>(vcl::Application(), "F_Lista");
  std::vector<std::string> seen;
  auto popup_of = [](QWidget* w) { return w->findChild<QFrame*>("memo_popup"); };
  // What an open pop-up shows: its text, height, read-only and OK buttons.
  auto read = [&](QFrame* popup) {
    auto* edit = popup->findChild<QPlainTextEdit*>();
    seen.push_back(edit->toPlainText().toStdString() + "|" + std::to_string(popup->height()) + "|" +
                   std::to_string(edit->isReadOnly()) + "|" +
                   std::to_string(popup->findChild<QDialogButtonBox*>()->button(
                                      QDialogButtonBox::Ok) != nullptr));
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        QTableWidget* table = w->findChild<QTableWidget*>();
        seen.push_back(table->item(0, 1)->text().toStdString());
        seen.push_back(table->item(1, 1)->text().toStdString());
        // The first click selects the memo's cell, the second opens it.
        emit table->cellClicked(0, 1);
      })
      .Then([&](QWidget* w) {
        if (popup_of(w) != nullptr) return false;
        emit w->findChild<QTableWidget*>()->cellClicked(0, 1);
        return true;
      })
      .Then([&](QWidget* w) {
        QFrame* popup = popup_of(w);
        if (popup == nullptr || !popup->isVisible()) return false;
        read(popup);
        popup->close();
        return true;
      })
      .Then([&](QWidget* w) {
        if (popup_of(w) != nullptr) return false;  // the first one is gone
        QTableWidget* table = w->findChild<QTableWidget*>();
        table->setFocus();
        Person::Key(w, Qt::Key_F2);
        return true;
      })
      .Then([&](QWidget* w) {
        QFrame* popup = popup_of(w);
        if (popup == nullptr || !popup->isVisible()) return false;
        read(popup);
        popup->close();
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Alcatra …", "Fraldinha, Cupim", "Alcatra\nPicanha|140|1|0",
                                      "Alcatra\nPicanha|140|1|0"}));
  EXPECT_EQ(form->data.FieldByName("PRODUTOS").AsString(), "Alcatra\nPicanha");
  form->Free();
}

// A data grid over 3 000 records reads the records of the rows on show
// (and of the first rows its columns are fitted to), and those it is
// scrolled to: the codes read are counted through the field's OnGetText
// handler, which runs for each record read.
TEST_F(ViewTest, ADataGridReadsTheRowsOnShowAndThoseItIsScrolledTo) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  DataGridForm* form = Create<DataGridForm>(vcl::Application(), "F_Lista");
  db::TClientDataSet& data = form->data;
  AppendCuts(data, "PRODUTOS", 3, 3000);
  std::set<int> lidos;
  data.FieldByName("CODIGO").OnGetText = [&](db::TField& f, std::string& text, bool) {
    lidos.insert(f.AsInteger());
    text = f.AsString();
  };
  std::size_t primeiros = 0;
  std::string ultimo;
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        QTableWidget* table = w->findChild<QTableWidget*>();
        EXPECT_EQ(table->rowCount(), 3000);
        primeiros = lidos.size();
        // The scroll bar's handle dragged past its end, as a mouse does.
        QScrollBar* bar = table->verticalScrollBar();
        const QPoint handle = ThumbOf(bar).center();
        Person::XDrag(bar, handle, QPoint(handle.x(), bar->height() + 60));
      })
      .Then([&](QWidget* w) {
        QTableWidget* table = w->findChild<QTableWidget*>();
        QTableWidgetItem* item = table->item(2999, 0);
        if (item == nullptr) return false;
        ultimo = item->text().toStdString();
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_GE(primeiros, 50u) << "the first rows, which the widths are fitted to";
  EXPECT_LT(primeiros, 300u);
  EXPECT_EQ(ultimo, "3000");
  EXPECT_TRUE(lidos.count(3000));
  EXPECT_LT(lidos.size(), 600u) << "not every record";
  form->Free();
}

// An in-memory dataset whose CODIGO field notes each code it formats: the
// records a grid reads (their display texts).
class CountedCodes : public db::TClientDataSet {
 public:
  std::set<std::int64_t> read;

 protected:
  std::unique_ptr<db::TField> CreateField(const db::TFieldDef& def) override {
    if (def.name != "CODIGO") return db::TClientDataSet::CreateField(def);
    class Counted : public db::TIntegerField {
     public:
      explicit Counted(std::set<std::int64_t>& read) : read_(read) {}
      std::string FormatValue(const db::Variant& stored) const override {
        read_.insert(static_cast<std::int64_t>(stored.AsDouble()));
        return db::TIntegerField::FormatValue(stored);
      }

     private:
      std::set<std::int64_t>& read_;
    };
    return std::make_unique<Counted>(read);
  }
};

// A grid-pack list of 3 000 codes and names, without footer or sort.
class CountedGridForm : public vcl::TForm {
 public:
  CountedGridForm() {
    data.FieldDefs().Add("CODIGO", db::ftInteger, 0);
    data.FieldDefs().Add("NOME", db::ftString, 30);
    data.CreateDataSet();
    AppendCuts(data, "NOME", 1, 3000);
    data.read.clear();
    source.SetDataSet(&data);
    Grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::TAlign::alClient);
    View = Create<vcl::TcxGridDBTableView>(*this, "cxGridTV");
    View->SetDataSource(&source);
    vcl::TcxGridDBColumn* codigo = View->CreateColumn("Codigo");
    codigo->SetFieldName("CODIGO");
    codigo->SetEditing(false);
    View->CreateColumn("Nome")->SetFieldName("NOME");
    Grid->Levels().Add().SetGridView(View);
  }
  CountedCodes data;
  db::TDataSource source;
  vcl::TcxGrid* Grid;
  vcl::TcxGridDBTableView* View;
};

// A grid-pack grid over 3 000 records reads, at its sync and after a
// person's click on a row, the records of the rows on show (and of the
// first rows its columns are fitted to), not all of them; scrolled to its
// end, it reads the last ones. The bound is taken from the table's rows in
// view.
TEST_F(ViewTest, AGridPackGridReadsTheRowsOnShowAtASyncAndAClick) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  CountedGridForm* form = Create<CountedGridForm>(vcl::Application(), "F_Grade");
  std::set<std::int64_t>& lidos = form->data.read;
  // The rows a sync may read: the first ones the widths are fitted to, or
  // those in view and the one after them, whichever reach further.
  auto bound = [](QTableWidget* table) {
    const int last = table->rowAt(table->viewport()->height() - 1);
    return static_cast<std::size_t>(std::max(view::detail::kRowsMeasured, last + 2));
  };
  std::size_t na_sincronia = 0, no_clique = 0, limite = 0;
  std::string clicado, ultimo;
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        EXPECT_EQ(table->rowCount(), 3000);
        na_sincronia = lidos.size();
        limite = bound(table);
        // A click on the third row's name.
        lidos.clear();
        Person::XClick(table->viewport(), table->visualItemRect(table->item(2, 1)).center());
      })
      .Then([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        if (form->View->FocusedRecordIndex() != 2) return false;
        no_clique = lidos.size();
        clicado = table->item(2, 0)->text().toStdString();
        table->scrollToBottom();
        return true;
      })
      .Then([&](QWidget* w) {
        QTableWidget* table = w->findChildren<QTableWidget*>().front();
        QTableWidgetItem* item = table->item(2999, 0);
        if (item == nullptr) return false;
        ultimo = item->text().toStdString();
        w->close();
        return true;
      });
  form->ShowModal();
  EXPECT_GE(na_sincronia, static_cast<std::size_t>(view::detail::kRowsMeasured));
  EXPECT_LE(na_sincronia, limite) << "the rows on show, not every record";
  EXPECT_LE(no_clique, limite) << "a click reads the rows on show again at most";
  EXPECT_EQ(clicado, "3");
  EXPECT_EQ(ultimo, "3000");
  EXPECT_TRUE(lidos.count(3000));
  EXPECT_LT(lidos.size(), 3000u);
  form->Free();
}

// Orders and their items: a master level with a detail level under it.
class MasterDetailForm : public vcl::TForm {
 public:
  MasterDetailForm() {
    auto fill = [](db::TClientDataSet& data, const char* key, const char* text,
                   std::vector<std::pair<int, const char*>> rows) {
      data.FieldDefs().Add(key, db::ftInteger, 0);
      data.FieldDefs().Add(text, db::ftString, 20);
      data.CreateDataSet();
      for (auto [k, t] : rows) {
        data.Append();
        data.FieldByName(key).SetAsInteger(k);
        data.FieldByName(text).SetAsString(t);
        data.Post();
      }
      data.First();
    };
    fill(orders, "ID", "CLIENTE", {{1, "Alfa"}, {2, "Beta"}});
    fill(items, "ID_PEDIDO", "ITEM", {{1, "a1"}, {2, "b1"}, {1, "a2"}});
    order_source.SetDataSet(&orders);
    item_source.SetDataSet(&items);
    Grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::TAlign::alClient);
    Orders = Create<vcl::TcxGridDBTableView>(*this, "TVPedido");
    Orders->SetDataSource(&order_source);
    for (const char* field : {"ID", "CLIENTE"}) Orders->CreateColumn()->SetFieldName(field);
    Items = Create<vcl::TcxGridDBTableView>(*this, "TVItem");
    Items->SetDataSource(&item_source);
    for (const char* field : {"ITEM", "ID_PEDIDO"}) Items->CreateColumn()->SetFieldName(field);
    Items->SetMasterKeyFieldNames("ID");
    Items->SetDetailKeyFieldNames("ID_PEDIDO");
    vcl::TcxGridLevel& level = Grid->Levels().Add();
    level.SetGridView(Orders);
    level.Add().SetGridView(Items);
  }
  db::TClientDataSet orders, items;
  db::TDataSource order_source, item_source;
  vcl::TcxGrid* Grid;
  vcl::TcxGridDBTableView* Orders;
  vcl::TcxGridDBTableView* Items;
};

// The rows of a table widget as "cell|cell;...", the current row marked '*'.
std::string TableRows(QTableWidget* table) {
  std::string out;
  for (int r = 0; r < table->rowCount(); ++r) {
    if (r == table->currentRow()) out += '*';
    for (int c = 0; c < table->columnCount(); ++c)
      out += (c ? "|" : "") + (table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
    out += ';';
  }
  return out;
}

TEST_F(ViewTest, ADetailLevelShowsItsRowsUnderTheFocusedMasterRow) {
  MasterDetailForm* form = Create<MasterDetailForm>(vcl::Application(), "F_Pedidos");
  std::vector<std::string> seen;
  Person person(driver_);
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  person
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        emit table(w)->cellClicked(1, 2);  // Beta
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        emit table(w)->cellClicked(1, 0);  // its expand button
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        Person::Shot(w, "grid_pack_detail");
        emit table(w)->cellClicked(3, 1);  // b1, one cell in
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        w->close();
      });
  form->ShowModal();
  // The detail is a column wider than its master: no master row keeps a
  // detail's text in it.
  EXPECT_EQ(seen, (std::vector<std::string>{"*+|1|Alfa;+|2|Beta;", "+|1|Alfa;*+|2|Beta;",
                                            "+|1|Alfa;*-|2|Beta;|ITEM|ID_PEDIDO;|b1|2;",
                                            "+|1|Alfa;-|2|Beta;|ITEM|ID_PEDIDO;*|b1|2;"}));
  EXPECT_EQ(form->Grid->FocusedView(), form->Items);
  EXPECT_EQ(form->items.FieldByName("ITEM").AsString(), "b1");
  form->Free();
}

TEST_F(ViewTest, AClickOnTheCaptionsOfAnEmptyDetailLevelMovesTheFocusIntoIt) {
  // The place a first detail row is added from ("Inclui Item" acts on the
  // focused level).
  MasterDetailForm* form = Create<MasterDetailForm>(vcl::Application(), "F_Pedidos");
  form->items.EmptyDataSet();
  std::vector<std::string> seen;
  Person person(driver_);
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  person
      .Do([&](QWidget* w) {
        emit table(w)->cellClicked(0, 0);  // Alfa's expand button
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        EXPECT_EQ(form->Grid->FocusedView(), form->Orders);
        emit table(w)->cellClicked(1, 2);  // the detail's captions
      })
      .Do([&](QWidget* w) {
        EXPECT_EQ(form->Grid->FocusedView(), form->Items);
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"*-|1|Alfa;|ITEM|ID_PEDIDO;+|2|Beta;"}));
  EXPECT_EQ(form->Grid->FocusedView(), form->Items);
  form->Free();
}

// The x-range on screen of a table's columns [first, first + span), and of a
// widget.
std::pair<int, int> ColumnsOnScreen(QTableWidget* table, int first, int span) {
  QHeaderView* header = table->horizontalHeader();
  const int left = header->mapToGlobal(QPoint(header->sectionViewportPosition(first), 0)).x();
  int width = 0;
  for (int c = first; c < first + span; ++c) width += header->sectionSize(c);
  return {left, left + width};
}
std::pair<int, int> OnScreen(QWidget* widget) {
  const int left = widget->mapToGlobal(QPoint(0, 0)).x();
  return {left, left + widget->width()};
}

// The band captions stand over their columns, above the column captions,
// and the footer's sum under its column, also once a person scrolled the
// grid sideways with the mouse (its columns wider than the screen).
TEST_F(ViewTest, ABandedViewShowsItsBandCaptionsOverTheirColumnsAndItsFooterUnderThem) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  // A banded view over the same rows: "Nome" twice in the first band,
  // "Código" twice in the second, a third band without columns on show
  // (four columns, each as wide as the view lets one be: wider than the
  // screen together).
  auto* banded = Create<vcl::TcxGridDBBandedTableView>(*form, "cxGridBTV");
  banded->SetDataSource(&form->source);
  banded->AddBand("Pessoa");
  banded->AddBand("Chave");
  banded->AddBand("Vazia");
  int n = 0;
  vcl::TcxGridDBColumn* codigo = nullptr;
  for (auto [field, band] : {std::pair{"CODIGO", 1}, std::pair{"NOME", 0}, std::pair{"NOME", 0},
                             std::pair{"CODIGO", 1}}) {
    vcl::TcxGridDBColumn* col =
        banded->CreateColumn(std::string("B") + field + std::to_string(++n));
    col->SetFieldName(field);
    col->SetBandIndex(band);
    col->SetWidth(600);
    if (codigo == nullptr) codigo = col;
  }
  banded->OptionsData().footer = true;
  banded->FooterSummaryItems().push_back({codigo, vcl::TcxSummaryKind::skSum, "0"});
  form->Grid->Levels().Items(0).SetGridView(banded);
  std::string rows;
  std::vector<std::string> seen;
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  // Where the band captions and the footer's sum stand against the columns.
  auto check = [&](QWidget* w, const char* when) {
    QTableWidget* t = table(w);
    const auto bands = w->findChild<QWidget*>("bands")->findChildren<QLabel*>("cell");
    std::string texts;
    for (QLabel* band : bands) {
      texts += band->text().toStdString() + ";";
      const int first = band->property("column").toInt();
      const int span = 2;
      EXPECT_EQ(OnScreen(band), ColumnsOnScreen(t, first, span)) << when << " " << texts;
      EXPECT_LE(band->mapToGlobal(QPoint(0, band->height())).y(),
                t->horizontalHeader()->mapToGlobal(QPoint(0, 0)).y())
          << when;
    }
    seen.push_back(texts);
    QLabel* sum = nullptr;
    for (QLabel* cell : w->findChild<QWidget*>("footer")->findChildren<QLabel*>("cell"))
      if (!cell->text().isEmpty()) sum = cell;
    ASSERT_NE(sum, nullptr);
    seen.push_back(sum->text().toStdString());
    EXPECT_EQ(OnScreen(sum), ColumnsOnScreen(t, sum->property("column").toInt(), 1)) << when;
  };
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        rows = TableRows(table(w));
        check(w, "at first");
        Person::Shot(w, "grid_pack_bands");
        // A click on the scrollbar's track, right of its thumb: a page on.
        QScrollBar* bar = table(w)->horizontalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        Person::XClick(bar, QPoint(bar->width() - 30, bar->height() / 2));
      })
      .Then([&](QWidget* w) {
        if (table(w)->horizontalScrollBar()->value() == 0) return false;
        check(w, "scrolled");
        w->close();
        return true;
      });
  form->ShowModal();
  // The columns band by band.
  EXPECT_EQ(rows, "*Alfa|Alfa|1|1;Beta|Beta|2|2;");
  EXPECT_EQ(seen, (std::vector<std::string>{"Pessoa;Chave;", "3", "Pessoa;Chave;", "3"}));
  form->Free();
}

// A band's caption wider than its columns widens them: the caption is read
// whole, over its columns still.
TEST_F(ViewTest, ABandCaptionWiderThanItsColumnsWidensThem) {
  GridForm* form = Create<GridForm>(vcl::Application(), "F_Grade");
  auto* banded = Create<vcl::TcxGridDBBandedTableView>(*form, "cxGridBTV");
  banded->SetDataSource(&form->source);
  banded->AddBand("Código do Cliente na Exportação");
  banded->AddBand("Pessoa");
  int n = 0;
  for (auto [field, band] : {std::pair{"CODIGO", 0}, std::pair{"NOME", 1}}) {
    vcl::TcxGridDBColumn* col =
        banded->CreateColumn(std::string("B") + field + std::to_string(++n));
    col->SetFieldName(field);
    col->SetBandIndex(band);
    col->SetWidth(30);
  }
  form->Grid->Levels().Items(0).SetGridView(banded);
  std::vector<std::string> cut;
  Person person(driver_);
  person.Do([&](QWidget* w) {
    QTableWidget* t = w->findChildren<QTableWidget*>().front();
    for (QLabel* band : w->findChild<QWidget*>("bands")->findChildren<QLabel*>("cell")) {
      const int need = band->fontMetrics().horizontalAdvance(band->text()) +
                       2 * (band->frameWidth() + band->margin());
      if (band->width() < need) cut.push_back(band->text().toStdString());
      const int first = band->property("column").toInt();
      EXPECT_EQ(OnScreen(band), ColumnsOnScreen(t, first, 1)) << band->text().toStdString();
    }
    w->close();
  });
  form->ShowModal();
  EXPECT_EQ(cut, std::vector<std::string>{});
  form->Free();
}

// Invoices, their containers and the containers' products: three levels.
class ThreeLevelForm : public vcl::TForm {
 public:
  ThreeLevelForm() {
    auto fill = [](db::TClientDataSet& data, std::vector<const char*> fields,
                   std::vector<std::vector<const char*>> rows) {
      for (const char* field : fields) data.FieldDefs().Add(field, db::ftString, 10);
      data.CreateDataSet();
      for (const auto& row : rows) {
        data.Append();
        for (std::size_t f = 0; f < fields.size(); ++f)
          data.FieldByName(fields[f]).SetAsString(row[f]);
        data.Post();
      }
      data.First();
    };
    fill(invoices, {"ID", "NUMERO"}, {{"1", "INV-1"}, {"2", "INV-2"}});
    fill(containers, {"ID", "ID_INVOICE", "NUMERO"},
         {{"10", "1", "MSKU1"}, {"11", "1", "MSKU2"}, {"12", "2", "TGHU3"}});
    fill(products, {"ID_CONTAINER", "PRODUTO"},
         {{"10", "Picanha"}, {"12", "Cupim"}, {"10", "Alcatra"}});
    Grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::TAlign::alClient);
    vcl::TcxGridLevel* level = &Grid->Levels().Add();
    vcl::TcxGridDBTableView* master = nullptr;
    for (auto [view, source, data, field, caption] :
         {std::tuple{&Invoices, &invoice_source, &invoices, "NUMERO", "Invoice"},
          std::tuple{&Containers, &container_source, &containers, "NUMERO", "Container"},
          std::tuple{&Products, &product_source, &products, "PRODUTO", "Produto"}}) {
      source->SetDataSet(data);
      *view = Create<vcl::TcxGridDBTableView>(*this, std::string("TV") + caption);
      (*view)->SetDataSource(source);
      vcl::TcxGridDBColumn* column = (*view)->CreateColumn();
      column->SetFieldName(field);
      column->SetCaption(caption);
      if (master != nullptr) {
        (*view)->SetMasterKeyFieldNames("ID");
        (*view)->SetDetailKeyFieldNames(master == Invoices ? "ID_INVOICE" : "ID_CONTAINER");
        level = &level->Add();
      }
      level->SetGridView(*view);
      master = *view;
    }
  }
  db::TClientDataSet invoices, containers, products;
  db::TDataSource invoice_source, container_source, product_source;
  vcl::TcxGrid* Grid;
  vcl::TcxGridDBTableView* Invoices = nullptr;
  vcl::TcxGridDBTableView* Containers = nullptr;
  vcl::TcxGridDBTableView* Products = nullptr;
};

TEST_F(ViewTest, AThreeLevelGridExpandsAndCollapsesByMouseAndByLeftAndRight) {
  ThreeLevelForm* form = Create<ThreeLevelForm>(vcl::Application(), "F_Invoices");
  std::vector<std::string> seen;
  Person person(driver_);
  auto table = [](QWidget* w) { return w->findChildren<QTableWidget*>().front(); };
  person
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        table(w)->setFocus();
        Person::Key(w, Qt::Key_Right);  // the focused invoice opens
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        emit table(w)->cellClicked(2, 1);  // the button of MSKU1
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        Person::Shot(w, "grid_pack_three_levels");
        Person::Key(w, Qt::Key_Left);  // the focused container closes
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        emit table(w)->cellClicked(0, 0);  // the button of INV-1
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        emit table(w)->cellClicked(1, 0);  // the button of INV-2: it opens in its place
      })
      .Do([&](QWidget* w) {
        seen.push_back(TableRows(table(w)));
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "*+|INV-1;+|INV-2;",
                      "*-|INV-1|;||Container;|+|MSKU1;|+|MSKU2;+|INV-2|;",
                      "-|INV-1|;||Container;*|-|MSKU1;||Produto;||Picanha;||Alcatra;|+|MSKU2;+|"
                      "INV-2|;",
                      "-|INV-1|;||Container;*|+|MSKU1;|+|MSKU2;+|INV-2|;",
                      "*+|INV-1;+|INV-2;",
                      "+|INV-1|;*-|INV-2|;||Container;|+|TGHU3;",
                  }));
  EXPECT_EQ(form->invoices.FieldByName("NUMERO").AsString(), "INV-2");
  form->Free();
}

// A control grid of two rows on show over three records, under the labels
// that caption its columns.
class ControlGridForm : public vcl::TForm {
 public:
  ControlGridForm() {
    data.FieldDefs().Add("CODIGO", db::ftString, 4);
    data.FieldDefs().Add("NOME", db::ftString, 30);
    data.CreateDataSet();
    for (auto [codigo, nome] :
         {std::pair{"1", "Alfa"}, std::pair{"2", "Beta"}, std::pair{"3", "Gama"}}) {
      data.Append();
      data.FieldByName("CODIGO").SetAsString(codigo);
      data.FieldByName("NOME").SetAsString(nome);
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
    for (auto [name, caption] : {std::pair{"L_Codigo", "Código"}, std::pair{"L_Nome", "Nome"}}) {
      auto* label = Create<vcl::TLabel>(*this, name);
      label->SetParent(this);
      label->SetCaption(caption);
    }
    Grid = Create<vcl::TDBCtrlGrid>(*this, "CG");
    Grid->SetParent(this);
    Grid->SetRowCount(2);
    Grid->SetDataSource(&source);
    for (const char* field : {"CODIGO", "NOME"}) {
      auto* edit = Create<vcl::TDBEdit>(*this, std::string("E_") + field);
      edit->SetParent(Grid->Panel());
      edit->SetDataSource(&source);
      edit->SetDataField(field);
    }
  }
  db::TClientDataSet data;
  db::TDataSource source;
  vcl::TDBCtrlGrid* Grid;
};

// The rows on show of a control grid's widget, as "cell|cell;" per row; the
// row of the current record (the panel's own controls) starts with '*'.
std::string ControlGridRows(QWidget* window) {
  QWidget* frame = Person::Find(window, "CG");
  auto* cells = frame != nullptr ? qobject_cast<QGridLayout*>(frame->layout()) : nullptr;
  if (cells == nullptr) return "(no grid)";
  std::map<std::pair<int, int>, QLineEdit*> at;
  for (int i = 0; i < cells->count(); ++i) {
    auto* edit = qobject_cast<QLineEdit*>(cells->itemAt(i)->widget());
    if (edit == nullptr || edit->isHidden()) continue;
    int row = 0, column = 0, rows = 0, columns = 0;
    cells->getItemPosition(i, &row, &column, &rows, &columns);
    at[{row, column}] = edit;
  }
  std::string out;
  for (int row = 1; at.count({row, 0}); ++row) {
    if (!at[{row, 0}]->objectName().isEmpty()) out += '*';
    for (int column = 0; at.count({row, column}); ++column)
      out += (column ? "|" : "") + at[{row, column}]->text().toStdString();
    out += ';';
  }
  return out;
}

TEST_F(ViewTest, AControlGridShowsARowPerRecordUnderItsColumnCaptions) {
  ControlGridForm* form = Create<ControlGridForm>(vcl::Application(), "F_Criterios");
  std::vector<std::string> seen;
  Person person(driver_);
  person
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        // Each caption stands over its column.
        for (auto [label, edit] :
             {std::pair{"L_Codigo", "E_CODIGO"}, std::pair{"L_Nome", "E_NOME"}}) {
          QWidget* caption = Person::Find(w, label);
          QWidget* field = Person::Find(w, edit);
          EXPECT_EQ(caption->mapTo(w, QPoint(0, 0)).x(), field->mapTo(w, QPoint(0, 0)).x())
              << label;
          EXPECT_LT(caption->mapTo(w, QPoint(0, 0)).y(), field->mapTo(w, QPoint(0, 0)).y())
              << label;
        }
        // A press on the second row makes its record current.
        QWidget* cell = nullptr;
        for (auto* edit : Person::Find(w, "CG")->findChildren<QLineEdit*>()) {
          if (edit->objectName().isEmpty() && edit->isVisible() && edit->text() == "Beta")
            cell = edit;
        }
        ASSERT_NE(cell, nullptr);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &press);
      })
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        seen.push_back(w->focusWidget() != nullptr ? w->focusWidget()->objectName().toStdString()
                                                   : "");
        Person::Type(w, "x");  // the focus selected the text: typing replaces it
      })
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        // The bar's step down moves to the next record (posting the edit); the
        // rows scroll to keep it on show.
        Person::Find(w, "CG")->findChild<QScrollBar*>()->setValue(1);
      })
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        Person::Shot(w, "control_grid");
        // A step up moves back one record; the rows stay, as it is on show.
        Person::Find(w, "CG")->findChild<QScrollBar*>()->setValue(0);
      })
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        Person::Key(w, Qt::Key_Insert);  // the grid has the focus: a new record in the row
      })
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        // A press on the row below: the untouched new record goes, and the
        // record pressed (not the one after it) becomes current.
        for (auto* edit : Person::Find(w, "CG")->findChildren<QLineEdit*>()) {
          if (edit->objectName().isEmpty() && edit->isVisible() && edit->text() == "x") {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &press);
          }
        }
      })
      .Do([&](QWidget* w) {
        seen.push_back(ControlGridRows(w));
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"*1|Alfa;2|Beta;", "1|Alfa;*2|Beta;", "E_NOME",
                                            "1|Alfa;*2|x;", "2|x;*3|Gama;", "*2|x;3|Gama;",
                                            "*|;2|x;", "1|Alfa;*2|x;"}));
  EXPECT_EQ(form->data.RecordCount(), 3);
  form->Free();
}

TEST_F(ViewTest, TheViewsClockFiresTheFormsTimers) {
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Relogio");
  auto* timer = Create<vcl::TTimer>(*form, "Timer1");
  timer->SetInterval(10);
  int ticks = 0;
  timer->OnTimer = [&](vcl::TObject*) {
    if (++ticks == 3) form->SetModalResult(vcl::mrOk);
  };
  EXPECT_EQ(form->ShowModal(), vcl::mrOk);  // nobody touches the window
  EXPECT_EQ(ticks, 3);
  form->Free();
}

TEST_F(ViewTest, AFormShownWithoutShowModalHasAWindowUntilItCloses) {
  // A modal form closed first: its window is kept for the next form, which
  // must not inherit its modality or its controls.
  {
    vcl::TForm* modal = LongForm();
    Person person(driver_);
    person.Do([](QWidget* w) { w->close(); });
    modal->ShowModal();
    modal->Free();
  }
  RecordForm* form = Create<RecordForm>(vcl::Application(), "F_Cliente");
  int clicks = 0;
  form->OK->SetModalResult(vcl::mrNone);
  form->OK->OnClick = [&](vcl::TObject*) {
    ++clicks;
    form->Close();
  };
  form->Code->SetText("7");
  form->Show();
  FormWindow* window = driver_.WindowOf(*form);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Window()->isVisible());
  EXPECT_EQ(window->Window()->windowModality(), Qt::NonModal);
  EXPECT_EQ(window->Window()->findChild<QGroupBox*>(), nullptr);
  EXPECT_EQ(window->Window()->windowTitle(), "Cliente");
  EXPECT_EQ(qobject_cast<QLineEdit*>(window->WidgetNamed("E_Codigo"))->text(), "7");
  qobject_cast<QPushButton*>(window->WidgetNamed("B_OK"))->click();
  for (int i = 0; i < 200 && driver_.WindowOf(*form) != nullptr; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(driver_.WindowOf(*form), nullptr);
  form->Free();
}

// A window opened, and grown to the column of fields made once it was on
// show, while its window manager is busy for longer than a moment (a loaded
// desktop). Let go, the window manager answers first with the size the
// window was mapped at; the grid's tab is picked as that answer comes
// (asking for more width). The window ends as tall as it opened and wider,
// its frame on the screen, not at the height it was mapped at. A person's
// own resize after that stays. (A window manager may take in the window's
// requests at once as it frames it, the window system then telling nothing
// of the size it was mapped at: the tab is picked once it is framed.)
TEST_F(ViewTest, AWindowGrowsWhileItsWindowManagerIsBusyToTheSizeItAskedFor) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  if (!Person::WindowManager()) GTEST_SKIP() << "no window manager to be busy";
  // On show a tall column of fields, the grid's tab picked later.
  auto* form = Create<ProductionTabForm>(vcl::Application(), "F_Ordem", 4);
  for (int i = 0; i < 16; ++i) {
    auto* edit = Create<vcl::TEdit>(*form, "E_Campo" + std::to_string(i));
    edit->SetParent(form->Pages->Pages(0));
    edit->SetAlign(vcl::TAlign::alTop);
  }
  form->Pages->SetActivePageIndex(0);
  // A window made anew, mapped at the size of a window not yet sized (not
  // one the forms before left, at theirs).
  ReleaseSpareWindows();
  // Sees the window manager's first answer: a size the view did not ask for.
  class MappedSize : public QObject {
   public:
    explicit MappedSize(std::function<void()> then) : then_(std::move(then)) {}
    QSize asked;
    bool seen = false;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Resize || watched->objectName() != "F_Ordem" ||
          !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
        return false;
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      if (!event->spontaneous()) {
        asked = size;
      } else if (size != asked && !seen) {
        seen = true;
        QTimer::singleShot(0, this, then_);
      }
      return false;
    }

   private:
    std::function<void()> then_;
  };
  bool picked = false;
  auto pick = [&] {
    if (picked) return;
    picked = true;
    form->Pages->SetActivePageIndex(1);
    driver_.Current()->Sync();
  };
  MappedSize mapped_size(pick);
  QApplication::instance()->installEventFilter(&mapped_size);
  QElapsedTimer since;
  QSize opened;
  Person person(driver_);
  person
      .Then([&](QWidget* w) {
        if (!since.isValid()) since.start();
        if (since.elapsed() < 1500) return false;
        opened = w->size();
        Person::WindowManagerBusy(false);
        return true;
      })
      .Do([&](QWidget* w) {
        Person::Settle(w, false);
        if (!mapped_size.seen) {
          std::cout << "(the window manager framed the window at the size asked for)\n";
          pick();
        }
        Person::Wait(1000);
        const QRect room = w->screen()->availableGeometry();
        EXPECT_GT(opened.height(), 300);
        EXPECT_GT(w->width(), opened.width()) << "as wide as the grid's tab";
        EXPECT_EQ(w->height(), opened.height()) << "as tall as it opened";
        EXPECT_TRUE(room.contains(w->frameGeometry()))
            << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
            << w->frameGeometry().width() << "x" << w->frameGeometry().height();
        const QSize own = w->size() - QSize(40, 30);
        mapped_size.seen = true;  // the person's resize picks no tab
        Person::X("windowsize --sync " + std::to_string(w->winId()) + " " +
                  std::to_string(own.width()) + " " + std::to_string(own.height()));
        Person::Wait(600);
        EXPECT_EQ(w->size(), own) << "the person's own size";
        w->close();
      });
  Person::WindowManagerBusy(true);
  form->ShowModal();
  Person::WindowManagerBusy(false);
  QApplication::instance()->removeEventFilter(&mapped_size);
  form->Free();
}

// Without a window manager nothing answers a window's requests late: the
// place and size it opened at are held only a moment, and a person's own
// resize and move a while after it opened (sooner than a window manager
// busy elsewhere is waited for) stay.
TEST_F(ViewTest, AWindowWithoutAWindowManagerTakesAPersonsSizeAndPlaceAMomentAfterItOpened) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  if (Person::WindowManager()) GTEST_SKIP() << "without a window manager";
  vcl::TForm* form = Create<vcl::TForm>(vcl::Application(), "F_Dialogo");
  form->SetCaption("Dialogo");
  TopButton(*form, "B_Sair", "&Sair");
  QElapsedTimer since;
  QRect own;
  Person person(driver_);
  person
      .Then([&](QWidget* w) {
        if (!since.isValid()) since.start();
        if (since.elapsed() < 1500) return false;
        own = QRect(w->pos() + QPoint(37, 23), w->size() + QSize(60, 40));
        const std::string id = std::to_string(w->winId());
        Person::X("windowsize --sync " + id + " " + std::to_string(own.width()) + " " +
                  std::to_string(own.height()));
        Person::X("windowmove --sync " + id + " " + std::to_string(own.x()) + " " +
                  std::to_string(own.y()));
        since.restart();
        return true;
      })
      .Then([&](QWidget* w) {
        if (since.elapsed() < 600) return false;
        EXPECT_EQ(w->geometry(), own)
            << w->x() << "," << w->y() << " " << w->width() << "x" << w->height();
        w->close();
        return true;
      });
  form->ShowModal();
  form->Free();
}

}  // namespace
}  // namespace view::testing

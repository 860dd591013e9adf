// The layout of record forms as a person sees them on the screen: a field's
// caption, the field, its search button and its description on one row,
// aligned in columns; buttons without captions show a picture, never their
// component's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <string>
#include <tuple>

#include "person.h"
#include "vcl/comctrls.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace view::testing {
namespace {

using vcl::Create;

// A record form as the forms' builder makes it: caption, field and its
// description in that order, the search buttons after all of them.
class LookupForm : public vcl::TForm {
 public:
  LookupForm() {
    SetCaption("Ordem");
    auto field = [this](const char* caption, const char* name, const char* description) {
      auto* label = Create<vcl::TLabel>(*this, std::string("lb") + name);
      label->SetParent(this);
      label->SetCaption(caption);
      auto* edit = Create<vcl::TDBEdit>(*this, name);
      edit->SetParent(this);
      if (description != nullptr) {
        auto* text = Create<vcl::TDBText>(*this, std::string("dt") + name);
        text->SetParent(this);
        text->SetCaption(description);
      }
      return edit;
    };
    field("Descrição", "DBEdit1", nullptr);
    Pais = field("País", "DBEdit6", "China");
    field("Moeda", "DBEdit11", "Dólar");
    auto* user = Create<vcl::TLabel>(*this, "lbdtUsuario");
    user->SetParent(this);
    user->SetCaption("Usuário Digitação");
    auto* value = Create<vcl::TDBText>(*this, "dtUsuario");
    value->SetParent(this);
    value->SetCaption("MARIA");
    for (const char* name : {"DBEdit6", "DBEdit11"}) {
      auto* button = Create<vcl::TSpeedButton>(*this, std::string("b_") + name);
      button->SetParent(this);
      button->SetBeside(vcl::FindRequired<vcl::TControl>(*this, name));
    }
    vcl::FindRequired<vcl::TSpeedButton>(*this, "b_DBEdit11")->SetHint("Pesquisa Moeda");
  }
  vcl::TDBEdit* Pais;
};

int Middle(QWidget* w) { return w->mapTo(w->window(), w->rect().center()).y(); }
int LeftOf(QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); }

TEST(Layout, ACaptionItsFieldItsSearchButtonAndItsDescriptionShareOneRowInColumns) {
  LookupForm* form = Create<LookupForm>(vcl::Application(), "F_Ordem");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Show();
  QWidget* caption = window.WidgetNamed("lbDBEdit6");
  QWidget* edit = window.WidgetNamed("DBEdit6");
  auto* search = qobject_cast<QToolButton*>(window.WidgetNamed("b_DBEdit6"));
  QWidget* description = window.WidgetNamed("dtDBEdit6");
  ASSERT_NE(search, nullptr);
  // One row, left to right.
  for (QWidget* w : {edit, static_cast<QWidget*>(search), description}) {
    EXPECT_LE(std::abs(Middle(w) - Middle(caption)), 3) << w->objectName().toStdString();
  }
  EXPECT_LT(LeftOf(caption), LeftOf(edit));
  EXPECT_LT(LeftOf(edit) + edit->width(), LeftOf(search) + 1);
  EXPECT_LT(LeftOf(search) + search->width(), LeftOf(description) + 1);
  EXPECT_EQ(qobject_cast<QLabel*>(description)->text(), "China");
  // The fields stand in one column, the rows one under the other.
  EXPECT_EQ(LeftOf(window.WidgetNamed("DBEdit1")), LeftOf(edit));
  EXPECT_EQ(LeftOf(window.WidgetNamed("DBEdit11")), LeftOf(edit));
  EXPECT_EQ(LeftOf(window.WidgetNamed("dtDBEdit11")), LeftOf(description));
  EXPECT_GT(Middle(window.WidgetNamed("DBEdit11")), Middle(edit) + edit->height() / 2);
  // A caption that names a data text stands beside its value.
  EXPECT_LE(
      std::abs(Middle(window.WidgetNamed("dtUsuario")) - Middle(window.WidgetNamed("lbdtUsuario"))),
      3);
  EXPECT_EQ(LeftOf(window.WidgetNamed("dtUsuario")), LeftOf(edit));
  // The search buttons show a picture and their hint on their tip, never
  // their names.
  for (const char* name : {"b_DBEdit6", "b_DBEdit11"}) {
    auto* button = qobject_cast<QToolButton*>(window.WidgetNamed(name));
    EXPECT_FALSE(button->icon().isNull()) << name;
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
    EXPECT_NE(button->text().toStdString(), name);
  }
  EXPECT_EQ(window.WidgetNamed("b_DBEdit11")->toolTip(), "Pesquisa Moeda");
  // A field a person cannot type in looks so: on the window's colour.
  const QPalette style = QApplication::palette(edit);
  EXPECT_EQ(edit->palette().color(QPalette::Base), style.color(QPalette::Base));
  form->Pais->SetReadOnly(true);
  window.Sync();
  EXPECT_EQ(edit->palette().color(QPalette::Base), style.color(QPalette::Window));
  form->Pais->SetReadOnly(false);
  window.Sync();
  EXPECT_EQ(edit->palette().color(QPalette::Base), style.color(QPalette::Base));
  Person::Shot(window.Window(), "lookup_rows");
  form->Free();
}

// A panel of totals as the purchase-order detail makes it: each total's
// heading, its sign ("(+)", "(-)") when it has one, and its value.
class TotalsForm : public vcl::TForm {
 public:
  TotalsForm() {
    SetCaption("Totais");
    for (auto [name, heading, sign] :
         {std::tuple{"SubTotal", "SubTotal", ""}, std::tuple{"Frete", "Valor Frete", "(+)"},
          std::tuple{"Desconto", "Desconto", "(-)"}}) {
      auto* label = Create<vcl::TLabel>(*this, std::string("lb") + name);
      label->SetParent(this);
      label->SetCaption(heading);
      if (*sign != '\0') {
        auto* mark = Create<vcl::TLabel>(*this, std::string("lbMarca") + name);
        mark->SetParent(this);
        mark->SetCaption(sign);
      }
      auto* value = Create<vcl::TDBText>(*this, std::string("dt") + name);
      value->SetParent(this);
      value->SetCaption("1.000,00");
    }
    auto* status = Create<vcl::TLabel>(*this, "L_Status");
    status->SetParent(this);
    status->SetAlign(vcl::TAlign::alBottom);
    status->SetCaption("Página 1 de 1");
  }
};

// A total's heading, its sign and its value stand on one row, the values
// in one column; the status line under them keeps off the window's edge.
TEST(Layout, ATotalsHeadingItsSignAndItsValueShareOneRow) {
  TotalsForm* form = Create<TotalsForm>(vcl::Application(), "F_Totais");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Show();
  for (const char* name : {"SubTotal", "Frete", "Desconto"}) {
    QWidget* heading = window.WidgetNamed(std::string("lb") + name);
    QWidget* value = window.WidgetNamed(std::string("dt") + name);
    EXPECT_LE(std::abs(Middle(heading) - Middle(value)), 3) << name;
    EXPECT_LT(LeftOf(heading) + heading->width(), LeftOf(value) + 1) << name;
    EXPECT_EQ(LeftOf(value), LeftOf(window.WidgetNamed("dtSubTotal"))) << name;
    if (std::string(name) == "SubTotal") continue;
    QWidget* sign = window.WidgetNamed(std::string("lbMarca") + name);
    EXPECT_LE(std::abs(Middle(sign) - Middle(value)), 3) << name;
    EXPECT_LT(LeftOf(heading) + heading->width(), LeftOf(sign) + 1) << name;
    EXPECT_LT(LeftOf(sign) + sign->width(), LeftOf(value) + 1) << name;
  }
  EXPECT_GT(Middle(window.WidgetNamed("dtFrete")), Middle(window.WidgetNamed("dtSubTotal")) + 8);
  // A status line along the bottom keeps its text off the window's edge,
  // where the captions of the rows start.
  QWidget* status = window.WidgetNamed("L_Status");
  EXPECT_EQ(LeftOf(status) + status->contentsRect().left(),
            LeftOf(window.WidgetNamed("lbSubTotal")));
  form->Free();
}

// A long record form under a bar of buttons: more fields than the screen
// holds.
class LongRecordForm : public vcl::TForm {
 public:
  LongRecordForm() {
    SetCaption("Longo");
    // The bar as the base forms make it: a tool bar in two panels, a line
    // under it.
    auto* outer = Create<vcl::TPanel>(*this, "Bar");
    outer->SetParent(this);
    outer->SetAlign(vcl::TAlign::alTop);
    auto* inner = Create<vcl::TPanel>(*this, "BarInner");
    inner->SetParent(outer);
    inner->SetAlign(vcl::TAlign::alClient);
    auto* tools = Create<vcl::TToolBar>(*this, "Tools");
    tools->SetParent(inner);
    auto* line = Create<vcl::TBevel>(*this, "Line");
    line->SetParent(outer);
    line->SetAlign(vcl::TAlign::alBottom);
    for (const char* name : {"B_Novo", "B_Grava", "B_Sair"}) {
      auto* button = Create<vcl::TToolButton>(*this, name);
      button->SetParent(tools);
      button->SetCaption(name + 2);
    }
    for (int i = 0; i < 60; ++i) {
      auto* label = Create<vcl::TLabel>(*this, "L" + std::to_string(i));
      label->SetParent(this);
      label->SetCaption("Campo " + std::to_string(i));
      Create<vcl::TEdit>(*this, "E" + std::to_string(i))->SetParent(this);
    }
  }
};

TEST(Layout, AWindowOpensAtItsSizeWithinTheScreenCentredOnItsOwnerAndItsBarStaysInView) {
  vcl::TForm* owner_form = Create<LookupForm>(vcl::Application(), "F_Dono");
  FormWindow owner(*owner_form, [](vcl::UiAction) {});
  owner.Show();
  QApplication::setActiveWindow(owner.Window());
  vcl::TForm* form = Create<LongRecordForm>(vcl::Application(), "F_Longo");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Show();
  QWidget* w = window.Window();
  const QRect room = w->screen()->availableGeometry();
  // As tall as the screen lets it be, its middle on its owner's.
  EXPECT_EQ(w->frameGeometry().height(), room.height());
  EXPECT_LE(
      std::abs(w->frameGeometry().center().x() - owner.Window()->frameGeometry().center().x()), 2);
  // The owner, small, opened at its own size (its fields whole).
  EXPECT_LT(owner.Window()->height(), room.height() / 2);
  QWidget* bar = window.WidgetNamed("B_Grava");
  const QPoint before = bar->mapToGlobal(QPoint(0, 0));
  if (Person::Real()) {
    // The wheel turned over the fields scrolls them; the bar stays.
    QWidget* field = window.WidgetNamed("E3");
    Person::X("mousemove --sync " + Person::At(field, QPoint(4, 4)) + " click --repeat 10 5");
    auto* area = w->findChild<QScrollArea*>();
    for (int i = 0; i < 200 && area->verticalScrollBar()->value() == 0; ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
  }
  EXPECT_EQ(bar->mapToGlobal(QPoint(0, 0)), before);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GE(bar->mapTo(w, QPoint(0, 0)).y(), 0);
  form->Free();
  owner_form->Free();
}

// A record form of short fields (by their width, and a check box) among
// long ones: runs of two or more short rows stand two to a row, in columns
// that every run shares; a long field, or a short one alone between long
// ones, keeps its own row.
class ShortFieldsForm : public vcl::TForm {
 public:
  ShortFieldsForm() {
    SetCaption("Curtos");
    auto field = [this](const char* caption, const char* name, int width) {
      auto* label = Create<vcl::TLabel>(*this, std::string("lb") + name);
      label->SetParent(this);
      label->SetCaption(caption);
      auto* edit = Create<vcl::TEdit>(*this, name);
      edit->SetParent(this);
      edit->SetWidth(width);
    };
    field("Código", "E_Codigo", 80);
    field("Série", "E_Serie", 60);
    field("Nome do cliente", "E_Nome", 0);
    field("De", "E_De", 90);
    field("Até", "E_Ate", 90);
    auto* active = Create<vcl::TCheckBox>(*this, "C_Ativo");
    active->SetParent(this);
    active->SetCaption("Ativo");
    field("Endereço", "E_Endereco", 400);
    field("Lote", "E_Lote", 70);
    field("Observação", "E_Observacao", 0);
  }
};

TEST(Layout, ShortFieldsStandTwoToARowInColumnsAndLongOnesKeepTheirRows) {
  vcl::TForm* form = Create<ShortFieldsForm>(vcl::Application(), "F_Curtos");
  FormWindow window(*form, [](vcl::UiAction) {});
  window.Show();
  auto w = [&](const char* name) { return window.WidgetNamed(name); };
  auto row = [&](const char* a, const char* b) {
    return std::abs(Middle(w(a)) - Middle(w(b))) <= 3;
  };
  // Side by side, the next one on the next row.
  EXPECT_TRUE(row("E_Codigo", "E_Serie"));
  EXPECT_TRUE(row("lbE_Serie", "E_Serie"));
  EXPECT_TRUE(row("E_De", "E_Ate"));
  EXPECT_GT(Middle(w("C_Ativo")), Middle(w("E_Ate")) + w("E_Ate")->height() / 2);
  // Long fields and a short one alone keep their rows.
  for (const char* name : {"E_Nome", "E_Endereco", "E_Lote", "E_Observacao"}) {
    for (const char* other : {"E_Codigo", "E_Serie", "E_De", "E_Ate", "C_Ativo", "E_Nome",
                              "E_Endereco", "E_Lote", "E_Observacao"}) {
      if (std::string(name) == other) continue;
      EXPECT_FALSE(row(name, other)) << name << " " << other;
    }
  }
  // The columns: the first the form's own, the second at one place in
  // both runs, its captions too.
  for (const char* name : {"E_Codigo", "E_De", "C_Ativo", "E_Lote"})
    EXPECT_EQ(LeftOf(w(name)), LeftOf(w("E_Nome"))) << name;
  EXPECT_EQ(LeftOf(w("E_Ate")), LeftOf(w("E_Serie")));
  EXPECT_EQ(LeftOf(w("lbE_Ate")), LeftOf(w("lbE_Serie")));
  EXPECT_LT(LeftOf(w("E_Codigo")) + w("E_Codigo")->width(), LeftOf(w("lbE_Serie")));
  EXPECT_LT(LeftOf(w("lbE_Serie")) + w("lbE_Serie")->width(), LeftOf(w("E_Serie")) + 1);
  Person::Shot(window.Window(), "short_fields");
  form->Free();
}

}  // namespace
}  // namespace view::testing

// The bases on screen: a person works in the list base, the record form, the
// filter dialog, the error dialog and the listing's preview through the
// desktop view, under an X server of the test's own. The checks read the
// widgets' state (rows, texts, status line), never pixels.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <map>
#include <set>

#include "C_FiltroGlobal2.h"
#include "U_Erro.h"
#include "U_PesquisaGlobal5.h"
#include "U_Preview.h"
#include "person.h"
#include "records_fixture.h"
#include "rtl/text.h"
#include "view/view.h"

namespace framework::testing {
namespace {

using view::testing::Person;

class ViewFormsTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    Rights(0, 0, 0);
    F_Erro = vcl::Create<TF_Erro>(vcl::Application(), "F_Erro");
    vcl::Application().OnException = [](vcl::TObject* sender, const rtl::Exception& e) {
      F_Erro->Translate(sender, e);
    };
    people_ = std::make_unique<vcl::ScopedUiDriver>(driver_people_);
    lista = vcl::Create<TF_ListaTeste>(vcl::Application(), "F_Lista");
    registro =
        vcl::Create<TF_RegistroTeste>(vcl::Application(), "F_Registro", lista->DS_MainTable.get());
    lista->B_Novo->OnClick = [this](vcl::TObject*) { registro->NovoRegistro(*lista->MainTable); };
  }
  void TearDown() override {
    people_.reset();
    RecordsTest::TearDown();
    F_Erro = nullptr;
  }
  // The name (else the class) of the form whose window waits for the person.
  std::string Waiting() {
    view::FormWindow* w = driver_people_.Current();
    if (w == nullptr || w->Form() == nullptr) return "";
    return w->Form()->Name().empty() ? w->Form()->ClassName() : w->Form()->Name();
  }
  // A step that waits until `form` is the window in front, then does `step`.
  Person::Step In(std::string form, std::function<void(QWidget*)> step) {
    return [this, form, step](QWidget* w) {
      if (Waiting() != form) return false;
      step(w);
      return true;
    };
  }
  static void Press(QWidget* w, const char* name) {
    QWidget* target = Person::Find(w, name);
    if (target == nullptr) return;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
  // The rows of a grid widget as "cell|cell;...".
  static std::string GridRows(QWidget* w, const char* name) {
    auto* table = Person::Find<QTableWidget>(w, name);
    std::string out;
    for (int r = 0; table != nullptr && r < table->rowCount(); ++r) {
      for (int c = 0; c < table->columnCount(); ++c) {
        out += (c ? "|" : "") + (table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
      }
      out += ";";
    }
    return out;
  }

  // The texts of the filter's rows on show, by the grid's layout: the
  // current row (its combo boxes and edits) marked with '*'.
  static std::string Criteria(QWidget* w) {
    auto* cells = qobject_cast<QGridLayout*>(Person::Find(w, "DBCtrlGrid1")->layout());
    std::map<std::pair<int, int>, std::string> at;
    std::set<int> current;
    for (int i = 0; cells != nullptr && i < cells->count(); ++i) {
      QWidget* cell = cells->itemAt(i)->widget();
      if (cell == nullptr || cell->isHidden() || !cell->isEnabled())
        continue;  // rows with no record
      int row = 0, column = 0, span_rows = 0, span_columns = 0;
      cells->getItemPosition(i, &row, &column, &span_rows, &span_columns);
      if (auto* combo = qobject_cast<QComboBox*>(cell)) {
        at[{row, column}] = combo->currentText().toStdString();
        current.insert(row);
      } else if (auto* edit = qobject_cast<QLineEdit*>(cell)) {
        at[{row, column}] = edit->text().toStdString();
      }
    }
    std::string out;
    for (int row = 1; at.count({row, 0}); ++row) {
      out += current.count(row) ? "*" : "";
      for (int column = 0; at.count({row, column}); ++column)
        out += (column ? "|" : "") + at[{row, column}];
      out += ";";
    }
    return out;
  }

  view::PeopleDriver driver_people_;
  std::unique_ptr<vcl::ScopedUiDriver> people_;
  TF_ListaTeste* lista = nullptr;
  TF_RegistroTeste* registro = nullptr;
};

TEST_F(ViewFormsTest, TheListShowsItsRowsInsOpensTheRecordAndCtrlSSaves) {
  std::vector<std::string> seen;
  Person person(driver_people_);
  person
      .Then(In("F_Lista",
               [&](QWidget* w) {
                 seen.push_back(GridRows(w, "DBGrid1"));
                 Person::Shot(w, "list");
                 Person::Key(w, Qt::Key_Insert);
               }))
      .Then(In("F_Registro", [&](QWidget* w) { Press(w, "E_ID"); }))
      .Do([](QWidget* w) { Person::Type(w, "3"); })
      .Do([](QWidget* w) { Press(w, "E_NOME"); })
      .Do([](QWidget* w) { Person::Type(w, "Gama"); })
      .Do([&](QWidget* w) {
        seen.push_back(Person::Find<QLineEdit>(w, "E_NOME")->text().toStdString());
        Person::Shot(w, "record");
        Person::Key(w, Qt::Key_S, Qt::ControlModifier);
      })
      .Then(In("F_Lista", [&](QWidget* w) {
        seen.push_back(GridRows(w, "DBGrid1"));
        w->close();
      }));
  lista->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"1|Alfa;2|Beta;", "Gama", "1|Alfa;2|Beta;3|Gama;"}));
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;3:Gama;");
}

TEST_F(ViewFormsTest, AFailingSaveShowsTheErrorDialogWithTheTranslatedText) {
  std::string shown;
  Person person(driver_people_);
  person.Then(In("F_Lista", [](QWidget* w) { Person::Key(w, Qt::Key_Insert); }))
      .Then(In("F_Registro", [](QWidget* w) { Press(w, "E_ID"); }))
      .Do([](QWidget* w) { Person::Type(w, "1"); })  // the key of Alfa
      .Do([](QWidget* w) { Person::Key(w, Qt::Key_S, Qt::ControlModifier); })
      .Then(In("F_Erro",
               [&](QWidget* w) {
                 shown = Person::Find<QPlainTextEdit>(w, "Memo1")->toPlainText().toStdString();
                 Person::Shot(w, "error");
                 Person::Click(w, "SpeedButton1");
               }))
      .Then(In("F_Registro", [](QWidget* w) { w->close(); }))
      .Do([](QWidget* w) { Person::Click(w, "No"); })  // the close question: discard
      .Then(In("F_Lista", [](QWidget* w) { w->close(); }));
  lista->ShowModal();
  EXPECT_EQ(shown.rfind("Traduzido: ", 0), 0u) << shown;
  EXPECT_NE(shown.find("ORA-00001"), std::string::npos) << shown;
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;");
}

// The filter dialog's criteria: each heading over its column (the last
// over both values), a row per criterion, the new one in the panel's own
// controls and the others as text.
TEST_F(ViewFormsTest, CtrlFOpensTheFilterDialogWithItsCriteriaUnderTheirHeadings) {
  std::string title;
  std::vector<std::string> rows;
  Person person(driver_people_);
  person.Then(In("F_Lista", [](QWidget* w) { Person::Key(w, Qt::Key_F, Qt::ControlModifier); }))
      .Then(In("F_FiltroGlobal2",
               [&](QWidget* w) {
                 title = w->windowTitle().toStdString();
                 const std::pair<const char*, const char*> headings[] = {{"Label1", "DBComboBox3"},
                                                                         {"Label2", "DBComboBox1"},
                                                                         {"Label3", "DBComboBox2"},
                                                                         {"Label4", "DBEdit1"}};
                 for (auto [label, field] : headings) {
                   const QPoint caption = Person::Find(w, label)->mapTo(w, QPoint(0, 0));
                   const QPoint under = Person::Find(w, field)->mapTo(w, QPoint(0, 0));
                   EXPECT_EQ(caption.x(), under.x()) << label;
                   EXPECT_LT(caption.y(), under.y()) << label;
                 }
                 Person::Click(w, "Insert");
               }))
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        Person::Click(w, "Insert");  // posts the first; the new one goes before it
      })
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        Person::Shot(w, "filter");
        Person::Click(w, "B_Cancela");
      })
      .Then(In("F_Lista", [](QWidget* w) { w->close(); }));
  lista->ShowModal();
  EXPECT_EQ(title, "Filtro");
  EXPECT_EQ(rows, (std::vector<std::string>{"*E|ID|IGUAL||;", "*E|ID|IGUAL||;E|ID|IGUAL||;"}));
}

// Eight criteria fill the grid's eight rows; a press on the third makes it
// current, and what is typed into its "Valor" cell goes into that record.
TEST_F(ViewFormsTest, TheFilterShowsItsEightCriteriaAPersonEditsTheThirdAndDeletesOne) {
  std::vector<std::string> rows;
  std::string values;  // VALOR1 of the criteria set's records, in order
  Person person(driver_people_);
  person.Then(In("F_Lista", [](QWidget* w) { Person::Key(w, Qt::Key_F, Qt::ControlModifier); }))
      .Then(In("F_FiltroGlobal2", [](QWidget* w) { Person::Click(w, "Insert"); }));
  // Each new criterion goes before the current one: the last typed is first.
  for (int i = 1; i <= 8; ++i) {
    person.Do([](QWidget* w) { Press(w, "DBEdit1"); }).Do([i](QWidget* w) {
      Person::Type(w, QString("v%1").arg(i));
    });
    if (i < 8) person.Do([](QWidget* w) { Person::Click(w, "Insert"); });
  }
  person
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        // A press on the third row's first cell.
        auto* cells = qobject_cast<QGridLayout*>(Person::Find(w, "DBCtrlGrid1")->layout());
        QWidget* cell = cells->itemAtPosition(3, 0)->widget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &press);
      })
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        Press(w, "DBEdit1");
      })
      // The press put the caret in the value: Ctrl+A takes it all, as it
      // does in any line edit, and the typing replaces it.
      .Do([](QWidget* w) { Person::Key(w, Qt::Key_A, Qt::ControlModifier); })
      .Do([](QWidget* w) { Person::Type(w, "Gama"); })
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        Person::Shot(w, "filter_eight");
        // A press on the first row posts the third.
        auto* cells = qobject_cast<QGridLayout*>(Person::Find(w, "DBCtrlGrid1")->layout());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cells->itemAtPosition(1, 0)->widget(), &press);
      })
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        auto* filtro = dynamic_cast<TF_FiltroGlobal2*>(driver_people_.Current()->Form());
        ASSERT_NE(filtro, nullptr);
        db::TDataSet& criteria = *filtro->Q_Criterio;
        for (criteria.First(); !criteria.Eof(); criteria.Next())
          values += rtl::Trim(criteria.FieldByName("VALOR1").AsString()) + ";";
        criteria.First();
        Person::Click(w, "Delete");  // the first criterion goes, with no question
      })
      .Do([&](QWidget* w) {
        rows.push_back(Criteria(w));
        Person::Click(w, "B_Cancela");
      })
      .Then(In("F_Lista", [](QWidget* w) { w->close(); }));
  lista->ShowModal();
  ASSERT_EQ(rows.size(), 5u);
  std::string eight;
  for (int i = 8; i >= 1; --i)
    eight += (i == 8 ? "*" : "") + ("E|ID|IGUAL|v" + std::to_string(i) + "|;");
  EXPECT_EQ(rows[0], eight);
  EXPECT_EQ(rows[1],
            "E|ID|IGUAL|v8|;E|ID|IGUAL|v7|;*E|ID|IGUAL|v6|;E|ID|IGUAL|v5|;E|ID|IGUAL|v4|;"
            "E|ID|IGUAL|v3|;E|ID|IGUAL|v2|;E|ID|IGUAL|v1|;");
  EXPECT_EQ(rows[2],
            "E|ID|IGUAL|v8|;E|ID|IGUAL|v7|;*E|ID|IGUAL|Gama|;E|ID|IGUAL|v5|;E|ID|IGUAL|v4|;"
            "E|ID|IGUAL|v3|;E|ID|IGUAL|v2|;E|ID|IGUAL|v1|;");
  EXPECT_EQ(rows[3],
            "*E|ID|IGUAL|v8|;E|ID|IGUAL|v7|;E|ID|IGUAL|Gama|;E|ID|IGUAL|v5|;E|ID|IGUAL|v4|;"
            "E|ID|IGUAL|v3|;E|ID|IGUAL|v2|;E|ID|IGUAL|v1|;");
  EXPECT_EQ(values, "v8;v7;Gama;v5;v4;v3;v2;v1;");
  EXPECT_EQ(rows[4],
            "*E|ID|IGUAL|v7|;E|ID|IGUAL|Gama|;E|ID|IGUAL|v5|;E|ID|IGUAL|v4|;E|ID|IGUAL|v3|;"
            "E|ID|IGUAL|v2|;E|ID|IGUAL|v1|;");
}

TEST_F(ViewFormsTest, TheListingsPreviewPagesForwardAndBack) {
  for (int id = 3; id <= 120; ++id) {
    Exec("INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (" + std::to_string(id) + ", 'Nome " +
         std::to_string(id) + "')");
  }
  std::vector<std::string> seen;
  auto state = [&](QWidget* w) {
    auto* page = w->findChild<QLabel*>("page");
    seen.push_back(Person::Find<QLabel>(w, "L_Status")->text().toStdString() + " / " +
                   Person::Find<QLineEdit>(w, "NumEdit1")->text().toStdString() +
                   (page != nullptr && !page->pixmap().isNull() ? " / image" : " / no image"));
  };
  Person person(driver_people_);
  person.Then(In("F_Lista", [](QWidget* w) { Person::Click(w, "B_Print"); }))
      .Then(In("TF_Preview",
               [&](QWidget* w) {
                 state(w);
                 // The page to go to ("Paginação") is as wide as a number's
                 // digits, not as its row.
                 auto* number = Person::Find<QLineEdit>(w, "NumEdit1");
                 const QFontMetrics digits = number->fontMetrics();
                 EXPECT_GE(number->width(), digits.horizontalAdvance(QString(8, '0')));
                 EXPECT_LE(number->width(), digits.horizontalAdvance(QString(14, '0')) + 16);
                 Person::Shot(w, "preview");
                 Person::Click(w, "SpeedButton5");
               }))
      .Do([&](QWidget* w) {
        state(w);
        Person::Click(w, "SpeedButton4");
      })
      .Do([&](QWidget* w) {
        state(w);
        Person::Key(w, Qt::Key_Escape);
      })
      .Then(In("F_Lista", [](QWidget* w) { w->close(); }));
  lista->ShowModal();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("Página 1 de ", 0), 0u) << seen[0];
  EXPECT_NE(seen[0].find(" / 1 / image"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1].rfind("Página 2 de ", 0), 0u) << seen[1];
  EXPECT_NE(seen[1].find(" / 2 / image"), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2], seen[0]);
}

TEST_F(ViewFormsTest, TheSearchDialogSearchesAndReturnsTheRowChosen) {
  Exec("CREATE TABLE NAVIR.PESSOA (CODIGO NUMBER(6), NOME VARCHAR2(60))");
  int codigo = 10;
  for (const char* nome : {"Ana Souza", "Bruno D'Avila", "Carla Dias", "anabela Reis"}) {
    Exec("INSERT INTO NAVIR.PESSOA (CODIGO, NOME) VALUES (" + std::to_string(codigo++) + ", " +
         rtl::QuotedStr(nome) + ")");
  }
  auto* dialog = vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), "F_PesquisaGlobal5");
  std::string rows;
  Person person(driver_people_);
  person.Then(In("F_PesquisaGlobal5", [](QWidget* w) { Press(w, "Word_Search"); }))
      .Do([](QWidget* w) { Person::Type(w, "ana"); })
      .Do([](QWidget* w) { Person::Click(w, "B_Localiza"); })
      .Do([&](QWidget* w) {
        rows = GridRows(w, "DBGrid1");
        Person::Shot(w, "search");
        auto* grid = Person::Find<QTableWidget>(w, "DBGrid1");
        emit grid->cellClicked(1, 0);
      })
      .Do([](QWidget* w) { Person::Key(w, Qt::Key_Return); });
  EXPECT_EQ(dialog
                ->Open("SELECT CODIGO \"Código\", NOME \"Nome\" FROM NAVIR.PESSOA", 1, 2, 3,
                       pgStyle::pgWordSearch, "")
                .AsInteger(),
            13);
  EXPECT_EQ(rows, "10|Ana Souza;13|anabela Reis;");
}

}  // namespace
}  // namespace framework::testing

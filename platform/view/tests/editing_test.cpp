// A person editing text fields with the real mouse and keyboard (X events
// through the X server): the caret goes where the click is, drags, double
// clicks, Shift with the arrows and Ctrl+A select, copy and paste work, and
// the model's text and selection follow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <string>
#include <vector>

#include "person.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace view::testing {
namespace {

using vcl::Create;

class EditForm : public vcl::TForm {
 public:
  EditForm() {
    SetCaption("Edição");
    auto field = [this](const char* caption, const char* name) {
      auto* label = Create<vcl::TLabel>(*this, std::string("L_") + name);
      label->SetParent(this);
      label->SetCaption(caption);
      auto* edit = Create<vcl::TEdit>(*this, name);
      edit->SetParent(this);
      return edit;
    };
    Code = field("Código", "E_Codigo");
    Name_ = field("Nome", "E_Nome");
  }
  vcl::TEdit* Code;
  vcl::TEdit* Name_;
};

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
    vcl::Application().SetDriver(&driver_);
  }
  void TearDown() override { vcl::Application().SetDriver(nullptr); }
  PeopleDriver driver_;
};

// What the model holds of an edit: its text, and its selection as
// "start+length".
std::string State(const vcl::TEdit& edit) {
  return edit.Text() + " " + std::to_string(edit.SelStart()) + "+" +
         std::to_string(edit.SelLength());
}

TEST_F(EditingTest, AClickPlacesTheCaretAndDragShiftArrowsAndDoubleClickSelect) {
  EditForm* form = Create<EditForm>(vcl::Application(), "F_Edicao");
  std::vector<std::string> seen;
  auto line = [](QWidget* w, const char* name) { return Person::Find<QLineEdit>(w, name); };
  // A step that waits for the model to reach `want`, then notes it.
  auto until = [&](vcl::TEdit& edit, std::string want) {
    return [&edit, want, &seen](QWidget*) {
      if (State(edit) != want) return false;
      seen.push_back(want);
      return true;
    };
  };
  Person person(driver_);
  person.Do([&](QWidget* w) { Person::XClick(line(w, "E_Codigo"), QPoint(4, 4)); })
      .Then([&](QWidget*) { return form->ActiveControl() == form->Code; })
      .Do([](QWidget*) { Person::XType("12345"); })
      .Then(until(*form->Code, "12345 5+0"))
      // Between "2" and "3", then 9 typed there.
      .Do([&](QWidget* w) {
        QLineEdit* code = line(w, "E_Codigo");
        Person::XClick(code, Person::CaretPlace(code, 2));
      })
      .Then(until(*form->Code, "12345 2+0"))
      .Do([](QWidget*) { Person::XType("9"); })
      .Then(until(*form->Code, "129345 3+0"))
      // Shift+Left twice selects "29"; typing replaces it.
      .Do([](QWidget*) { Person::XKeys("shift+Left shift+Left"); })
      .Then(until(*form->Code, "129345 1+2"))
      .Do([&](QWidget* w) {
        seen.push_back(line(w, "E_Codigo")->selectedText().toStdString());
        Person::XType("x");
      })
      .Then(until(*form->Code, "1x345 2+0"))
      // A drag from before "x" to after "4" selects "x34".
      .Do([&](QWidget* w) {
        QLineEdit* code = line(w, "E_Codigo");
        Person::XDrag(code, Person::CaretPlace(code, 1), Person::CaretPlace(code, 4));
      })
      .Then(until(*form->Code, "1x345 1+3"))
      .Do([](QWidget*) { Person::XKeys("ctrl+a"); })
      .Then(until(*form->Code, "1x345 0+5"))
      // Copied, then pasted at the end of the name after a click there.
      .Do([&](QWidget* w) {
        Person::XKeys("ctrl+c");
        QLineEdit* name = line(w, "E_Nome");
        Person::XClick(name, QPoint(4, name->height() / 2));
      })
      .Then([&](QWidget*) { return form->ActiveControl() == form->Name_; })
      .Do([](QWidget*) { Person::XType("Casa Nova"); })
      .Then(until(*form->Name_, "Casa Nova 9+0"))
      .Do([&](QWidget*) {
        seen.push_back(QApplication::clipboard()->text().toStdString());
        Person::XKeys("ctrl+v");
      })
      .Then(until(*form->Name_, "Casa Nova1x345 14+0"))
      // A double click on "Casa" selects the word.
      .Do([&](QWidget* w) {
        QLineEdit* name = line(w, "E_Nome");
        Person::XClick(name, Person::CaretPlace(name, 2), 2);
      })
      .Then([&](QWidget*) { return form->Name_->SelText().rfind("Casa", 0) == 0; })
      .Do([&](QWidget* w) {
        seen.push_back(form->Name_->SelText());
        seen.push_back(line(w, "E_Nome")->selectedText().toStdString());
        w->close();
      });
  form->ShowModal();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"12345 5+0", "12345 2+0", "129345 3+0", "129345 1+2", "29",
                                      "1x345 2+0", "1x345 1+3", "1x345 0+5", "Casa Nova 9+0",
                                      "1x345", "Casa Nova1x345 14+0", "Casa", "Casa"}));
  form->Free();
}

}  // namespace
}  // namespace view::testing

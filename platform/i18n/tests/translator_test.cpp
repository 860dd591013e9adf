#include "i18n/translator.h"

#include <gtest/gtest.h>

#include "i18n/errors.h"
#include "vcl/menus.h"
#include "vcl_test_support.h"

namespace i18n {
namespace {

using vcl::Application;

// A list form as the base forms build one: buttons, a menu item, a combo
// box, a memo and a translator with property texts and named texts in
// three languages.
class TTestListForm : public vcl::TForm {
 public:
  const char* ClassName() const override { return "TTestListForm"; }
  TTestListForm() {
    SetCaption("Listagem");
    B_Novo = vcl::Create<vcl::TButton>(*this, "B_Novo");
    B_Novo->SetParent(this);
    B_Novo->SetCaption("&Novo");
    B_Novo->SetHint("Cria um novo registro");
    Novo1 = vcl::Create<vcl::TMenuItem>(*this, "Novo1");
    Novo1->SetCaption("&Novo");
    Novo1->SetHint("Confirmação");
    CB_Tipo = vcl::Create<vcl::TComboBox>(*this, "CB_Tipo");
    CB_Tipo->SetParent(this);
    CB_Tipo->Items().SetText("Impresso\nE-Mail");
    M_Obs = vcl::Create<vcl::TMemo>(*this, "M_Obs");
    M_Obs->SetParent(this);
    M_Obs->Lines().SetText("Linha 1\nLinha 2");
    siLang = vcl::Create<TsiLang>(*this, "siLang_TestList");
    siLang->AddProperty("", "Caption", {"Listagem", "Listado", "List"});
    siLang->AddProperty("B_Novo", "Caption", {"&Novo", "&Nuevo", "&New"});
    // Portuguese only, as the base forms' hints.
    siLang->AddProperty("B_Novo", "Hint", {"Cria um novo registro"});
    siLang->AddProperty("Novo1", "Caption", {"&Novo", "&Nuevo", "&New"});
    // An empty text stands for "use the Portuguese one".
    siLang->AddProperty("Novo1", "Hint", {"Confirmação", "", "Confirm"});
    siLang->AddProperty("CB_Tipo", "Items",
                        {"Impresso\nE-Mail", "Impreso\nCorreo", "Printed\nE-Mail"});
    siLang->AddProperty("M_Obs", "Lines",
                        {"Linha 1\nLinha 2", "Línea 1\nLínea 2", "Line 1\nLine 2"});
    siLang->AddString("IDS_0", {"Listagem ", "Listado", "Report"});
    siLang->AddString("IDS_1", {"Deseja excluir registro?", "", "Do you delete record?"});
  }
  vcl::TButton* B_Novo;
  vcl::TMenuItem* Novo1;
  vcl::TComboBox* CB_Tipo;
  vcl::TMemo* M_Obs;
  TsiLang* siLang;
};

class TranslatorTest : public vcl::testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    dispatcher_ = vcl::Create<TsiLangDispatcher>(Application(), "siLangDispatcher_Main");
    dispatcher_->SetLangNames({"Portuguese", "Spanish", "English"});
  }
  // A form whose translator is bound once the form is built.
  TTestListForm* NewForm(const char* name) {
    auto* form = vcl::Create<TTestListForm>(Application(), name);
    form->siLang->SetLangDispatcher(dispatcher_);
    return form;
  }
  TsiLangDispatcher* dispatcher_ = nullptr;
};

struct Expected {
  int language;
  const char* caption;
  const char* button;
  const char* button_hint;
  const char* item_hint;
  const char* items;
  const char* lines;
  const char* ids0;
  const char* ids1;
};

void ExpectLanguage(const TTestListForm& form, const Expected& e) {
  SCOPED_TRACE("language " + std::to_string(e.language));
  EXPECT_EQ(form.siLang->ActiveLanguage(), e.language);
  EXPECT_EQ(form.Caption(), e.caption);
  EXPECT_EQ(form.B_Novo->Caption(), e.button);
  EXPECT_EQ(form.Novo1->Caption(), e.button);
  EXPECT_EQ(form.B_Novo->Hint(), e.button_hint);
  EXPECT_EQ(form.Novo1->Hint(), e.item_hint);
  EXPECT_EQ(form.CB_Tipo->Items().Text(), e.items);
  EXPECT_EQ(form.M_Obs->Lines().Text(), e.lines);
  EXPECT_EQ(form.siLang->GetTextOrDefault("IDS_0"), e.ids0);
  EXPECT_EQ(form.siLang->GetTextOrDefault("IDS_1"), e.ids1);
}

const Expected kPortuguese = {1,
                              "Listagem",
                              "&Novo",
                              "Cria um novo registro",
                              "Confirmação",
                              "Impresso\nE-Mail\n",
                              "Linha 1\nLinha 2\n",
                              "Listagem ",
                              "Deseja excluir registro?"};
const Expected kSpanish = {2,
                           "Listado",
                           "&Nuevo",
                           "Cria um novo registro",
                           "Confirmação",
                           "Impreso\nCorreo\n",
                           "Línea 1\nLínea 2\n",
                           "Listado",
                           "Deseja excluir registro?"};
const Expected kEnglish = {3,
                           "List",
                           "&New",
                           "Cria um novo registro",
                           "Confirm",
                           "Printed\nE-Mail\n",
                           "Line 1\nLine 2\n",
                           "Report",
                           "Do you delete record?"};

TEST_F(TranslatorTest, LanguageOutsideTheDispatchersIsRefusedAndChangesNothing) {
  TTestListForm* form = NewForm("F_Lista");
  dispatcher_->SetActiveLanguage(2);
  for (int language : {0, 4, -1}) {
    try {
      dispatcher_->SetActiveLanguage(language);
      ADD_FAILURE() << language;
    } catch (const ETranslationError& e) {
      EXPECT_EQ(e.Message(), "Language " + std::to_string(language) +
                                 " is not one of the 3 languages of siLangDispatcher_Main");
    }
  }
  EXPECT_EQ(dispatcher_->ActiveLanguage(), 2);
  ExpectLanguage(*form, kSpanish);
  try {
    dispatcher_->SetLangNames({});
    ADD_FAILURE();
  } catch (const ETranslationError& e) {
    EXPECT_EQ(e.Message(), "siLangDispatcher_Main needs at least one language");
  }
  EXPECT_EQ(dispatcher_->NumOfLanguages(), 3);
}

TEST_F(TranslatorTest, TableFaultsNameTheTranslatorAndWhatIsMissing) {
  TTestListForm* form = NewForm("F_Lista");
  struct Case {
    const char* component;
    const char* property;
    const char* message;
  };
  const Case cases[] = {
      {"B_Nada", "Caption", "siLang_TestList: F_Lista has no component B_Nada"},
      {"B_Novo", "Items", "siLang_TestList: cannot translate property Items of B_Novo (TButton)"},
      {"Novo1", "Text", "siLang_TestList: cannot translate property Text of Novo1 (TMenuItem)"},
      {"siLang_TestList", "Caption",
       "siLang_TestList: cannot translate property Caption of siLang_TestList (TsiLang)"},
  };
  for (const Case& c : cases) {
    try {
      form->siLang->AddProperty(c.component, c.property, {"a", "b", "c"});
      ADD_FAILURE() << c.message;
    } catch (const ETranslationError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  try {
    form->siLang->GetTextOrDefault("IDS_9");
    ADD_FAILURE();
  } catch (const ETranslationError& e) {
    EXPECT_EQ(e.Message(), "siLang_TestList: no text \"IDS_9\"");
  }
  try {
    form->siLang->AddProperty("B_Novo", "Caption", {});
    ADD_FAILURE();
  } catch (const ETranslationError& e) {
    EXPECT_EQ(e.Message(), "siLang_TestList: no texts given for B_Novo.Caption");
  }
}

TEST_F(TranslatorTest, EveryBoundFormFollowsTheActiveLanguageAndComesBack) {
  TTestListForm* first = NewForm("F_Primeira");
  TTestListForm* second = NewForm("F_Segunda");
  // Built like the others but never bound: stays in the language it was built in.
  auto* unbound = vcl::Create<TTestListForm>(Application(), "F_Solta");
  ExpectLanguage(*first, kPortuguese);
  for (const Expected* e : {&kEnglish, &kSpanish, &kPortuguese, &kEnglish}) {
    dispatcher_->SetActiveLanguage(e->language);
    ExpectLanguage(*first, *e);
    ExpectLanguage(*second, *e);
    ExpectLanguage(*unbound, kPortuguese);
  }
  ASSERT_EQ(dispatcher_->Translators().size(), 2u);
  EXPECT_EQ(dispatcher_->Translators()[0], first->siLang);
}

TEST_F(TranslatorTest, FormCreatedLaterComesUpInTheActiveLanguage) {
  dispatcher_->SetActiveLanguage(3);
  ExpectLanguage(*NewForm("F_Lista"), kEnglish);

  // Bound first, texts added afterwards: each is written as it arrives.
  auto* form = vcl::Create<vcl::TForm>(Application(), "F_Outra");
  auto* button = vcl::Create<vcl::TButton>(*form, "B_Sair");
  auto* translator = vcl::Create<TsiLang>(*form, "siLang_Outra");
  translator->SetLangDispatcher(dispatcher_);
  translator->AddProperty("B_Sair", "Caption", {"&Sair", "&Salir", "E&xit"});
  EXPECT_EQ(button->Caption(), "E&xit");
}

TEST_F(TranslatorTest, ComboKeepsItsChoiceOverTranslatedItems) {
  TTestListForm* form = NewForm("F_Lista");
  form->CB_Tipo->SetStyle(vcl::TComboBoxStyle::csDropDown);
  form->CB_Tipo->SetItemIndex(1);
  int changes = 0;
  form->CB_Tipo->OnChange = [&](vcl::TObject*) { ++changes; };
  dispatcher_->SetActiveLanguage(2);
  EXPECT_EQ(form->CB_Tipo->ItemIndex(), 1);
  EXPECT_EQ(form->CB_Tipo->Text(), "Correo");
  EXPECT_EQ(changes, 0);
}

TEST_F(TranslatorTest, FewerLanguagesFallBackToTheFirst) {
  TTestListForm* form = NewForm("F_Lista");
  dispatcher_->SetActiveLanguage(3);
  dispatcher_->SetLangNames({"Portuguese", "Spanish"});
  EXPECT_EQ(dispatcher_->ActiveLanguage(), 1);
  ExpectLanguage(*form, kPortuguese);
  dispatcher_->SetActiveLanguage(2);
  dispatcher_->SetLangNames({"Portuguese", "Spanish", "English"});
  ExpectLanguage(*form, kSpanish);
}

TEST_F(TranslatorTest, LinksAreUndoneWhicheverSideIsFreedFirst) {
  TTestListForm* first = NewForm("F_Primeira");
  TTestListForm* second = NewForm("F_Segunda");
  first->Free();
  ASSERT_EQ(dispatcher_->Translators().size(), 1u);
  dispatcher_->SetActiveLanguage(3);
  ExpectLanguage(*second, kEnglish);

  // Rebinding moves the translator from one dispatcher to the other.
  auto* other = vcl::Create<TsiLangDispatcher>(Application(), "siLangDispatcher_Outro");
  other->SetLangNames({"Portuguese", "Spanish", "English"});
  other->SetActiveLanguage(2);
  second->siLang->SetLangDispatcher(other);
  EXPECT_TRUE(dispatcher_->Translators().empty());
  ExpectLanguage(*second, kSpanish);

  other->Free();
  EXPECT_EQ(second->siLang->LangDispatcher(), nullptr);
  // Unbound, it stays on the language it last applied.
  dispatcher_->SetActiveLanguage(1);
  ExpectLanguage(*second, kSpanish);
}

TEST_F(TranslatorTest, HandlerThatFreesAFormDuringTheRoundIsSafe) {
  TTestListForm* first = NewForm("F_Primeira");
  TTestListForm* second = NewForm("F_Segunda");
  auto* edit = vcl::Create<vcl::TEdit>(*first, "E_Nome");
  first->siLang->AddProperty("E_Nome", "Text", {"Nome", "Nombre", "Name"});
  vcl::ComponentRef<TTestListForm> second_ref(second);
  edit->OnChange = [&](vcl::TObject*) {
    if (TTestListForm* f = second_ref.Get()) f->Free();
  };
  dispatcher_->SetActiveLanguage(3);
  EXPECT_EQ(edit->Text(), "Name");
  EXPECT_FALSE(second_ref);
  ASSERT_EQ(dispatcher_->Translators().size(), 1u);
  ExpectLanguage(*first, kEnglish);
}

}  // namespace
}  // namespace i18n

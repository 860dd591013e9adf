// The order list's advanced search on the demo database: the invoice
// locator with its preference in a settings store of the test's own, its
// templates, the search in the result, the checks of "&Confirma", and what
// the list opens for a chosen row.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "U_OrdemVendaLocalizaInvoice.h"
#include "ordem_fixture.h"
#include "os/registry.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using E = vcl::ScriptedDriver::Expectation;
using Localiza = TF_OrdemVendaLocalizaInvoice;

const char* const kLocaliza = "F_OrdemVendaLocalizaInvoice";
// The key and the value name "localizadorPrincipal" must be the ones the locator itself uses;
// otherwise Prefere would seed a value it never reads and Preferencia would miss what it stores.
const char* const kChave = "\\Software\\Tolvarin\\Preferencias\\OrdemVendaExportacao";

class LocalizaInvoiceTest : public OrdemTest {
 protected:
  // XDG_CONFIG_HOME is set before the test body touches a registry object, so preferences are kept
  // apart from the user's own and from those of other tests.
  void SetUp() override {
    OrdemTest::SetUp();
    // Process id and test name together keep test processes that run side by side, and the tests
    // within one process, in separate directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("ost_localiza_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by an aborted run is removed first; an old
    // preference in it would spoil the test that expects "<sem chave>".
    std::filesystem::remove_all(dir_);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  // The base class tears down while the variable is still set, so anything it closes still sees
  // the test's own directory; the directory goes last.
  void TearDown() override {
    OrdemTest::TearDown();
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir_);
  }
  // Opens the key without creating it, so looking does not change the store. "<sem chave>" means
  // the key is missing, which differs from an empty value.
  static std::string Preferencia() {
    os::TRegistry r;
    return r.OpenKey(kChave, false) ? r.ReadString("localizadorPrincipal") : "<sem chave>";
  }
  // Writes the text exactly as given, so callers pass the inner quotes too, as in "\"CONTAINER\"".
  // Call it before Pesquisa, because the preference is read for the opening of the locator.
  static void Prefere(const char* texto) {
    os::TRegistry r;
    r.OpenKey(kChave, true);
    r.WriteString("localizadorPrincipal", texto);
  }
  // The cast of a reference throws std::bad_cast when another form is open, so a wrong form fails
  // the test instead of being read as the locator.
  static Localiza& Loc(vcl::TCustomForm& f) { return dynamic_cast<Localiza&>(f); }
  static std::string Atual(Localiza& x, const char* coluna) {
    return x.Q_Pesquisa->FieldByName(coluna).AsString();
  }
  // Opens the locator from the list; `passos` drive it.
  void Pesquisa(const std::function<void(E&)>& passos) {
    // The script has to be registered before the click that opens the form. Statements placed
    // directly in `passos` therefore run before the locator exists; only the bodies given to Run
    // see the open form.
    passos(driver_.ExpectForm(kLocaliza));
    Faz(vcl::ui::Click("B_LocalizaInvoice"));
  }
  std::filesystem::path dir_;
};

TEST_F(LocalizaInvoiceTest, WithoutPreferenceItOpensOnInvoicesAndStoresTheQuotedChoice) {
  // The first argument is the company: the locator's query is later found to carry it as
  // codigo_empresa, here "1".
  Busca(1, 'B', 'C');
  EXPECT_EQ(Lista().B_LocalizaInvoice->Caption(), "Pes&quisa Avançada");
  EXPECT_EQ(Lista().B_LocalizaInvoice->Hint(), "Localizar Invoice");
  EXPECT_EQ(Preferencia(), "<sem chave>");
  Pesquisa([&](E& e) {
    e.Run([&](vcl::TCustomForm& f) {
       Localiza& x = Loc(f);
       EXPECT_EQ(x.Caption(), "Localizar Invoice");
       EXPECT_EQ(x.cbOrigem->Text() + "|" + x.cbAcao->Text(), "INVOICE|Invoice");
       // Each box and the edit have their caption beside them.
       const std::pair<const char*, vcl::TWinControl*> legendas[] = {{"Origem", x.cbOrigem},
                                                                     {"Campo", x.cbCampo},
                                                                     {"Conteúdo", x.edtConteudo},
                                                                     {"Abrir Tela", x.cbAcao}};
       // The label is found through its FocusControl link, not by component name, so this also
       // proves that each caption leads to its own control. If several labels pointed to one
       // control, the last would count.
       for (const auto& [texto, controle] : legendas) {
         const vcl::TLabel* achada = nullptr;
         for (int i = 0; i < x.ComponentCount(); ++i) {
           auto* l = dynamic_cast<vcl::TLabel*>(x.Components(i));
           if (l != nullptr && l->FocusControl() == controle) achada = l;
         }
         // A failed ASSERT returns from this lambda only; the remaining steps of the script still
         // run.
         ASSERT_NE(achada, nullptr) << texto;
         EXPECT_EQ(achada->Caption(), texto);
       }
       // Directly after opening, the old and the new origin agree, which is the state in which
       // leaving the origin box starts no new search.
       EXPECT_EQ(x.vOrigemVelha + "|" + x.vOrigemNova, "INVOICE|INVOICE");
       EXPECT_EQ(x.ActiveControl(), x.cbCampo);
       EXPECT_NE(x.Q_Pesquisa->SQL().Text().find("/*PRG #8048*/"), std::string::npos);
       EXPECT_EQ(x.Q_Pesquisa->ParamByName("Situacao").AsString(), "AB");
       EXPECT_EQ(x.Q_Pesquisa->ParamByName("codigo_empresa").AsString(), "1");
       // The keys are neither columns nor fields to search.
       ASSERT_GT(x.DbtvPesquisa->ColumnCount(), 0);
       EXPECT_EQ(x.DbtvPesquisa->Columns(0)->Caption(), "N° OV");
       // The field box offers exactly the grid's columns. The query has two fields more than that,
       // so with n columns it has n + 2 fields; ID_INVOICE is checked here to be absent from the
       // box.
       EXPECT_EQ(x.cbCampo->Items().Count(), x.DbtvPesquisa->ColumnCount());
       EXPECT_EQ(x.cbCampo->Items().IndexOf("ID_INVOICE"), -1);
       EXPECT_EQ(x.Q_Pesquisa->FieldCount(), x.DbtvPesquisa->ColumnCount() + 2);
     })
        // Without a field the search is refused.
        .Run([&](vcl::TCustomForm&) {
          // The box cbCampo has not been picked yet, so the click on B_Localiza that follows must
          // raise this message.
          driver_.ExpectDialog(DialogKind::MessageBox,
                               "Informe a Origem, Campo, Operador e conteúdo a ser buscado!");
        })
        .Click("B_Localiza")
        .Pick("cbCampo", "N° Invoice")
        .Type("edtConteudo", "exp-1001/b")
        .Run([&](vcl::TCustomForm& f) {
          // No click on B_Localiza comes between typing and this check: the typing alone moves the
          // cursor, and the lower-case "exp-1001/b" finds "EXP-1001/B". The next text, "zzz",
          // matches nothing and must leave the cursor on this row.
          EXPECT_EQ(Atual(Loc(f), "N° Invoice"), "EXP-1001/B")
              << Loc(f).edtConteudo->Text() << "|" << Loc(f).cbCampo->Text();
        })
        .Type("edtConteudo", "zzz")
        .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(Atual(Loc(f), "N° Invoice"), "EXP-1001/B"); })
        .Click("B_Sair");
  });
  // Read after the form has closed. The quotes are part of the stored value, as in the text
  // Prefere writes.
  EXPECT_EQ(Preferencia(), "\"INVOICE\"");
}

TEST_F(LocalizaInvoiceTest, AStoredContainerChoiceOpensOnContainersAndTheActionMustHaveItsKey) {
  Prefere("\"CONTAINER\"");
  Busca(1, 'A', 'C');
  Pesquisa([&](E& e) {
    e.Run([&](vcl::TCustomForm& f) {
       Localiza& x = Loc(f);
       EXPECT_EQ(x.cbOrigem->Text() + "|" + x.cbAcao->Text(), "CONTAINER|Container");
       EXPECT_NE(x.Q_Pesquisa->FindField("ID_CONTAINER"), nullptr);
       // The cursor goes to the end as a marker: a query opened again would start on its first row
       // with Eof false, so Eof still being true shows that no search ran.
       x.Q_Pesquisa->Last();
     })
        // The same origin again: no new search (the row stays).
        .Focus("cbOrigem")
        .Focus("cbCampo")
        .Run([&](vcl::TCustomForm& f) { EXPECT_TRUE(Loc(f).Q_Pesquisa->Eof()); })
        // A container row names its order.
        .Pick("cbAcao", "Ordem Venda")
        .Run([&](vcl::TCustomForm& f) {
          // The handler is called directly so that its result can be read. The result is then set
          // back to mrNone, since mrYes would close the modal form before the remaining steps.
          Localiza& x = Loc(f);
          x.B_ConfirmaClick(nullptr);
          EXPECT_EQ(x.ModalResult(), vcl::mrYes);
          x.SetModalResult(vcl::mrNone);
        })
        .Focus("cbOrigem")
        .Pick("cbOrigem", "ORDEM VENDA")
        .Focus("cbCampo")
        .Run([&](vcl::TCustomForm& f) {
          // Leaving cbOrigem with another origin runs the new search. Its rows carry no
          // ID_INVOICE, so the action "Invoice" picked below has no key to open and the
          // confirmation is refused.
          EXPECT_EQ(Loc(f).Q_Pesquisa->FindField("ID_INVOICE"), nullptr);
          EXPECT_EQ(Loc(f).vOrigemNova, "ORDEM VENDA");
          driver_.ExpectDialog(
              DialogKind::MessageBox,
              "Não foi encontrado a referência para a Invoice com a \"Origem\" escolhida.\r"
              "Dê preferência a \"Origem\" Invoice!");
        })
        .Pick("cbAcao", "Invoice")
        .Click("B_Confirma")
        .Run([&](vcl::TCustomForm& f) {
          const auto& vistos = driver_.Shown();
          // back() on an empty vector is undefined behaviour, so the check must stop the lambda
          // first.
          ASSERT_FALSE(vistos.empty());
          EXPECT_EQ(vistos.back().caption, ".:: Advertência ::.");
          // The refusal leaves mrNone, so the form stays open and B_Sair is needed to close it.
          EXPECT_EQ(Loc(f).ModalResult(), vcl::mrNone);
        })
        .Click("B_Sair");
  });
  // The test began with "CONTAINER" and ended on the origin ORDEM VENDA with the action Invoice;
  // what is stored is "INVOICE", not the text of the last origin.
  EXPECT_EQ(Preferencia(), "\"INVOICE\"");
}

TEST_F(LocalizaInvoiceTest, AnEmptyResultClosesWithNo) {
  Busca(3, 'A', 'C');
  // Only compared with null after the form has gone; it must not be dereferenced there. A value
  // other than null proves that the script really ran.
  Localiza* visto = nullptr;
  Pesquisa([&](E& e) {
    e.Run([&](vcl::TCustomForm& f) {
       visto = &Loc(f);
       EXPECT_TRUE(Loc(f).Q_Pesquisa->IsEmpty());
       EXPECT_EQ(Loc(f).Q_Pesquisa->ParamByName("codigo_empresa").AsString(), "3");
     }).Click("B_Confirma");
  });
  EXPECT_NE(visto, nullptr);
  // Released after use; nothing else was opened.
  EXPECT_EQ(vcl::Application().FindComponent(kLocaliza), nullptr);
}

TEST_F(LocalizaInvoiceTest, AnInvoiceOpensItsDialogOnTheInvoiceWithoutNovo) {
  Busca(1, 'A', 'C');
  // A reference to the detail's own dataset, which outlives the dialog, so it can be compared
  // before and after.
  auto& d = Lista().Detalhe()->Q_Invoice;
  Pesquisa([&](E& e) {
    // The beginning of the number is enough: "0041" finds "0041/EX".
    e.Pick("cbCampo", "N° Invoice").Type("edtConteudo", "0041").Click("B_Confirma");
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheInvoice")
        .Run([&](vcl::TCustomForm& f) {
          auto& x = dynamic_cast<TF_OrdemVendaExportacaoDetalheInvoice&>(f);
          EXPECT_EQ(F("ID_ORDEM_VENDA").AsString(), "2401");
          EXPECT_EQ(d->FieldByName("NUMERO_INVOICE").AsString(), "0041/EX");
          // While the dialog is open the dataset holds the chosen invoice alone; the count after
          // closing must again equal all invoices of order 2401.
          EXPECT_EQ(d->RecordCount(), 1);
          EXPECT_EQ(d->State(), db::dsEdit);
          EXPECT_FALSE(x.B_Novo->Enabled());
          // The dialog opened with the row in edit; cancelling first lets B_Sair leave without a
          // pending change.
          d->Cancel();
        })
        .Click("B_Sair");
  });
  auto* dialogo = Lista().Detalhe()->dlgInvoice.Get();
  // The lock on B_Novo belongs to this one opening, so the same dialog must offer it again
  // afterwards.
  EXPECT_TRUE(dialogo->B_Novo->Enabled());
  EXPECT_EQ(std::to_string(d->RecordCount()),
            Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 2401"));
}

TEST_F(LocalizaInvoiceTest, AnOrderTheListDoesNotShowOpensNothing) {
  // Order 2401 has a contract: the list without contracts never shows it.
  Busca(1, 'B', 'S');
  // The locator still finds the invoice; it is the list that lacks the order. The message follows
  // the confirmation, and no detail form is scripted.
  Pesquisa([&](E& e) {
    e.Pick("cbCampo", "N° Invoice").Type("edtConteudo", "0041").Click("B_Confirma");
    driver_.ExpectDialog(DialogKind::MessageBox,
                         "A Ordem de Venda não está na lista com os filtros escolhidos.");
  });
  EXPECT_EQ(driver_.Shown().back().caption, ".:: Advertência ::.");
}

TEST_F(LocalizaInvoiceTest, AContainerOpensItsDialogWithTheOrdersInvoicesOnItsOwn) {
  // A container on the second invoice of order 2403.
  Exec(
      "INSERT INTO NAVIR_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, NUMERO_CONTAINER)"
      " VALUES (3964, 2702, 'CONT-3964')");
  // Set before the locator opens, so that it starts on containers and offers the field "N°
  // Container".
  Prefere("\"CONTAINER\"");
  Busca(1, 'B', 'C');
  TF_OrdemVendaExportacaoDetalhe& d = *Lista().Detalhe();
  Pesquisa([&](E& e) {
    e.Pick("cbCampo", "N° Container").Type("edtConteudo", "cont-3964").Click("B_Confirma");
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm& f) {
          auto& x = dynamic_cast<TF_OrdemVendaExportacaoDetalheContainer&>(f);
          // Three levels must line up: order 2403 in the list, its invoice 2702, and on that the
          // container 3964. Choosing the second invoice shows that the cursor was moved and did
          // not just rest on the first.
          EXPECT_EQ(F("ID_ORDEM_VENDA").AsString(), "2403");
          EXPECT_EQ(d.Q_Invoice->FieldByName("ID_INVOICE").AsString(), "2702");
          EXPECT_EQ(d.Q_Container->FieldByName("ID_CONTAINER").AsString(), "3964");
          EXPECT_FALSE(x.B_Novo->Enabled());
          d.Q_Container->Cancel();
        })
        .Click("B_Sair");
  });
  // As with invoices, the lock on B_Novo ends with the dialog.
  EXPECT_TRUE(d.DialogoContainer().B_Novo->Enabled());
}

}  // namespace
}  // namespace orders::testing

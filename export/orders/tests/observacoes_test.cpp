// The detail's aids for its free texts and items on the demo orders: the
// address complement form (one box at a time, its height, what is typed
// saved with the order, the importer's lock with the proforma), the bank
// and requirement searches (bank 2401 has the observations 2501 and 2502;
// order 2403's customer bank is a 300-character text, 2406's a short one;
// the catalogue text 3851 is longer than the 250 characters shown), the
// requirement catalogue and the item copy from another order of company 1
// (2401's items 5, 6 and 7 into 2404, which has none).
#include <gtest/gtest.h>

#include <string>

#include "U_OrdemVendaDetalheExigencia.h"
#include "U_OrdemVendaExportacaoComplemento.h"
#include "U_OrdemVendaExportacaoCopia.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"
#include "rtl/utf8.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;
using Endereco = TF_OrdemVendaExportacaoComplemento::Endereco;

const char* const kNenhumItem =
    "ATENÇÃO: É necessário selecionar ao menos um item para copiar. Por favor verifique.";
const char* const kCopiados = "Produto(s) copiado(s) com sucesso!";

// The helpers here script the detail form and its dialogs. Scripts are registered first and run
// later, inside the click that opens the form, so the order of registration differs from the order
// of execution.
class ObservacoesTest : public OrdemTest {
 protected:
  // Opens order `ordem` for change; `passos` drives the detail form, which
  // is then left without saving.
  void Abre(int ordem, const std::function<void(vcl::ScriptedDriver::Expectation&)>& passos) {
    // The cursor goes to the order first, because B_Altera at the end opens the row that is
    // current in the list.
    Vai(ordem);
    auto& e = Detalhe();
    // Called before the form is open: code directly in `passos` may only register steps and
    // expectations, while anything that reads the form belongs in a Run body.
    passos(e);
    e.Run([&](vcl::TCustomForm&) {
       // An edit still open would make leaving ask about changes. Changes already posted into the
       // list's cache are not undone by this; tests that cause them expect the question
       // themselves.
       if (T().State() != db::dsBrowse) T().Cancel();
     }).Click("B_Sair");
    Faz(Click("B_Altera"));
    // Compared with an empty vector instead of testing empty(), so that a failure prints the
    // collected messages.
    EXPECT_EQ(errors_, std::vector<std::string>{});
  }
  // Puts the open search dialog's cursor on the first row whose column
  // `coluna` (from 0) begins with `inicio`.
  static void Escolhe(int coluna, const std::string& inicio) {
    // The global pointer is usable only while the search dialog is open, so call this from a Run
    // body of that dialog.
    db::TQuery& q = *F_PesquisaGlobal5->Query;
    for (q.First(); !q.Eof(); q.Next()) {
      // rfind with position 0 tests the prefix only and does not search the rest of the text.
      // Returning at once leaves the cursor on the row, which B_OK then takes.
      if (q.Fields(coluna).AsString().rfind(inicio, 0) == 0) return;
    }
    // This records the failure without stopping; the cursor is then past the last row.
    ADD_FAILURE() << "no search row begins with " << inicio;
  }
  // The dialog object can also be reached after it was closed; the test of the failed copy reads
  // its emptied controls that way.
  TF_OrdemVendaExportacaoCopia& Copia() { return *D().dlgCopia.Get(); }
  // The copy list's rows as "key:mark", joined by ','.
  std::string Marcas() {
    // Walks the dataset and ends on the first row, so the caller's position is lost. Three
    // unmarked items give "5:0,6:0,7:0", and an empty list gives "".
    db::TQuery& q = *Copia().qryOrdemVendas;
    std::string marcas;
    for (q.First(); !q.Eof(); q.Next()) {
      marcas += (marcas.empty() ? "" : ",") + q.FieldByName("ID_ORDEM_VENDA_ITEM").AsString() +
                ":" + q.FieldByName("SELECIONADO").AsString();
    }
    q.First();
    return marcas;
  }
  // Marks the list's rows whose item keys are in `itens`.
  void Marca(std::initializer_list<int> itens) {
    db::TQuery& q = *Copia().qryOrdemVendas;
    for (int item : itens) {
      // An absent key ends this helper only; the calling step goes on with the failure recorded.
      // The key is passed as a double for the comparison.
      ASSERT_TRUE(q.Locate("ID_ORDEM_VENDA_ITEM", db::Variant(double(item))));
      // Each mark is posted before the next Locate, so no row is left in edit when the cursor
      // moves.
      q.Edit();
      q.FieldByName("SELECIONADO").SetAsString("1");
      q.Post();
    }
  }
  // The source order typed into the copy dialog and left.
  static void Origem(vcl::ScriptedDriver::Expectation& copia, const char* ordem) {
    // Moving the focus to the grid is what makes the dialog load the order; typing the number
    // alone is not enough for the steps that follow.
    copia.Type("edtOrdemVenda", ordem).Focus("cxGrid1");
  }
  // The order's items as product/quantity/price (decimal comma), by key,
  // joined by ';'.
  std::string Itens(int ordem) {
    return Value(
        "SELECT LISTAGG(SEQUENCIAL_PRODUTO || '/' || QUANTIDADE || '/' || VALOR_UNITARIO, ';')"
        " WITHIN GROUP (ORDER BY ID_ORDEM_VENDA_ITEM) FROM NAVIR_VEN.ORDEM_VENDA_ITEM"
        " WHERE ID_ORDEM_VENDA = " +
        std::to_string(ordem));
  }
};

TEST_F(ObservacoesTest, EachAddressButtonShowsOnlyItsBoxAtItsHeightAndTheSaveKeepsTheText) {
  struct Caso {
    const char* botao;
    Endereco endereco;
    const char* memo;
    const char* texto;
  };
  const Caso casos[] = {
      {"SpeedButton9", Endereco::Importador, "memEnderecoImportador", "Rua do Porto 1"},
      {"SpeedButton10", Endereco::Notificado, "memEnderecoNotificado", "Harbour Road 2"},
      {"SpeedButton11", Endereco::Consignatario, "memEnderecoConsignatario", "Avenida Sul 3"},
  };
  // The detail is scripted by hand here because the fixture's Abre cancels the edit, while this
  // test must save through B_Grava.
  Vai(2404);
  auto& e = Detalhe();
  // The loop only registers: three button clicks and three form scripts are queued, and they run
  // later in the single click on B_Altera.
  for (const Caso& c : casos) {
    e.Click(c.botao);
    driver_.ExpectForm("F_OrdemVendaExportacaoComplemento")
        .Run([&, c](vcl::TCustomForm& form) {
          auto& complemento = static_cast<TF_OrdemVendaExportacaoComplemento&>(form);
          for (Endereco outro :
               {Endereco::Importador, Endereco::Notificado, Endereco::Consignatario}) {
            // The loop variable c is captured by value because this body runs after the loop has
            // ended. Exactly one of the three boxes may be visible each time, so the box shown by
            // the previous button must have been hidden again.
            EXPECT_EQ(complemento.Caixa(outro)->Visible(), outro == c.endereco) << c.botao;
          }
          vcl::TGroupBox* caixa = complemento.Caixa(c.endereco);
          EXPECT_EQ(caixa->Align(), vcl::TAlign::alClient);
          // The form follows the height of the visible box plus a fixed 65: a box of 100 would
          // need a form of 165.
          EXPECT_EQ(form.Height(), caixa->Height() + 65);
        })
        .Type(c.memo, c.texto)
        .Click("B_Sair");
  }
  e.Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // Linha puts a bar after each column, also after the last one, hence the bar at the end of the
  // expected text.
  EXPECT_EQ(SessaoTest::Linha("SELECT ENDERECO_CLIENTE, ENDERECO_NOTIFICADO,"
                              " ENDERECO_CONSIGNATARIO FROM NAVIR_VEN.ORDEM_VENDA"
                              " WHERE ID_ORDEM_VENDA = 2404"),
            "Rua do Porto 1|Harbour Road 2|Avenida Sul 3|");
  // The three boxes have heights of their own.
  auto* complemento = static_cast<TF_OrdemVendaExportacaoComplemento*>(
      vcl::Application().FindComponent("F_OrdemVendaExportacaoComplemento"));
  // The form is still found under the application after its last use, so it is kept and not freed;
  // the check guards the casts and calls below.
  ASSERT_NE(complemento, nullptr);
  EXPECT_NE(complemento->Caixa(Endereco::Importador)->Height(),
            complemento->Caixa(Endereco::Notificado)->Height());
}

TEST_F(ObservacoesTest, TheImportersAddressIsLockedWithTheProformaAndTheImporter) {
  // 2401: proforma and importer; 2404: no proforma.
  for (auto [ordem, livre] : {std::pair{2401, false}, std::pair{2404, true}}) {
    // The qualified name is needed because the fixture's own Abre, with other parameters, hides
    // the one of the base class.
    OrdemTest::Abre(ordem, [&, livre](TF_OrdemVendaExportacaoDetalhe& d) {
      // Only the importer's button follows the order's state; the buttons of the other two
      // addresses stay enabled for both orders.
      EXPECT_EQ(d.SpeedButton9->Enabled(), livre) << ordem;
      EXPECT_TRUE(d.SpeedButton10->Enabled());
      EXPECT_TRUE(d.SpeedButton11->Enabled());
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ObservacoesTest, TheBeneficiaryBankSearchNeedsTheBankAndGivesTheChosenObservation) {
  // 2404 has no bank: the memo takes the focus, no search opens.
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    // The message is registered after the click in the text, which does no harm: both are only
    // queued here and meet when the form runs.
    e.Pick("PageControl2", "Dados Bancários").Click("SpeedButton13");
    driver_.ExpectDialog(DialogKind::MessageBox, "Informe o Banco.");
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "DBMemo2");
      EXPECT_EQ(driver_.Shown().back().caption, ".:: Advertência ::.");
      // The refused search must not have touched the field; null, not an empty text, is expected.
      EXPECT_TRUE(F("BANCO_BRASIL").IsNull());
    });
  });
  // 2401 has bank 2401: its two observations; the second chosen.
  Abre(2401, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Dados Bancários")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(D().SpeedButton13->Hint(), "Pesquisa Observação");
          // A field accepts a value only while its dataset is in edit. The old text is there to
          // show that the chosen observation replaces it and is not appended.
          T().Edit();
          F("BANCO_BRASIL").SetAsString("texto anterior");
        })
        .Click("SpeedButton13");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(2, 1),
                    "2501=SWIFT BCEXBRSP - Account 12345-6,2502=SWIFT BCEXBRSP - Account 99999-0");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Banco");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
          EXPECT_NE(F_PesquisaGlobal5->Query->SQL().Text().find("/*PRG #7313*/"),
                    std::string::npos);
          // The bank is bound as a parameter and not written into the statement, so the SQL text
          // must contain the placeholder and the value is checked separately.
          EXPECT_NE(F_PesquisaGlobal5->Query->SQL().Text().find("WHERE CODIGO_BANCO = :banco"),
                    std::string::npos);
          EXPECT_EQ(F_PesquisaGlobal5->Query->ParamByName("banco").AsString(), "2401");
        })
        .Pick("DBGrid1", "row 2")
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm& form) {
       EXPECT_EQ(form.ActiveControl()->Name(), "DBMemo2");
       // Nothing of "texto anterior" may be left. The search is then opened a second time and
       // cancelled, which must leave this same text.
       EXPECT_EQ(D().DBMemo2->Text(), "SWIFT BCEXBRSP - Account 99999-0");
     }).Click("SpeedButton13");
    // A cancelled search keeps the memo.
    driver_.ExpectForm("F_PesquisaGlobal5").Click("B_Cancela");
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(F("BANCO_BRASIL").AsString(), "SWIFT BCEXBRSP - Account 99999-0");
    });
  });
}

TEST_F(ObservacoesTest, TheCoResponsibleBankTakesTheWholeTextOfTheChosenOne) {
  // Read from the database instead of written out here, so that the comparison below is with the
  // full stored text.
  const std::string inteiro =
      Value("SELECT BANCO_EXTERIOR FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2403");
  // The test has a point only if the text is longer than the 250 characters a row shows.
  // Utf8Length counts characters, not bytes.
  ASSERT_EQ(rtl::Utf8Length(inteiro), 300u);
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Dados Bancários").Click("SpeedButton14");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          db::TQuery& q = *F_PesquisaGlobal5->Query;
          // The distinct texts of the orders, each cut to 250 characters.
          EXPECT_EQ(q.RecordCount(), 2);
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Observação");
          // The row is chosen by how its text begins, so the test does not depend on the order of
          // the two rows.
          Escolhe(0, "Correspondent bank");
          // substr counts bytes while the row is cut by characters; the two agree here as long as
          // the first 250 characters take one byte each.
          EXPECT_EQ(q.Fields(0).AsString(), inteiro.substr(0, 250));
        })
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "DBMemo4");
      // The row held 250 characters but the field must receive all 300, so the value cannot simply
      // be copied from the column that the search shows.
      EXPECT_EQ(F("BANCO_CO_RESPONSAVEL").AsString(), inteiro);
      EXPECT_EQ(D().DBMemo4->Text(), inteiro);
    });
  });
}

TEST_F(ObservacoesTest, TheRequirementSearchReplacesTheMemoByTheWholeCatalogueText) {
  const std::string inteiro = Value(
      "SELECT OBSERVACAO FROM NAVIR_VEN.ORDEM_VENDA_EXIGENCIA WHERE ID_ORDEM_VENDA_EXIGENCIA = "
      "3851");
  // As with the bank text, a catalogue text of 250 characters or fewer would not show whether the
  // whole of it is taken.
  ASSERT_GT(rtl::Utf8Length(inteiro), 250u);
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Exigências")
        .Run([&](vcl::TCustomForm&) {
          // The earlier text makes the difference between replacing and appending visible.
          T().Edit();
          F("OBSERVACAO_EXIGENCIA").SetAsString("texto anterior");
        })
        .Click("btnObservacaoExigencia");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // Only the beginning is compared, because the second text goes on beyond what is written
          // here; 0u is the position of a match at the very start.
          EXPECT_EQ(LinhasPesquisa(0, 1).rfind(
                        "3850=Inspeção SIF antes do embarque,3851=Requirements of the importer", 0),
                    0u);
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Código");
        })
        .Pick("DBGrid1", "row 2")
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "memObservacaoExigencia");
      // The second row, 3851, was picked, and its uncut text must now be the entire content of the
      // field.
      EXPECT_EQ(F("OBSERVACAO_EXIGENCIA").AsString(), inteiro);
    });
  });
}

TEST_F(ObservacoesTest, TheCatalogueAddsChangesAndDeletesTextsAndIsFreedAfterUse) {
  // The new row's key, as its record form shows it.
  std::string chave;
  auto linha = [&] {
    return Value(
        "SELECT OBSERVACAO FROM NAVIR_VEN.ORDEM_VENDA_EXIGENCIA WHERE ID_ORDEM_VENDA_EXIGENCIA = " +
        chave);
  };
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Exigências").Click("btnAddObservacaoExigencia");
    // The expectations are listed by form, but they interleave when run: B_Novo opens the first
    // record form, the double click the second, and B_Exclui raises the question, all while this
    // list is open.
    driver_.ExpectForm("F_OrdemVendaDetalheExigencia")
        .Run([&](vcl::TCustomForm& form) {
          auto& lista = static_cast<TF_OrdemVendaDetalheExigencia&>(form);
          EXPECT_EQ(form.Caption(), "Exigências Ordem Venda");
          // The detail form owns the list, which is why the check after closing looks for it under
          // D() and not under the application.
          EXPECT_EQ(form.Owner(), &D());
          EXPECT_FALSE(lista.B_Localiza->Visible());
          EXPECT_FALSE(lista.B_Filtro->Visible());
          EXPECT_FALSE(lista.B_Print->Visible());
          EXPECT_FALSE(lista.cxGrid1DBTableView1->OptionsData().editing);
          // Two catalogue rows at the start; after the insertion the list must show three without
          // being opened again.
          EXPECT_EQ(lista.MainTable->RecordCount(), 2);
        })
        .Click("B_Novo")
        .Run([&](vcl::TCustomForm& form) {
          auto& lista = static_cast<TF_OrdemVendaDetalheExigencia&>(form);
          EXPECT_EQ(linha(), "Rotulagem em russo");
          EXPECT_EQ(lista.MainTable->RecordCount(), 3);
          // The key was the sequence's.
          EXPECT_EQ(Value("SELECT NAVIR_VEN.SQ_PERMISSAO_PRODUTO.NEXTVAL FROM DUAL"),
                    std::to_string(std::stoi(chave) + 1));
          // The cursor has to stand on the new row, because both the double click and the later
          // B_Exclui act on the current one. NEXTVAL above uses up a number itself: with 5000 on
          // the form it must return 5001.
          ASSERT_TRUE(
              lista.MainTable->Locate("ID_ORDEM_VENDA_EXIGENCIA", db::Variant(std::stod(chave))));
          // A double click on the grid opens the record.
          lista.cxGrid1DBTableView1->OnDblClick(lista.cxGrid1DBTableView1);
          // The double click returns only when the second record form has been saved and closed,
          // so the changed text can be read at once.
          EXPECT_EQ(linha(), "Rotulagem em russo e inglês");
        })
        .Click("B_Exclui")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(linha(), "<none>"); })
        .Click("B_Sair");
    driver_.ExpectForm("F_OrdemVendaDetalheExigenciaDetalhe")
        .Run([&](vcl::TCustomForm& form) {
          EXPECT_EQ(form.Caption(), "Detalhes Exigência Ordem de Venda");
          // The key is already shown before the record is saved, so it can be kept here for the
          // later queries.
          chave = vcl::FindRequired<vcl::TDBText>(form, "dtCodigo")->Caption();
          EXPECT_GE(std::stoi(chave), 5000);
        })
        .Type("memObservacao", "Rotulagem em russo")
        .Click("B_Grava");
    driver_.ExpectForm("F_OrdemVendaDetalheExigenciaDetalhe")
        .Run([](vcl::TCustomForm& form) {
          // The memo still holds the stored text; emptying it first makes the saved value exactly
          // the one typed next.
          vcl::FindRequired<vcl::TDBMemo>(form, "memObservacao")->SetText("");
        })
        .Type("memObservacao", "Rotulagem em russo e inglês")
        .Click("B_Grava");
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    e.Run([&](vcl::TCustomForm&) {
      // Each form is looked up under its owner, and null means that it was destroyed and not
      // merely hidden.
      EXPECT_EQ(D().FindComponent("F_OrdemVendaDetalheExigencia"), nullptr);
      EXPECT_EQ(vcl::Application().FindComponent("F_OrdemVendaDetalheExigenciaDetalhe"), nullptr);
    });
  });
}

TEST_F(ObservacoesTest, TwoMarkedItemsOfAnotherOrderBecomeItemsOfThisOne) {
  // The target must start without items, or the final comparison could not tell copied items from
  // old ones.
  ASSERT_EQ(Itens(2404), "");
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl1", "Produtos")
        .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(D().btnCopiar->Enabled()); })
        .Click("btnCopiar");
    driver_.ExpectForm("F_OrdemVendaExportacaoCopia")
        .Run([&](vcl::TCustomForm& form) {
          EXPECT_EQ(form.Caption(), "Copiar Itens");
          EXPECT_FALSE(Copia().B_Grava->Visible());
          EXPECT_EQ(Copia().btnCopiar->Hint(), "Copiar itens");
          EXPECT_EQ(Marcas(), "");
          // The mark buttons do nothing on the empty list.
          Copia().btnMarcaTodos->Click();
          Copia().btnInverte->Click();
          EXPECT_EQ(Marcas(), "");
        })
        .Click("btnOrdemVenda")
        .Run([&](vcl::TCustomForm&) {
          // The button before this step opens the search scripted further down; by the time this
          // body runs, order 2401 has been chosen there and its items loaded.
          EXPECT_EQ(Copia().lblDescricaoOrdemVenda->Caption(), "Cortes congelados para Xangai");
          EXPECT_EQ(Marcas(), "5:0,6:0,7:0");
          Copia().btnMarcaTodos->Click();
          EXPECT_EQ(Marcas(), "5:1,6:1,7:1");
          Copia().btnDesmarcaTodos->Click();
          EXPECT_EQ(Marcas(), "5:0,6:0,7:0");
          // Marking 6 alone gives 0,1,0, and inverting gives 1,0,1, so items 5 and 7 are the ones
          // copied.
          Marca({6});
          Copia().btnInverte->Click();
          EXPECT_EQ(Marcas(), "5:1,6:0,7:1");
        })
        .Click("btnCopiar")
        .Run([&](vcl::TCustomForm& form) {
          // A successful copy resets the dialog for another source order: focus back on the
          // number, number 0, no description and no rows.
          EXPECT_EQ(form.ActiveControl()->Name(), "edtOrdemVenda");
          EXPECT_EQ(Copia().edtOrdemVenda->Value(), 0);
          EXPECT_EQ(Copia().lblDescricaoOrdemVenda->Caption(), "");
          EXPECT_EQ(Marcas(), "");
          // Key 1 keeps the copied items until the next copy.
          EXPECT_EQ(Value("SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO)"
                          " FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 1"),
                    "5,7");
        })
        .Click("B_Sair");
    // This search is opened by btnOrdemVenda from inside the copy dialog, although it is
    // registered after that dialog's whole script.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // Company 1's other orders, newest first.
          std::string chaves;
          db::TQuery& q = *F_PesquisaGlobal5->Query;
          for (q.First(); !q.Eof(); q.Next()) {
            chaves += (chaves.empty() ? "" : ",") + q.Fields(0).AsString();
          }
          // The expected list comes from the database, so it follows changes in the demo orders.
          // The two checks after it name the orders that must be absent: 2404 is the target
          // itself, and 2406 belongs to company 2.
          EXPECT_EQ(chaves, Value("SELECT LISTAGG(ID_ORDEM_VENDA, ',') WITHIN GROUP"
                                  " (ORDER BY ID_ORDEM_VENDA DESC) FROM NAVIR_VEN.ORDEM_VENDA"
                                  " WHERE CODIGO_EMPRESA = 1 AND ID_ORDEM_VENDA <> 2404"));
          EXPECT_EQ(chaves.find("2404"), std::string::npos);
          EXPECT_EQ(chaves.find("2406"), std::string::npos);
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Descrição");
          Escolhe(0, "2401");
        })
        .Click("B_OK");
    driver_.ExpectDialog(DialogKind::Information, kCopiados);
    // Runs after the copy dialog has closed; two rows without any reload by the test show that the
    // detail refreshed its products.
    e.Run([&](vcl::TCustomForm&) {
      // The grid shows the new items.
      EXPECT_EQ(D().Q_Produto->RecordCount(), 2);
    });
    // The products tab posted the order into the list's cache.
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
  });
  // The question about saving was answered with no, yet the items are there: the copy writes them
  // to the database on its own. Item 5 became "101/12000/5,8" and item 7 "102/80/12"; the unmarked
  // 6 is missing.
  EXPECT_EQ(Itens(2404), "101/12000/5,8;102/80/12");
  // New keys from the item sequence.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_ITEM"
                  " WHERE ID_ORDEM_VENDA = 2404 AND ID_ORDEM_VENDA_ITEM >= 5000"),
            "2");
  // The source keeps its three items, so this is a copy and not a move.
  EXPECT_EQ(Itens(2401), "101/12000/5,8;101/3000/5,6;102/80/12");
}

TEST_F(ObservacoesTest, ACopyWithoutMarksClearsTheSelectionAndAFailedOneKeepsTheMarks) {
  // The package body is replaced by one whose copy routine fails, and its message contains the
  // target number, which shows that the right order reaches the procedure.
  Exec(
      "CREATE OR REPLACE PACKAGE BODY NAVIR_VEN.PKG_ORDEM_VENDA IS\n"
      "  PROCEDURE COPIAR_ITENS_ORDEM_VENDA(P_ID_ORDEM_VENDA_DESTINO IN NUMBER) IS\n"
      "  BEGIN\n"
      "    RAISE_APPLICATION_ERROR(-20001, 'Ordem ' || P_ID_ORDEM_VENDA_DESTINO || ' bloqueada');\n"
      "  END COPIAR_ITENS_ORDEM_VENDA;\n"
      // The package's other routine, which the body must keep.
      "  FUNCTION VALIDA_PRE_PAGTO_FATURAMENTO(P_ID_ORDEM_VENDA IN NUMBER) RETURN NUMBER IS\n"
      "  BEGIN\n"
      "    RETURN 0;\n"
      "  END VALIDA_PRE_PAGTO_FATURAMENTO;\n"
      "END PKG_ORDEM_VENDA;");
  Abre(2404, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl1", "Produtos").Click("btnCopiar");
    auto& copia = driver_.ExpectForm("F_OrdemVendaExportacaoCopia");
    // Here the source is typed instead of searched; both ways must load the same description and
    // rows.
    Origem(copia, "2401");
    copia
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(Copia().lblDescricaoOrdemVenda->Caption(), "Cortes congelados para Xangai");
          // A leftover row under key 1 stands for an earlier selection. The click without marks
          // must delete it, although it ends in a message and copies nothing.
          Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 99)");
        })
        .Click("btnCopiar")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 1"), "0");
          Marca({6});
        })
        .Click("btnCopiar")
        .Run([&](vcl::TCustomForm&) {
          // Unlike a success, a failure leaves the marks and the source order as they were, so the
          // same copy can be tried again.
          EXPECT_EQ(Marcas(), "5:0,6:1,7:0");
          EXPECT_EQ(Copia().edtOrdemVenda->Value(), 2401);
        })
        .Click("B_Sair");
    // One message per click on btnCopiar: first the one for no marked item, then the one for the
    // failing procedure.
    driver_.ExpectDialog(DialogKind::Information, kNenhumItem);
    driver_.ExpectDialog(DialogKind::Error,
                         "ATENÇÃO: Não foi possível copiar os produtos! Ocorreu o seguinte erro: "
                         "ORA-20001: Ordem 2404 bloqueada");
    // Leaving empties the dialog for its next use.
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Copia().edtOrdemVenda->Value(), 0);
      EXPECT_EQ(Copia().lblDescricaoOrdemVenda->Caption(), "");
      EXPECT_EQ(Marcas(), "");
    });
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
  });
  // The failed call must leave no item behind in the target.
  EXPECT_EQ(Itens(2404), "");
}

// The products tab posts a new order into the list's cache only; an item
// typed there refers to the order, which is written first.
TEST_F(ObservacoesTest, AnItemOfANewOrderWritesTheOrderFirst) {
  Busca(2, 'A', 'C');
  // The key of the new order is known only once the form is open, so the first step stores it here
  // for the queries that follow.
  std::string chave;
  auto& e =
      Detalhe()
          .Run([&](vcl::TCustomForm&) { chave = F("ID_ORDEM_VENDA").AsString(); })
          .Type("DBEdit1", "Pedido com item novo")
          .Pick("rdgTipo", "Exportação Indireta (Estoque)")
          .Type("DBEdit6", "160")
          .Pick("PageControl1", "Produtos")
          .Run([&](vcl::TCustomForm&) {
            vcl::TcxGridDBTableView& v = *D().DTVProduto;
            // The first entry creates the new row; if the grid refuses it, the lines below would
            // have nothing to edit, so the step stops here.
            ASSERT_TRUE(v.UserEditNewItemRow(v.GetColumnByFieldName("CODIGO_PRODUTO"), "2602"));
            v.UserEditNewItemRow(v.GetColumnByFieldName("QUANTIDADE"), "10");
            // Posting the item is the moment at which the order itself must reach the database;
            // the query directly after it reads the order's description from the table.
            D().Q_Produto->Post();
            EXPECT_EQ(Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA"
                            " WHERE ID_ORDEM_VENDA = " +
                            chave),
                      "Pedido com item novo");
            // Writing the order must not end its editing: the user goes on in the same form.
            EXPECT_EQ(T().State(), db::dsEdit);
          });
  // The cancel drops only the edit still open. The order and its item were written before, which
  // is why the count at the end is 1.
  e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(
      Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = " + chave),
      "1");
}

TEST_F(ObservacoesTest, ACopyIntoANewOrderWritesTheOrderFirst) {
  // Company 2 asks no proforma of a new order; its order 2406 has item 8.
  Busca(2, 'A', 'C');
  // Counted before the form opens, to show first that entering the tab writes no order and at the
  // end that the copy wrote exactly one.
  const std::string antes = Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA");
  std::string chave;
  auto& e = Detalhe()
                .Run([&](vcl::TCustomForm&) { chave = F("ID_ORDEM_VENDA").AsString(); })
                .Type("DBEdit1", "Pedido com itens copiados")
                .Pick("rdgTipo", "Exportação Indireta (Estoque)")
                .Type("DBEdit6", "160")
                .Pick("PageControl1", "Produtos")
                .Run([&](vcl::TCustomForm&) {
                  // The tab posted the new order into the list's cache only.
                  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA"), antes);
                })
                .Click("btnCopiar");
  auto& copia = driver_.ExpectForm("F_OrdemVendaExportacaoCopia");
  // Order 2406 belongs to the same company 2 as the new order; its number is typed, so no search
  // dialog is scripted.
  Origem(copia, "2406");
  copia.Run([&](vcl::TCustomForm&) { Marca({8}); })
      .Click("btnCopiar")
      .Run([&](vcl::TCustomForm&) {
        // Read while the copy dialog is still open: the order has to be in the table by the time
        // the copy has run, since the items refer to it.
        EXPECT_EQ(
            Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " + chave),
            "Pedido com itens copiados");
        // The order was written from within the copy dialog and must still be in edit for the form
        // behind it.
        EXPECT_EQ(T().State(), db::dsEdit);
      })
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Information, kCopiados);
  e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // One more than before, so the order was written once, and neither the cancel nor leaving the
  // form removed it.
  EXPECT_EQ(std::stoi(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA")), std::stoi(antes) + 1);
  // Item 8 arrives with product 101, quantity 5000 and price 6.1, printed with a decimal comma.
  EXPECT_EQ(Itens(std::stoi(chave)), "101/5000/6,1");
}

}  // namespace
}  // namespace orders::testing

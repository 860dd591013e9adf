// The order header on the demo orders: the country and market exits with
// the market's lock, the searches (statement, columns, operator and the
// rows they offer), the parties' rules, the payment term, port and language
// exits, the commission and currency locks and the bank observation.
#include <gtest/gtest.h>

#include <functional>

#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

// Gives the whole refusal text for one party, closing blank included: Inativo("Agente") reads
// "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ".
// The parties' test hands it to ExpectDialog as it stands.
std::string Inativo(const char* parte) {
  return std::string("Atenção! Esse ") + parte +
         " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
}

// Fixture for the header tests. A test writes its steps on the detail form's Expectation, moves
// the focus to fire an exit, and reads the result in a Run body; a dialog is expected right after
// the step that raises it.
class CabecalhoTest : public OrdemTest {
 protected:
  // Opens order `ordem` for change; `passos` drives the detail form, which
  // is then left without saving.
  // The order is opened without its proforma, which would lock the lookups
  // it fills (proforma_test.cpp).
  void Abre(int ordem, const std::function<void(vcl::ScriptedDriver::Expectation&)>& passos) {
    Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET ID_PROFORMA = NULL WHERE ID_ORDEM_VENDA = " +
         std::to_string(ordem));
    Vai(ordem);
    auto& e = Detalhe();
    // Puts the order in edit before the test's own steps, which type into the edits and set fields
    // directly.
    e.Run([&](vcl::TCustomForm&) { T().Edit(); });
    passos(e);
    // Cancel comes before B_Sair, so the form is left with nothing pending and the order keeps its
    // stored values.
    e.Run([&](vcl::TCustomForm&) { T().Cancel(); }).Click("B_Sair");
    // Up to here the steps are merely queued; this click opens the form and plays them. passos has
    // returned by then, so a Run body must capture by value whatever is local to passos or to a
    // helper called from it.
    Faz(Click("B_Altera"));
    EXPECT_EQ(errors_, std::vector<std::string>{});
  }
  // Types `texto` into the edit; an empty text empties it.
  static void Digita(vcl::ScriptedDriver::Expectation& e, const char* edit, const char* texto) {
    // Neither branch leaves the edit. The caller has to move the focus afterwards, for it is on
    // leaving that the exit under test runs.
    if (*texto != '\0') {
      e.Type(edit, texto);
      return;
    }
    // Copied into the closure, because the Run body executes after Digita has returned.
    const std::string nome = edit;
    e.Focus(edit).Run([nome](vcl::TCustomForm& form) {
      vcl::FindRequired<vcl::TDBEdit>(form, nome)->SetText("");
    });
  }
  // The market edit editable in the window colour with its button enabled,
  // or locked in the button-face colour.
  void MercadoLivre(bool livre) {
    EXPECT_EQ(D().dbedtDestinoAbate->ReadOnly(), !livre);
    EXPECT_EQ(D().dbedtDestinoAbate->Color(), livre ? vcl::clWindow : vcl::clBtnFace);
    EXPECT_EQ(D().btnDestinoAbate->Enabled(), livre);
  }
};

// Types six countries in one session, so a case starts from the fields the case before it left.
// That also shows the clearing: Hong Kong leaves market 2402 behind, and Russia after it must end
// with an empty market.
TEST_F(CabecalhoTest, TheCountryExitProposesTheMarketAndLocksAnOnlyOne) {
  // campos holds the four fields joined by "|": "676|Rússia||" is a country without market, "|||"
  // four empty fields. kind counts just when texto is set.
  struct Caso {
    const char* pais;
    const char* texto;  // the message shown, when one is
    DialogKind kind;
    const char* campos;  // CODIGO_PAIS|DESCRICAO_PAIS|ID_DESTINO_ABATE|DESCRICAO_DESTINO_ABATE
    bool livre;
  };
  const std::vector<Caso> casos = {
      {"160", nullptr, DialogKind::Custom, "160|China|2401|China Continental", false},
      // Several markets: the first is proposed.
      {"351", nullptr, DialogKind::Custom, "351|Hong Kong|2402|Hong Kong", true},
      // Only an inactive market.
      {"676", nullptr, DialogKind::Custom, "676|Rússia||", true},
      // The only market is not an export market: refused, left to the user.
      {"158", "Destino não cadastrado ou inativo!", DialogKind::Custom, "158|Chile||", true},
      {"999", "País não cadastrado no Sistema", DialogKind::Warning, "|||", true},
      {"", nullptr, DialogKind::Custom, "|||", true},
  };
  Abre(2403, [&](vcl::ScriptedDriver::Expectation& e) {
    // China's only market at show.
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"ID_DESTINO_ABATE"}), "2401");
      MercadoLivre(false);
    });
    for (const Caso& c : casos) {
      Digita(e, "DBEdit6", c.pais);
      // Leaving DBEdit6 is what runs the country exit; any dialog it raises has to be expected
      // before the Run that reads the fields.
      e.Focus("DBEdit2");
      if (c.texto != nullptr) driver_.ExpectDialog(c.kind, c.texto);
      e.Run([&, c](vcl::TCustomForm&) {
        SCOPED_TRACE(c.pais);
        EXPECT_EQ(Campos({"CODIGO_PAIS", "DESCRICAO_PAIS", "ID_DESTINO_ABATE",
                          "DESCRICAO_DESTINO_ABATE"}),
                  c.campos);
        // The lock follows the country typed last: China locks the market, and Hong Kong right
        // after it must unlock it again.
        MercadoLivre(c.livre);
      });
    }
  });
}

// Counterpart of the 351 case above, where an order coming from another country is given 2402.
// Here the market is already 2403, also Hong Kong's, and retyping 351 must not put 2402 back.
TEST_F(CabecalhoTest, AnOrderOnOneOfSeveralMarketsKeepsIt) {
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm&) {
       EXPECT_EQ(Campos({"ID_DESTINO_ABATE"}), "2402");
       // Set in the field and not typed, so the market edit is not left and its own exit plays no
       // part in what is checked below.
       F("ID_DESTINO_ABATE").SetAsString("2403");
     })
        .Type("DBEdit6", "351")
        .Focus("DBEdit2")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(Campos({"ID_DESTINO_ABATE", "DESCRICAO_DESTINO_ABATE"}),
                    "2403|Hong Kong Halal");
          MercadoLivre(true);
        });
  });
}

// The calls build on one another: the maxima set by one accepted market are what the next call
// finds, so changing the order of the calls changes the expected texts.
TEST_F(CabecalhoTest, TheMarketExitRefusesOtherMarketsAndFollowsTheCounterMark) {
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    // Types codigo, leaves the edit and compares five fields and the counter-mark tab. With recusa
    // null the market is accepted; otherwise the dialog must appear, the focus return to the edit
    // and its text be empty.
    auto mercado = [&](const char* codigo, const char* recusa, const char* campos,
                       bool contra_marca) {
      Digita(e, "dbedtDestinoAbate", codigo);
      e.Focus("DBEdit2");
      if (recusa != nullptr) driver_.ExpectDialog(DialogKind::Custom, recusa);
      // The arguments are captured by value, since mercado has returned long before this body
      // runs.
      e.Run([&, codigo, campos, contra_marca, recusa](vcl::TCustomForm& form) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(
            Campos({"ID_DESTINO_ABATE", "DESCRICAO_DESTINO_ABATE", "EXIGE_CONTROLE_CONTRA_MARCA",
                    "QUANTIDADE_MAXIMA_VOLUME", "QUANTIDADE_MAXIMA_PESO"}),
            campos);
        EXPECT_EQ(D().tbContraMarca->TabVisible(), contra_marca);
        if (recusa != nullptr) {
          EXPECT_EQ(form.ActiveControl()->Name(), "dbedtDestinoAbate");
          EXPECT_EQ(D().dbedtDestinoAbate->Text(), "");
        }
      });
    };
    const char* const recusa = "Destino não cadastrado ou inativo!";
    // Hong Kong's counter-mark market at show.
    mercado("2402", nullptr, "2402|Hong Kong|1|1200|25000", true);
    // Without control the maxima stay.
    mercado("2403", nullptr, "2403|Hong Kong Halal|0|1200|25000", false);
    // A refusal under Hong Kong empties code, name and mark and hides the tab, but leaves the
    // maxima 1200 and 25000 of the earlier market.
    mercado("2401", recusa, "|||1200|25000", false);  // China's
    mercado("2402", nullptr, "2402|Hong Kong|1|1200|25000", true);
    // Emptying the edit is no refusal: no dialog comes, and the maxima go too. The two refusals
    // below therefore expect five empty fields.
    mercado("", nullptr, "||||", false);
    // Inactive, and not an export market, for their own countries.
    e.Type("DBEdit6", "676").Focus("DBEdit2");
    mercado("2404", recusa, "||||", false);
    e.Type("DBEdit6", "158").Focus("DBEdit2");
    // Country 158 raises this message by itself, as its one market is no export market. The call
    // below then expects the same text a second time, for the typed 2501.
    driver_.ExpectDialog(DialogKind::Custom, recusa);
    mercado("2501", recusa, "||||", false);
  });
}

// Runs four searches through one session. The country chosen in the first case, 351, is the one
// the market search of the second and the port search at the end are limited to.
TEST_F(CabecalhoTest, EachSearchOffersItsRowsAndAChoiceRunsTheExit) {
  // linhas is the whole list as "code=name" pairs joined by commas, so both a row too many and a
  // change of order fail the test. coluna is the column the search form proposes.
  struct Caso {
    const char* aba;  // the sub-tab, "" for the sale tab
    const char* edit;
    const char* como;  // "F3" or the button
    const char* linhas;
    const char* coluna;
    // Counted from 1: "row 2" of the country list is 351=Hong Kong, and "row 1" of the agents is
    // 1.
    const char* escolha;  // the grid row chosen
    const char* campos;
    std::initializer_list<const char*> nomes;
  };
  const std::vector<Caso> casos = {
      {"",
       "DBEdit6",
       "F3",
       "160=China,351=Hong Kong,676=Rússia,158=Chile,105=Brasil",
       "Nome",
       "row 2",
       "351|Hong Kong|2402",
       {"CODIGO_PAIS", "DESCRICAO_PAIS", "ID_DESTINO_ABATE"}},
      // Active export markets of Hong Kong.
      {"",
       "dbedtDestinoAbate",
       "btnDestinoAbate",
       "2402=Hong Kong,2403=Hong Kong Halal",
       "Descrição",
       "row 2",
       "2403|Hong Kong Halal",
       {"ID_DESTINO_ABATE", "DESCRICAO_DESTINO_ABATE"}},
      // No term reserved to company 2.
      {"Condições",
       "DBEdit10",
       "F3",
       "CAD=Cash against documents,ADV=Advance payment",
       "Descrição",
       "row 2",
       "ADV|Advance payment",
       {"CODIGO_FORMA_PAGAMENTO", "DESCRICAO_FORMA_PAGAMENTO"}},
      // Agents by name.
      {"Negociação",
       "DBEdit12",
       "b_agente",
       "1=Agência Marítima Oceânica Ltda,4250=Meat Trade Partners Ltd,"
       "2403=Representante Desligado Ltda,2402=Representações Pacífico",
       "Razão Social",
       "row 1",
       "1|Agência Marítima Oceânica Ltda",
       {"CODIGO_AGENTE", "RAZAO_SOCIAL_AGENTE"}},
  };
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    for (const Caso& c : casos) {
      // The first two cases stay on the sale tab; the others need their sub-tab in front before
      // the edit or button is used.
      if (*c.aba != '\0') e.Pick("PageControl2", c.aba);
      if (std::string(c.como) == "F3") {
        e.Focus(c.edit).Key("F3");
      } else {
        e.Click(c.como);
      }
      // Scripted directly after the key or click that opens the search. The rows are read before
      // Pick and B_OK, while the form is still open.
      driver_.ExpectForm("F_PesquisaGlobal5")
          .Run([&, c](vcl::TCustomForm&) {
            SCOPED_TRACE(c.edit);
            EXPECT_EQ(LinhasPesquisa(), c.linhas);
            EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), c.coluna);
            EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
          })
          .Pick("DBGrid1", c.escolha)
          .Click("B_OK");
      // The descriptions, and the market 2402 after the country, were not part of the choice
      // itself: their being filled shows that the exit ran as if the code had been typed.
      e.Run([&, c](vcl::TCustomForm&) { EXPECT_EQ(Campos(c.nomes), c.campos) << c.edit; });
    }
    // The port search offers Hong Kong's only port.
    e.Pick("PageControl2", "Condições").Click("btnPortoDestino");
    // Without a Pick, B_OK takes the current row, here the single one.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(LinhasPesquisa(), "2=Hong Kong"); })
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"PORTO_DESTINO", "DESCRICAO_PORTO"}), "2|Hong Kong");
      // Reads the statement after the search has closed, so F_PesquisaGlobal5 and its Query must
      // still exist then. The tag tells which statement the port search ran.
      EXPECT_NE(F_PesquisaGlobal5->Query->SQL().Text().find("/*PGR# 8564*/"), std::string::npos);
    });
  });
}

// No ExpectForm is scripted in this test, as neither F3 nor a button may open a search here. The
// second half empties the country and meets three different messages: market button, market exit
// and port button.
TEST_F(CabecalhoTest, F3RunsOnlyAnEnabledButtonAndTheSearchesNeedACountry) {
  Abre(2403, [&](vcl::ScriptedDriver::Expectation& e) {
    // China's only market is locked: F3 opens no search.
    e.Focus("dbedtDestinoAbate").Key("F3").Run([&](vcl::TCustomForm&) { MercadoLivre(false); });
    // The language edit has no F3.
    e.Pick("PageControl2", "Negociação").Focus("edtIdioma").Key("F3");
    // An empty country also unlocks the market, which is why its button can be clicked in the next
    // step.
    Digita(e, "DBEdit6", "");
    e.Focus("DBEdit2").Click("btnDestinoAbate");
    driver_.ExpectDialog(DialogKind::Warning, "Informe um País");
    // A market without country sends the user to the country.
    e.Type("dbedtDestinoAbate", "2401").Focus("DBEdit2");
    driver_.ExpectDialog(DialogKind::Warning, "Informe o País");
    e.Run([&](vcl::TCustomForm& form) { EXPECT_EQ(form.ActiveControl()->Name(), "DBEdit6"); });
    // Empties the market before going on: with 2401 still in it, leaving the edit would ask for
    // the country again, while an empty market is left without a message.
    Digita(e, "dbedtDestinoAbate", "");
    e.Pick("PageControl2", "Condições").Click("btnPortoDestino");
    driver_.ExpectDialog(DialogKind::Error, "Informe o País de Origem!");
  });
}

// Refusals come first, then an accepted importer, then an agent that is merely warned about. The
// order matters, because the refused cases end with empty parties.
TEST_F(CabecalhoTest, ThePartiesExitsCheckTheEntityAndFillTheBuyer) {
  // Set before the order is opened, so the form shows with the buyer compulsory for company 1.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET OBRIGA_COMPRADOR_ORDEM_VENDA = 1"
      " WHERE CODIGO_EMPRESA = 1");
  // parte is the party's name as the message has it; Inativo builds the rest of the text around
  // it.
  struct Caso {
    const char* edit;
    const char* codigo;
    const char* parte;
  };
  const std::vector<Caso> inativos = {
      {"DBEdit4", "2403", "Importador"},
      {"DBEdit5", "2403", "Consignatário"},
      // A client that is no entity.
      {"DBEdit15", "2501", "Notificador"},
      {"DBEdit15", "2403", "Notificador"},
      {"DBEdit14", "2402", "Despachante"},
      {"DBEdit12", "2403", "Agente"},
      {"dbeComprador", "2403", "Comprador"},
  };
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Negociação").Run([&](vcl::TCustomForm&) {
      F("TIPO_COMISSAO").SetAsString("G");
    });
    for (const Caso& c : inativos) {
      e.Type(c.edit, c.codigo).Focus("DBEdit2");
      driver_.ExpectDialog(DialogKind::Error, Inativo(c.parte));
      e.Run([&, c](vcl::TCustomForm& form) {
        EXPECT_EQ(form.ActiveControl()->Name(), c.edit);
        // The test empties the text itself, since leaving the edit with the same code would be
        // refused again.
        vcl::FindRequired<vcl::TDBEdit>(form, c.edit)->SetText("");
      });
      // An empty party is left without a dialog. The buyer is the last case, so it is empty when
      // the importer 2402 is typed below and can take over that entity.
      e.Focus("DBEdit2");
    }
    // The importer's entity becomes the empty buyer.
    e.Type("DBEdit4", "2402").Focus("DBEdit2").Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"RAZAO_SOCIAL_CLIENTE", "CODIGO_COMPRADOR", "NOME_COMPRADOR"}),
                "Dragon Foods Ltd|2402|Dragon Foods Ltd");
    });
    // An agent without commission type only warns.
    e.Type("DBEdit12", "2402").Focus("DBEdit2");
    driver_.ExpectDialog(DialogKind::MessageBox,
                         "Agente não possui \"Tipo de Comissão\" informada no seu cadastro.\n"
                         "Somente agentes com Tipo de Comissão serão aceitos!");
    // Unlike the refusals above, the warning lets the focus go on to DBEdit2 and keeps the agent,
    // name included.
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "DBEdit2");
      EXPECT_EQ(Campos({"RAZAO_SOCIAL_AGENTE"}), "Representações Pacífico");
    });
  });
}

TEST_F(CabecalhoTest, TermPortAndLanguageExits) {
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Condições");
    // LC, which the term search does not offer either, and the unknown XX get an empty description
    // and no dialog. CAD comes last to show that a good code fills it again.
    const std::vector<std::pair<const char*, const char*>> termos = {
        {"ADV", "Advance payment"}, {"LC", ""}, {"XX", ""}, {"CAD", "Cash against documents"}};
    for (const auto& termo : termos) {
      // termo is copied because termos is local to this lambda and gone when the body runs.
      e.Type("DBEdit10", termo.first).Focus("DBEdit9").Run([&, termo](vcl::TCustomForm&) {
        EXPECT_EQ(Campos({"DESCRICAO_FORMA_PAGAMENTO"}), termo.second) << termo.first;
      });
    }
    // A port of Russia, then none.
    e.Type("edtPortoDestino", "2401").Focus("DBEdit9");
    driver_.ExpectDialog(DialogKind::Error,
                         "Porto não cadastrado no Sistema ou não corresponte ao país informado!");
    // The refused port holds the focus, so the test has to empty the edit before it can leave it.
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "edtPortoDestino");
    });
    Digita(e, "edtPortoDestino", "");
    e.Focus("DBEdit9").Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "DBEdit9");
      EXPECT_EQ(Campos({"PORTO_DESTINO", "DESCRICAO_PORTO"}), "|");
      // Clears the country in the field, so the country edit is not left and its exit does not
      // run.
      F("CODIGO_PAIS").Clear();
    });
    e.Type("edtPortoDestino", "2").Focus("DBEdit9");
    driver_.ExpectDialog(DialogKind::Error, "Informe o País de Origem!");
    // An empty port does not help while the country is empty: leaving the edit asks for the
    // country again.
    e.Run([&](vcl::TCustomForm&) { F("PORTO_DESTINO").Clear(); }).Focus("DBEdit9");
    driver_.ExpectDialog(DialogKind::Error, "Informe o País de Origem!");
    // Puts Hong Kong back, without which the focus could not leave the port edit for the language
    // tab.
    e.Run([&](vcl::TCustomForm&) { F("CODIGO_PAIS").SetAsFloat(351); }).Focus("DBEdit9");
    // An unknown language is refused and cleared.
    e.Pick("PageControl2", "Negociação").Type("edtIdioma", "9").Focus("DBEdit2");
    driver_.ExpectDialog(DialogKind::Error, "Idioma não cadastrado no Sistema!");
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "edtIdioma");
      EXPECT_EQ(Campos({"ID_IDIOMA", "DESCRICAO_IDIOMA"}), "|");
    });
    // A known language after the refused one shows that the edit recovers: 2402 fills "Espanhol".
    e.Type("edtIdioma", "2402").Focus("DBEdit2").Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campos({"ID_IDIOMA", "DESCRICAO_IDIOMA"}), "2402|Espanhol");
    });
  });
}

// Leaving the currency names the invoice grid's sale-value column after the
// currency's symbol.
TEST_F(CabecalhoTest, TheCurrencyExitCaptionsTheSaleValueColumn) {
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Negociação");
    // Two currencies in a row, so that the second caption has to replace the first: 1 gives "Valor
    // R$", 2 gives "Valor US$".
    const std::vector<std::pair<const char*, const char*>> moedas = {{"1", "Valor R$"},
                                                                     {"2", "Valor US$"}};
    for (const auto& moeda : moedas) {
      e.Type("DBEdit11", moeda.first).Focus("DBEdit2").Run([&, moeda](vcl::TCustomForm&) {
        // The column is found by its field name, as the caption is the very thing that changes.
        EXPECT_EQ(D().DTVInvoice->GetColumnByFieldName("VALOR_MOEDA_VENDA")->Caption(),
                  moeda.second);
      });
    }
  });
}

// The two locks are independent: order 1002 has its commission locked and its currency free, which
// neither of the other orders would show.
TEST_F(CabecalhoTest, InvoicesLockTheCommissionAndAnInvoicedContainerTheCurrency) {
  // true stands for free to edit. The locks are read as the form shows, without typing anything
  // first.
  struct Caso {
    int ordem;
    bool comissao;
    bool moeda;
  };
  // 2401: an invoice whose container is released and invoiced; 1002: an
  // invoice whose container is released only; 2402: no invoice.
  for (const Caso& c :
       std::vector<Caso>{{2401, false, false}, {1002, false, true}, {2402, true, true}}) {
    SCOPED_TRACE(c.ordem);
    Abre(c.ordem, [&](vcl::ScriptedDriver::Expectation& e) {
      e.Run([&, c](vcl::TCustomForm&) {
        TF_OrdemVendaExportacaoDetalhe& d = D();
        // A locked edit takes clMenu here, not the clBtnFace that a locked market takes.
        const vcl::TColor cor = c.comissao ? vcl::clWindow : vcl::clMenu;
        EXPECT_EQ(d.DBEdit12->ReadOnly(), !c.comissao);
        EXPECT_EQ(d.DBEdit13->ReadOnly(), !c.comissao);
        EXPECT_EQ(d.DBMemo1->ReadOnly(), !c.comissao);
        EXPECT_EQ(d.DBEdit12->Color(), cor);
        EXPECT_EQ(d.DBMemo1->Color(), cor);
        EXPECT_EQ(d.VexlorDBRadioGroup2->Enabled(), c.comissao);
        EXPECT_EQ(d.b_agente->Enabled(), c.comissao);
        EXPECT_EQ(d.DBEdit11->Enabled(), c.moeda);
        EXPECT_EQ(d.b_moeda->Enabled(), c.moeda);
        EXPECT_EQ(d.DBEdit11->Color(), c.moeda ? vcl::clWindow : vcl::clMenu);
      });
      // The message comes on entering the locked edit, not on leaving it, so Focus alone raises
      // it.
      if (!c.comissao) {
        e.Focus("DBEdit13");
        driver_.ExpectDialog(
            DialogKind::Custom,
            "Não é possivel aterar a comissão de uma ordem de venda que ja gerou invoices!\n"
            "Altere a comissão dentro do detalhe invoice!");
      }
    });
  }
}

// Follows the search from the button to the memo. The choice must end with the focus in DBMemo3
// and the bank's text in it.
TEST_F(CabecalhoTest, TheBankObservationSearchFillsTheClientBankMemo) {
  Abre(2402, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Pick("PageControl2", "Dados Bancários")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(D().btnBancoCliente->Hint(), "Pesquisa Observação");
          // Old text is put in first, so the exact comparison at the end proves that the choice
          // replaces the memo and does not add to it.
          F("BANCO_EXTERIOR").SetAsString("texto anterior");
        })
        .Click("btnBancoCliente");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Banco");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
        })
        .Pick("DBGrid1", "row 2")
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm& form) {
      EXPECT_EQ(form.ActiveControl()->Name(), "DBMemo3");
      // Bank 2401's second row was chosen: the memo takes the bank's first.
      EXPECT_EQ(D().DBMemo3->Text(), "SWIFT BCEXBRSP - Account 12345-6");
    });
  });
}

}  // namespace
}  // namespace orders::testing

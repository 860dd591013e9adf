// The container dialog's product lines on the demo database (order 3401,
// sea invoice 3401): the loading sequence of new and changed lines, the
// refusals before a line is written, the line totals, the invoice totals
// after a post and a delete, the delete refusal of a line with criteria,
// the keys given to keyless lines at opening, the product buttons, and the
// product dialog's price check.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheContainerProduto.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using Dialogo = TF_OrdemVendaExportacaoDetalheContainer;
using Preenche = std::function<void(db::TDataSet&)>;

// The name under which the script driver waits for the product dialog.
const char* const kProdutoDialogo = "F_OrdemVendaExportacaoDetalheContainerProduto";
// Asked when the product dialog is left by B_Sair with a line not yet saved. The tests answer No,
// which discards the line.
const char* const kFechar = "Dados alterados. Deseja gravar o registro?";

// The tests work two dialogs deep: NoContainer opens the container dialog from the order, and
// inside it Inclui or a button opens the product dialog. The inner expectations are queued while
// the outer dialog's step is running. Lines are mostly filled through the dataset and not by
// typing, and Linhas reads back what was stored.
class ContainerProdutoTest : public OrdemTest {
 protected:
  // Container `container` of invoice `invoice` of order 3401 opened in the
  // container dialog by the toolbar's change; `codigo` runs in it, then it
  // leaves by "&Sair".
  void NoContainer(int container,
                   const std::function<void(TF_OrdemVendaExportacaoDetalhe&, Dialogo&)>& codigo,
                   int invoice = 3401) {
    Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(double(invoice))));
      ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(container))));
      d.cxGrid1->SetFocusedView(d.DTVContainer);
      // The dialog is looked up when the step runs, that is while it is open. B_Sair comes after
      // codigo, so codigo has to leave no unsaved line behind unless it also queues the answer to
      // the question that follows.
      driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
          .Run([&](vcl::TCustomForm&) { codigo(d, d.DialogoContainer()); })
          .Click("B_Sair");
      d.b_modifica->Click();
    });
  }
  // A line added by "Inclui Item": `preenche` fills the new row in the
  // product dialog, which saves it with "&Grava".
  void Inclui(Dialogo& g, const Preenche& preenche) {
    // Capturing preenche and g by reference is sound because the click below shows the dialog and
    // runs these steps before Inclui returns.
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) { preenche(*g.Q_ContainerProduto); })
        .Click("B_Grava");
    g.b_adiciona->Click();
  }
  // The lines of a container as "company:sequence:permission", in key order.
  std::string Linhas(int container) {
    // A null permission adds nothing to the text in Oracle, so such a line reads "2:2:" with
    // nothing after the last colon. A container without lines gives an empty text.
    return Value(
        "SELECT LISTAGG(CODIGO_EMPRESA || ':' || SEQUENCIA_EMBARQUE || ':' ||"
        " PERMITE_CARREGAR_PRODUCAO_DIA, ',') WITHIN GROUP (ORDER BY ID_CONTAINER_PRODUTO)"
        " FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = " +
        std::to_string(container));
  }
};

// A line of product `codigo` at the order item's prices.
Preenche Produto(const char* codigo, double quantidade, double valor, double fob) {
  // The returned function keeps the pointer codigo, not a copy of the text, so it must be given a
  // string that lives on, such as a literal. Fields not set here keep the defaults of the new row.
  return [=](db::TDataSet& q) {
    q.FieldByName("CODIGO_PRODUTO").SetAsString(codigo);
    q.FieldByName("QUANTIDADE").SetAsFloat(quantidade);
    q.FieldByName("VALOR").SetAsFloat(valor);
    q.FieldByName("VALOR_UNITARIO_FOB").SetAsFloat(fob);
  };
}

TEST_F(ContainerProdutoTest, TheLoadingSequenceFollowsTheCompanyOfEachLine) {
  // Company 1's parameters: TIPO_TRANSFERENCIA 'I', so a changed company is
  // suggested again when the line is posted.
  NoContainer(3552, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    // The first line: the defaults, then the invoice's company on sequence 1.
    Inclui(g, [&](db::TDataSet& q) {
      auto f = [&q](const char* c) { return q.FieldByName(c).AsString(); };
      // The key is there as soon as the row opens, before it is posted, and new keys start at
      // 5000, above the demo data's. In Linhas, which goes by key, an added line therefore comes
      // after the stored ones.
      EXPECT_GE(q.FieldByName("ID_CONTAINER_PRODUTO").AsFloat(), 5000);
      EXPECT_EQ(f("ID_CONTAINER") + "|" + f("ID_ORDEM_VENDA") + "|" + f("ID_INVOICE") + "|" +
                    f("CODIGO_EMPRESA") + "|" + f("SEQUENCIA_EMBARQUE"),
                "3552|3401|3401|1|1");
      // The first five fields are joined without a separator, so five zeros in a row stand for
      // five defaults of 0.
      EXPECT_EQ(f("QUANTIDADE") + f("VALOR") + f("VALOR_DESCONTO_TRANSFERENCIA") +
                    f("DESATIVAR_CONTRATO") + f("DESATIVAR_TOLERANCIA_EXPEDICAO") + "|" +
                    f("TIPO_UNIDADE") + "|" + f("DESCRICAO_TIPO_UNIDADE") + "|" +
                    f("LOCAL_EXPEDICAO") + "|" + f("PERMITE_CARREGAR_PRODUCAO_DIA"),
                "00000|P|Peso|L|0");
      Produto("1010", 100, 5.5, 5.3)(q);
    });
    // A second company gets the largest sequence plus 1, at the post.
    Inclui(g, [&](db::TDataSet& q) {
      // The company is changed after the row was given company 1 and sequence 1. With 1 the
      // largest sequence so far, company 2 gets 1 + 1 = 2 at the post.
      q.FieldByName("CODIGO_EMPRESA").SetAsInteger(2);
      Produto("2020", 10, 12, 11.5)(q);
    });
    // A further line of company 1 keeps its sequence.
    Inclui(g, Produto("1010", 50, 6, 5.8));
    // The last figure comes from the product at the post: the rows opened with 0, and the lines of
    // 1010 were stored with 1 while the line of 2020 kept 0.
    EXPECT_EQ(Linhas(3552), "1:1:1,2:2:0,1:1:1");
    // Changing the company of company 2's line (the grid's last, by
    // sequence) suggests its sequence again: the largest, its own, plus 1.
    g.Q_ContainerProduto->Last();
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) {
          g.Q_ContainerProduto->FieldByName("CODIGO_EMPRESA").SetAsInteger(3);
        })
        .Click("B_Grava");
    g.b_altera->Click();
    // Only the changed line moves. The largest sequence was 2, the line's own, so company 3 gets 2
    // + 1 = 3 and sequence 2 is left unused.
    EXPECT_EQ(Linhas(3552), "1:1:1,3:3:0,1:1:1");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, WithMethodJANewLineMayLoadTheDaysProduction) {
  // With this method the new row opens with permission 1, where the test above saw 0. Product 2020
  // is used because its own setting is 0: with 1010 the stored 1 could have come from either
  // source.
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET CALCULO_FATURAMENTO = 'METODO_J'");
  NoContainer(3552, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(g.Q_ContainerProduto->FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").AsString(),
                    "1");
          // Product 102 may not: the post gives the line the product's own.
          Produto("2020", 10, 12, 11.5)(*g.Q_ContainerProduto);
        })
        .Click("B_Grava");
    g.b_adiciona->Click();
  });
  EXPECT_EQ(Linhas(3552), "1:1:0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, ANewContainerIsSavedBeforeItsFirstLine) {
  Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3402.0)));
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          Dialogo& g = d.DialogoContainer();
          // The number goes into the new container's row, which has not been stored yet, and later
          // serves to find the container, as its key is not known to the test.
          d.Q_Container->FieldByName("NUMERO_CONTAINER").SetAsString("AIR3560001");
          Inclui(g, Produto("1010", 10, 5.5, 5.3));
          // The row was in insert state before. That it is now in edit shows it was posted, so the
          // line has a stored container to belong to, and was then opened again for further
          // changes.
          EXPECT_EQ(d.Q_Container->State(), db::dsEdit);
          EXPECT_EQ(g.Q_ContainerProduto->RecordCount(), 1);
        })
        .Click("B_Sair");
    d.b_adiciona->Click();
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO P"
                  " WHERE C.NUMERO_CONTAINER = 'AIR3560001' AND P.ID_CONTAINER = C.ID_CONTAINER"),
            "1");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, ASequenceOfAnotherCompanyIsRefusedAndOneCompanySharesItsOwn) {
  // With 'F' the sequence set by hand reaches the check; with 'I' a changed company would have it
  // suggested again at the post.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET TIPO_TRANSFERENCIA = 'F' WHERE CODIGO_EMPRESA = "
      "1");
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) {
          // The company's exit (the opening's focus) suggests the sequence
          // first, as when it is typed.
          g.F_ContainerProduto->DBEdit2->SetFocus();
          Produto("1010", 10, 5.5, 5.3)(*g.Q_ContainerProduto);
          // Sequence 2 is taken by the line of company 2 in this container, so company 1 may not
          // use it. Sequence 1 is taken too, but by a line of company 1 itself, and is accepted
          // below.
          g.Q_ContainerProduto->FieldByName("SEQUENCIA_EMBARQUE").SetAsInteger(2);
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm&) {
          // The refused row is still being inserted, so the sequence can be corrected and saved
          // without entering the line again.
          EXPECT_EQ(g.Q_ContainerProduto->State(), db::dsInsert);
          g.Q_ContainerProduto->FieldByName("SEQUENCIA_EMBARQUE").SetAsInteger(1);
        })
        .Click("B_Grava");
    driver_
        .ExpectDialog(DialogKind::MessageBox,
                      "A sequência 2 já foi informada para a empresa 2 - Frigorífico "
                      "Demonstração Ltda - Filial Sul\rInforme uma seqência posterior ainda "
                      "não usada!")
        .Answer(vcl::mrOk);
    g.b_adiciona->Click();
  });
  EXPECT_EQ(Linhas(3550), "1:1:,2:2:,1:1:1");
  // The expectation above names only the kind and the text of the message, so its title is looked
  // up afterwards in the record of what was shown. If the message never appeared, titulo stays
  // false.
  bool titulo = false;
  for (const vcl::ShownRecord& r : driver_.Shown()) {
    if (r.text.rfind("A sequência 2", 0) == 0) titulo = r.caption == ".:: Advertência ::.";
  }
  EXPECT_TRUE(titulo);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

struct RecusaLinha {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* caso;
  const char* preparo;  // SQL run before the order opens ("" for none)
  Preenche linha;
  // Not looked at when texto is null, since no message is expected then.
  DialogKind tipo;
  const char* texto;  // nullptr: the line is accepted
};

// Inherits the container helpers from the fixture and the case from WithParamInterface, so that a
// TEST_P can use both.
class RecusaLinhaTest : public ContainerProdutoTest,
                        public ::testing::WithParamInterface<RecusaLinha> {};

TEST_P(RecusaLinhaTest, ALineIsCheckedBeforeItIsWritten) {
  const RecusaLinha& r = GetParam();
  if (*r.preparo != '\0') Exec(r.preparo);
  // Taken after the preparation and before the order opens, so that it shows the lines as the
  // dialog finds them.
  const std::string antes = Linhas(3550);
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    auto& e = driver_.ExpectForm(kProdutoDialogo)
                  .Run([&](vcl::TCustomForm&) {
                    // Moving the focus to the sequence lets the company's exit suggest a value
                    // first. Done after r.linha, it could overwrite the company or sequence that
                    // the case sets.
                    g.F_ContainerProduto->DBEdit2->SetFocus();
                    r.linha(*g.Q_ContainerProduto);
                  })
                  .Click("B_Grava");
    // The steps are added to the expectation already queued, through the reference e, and before
    // the click that opens the dialog.
    if (r.texto != nullptr) {
      // The dialog stays open on the line; leaving it discards the line.
      e.Run([&](vcl::TCustomForm& f) {
         EXPECT_TRUE(f.Visible());
         EXPECT_EQ(g.Q_ContainerProduto->State(), db::dsInsert);
       }).Click("B_Sair");
      driver_.ExpectDialog(r.tipo, r.texto).Answer(vcl::mrOk);
      // Comes second, because the question is asked only when B_Sair leaves the line that the
      // first message refused.
      driver_.ExpectDialog(DialogKind::Confirmation, kFechar).Answer(vcl::mrNo);
    }
    g.b_adiciona->Click();
  });
  if (r.texto != nullptr) {
    EXPECT_EQ(Linhas(3550), antes);
  } else {
    // The accepted line is of company 1, which already has sequence 1 in this container, and of
    // product 1010, which gives permission 1. Having the newest key, it stands last.
    EXPECT_EQ(Linhas(3550), antes + ",1:1:1");
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

const char* const kSequenciaF =
    "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET TIPO_TRANSFERENCIA = 'F' WHERE CODIGO_EMPRESA = 1";
// With this permission a price that no item of the order carries is left as it is, so the line of
// 5.7 and 9 below is stored.
const char* const kPermiteValor =
    "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET PERMITE_ALTERAR_VLR_CONTAINER = 1"
    " WHERE CODIGO_EMPRESA = 1";

// Each refused case breaks one rule on a line that is otherwise valid, so the message shows which
// check stopped it. For ValorFob, for instance, the sale price 5.5 belongs to product 1010 and
// only the FOB price 9 does not.
INSTANTIATE_TEST_SUITE_P(
    Containers, RecusaLinhaTest,
    ::testing::Values(
        RecusaLinha{"EmpresaDesconhecida", "",
                    [](db::TDataSet& q) {
                      Produto("1010", 10, 5.5, 5.3)(q);
                      q.FieldByName("CODIGO_EMPRESA").SetAsInteger(99);
                    },
                    DialogKind::MessageBox, "Informe uma empresa válida !"},
        RecusaLinha{"SemSequencia", kSequenciaF,
                    [](db::TDataSet& q) {
                      Produto("1010", 10, 5.5, 5.3)(q);
                      // The sequence was already suggested when the row opened, so it has to be
                      // emptied for this check to be reached.
                      q.FieldByName("SEQUENCIA_EMBARQUE").Clear();
                    },
                    DialogKind::MessageBox, "Informe uma sequência de produção válida !"},
        RecusaLinha{"ProdutoForaDaOrdem", "", Produto("2601", 10, 5.5, 5.3), DialogKind::Error,
                    "Produto inexistente nesta ordem de venda !"},
        RecusaLinha{
            "ValorDeVenda", "", Produto("1010", 10, 5.7, 5.3), DialogKind::MessageBox,
            "Valor Unitário de Venda digitado não pertence ao produto desta Ordem de Venda."},
        RecusaLinha{"ValorFob", "", Produto("1010", 10, 5.5, 9), DialogKind::MessageBox,
                    "Valor FOB Unitário de Venda digitado não pertence ao produto desta Ordem de "
                    "Venda."},
        RecusaLinha{"ValorLivre", kPermiteValor, Produto("1010", 10, 5.7, 9), DialogKind::Custom,
                    nullptr}),
    [](const ::testing::TestParamInfo<RecusaLinha>& i) { return std::string(i.param.caso); });

TEST_F(ContainerProdutoTest, TheLineTotalsAreValuedOnWhatWasStuffed) {
  // The expected text holds four totals: sale, FOB, sale less the discount and FOB less the
  // discount.
  struct Caso {
    const char* unidade;
    const char* und;   // QUANTIDADE_EXPEDIDO ("" null)
    const char* peso;  // PESO_EXPEDIDO
    double fob;        // UTILIZA_VALOR_BASE_FOB
    const char* totais;
  };
  // QUANTIDADE 1000, VALOR 5.5, FOB 5.3, discount 0.5.
  const Caso casos[] = {
      {"P", "", "", 0, "5500|0|5000|0"},
      {"P", "40", "990", 0, "5445|0|4950|0"},
      {"U", "40", "990", 0, "220|0|200|0"},
      {"P", "", "", 1, "5500|5300|5000|4800"},
  };
  // Without stuffed figures the planned quantity counts: 1000 x 5.5 = 5500, and less the discount
  // 1000 x 5 = 5000. Stuffed, unit 'P' takes the weight, 990 x 5.5 = 5445, and 'U' the quantity,
  // 40 x 5.5 = 220. The FOB totals stay 0 until the switch is 1, then give 1000 x 5.3 = 5300 and
  // 1000 x 4.8 = 4800.
  for (const Caso& c : casos) {
    // The cast to int matters: std::to_string of a double would write "1.000000". The parameter is
    // set before the order is opened, so that the dialog starts with it.
    Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = " +
         std::to_string(int(c.fob)) + " WHERE CODIGO_EMPRESA = 1");
    NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
      db::TQuery& q = *g.Q_ContainerProduto;
      ASSERT_TRUE(q.Locate("ID_CONTAINER_PRODUTO", db::Variant(3550.0)));
      q.Edit();
      q.FieldByName("TIPO_UNIDADE").SetAsString(c.unidade);
      q.FieldByName("VALOR_DESCONTO_TRANSFERENCIA").SetAsFloat(0.5);
      for (auto [campo, valor] :
           {std::pair{"QUANTIDADE_EXPEDIDO", c.und}, {"PESO_EXPEDIDO", c.peso}}) {
        // An empty text stands for null, the state of a line with nothing stuffed, in which the
        // total falls back on the planned quantity.
        if (*valor == '\0') {
          q.FieldByName(campo).Clear();
        } else {
          q.FieldByName(campo).SetAsString(valor);
        }
      }
      g.CalculaTotalProduto();
      EXPECT_EQ(q.FieldByName("VALOR_TOTAL").AsString() + "|" +
                    q.FieldByName("VALOR_TOTAL_FOB").AsString() + "|" +
                    q.FieldByName("VALOR_TOTAL_TRANSFERENCIA").AsString() + "|" +
                    q.FieldByName("VALOR_TOTAL_FOB_TRANSFERENCIA").AsString(),
                c.totais)
          << c.unidade << c.und << c.peso << c.fob;
      // Drops the edit, so the stored line is the same for the next case and leaving the dialog
      // finds no change to ask about.
      q.Cancel();
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The line's two totals stand under their headers, which tell them apart.
TEST_F(ContainerProdutoTest, TheTwoLineTotalsStandUnderTheirHeaders) {
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    ASSERT_TRUE(g.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(3550.0)));
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm& f) {
          auto& p = dynamic_cast<TF_OrdemVendaExportacaoDetalheContainerProduto&>(f);
          vcl::TWinControl* lugar = p.dtValorTotal->Parent();
          // The captions can only tell the two totals apart if both stand on the same parent, so
          // this is checked before the captions are gathered.
          EXPECT_EQ(p.dtValorTotalTransferencia->Parent(), lugar);
          std::string legendas;
          for (int i = 0; i < lugar->ControlCount(); ++i) {
            auto* l = dynamic_cast<vcl::TLabel*>(lugar->Controls(i));
            // The texts bound to data pass the cast to TLabel as well, so they are filtered out
            // here; what remains are the fixed captions, in the order of the parent's controls.
            if (l != nullptr && dynamic_cast<vcl::TDBText*>(l) == nullptr) {
              legendas += l->Caption() + "|";
            }
          }
          EXPECT_EQ(legendas, "Venda|Venda (Descontos Transferência)|Valor Total|");
        })
        .Click("B_Sair");
    g.b_altera->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, TheFootersAndTheInvoiceTotalsFollowAPostAndADelete) {
  NoContainer(3552, [&](TF_OrdemVendaExportacaoDetalhe& d, Dialogo& g) {
    // Reads the total from the invoice grid of the order detail and not from the database, since
    // the point is that the grid follows the change at once. A missing row gives "?", which
    // matches no total.
    auto total_invoice = [&] {
      const int valor = d.DTVInvoice->GetColumnByFieldName("VALOR_MOEDA_VENDA")->Index();
      for (int i = 0; i < d.DTVInvoice->DataRecordCount(); ++i) {
        if (d.DTVInvoice->DataValue(i, d.DTVInvoice->GetColumnByFieldName("ID_INVOICE")->Index()) ==
            db::Variant(3401.0)) {
          return d.DTVInvoice->DataValue(i, valor).AsString();
        }
      }
      return std::string("?");
    };
    // Invoice 3401's stored lines, quantity x price: containers 3403
    // (7150) and 3404 (1200), 3550 (1000 x 5.5 + 50 x 12) and 3551
    // (2 x 200 x 5.5 + 300 x 6): 18450; the new line adds 100 x 5.5.
    Inclui(g, Produto("1010", 100, 5.5, 5.3));
    // 18450 from the stored lines plus the new 100 x 5.5 = 550.
    EXPECT_EQ(total_invoice(), "19000");
    // Container 3552 had no lines, so the footer shows the new line alone, written with a decimal
    // comma.
    EXPECT_EQ(g.DBTVContainerProdutoDetalhe->FooterSummaryTexts(4), "550,00");
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    g.b_exclui->Click();
    EXPECT_EQ(total_invoice(), "18450");
    EXPECT_TRUE(g.Q_ContainerProduto->IsEmpty());
  });
  EXPECT_EQ(Linhas(3552), "");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, ALineWithCriteriaCannotBeDeletedAndOneWithoutIsDeletedAtOnce) {
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    ASSERT_TRUE(g.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(3551.0)));
    // The dataset already knows that the line has a criterion, yet the deletion is confirmed first
    // and refused only afterwards, which is why two messages are queued.
    EXPECT_EQ(g.Q_ContainerProduto->FieldByName("CRITERIOS").AsString(), "Sim");
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    driver_
        .ExpectDialog(DialogKind::MessageBox,
                      "Existe \"critério de expedição\" lançado para esse Item!\rRemova os "
                      "critérios para poder excluir o Item.")
        .Answer(vcl::mrOk);
    vcl::Application().Dispatch(nullptr, [&] { g.b_exclui->Click(); });
    ASSERT_TRUE(g.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(3550.0)));
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    g.b_exclui->Click();
  });
  EXPECT_EQ(Linhas(3550), "2:2:");
  bool titulo = false;
  for (const vcl::ShownRecord& r : driver_.Shown()) {
    // The title is compared exactly, and this one begins with a small letter, unlike that of the
    // sequence message.
    if (r.text.rfind("Existe", 0) == 0) titulo = r.caption == ".:: advertência ::.";
  }
  EXPECT_TRUE(titulo);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, OpeningAContainerKeysItsKeylessLinesAndTheirCriteria) {
  NoContainer(3551, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    db::TQuery& q = *g.Q_ContainerProduto;
    std::string criterios;
    // The test has set no keys itself: that no line lacks one here is the work of opening the
    // dialog.
    for (q.First(); !q.Eof(); q.Next()) {
      EXPECT_FALSE(q.FieldByName("ID_CONTAINER_PRODUTO").IsNull());
      criterios += q.FieldByName("CRITERIOS").AsString() + ",";
    }
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(criterios, "Sim,Sim,Sim,");
    EXPECT_EQ(q.FieldByName("TOTAL_SEM_ID").AsInteger(), 0);
  });
  // COUNT(DISTINCT) skips nulls, so 3/3 means both that the three lines have keys and that the
  // keys differ.
  EXPECT_EQ(Value("SELECT COUNT(DISTINCT ID_CONTAINER_PRODUTO) || '/' || COUNT(*)"
                  " FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 3551"),
            "3/3");
  // The two keyless criteria go one to each alike keyless line; the keyed
  // line keeps its own.
  EXPECT_EQ(Value("SELECT LISTAGG(ID_CRITERIO_EXP_CONTAINER || '>' ||"
                  " DECODE(ID_CONTAINER_PRODUTO, 3552, 'own', NULL, 'none', 'new'), ',')"
                  " WITHIN GROUP (ORDER BY ID_CRITERIO_EXP_CONTAINER)"
                  " FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE ID_CONTAINER = 3551"),
            "3551>new,3552>new,3553>own");
  // The list above would read "new" for both criteria even if they shared a line. Two different
  // keys show that each went to a line of its own.
  EXPECT_EQ(Value("SELECT COUNT(DISTINCT ID_CONTAINER_PRODUTO) FROM"
                  " NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE ID_CRITERIO_EXP_CONTAINER IN"
                  " (3551, 3552)"),
            "2");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, TheProductButtonsFollowTheOrderLinkTheNoteAndTheSwitch) {
  // The digits stand for add, change and delete, in that order: "010" means that only the change
  // is open.
  auto botoes = [](Dialogo& g) {
    std::string s;
    for (const vcl::TSpeedButton* b : {g.b_adiciona, g.b_altera, g.b_exclui}) {
      s += b->Enabled() ? "1" : "0";
    }
    return s;
  };
  NoContainer(
      3502,
      [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
        EXPECT_EQ(botoes(g), "000");
        // The menu items do nothing while their buttons are disabled.
        g.Adiciona1->Click();
        g.Exclui1->Click();
      },
      3402);
  // This container carries a remittance note: its lines can be opened, but none can be added or
  // deleted.
  NoContainer(3402,
              [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) { EXPECT_EQ(botoes(g), "010"); });
  NoContainer(3550,
              [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) { EXPECT_EQ(botoes(g), "111"); });
  // Set only now, after the openings above, because the parameter stays in force for the openings
  // that follow.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
      " OSGT_PERMITE_EDITAR_CONTAINER = 0 WHERE CODIGO_EMPRESA = 1");
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    // The opening sets the product buttons again after the switch's lock.
    EXPECT_EQ(botoes(g), "111");
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) {
          TF_OrdemVendaExportacaoDetalheContainerProduto& p = *g.F_ContainerProduto;
          // The integration's lock shows inside the product dialog and not on the buttons that
          // open it: the line can be looked at but not saved or deleted.
          EXPECT_FALSE(p.B_Grava->Enabled());
          EXPECT_FALSE(p.DBEdit2->Enabled());
          EXPECT_FALSE(p.Grava1->Enabled());
          EXPECT_FALSE(p.Exclui1->Enabled());
          EXPECT_EQ(p.Parametro_OSGT, 1);
        })
        .Click("B_Sair");
    g.b_altera->Click();
    // A new line is not locked by the change before it.
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(g.F_ContainerProduto->B_Grava->Enabled()); })
        .Click("B_Sair");
    // The new row counts as changed even though nothing was entered, so leaving it asks. The
    // locked line before it was left without a question.
    driver_.ExpectDialog(DialogKind::Confirmation, kFechar).Answer(vcl::mrNo);
    g.b_adiciona->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// A double click on a product row is "Altera Item": it opens the line only
// while that button is enabled. MSKU3401003 (3403) is linked to a sales
// order, MSKU3550001 (3550) is not; both have lines.
TEST_F(ContainerProdutoTest, ADoubleClickOnALineOpensItOnlyWhileAlteraIsEnabled) {
  for (int container : {3403, 3550}) {
    // Names the container in a failure message, as both pass through the same checks.
    SCOPED_TRACE(container);
    Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3401.0)));
      ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(container))));
      d.cxGrid1->SetFocusedView(d.DTVContainer);
      driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
          .Pick("PageControl1", "Produtos")
          .Run([&](vcl::TCustomForm&) {
            EXPECT_EQ(d.DialogoContainer().b_altera->Enabled(), container == 3550);
          })
          .Pick("cxGrid1", "DBTVContainerProdutoDetalhe dblclick 1 Produto")
          .Click("B_Sair");
      // The product dialog is expected for 3550 only. For 3403 nothing is queued, so a double
      // click that opened the line would meet an unexpected form.
      if (container == 3550) driver_.ExpectForm(kProdutoDialogo).Click("B_Sair");
      d.b_modifica->Click();
    });
    // Shows the other half for 3550: an expectation still waiting would mean that the double click
    // had opened nothing.
    EXPECT_FALSE(driver_.Pending());
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, ATypedPriceIsCheckedAgainstTheOrdersItems) {
  // The dialog is created here on a bare data source, without an order open, because the check
  // takes the order and the product as arguments. The source is declared first, so it outlives the
  // dialog freed at the end.
  db::TDataSource fonte;
  auto* p =
      vcl::Create<TF_OrdemVendaExportacaoDetalheContainerProduto>(vcl::Application(), "", fonte);
  struct Caso {
    double ordem;
    const char* campo;
    double valor;
    bool esperado;
  };
  const Caso casos[] = {
      {3401, "valor_unitario", 5.5, true},      {3401, "valor_unitario", 6, true},
      {3401, "valor_unitario", 5.7, false},     {3401, "valor_unitario_fob", 5.8, true},
      {3401, "valor_unitario_fob", 5.5, false}, {2401, "valor_unitario", 5.5, false},
  };
  // Product 1010 stands in order 3401 at 5.5/5.3 and 6/5.8. So 5.5 passes as a sale price but
  // fails as FOB, where 5.8 passes, and the same 5.5 fails in order 2401: prices are looked up by
  // order and by column.
  for (const Caso& c : casos) {
    EXPECT_EQ(p->verificaValorCampoOVItem(c.ordem, "1010", c.campo, rtl::Variant(c.valor)),
              c.esperado)
        << c.ordem << c.campo << c.valor;
  }
  // A column that is not one of the prices raises an error instead of returning false, so a wrong
  // name is not mistaken for a wrong price.
  EXPECT_THROW(p->verificaValorCampoOVItem(3401, "1010", "quantidade", rtl::Variant(10.0)),
               std::invalid_argument);
  // A text that merely begins with an accepted name is refused as well, which means the name is
  // compared as a whole.
  EXPECT_THROW(
      p->verificaValorCampoOVItem(3401, "1010", "valor_unitario = 0 OR 1", rtl::Variant(1.0)),
      std::invalid_argument);
  p->Free();
}

// ---- the item dialog's fields ----

// The rows of the open search as "first column=second column", sorted and
// joined by ';' (the prices read with a decimal comma).
std::string Ordenadas() {
  // The rows are sorted as text, so the result does not depend on the order in which the search
  // lists them. The cursor goes back to the first row at the end, because reading moves it.
  db::TQuery& q = *F_PesquisaGlobal5->Query;
  std::vector<std::string> v;
  for (q.First(); !q.Eof(); q.Next()) {
    v.push_back(q.Fields(0).AsString() + "=" + q.Fields(1).AsString());
  }
  q.First();
  std::sort(v.begin(), v.end());
  std::string r;
  for (const std::string& s : v) r += (r.empty() ? "" : ";") + s;
  return r;
}

// Chooses the search row whose first column reads `valor`.
void Escolhe(const char* valor) {
  // The loop stops with the cursor on the wanted row, which B_OK then takes. The value is compared
  // as displayed, so a price is written "5,8". If no row matches, the assertion leaves only this
  // function.
  db::TQuery& q = *F_PesquisaGlobal5->Query;
  for (q.First(); !q.Eof() && q.Fields(0).AsString() != valor;) q.Next();
  ASSERT_FALSE(q.Eof()) << valor;
}

TEST_F(ContainerProdutoTest, TheProductFillsFromItsFirstItemAndThePriceSearchesOfferBothPrices) {
  // Order 3401 carries product 1010 twice (5.5/5.3 and 6/5.8) and 2020 once;
  // language 3625 describes 1010.
  Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET ID_IDIOMA = 3625 WHERE ID_ORDEM_VENDA = 3401");
  // Without this permission the price edits are closed, and this test goes on to change both
  // prices.
  Exec(kPermiteValor);
  NoContainer(3552, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
    TF_OrdemVendaExportacaoDetalheContainerProduto& p = *g.F_ContainerProduto;
    db::TQuery& q = *g.Q_ContainerProduto;
    auto f = [&q](const char* c) { return q.FieldByName(c).AsString(); };
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) {
          // The click opens a search, which the first of the three search expectations queued
          // below answers. Those for the sale price and the FOB price follow in the order of the
          // clicks.
          p.b_produto->Click();
          EXPECT_EQ(f("CODIGO_PRODUTO"), "1010");
          EXPECT_EQ(f("DESCRICAO_PRODUTO"), "Picanha congelada");
          EXPECT_EQ(f("SEQUENCIAL_PRODUTO"), "101");
          // Of the two items with product 1010 the first one fills the prices, 5.5 and 5.3, not
          // the item at 6 and 5.8.
          EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 5.5);
          EXPECT_EQ(q.FieldByName("VALOR_UNITARIO_FOB").AsFloat(), 5.3);
          EXPECT_EQ(q.FieldByName("VALOR_FRETE").AsFloat(), 0.2);
          EXPECT_EQ(f("TIPO_UNIDADE"), "P");
          EXPECT_EQ(f("DESCRICAO_TIPO_UNIDADE"), "Peso");
          EXPECT_EQ(f("DESCRICAO_CLIENTE"), "Frozen picanha");
          // Both prices are offered; a chosen one is taken as it is.
          p.b_valor_unit->Click();
          EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 6);
          p.b_valor_unit_fob->Click();
          EXPECT_EQ(q.FieldByName("VALOR_UNITARIO_FOB").AsFloat(), 5.8);
          // A code no product has is refused.
          q.FieldByName("CODIGO_PRODUTO").SetAsString("9999");
          // The exit handler is called directly. It shows its message and then raises EAbort, the
          // VCL's silent exception, which stops the action without a second error message.
          EXPECT_THROW(p.dbCodProdutoExit(nullptr), rtl::EAbort);
        })
        .Click("B_Sair");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // Product 1010 is on two items of the order but is listed once; the price searches below
          // show its two prices as separate rows.
          EXPECT_EQ(Ordenadas(), "1010=Picanha congelada;2020=Bucho bovino em caixas");
          Escolhe("1010");
        })
        .Click("B_OK");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(Ordenadas(), "5,5=1010;6=1010");
          Escolhe("6");
        })
        .Click("B_OK");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(Ordenadas(), "5,3=1010;5,8=1010");
          Escolhe("5,8");
        })
        .Click("B_OK");
    driver_.ExpectDialog(DialogKind::MessageBox, "Produto não localizado.").Answer(vcl::mrOk);
    driver_.ExpectDialog(DialogKind::Confirmation, kFechar).Answer(vcl::mrNo);
    g.b_adiciona->Click();
  });
  bool titulo = false;
  for (const vcl::ShownRecord& r : driver_.Shown()) {
    if (r.text == "Produto não localizado.") titulo = r.caption == ".:: advertência ::.";
  }
  EXPECT_TRUE(titulo);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, ATypedPriceNoItemCarriesIsZeroedUnlessPricesMayChange) {
  struct Caso {
    const char* preparo;
    bool abertos;  // the price edits at opening
    double venda, fob;
    double vendaDepois, fobDepois;  // after the exits
  };
  const Caso casos[] = {
      {"", false, 5.7, 5.8, 0, 5.8},
      {"", false, 6, 9, 6, 0},
      {kPermiteValor, true, 5.7, 9, 5.7, 9},
  };
  using Saida = void (TF_OrdemVendaExportacaoDetalheContainerProduto::*)(vcl::TObject*);
  // The permission set by the last case is not taken back, so that case has to stay last: after
  // it, no price would be refused any more.
  for (const Caso& c : casos) {
    if (*c.preparo != '\0') Exec(c.preparo);
    NoContainer(3552, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
      TF_OrdemVendaExportacaoDetalheContainerProduto& p = *g.F_ContainerProduto;
      db::TQuery& q = *g.Q_ContainerProduto;
      // An unchanged value means that the exit accepts the price and must not throw; a changed one
      // means that it zeroes the price and aborts.
      auto sai = [&](Saida saida, double antes, double depois) {
        if (antes == depois) {
          EXPECT_NO_THROW((p.*saida)(nullptr));
        } else {
          EXPECT_THROW((p.*saida)(nullptr), rtl::EAbort);
        }
      };
      driver_.ExpectForm(kProdutoDialogo)
          .Run([&](vcl::TCustomForm&) {
            EXPECT_EQ(p.dbVlrUnitarioVenda->Enabled(), c.abertos);
            EXPECT_EQ(p.dbVlrUnitarioFOB->Enabled(), c.abertos);
            // The focus is moved before the line is filled, so that the company's exit has already
            // suggested the sequence.
            p.DBEdit2->SetFocus();
            Produto("1010", 10, c.venda, c.fob)(q);
            sai(&TF_OrdemVendaExportacaoDetalheContainerProduto::dbVlrUnitarioVendaExit, c.venda,
                c.vendaDepois);
            sai(&TF_OrdemVendaExportacaoDetalheContainerProduto::dbVlrUnitarioFOBExit, c.fob,
                c.fobDepois);
            // Read after both exits, to show that a refused price does not touch the other: 5.7
            // becomes 0 while the FOB price 5.8 stays.
            EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), c.vendaDepois);
            EXPECT_EQ(q.FieldByName("VALOR_UNITARIO_FOB").AsFloat(), c.fobDepois);
          })
          .Click("B_Sair");
      // Each refusing case has one wrong price, so one message is enough. A case with two wrong
      // prices would need two.
      if (c.venda != c.vendaDepois || c.fob != c.fobDepois) {
        driver_
            .ExpectDialog(DialogKind::MessageBox,
                          "Valor digitado não pertence ao produto desta Ordem de Venda.")
            .Answer(vcl::mrOk);
      }
      driver_.ExpectDialog(DialogKind::Confirmation, kFechar).Answer(vcl::mrNo);
      g.b_adiciona->Click();
    });
  }
  bool titulo = false;
  for (const vcl::ShownRecord& r : driver_.Shown()) {
    if (r.text.rfind("Valor digitado", 0) == 0) titulo = r.caption == ".:: Advertência ::.";
  }
  EXPECT_TRUE(titulo);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerProdutoTest, ALineOfANotedContainerHasItsCodesAndQuantitiesClosed) {
  struct Caso {
    int container;
    bool aberto;  // codes, quantities, prices, freight, discount
    bool local;   // "Local Expedição"
  };
  // 3402 carries remittance note 3401; 3552 is a 'L' container without note.
  const Caso casos[] = {{3402, false, false}, {3552, true, false}};
  for (const Caso& c : casos) {
    NoContainer(c.container, [&](TF_OrdemVendaExportacaoDetalhe&, Dialogo& g) {
      TF_OrdemVendaExportacaoDetalheContainerProduto& p = *g.F_ContainerProduto;
      // Both inputs of habilitaCampos are given by hand: the integration flag here and the
      // container through the dialog that is open. The product dialog itself is not shown.
      p.Parametro_OSGT = 0;
      p.habilitaCampos();
      // The casts bring the different control classes to one pointer type, which the braced list
      // needs.
      for (vcl::TControl* k :
           {static_cast<vcl::TControl*>(p.dbCodEmpresa), static_cast<vcl::TControl*>(p.b_empresa),
            static_cast<vcl::TControl*>(p.dbCodProduto), static_cast<vcl::TControl*>(p.b_produto),
            static_cast<vcl::TControl*>(p.dbQtd), static_cast<vcl::TControl*>(p.grbEstufado),
            static_cast<vcl::TControl*>(p.dbVlrFrete),
            static_cast<vcl::TControl*>(p.dbVlrDescontoUnitario),
            static_cast<vcl::TControl*>(p.B_Criterios), static_cast<vcl::TControl*>(p.B_Novo)}) {
        EXPECT_EQ(k->Enabled(), c.aberto) << c.container << " " << k->Name();
      }
      // Closed in both cases, also where the other fields are open, so it does not simply follow
      // the note.
      EXPECT_EQ(p.rdgLocalExpedicao->Enabled(), c.local);
      // The loading sequence can be changed even on a container with a note.
      EXPECT_TRUE(p.DBEdit2->Enabled());
      // With the trade-compliance integration the criteria stay available.
      p.Parametro_OSGT = 1;
      p.habilitaCampos();
      // For container 3402 the loop above found this button closed, so here it is the flag alone
      // that opens it.
      EXPECT_TRUE(p.B_Criterios->Enabled());
      p.Parametro_OSGT = 0;
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing

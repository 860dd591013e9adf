// The shipping criteria of a container line on the demo database: order
// 3610's container 3601, whose line 3601 (product 101, 1000) holds
// criteria 3600 (01-10/03/2026, 400) and 3601 (11-20/03/2026, 300) beside
// line 3602 (product 102) without any. The checks before a criterion is
// stored, the copy of a criterion under another line and its removal, the
// line's flags and its "Critérios" after the dialog, and a new line saved
// before its criteria.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheContainerProduto.h"
#include "ordem_fixture.h"
#include "rtl/datetime.h"
#include "vcl/errors.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using Dialogo = TF_OrdemVendaExportacaoDetalheContainer;
using Criterios = TF_OrdemVendaExportacaoCriterioExpedicaoContainer;

const char* const kProdutoDialogo = "F_OrdemVendaExportacaoDetalheContainerProduto";
const char* const kCriteriosDialogo = "F_OrdemVendaExportacaoCriterioExpedicaoContainer";

class ContainerCriterioTest : public OrdemTest {
 protected:
  void SetUp() override {
    OrdemTest::SetUp();
    ContrataOrdem3610();
  }
  // Container 3601 opened in the container dialog; `codigo` runs in it,
  // then it leaves by "&Sair".
  void NoContainer(const std::function<void(Dialogo&)>& codigo) {
    Abre(3610, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3610.0)));
      ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3601.0)));
      d.cxGrid1->SetFocusedView(d.DTVContainer);
      driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
          .Run([&](vcl::TCustomForm&) { codigo(d.DialogoContainer()); })
          .Click("B_Sair");
      d.b_modifica->Click();
    });
  }
  // Line `linha` changed in the product dialog: "&Critérios Expedição"
  // opens the criteria, where `codigo` runs before the dialog closes by
  // "&Sair" (`dialogos` queues what it shows, in order); `depois` runs in the
  // product dialog, which then saves by "&Grava".
  void NosCriterios(int linha, const std::function<void(Dialogo&, Criterios&)>& codigo,
                    const std::function<void()>& dialogos = nullptr,
                    const std::function<void(Dialogo&)>& depois = nullptr) {
    NoContainer([&](Dialogo& g) {
      ASSERT_TRUE(g.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(double(linha))));
      driver_.ExpectForm(kProdutoDialogo)
          .Click("B_Criterios")
          .Run([&](vcl::TCustomForm&) {
            if (depois) depois(g);
          })
          .Click("B_Grava");
      driver_.ExpectForm(kCriteriosDialogo)
          .Run([&](vcl::TCustomForm& f) { codigo(g, dynamic_cast<Criterios&>(f)); })
          .Click("B_Sair");
      if (dialogos) dialogos();
      g.b_altera->Click();
    });
  }
  // The stored criteria of a line as "from-to:quantity", by start date.
  std::string Da(int linha) {
    return Value(
        "SELECT LISTAGG(TO_CHAR(DATA_INICIAL, 'DD/MM') || '-' || TO_CHAR(DATA_FINAL, 'DD/MM') ||"
        " ':' || QUANTIDADE, ',') WITHIN GROUP (ORDER BY DATA_INICIAL, ID_CRITERIO_EXP_CONTAINER)"
        " FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE ID_CONTAINER_PRODUTO = " +
        std::to_string(linha));
  }
  // Every stored criterion of container 3601, key, line, company, product and user.
  std::string Todos() {
    return Value(
        "SELECT LISTAGG(DECODE(SIGN(ID_CRITERIO_EXP_CONTAINER - 5000), -1,"
        " TO_CHAR(ID_CRITERIO_EXP_CONTAINER), 'new') || '>' || ID_CONTAINER_PRODUTO || '/' ||"
        " CODIGO_EMPRESA || '/' || SEQUENCIAL_PRODUTO || '/' || NVL(USUARIO_CRIACAO, '-'), ',')"
        " WITHIN GROUP (ORDER BY ID_CRITERIO_EXP_CONTAINER)"
        " FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE ID_CONTAINER = 3601");
  }
};

rtl::Variant Dia(int dia) { return rtl::Variant(rtl::EncodeDate(2026, 3, dia)); }

// The current criterion given dates (0: none) and a quantity (Null: < 0).
void Preenche(db::TDataSet& q, int inicial, int final_, double quantidade) {
  auto data = [&q](const char* campo, int dia) {
    if (dia == 0) {
      q.FieldByName(campo).Clear();
    } else {
      q.FieldByName(campo).SetValue(Dia(dia));
    }
  };
  data("DATA_INICIAL", inicial);
  data("DATA_FINAL", final_);
  if (quantidade < 0) {
    q.FieldByName("QUANTIDADE").Clear();
  } else {
    q.FieldByName("QUANTIDADE").SetAsFloat(quantidade);
  }
}

TEST_F(ContainerCriterioTest, ACriterionIsCheckedBeforeItIsStored) {
  struct Caso {
    int inicial, final_;
    double quantidade;
    DialogKind tipo;
    const char* texto;  // nullptr: stored
  };
  // Line 3601: 1000, of which its criteria take 700.
  const Caso casos[] = {
      {0, 25, 100, DialogKind::MessageBox, Criterios::SemDados()},
      {21, 0, 100, DialogKind::MessageBox, Criterios::SemDados()},
      {21, 25, -1, DialogKind::MessageBox, Criterios::SemDados()},
      {21, 25, 0, DialogKind::MessageBox, Criterios::SemDados()},
      {25, 21, 100, DialogKind::Error, Criterios::DatasInvertidas()},
      {21, 21, 301, DialogKind::MessageBox,
       "A Soma das Quantidades informada nos critérios(1001) ultrapassou a quantidade do item do "
       "container(1000)!"},
      // Equal dates pass, and reaching the line's quantity does.
      {21, 21, 300, DialogKind::Custom, nullptr},
  };
  NosCriterios(
      3601,
      [&](Dialogo&, Criterios& c) {
        db::TQuery& q = *c.Q_CriterioExpedicao;
        EXPECT_EQ(c.Caption(), "Critério Expedição Container");
        EXPECT_EQ(q.RecordCount(), 2);
        c.b_adiciona->Click();
        ASSERT_EQ(q.State(), db::dsInsert);
        EXPECT_GE(q.FieldByName("ID_CRITERIO_EXP_CONTAINER").AsFloat(), 5000);
        for (const Caso& k : casos) {
          Preenche(q, k.inicial, k.final_, k.quantidade);
          if (k.texto != nullptr) {
            EXPECT_THROW(q.Post(), rtl::EAbort) << k.texto;
            EXPECT_EQ(q.State(), db::dsInsert);
          } else {
            q.Post();
          }
        }
        // A stored criterion changed is summed without its stored self.
        ASSERT_TRUE(q.Locate("ID_CRITERIO_EXP_CONTAINER", db::Variant(3601.0)));
        q.Edit();
        q.FieldByName("DATA_FINAL").SetValue(Dia(19));
        q.Post();
        q.Edit();
        q.FieldByName("QUANTIDADE").SetAsFloat(301);
        EXPECT_THROW(q.Post(), rtl::EAbort);
        q.Cancel();
      },
      [&] {
        for (const Caso& k : casos) {
          if (k.texto != nullptr) driver_.ExpectDialog(k.tipo, k.texto).Answer(vcl::mrOk);
        }
        driver_.ExpectDialog(DialogKind::MessageBox, Criterios::SomaExcedida(1001, 1000))
            .Answer(vcl::mrOk);
      },
      [&](Dialogo& g) {
        EXPECT_EQ(g.Q_ContainerProduto->FieldByName("CRITERIOS").AsString(), "Sim");
      });
  EXPECT_EQ(Da(3601), "01/03-10/03:400,11/03-19/03:300,21/03-21/03:300");
  EXPECT_EQ(Todos(),
            "3600>3601/1/101/-,3601>3601/1/101/-,new>3601/1/101/" + Value("SELECT USER FROM DUAL"));
  // Every refusal but the dates' is a warning box under the usual title.
  int advertencias = 0;
  for (const vcl::ShownRecord& r : driver_.Shown()) {
    if (r.caption == ".:: Advertência ::.") ++advertencias;
  }
  EXPECT_EQ(advertencias, 6);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The criteria's dates are edited as dates: a day that does not exist is
// refused in the cell and the criterion stays as it was.
TEST_F(ContainerCriterioTest, TheCriteriaDatesAreEditedAsDates) {
  NosCriterios(3601, [&](Dialogo&, Criterios& c) {
    db::TQuery& q = *c.Q_CriterioExpedicao;
    const std::string antes = q.FieldByName("DATA_INICIAL").AsString();
    for (const char* coluna : {"Data Inicial", "Data Final"}) {
      try {
        c.cxGridCriterios->UserPick(std::string("cxGridCriteriosDBTableView1 edit ") + coluna +
                                    "=31/02/2026");
        ADD_FAILURE() << coluna << " took 31/02/2026";
      } catch (const vcl::EcxEditValidationError& e) {
        EXPECT_EQ(std::string(e.what()), "'31/02/2026' is not a valid date");
      }
      EXPECT_EQ(q.State(), db::dsBrowse) << coluna;
    }
    EXPECT_EQ(q.FieldByName("DATA_INICIAL").AsString(), antes);
    c.cxGridCriterios->UserPick("cxGridCriteriosDBTableView1 edit Data Inicial=02/03/2026");
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy",
                                  rtl::TDateTime(q.FieldByName("DATA_INICIAL").AsDateTime())),
              "02/03/2026");
    q.Cancel();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerCriterioTest, TickingAnotherLineCopiesTheCriterionUnderItAndClearingRemovesIt) {
  const std::string antes = Todos();
  NosCriterios(3601, [&](Dialogo&, Criterios& c) {
    vcl::TcxGridDBTableView& v = *c.cxGrid2DBTableView1;
    db::TQuery& p = *c.Q_Produtos;
    vcl::TcxGridDBColumn* alterar = v.GetColumnByFieldName("ALTERAR");
    // The rows by company and description: line 3602 (Bucho), then the
    // line's own (Picanha), marked by the current criterion 3600.
    auto linhas = [&] {
      std::string s;
      for (int i = 0; i < v.DataRecordCount(); ++i) {
        s += (s.empty() ? "" : ",") +
             v.DataValue(i, v.GetColumnByFieldName("CODIGO_PRODUTO")->Index()).AsString() + "=" +
             v.DataValue(i, alterar->Index()).AsString();
      }
      return s;
    };
    ASSERT_EQ(c.Q_CriterioExpedicao->FieldByName("ID_CRITERIO_EXP_CONTAINER").AsInteger(), 3600);
    EXPECT_EQ(linhas(), "2020=0,1010=1");
    // The line's own product cannot be ticked.
    EXPECT_FALSE(v.UserToggleCheck(1, alterar));
    EXPECT_EQ(linhas(), "2020=0,1010=1");
    // Ticked: the criterion is copied under line 3602, at once.
    ASSERT_TRUE(v.UserToggleCheck(0, alterar));
    EXPECT_EQ(p.State(), db::dsBrowse);
    EXPECT_EQ(Da(3602), "01/03-10/03:400");
    EXPECT_EQ(Da(3601), "01/03-10/03:400,11/03-20/03:300");
    EXPECT_EQ(Value("SELECT CODIGO_EMPRESA || '/' || SEQUENCIAL_PRODUTO || '/' || ID_CONTAINER ||"
                    " '/' || NVL(USUARIO_CRIACAO, '-') || '/' || SIGN(ID_CRITERIO_EXP_CONTAINER -"
                    " 4999) FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER"
                    " WHERE ID_CONTAINER_PRODUTO = 3602"),
              "1/102/3601/-/1");
    // The marks follow the current criterion: the copy is 3600's only.
    c.Q_CriterioExpedicao->Next();
    EXPECT_EQ(linhas(), "2020=0,1010=1");
    c.Q_CriterioExpedicao->First();
    EXPECT_EQ(linhas(), "2020=1,1010=1");
    // Cleared: removed again.
    ASSERT_TRUE(v.UserToggleCheck(0, alterar));
    EXPECT_EQ(Da(3602), "");
    EXPECT_EQ(linhas(), "2020=0,1010=1");
    // Ticked once more, so that the line reads it after the dialog; a
    // change not posted yet is not what is copied.
    c.Q_CriterioExpedicao->Edit();
    c.Q_CriterioExpedicao->FieldByName("QUANTIDADE").SetAsFloat(10);
    ASSERT_TRUE(v.UserToggleCheck(0, alterar));
    c.Q_CriterioExpedicao->Cancel();
  });
  EXPECT_EQ(Da(3601), "01/03-10/03:400,11/03-20/03:300");
  EXPECT_EQ(Da(3602), "01/03-10/03:400");
  // The copy is the criteria's own: clearing it in line 3602's dialog
  // leaves line 3601's.
  NoContainer([&](Dialogo& g) {
    ASSERT_TRUE(g.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(3602.0)));
    EXPECT_EQ(g.Q_ContainerProduto->FieldByName("CRITERIOS").AsString(), "Sim");
  });
  NosCriterios(3602, [&](Dialogo&, Criterios& c) {
    vcl::TcxGridDBTableView& v = *c.cxGrid2DBTableView1;
    vcl::TcxGridDBColumn* alterar = v.GetColumnByFieldName("ALTERAR");
    EXPECT_EQ(c.Q_CriterioExpedicao->RecordCount(), 1);
    // Row 1 is line 3601, whose own criterion of these values is marked.
    EXPECT_EQ(v.DataValue(1, alterar->Index()).AsString(), "1");
    EXPECT_FALSE(v.UserToggleCheck(0, alterar));
  });
  EXPECT_EQ(Todos(), antes + ",new>3602/1/102/-");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerCriterioTest, ACopyTheDatabaseRefusesLeavesTheMarkAsItWas) {
  Exec("DROP SEQUENCE NAVIR_VEN.SQ_CRITERIO_EXP_CONTAINER");
  NosCriterios(3601, [&](Dialogo&, Criterios& c) {
    vcl::TcxGridDBTableView& v = *c.cxGrid2DBTableView1;
    vcl::TcxGridDBColumn* alterar = v.GetColumnByFieldName("ALTERAR");
    vcl::Application().Dispatch(nullptr, [&] { v.UserToggleCheck(0, alterar); });
    EXPECT_EQ(c.Q_Produtos->State(), db::dsBrowse);
    EXPECT_EQ(v.DataValue(0, alterar->Index()).AsString(), "0");
  });
  EXPECT_EQ(Da(3602), "");
  // The database's error reached the handler once.
  ASSERT_EQ(errors_.size(), 1u);
  errors_.clear();
}

TEST_F(ContainerCriterioTest, TheFlagsAreTheLinesAndWithoutCriteriaItReadsNao) {
  NosCriterios(
      3601,
      [&](Dialogo&, Criterios& c) {
        EXPECT_EQ(c.DBCheckBox1->Caption(), "Permite Carregar Produção Dia");
        EXPECT_EQ(c.DBCheckBox2->Caption(), "Desativar Validação do Contrato de Produção");
        EXPECT_EQ(c.DBCheckBox3->Caption(), "Desativar Tolerância");
        c.DBCheckBox2->Toggle();
        c.DBCheckBox3->Toggle();
        c.b_exclui->Click();
        c.b_exclui->Click();
        EXPECT_TRUE(c.Q_CriterioExpedicao->IsEmpty());
        EXPECT_FALSE(c.Q_Produtos->Active());
      },
      [&] {
        driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?")
            .Answer(vcl::mrYes);
        driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?")
            .Answer(vcl::mrYes);
      },
      [&](Dialogo& g) {
        EXPECT_EQ(g.Q_ContainerProduto->State(), db::dsEdit);
        EXPECT_EQ(g.Q_ContainerProduto->FieldByName("CRITERIOS").AsString(), "Não");
      });
  EXPECT_EQ(Da(3601), "");
  EXPECT_EQ(Value("SELECT PERMITE_CARREGAR_PRODUCAO_DIA || DESATIVAR_CONTRATO ||"
                  " DESATIVAR_TOLERANCIA_EXPEDICAO FROM NAVIR_VEN.CONTAINER_PRODUTO"
                  " WHERE ID_CONTAINER_PRODUTO = 3601"),
            "011");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerCriterioTest, ANewLineIsSavedBeforeItsCriteria) {
  NoContainer([&](Dialogo& g) {
    db::TQuery& l = *g.Q_ContainerProduto;
    driver_.ExpectForm(kProdutoDialogo)
        .Run([&](vcl::TCustomForm&) {
          g.F_ContainerProduto->DBEdit2->SetFocus();
          l.FieldByName("CODIGO_PRODUTO").SetAsString("2020");
          g.F_ContainerProduto->dbCodProdutoExit(nullptr);
          l.FieldByName("QUANTIDADE").SetAsFloat(20);
        })
        .Click("B_Criterios")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(l.State(), db::dsEdit);
          EXPECT_EQ(l.FieldByName("CRITERIOS").AsString(), "Sim");
        })
        .Click("B_Grava");
    driver_.ExpectForm(kCriteriosDialogo)
        .Run([&](vcl::TCustomForm& f) {
          auto& c = dynamic_cast<Criterios&>(f);
          // The line is stored, and in edit again.
          EXPECT_EQ(l.State(), db::dsEdit);
          EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE"
                          " ID_CONTAINER_PRODUTO = " +
                          l.FieldByName("ID_CONTAINER_PRODUTO").AsString()),
                    "1");
          EXPECT_TRUE(c.Q_CriterioExpedicao->IsEmpty());
          c.b_adiciona->Click();
          Preenche(*c.Q_CriterioExpedicao, 2, 3, 20);
          c.Q_CriterioExpedicao->Post();
        })
        .Click("B_Sair");
    g.b_adiciona->Click();
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER_PRODUTO P,"
                  " NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER C"
                  " WHERE P.ID_CONTAINER = 3601 AND P.SEQUENCIAL_PRODUTO = 102"
                  " AND P.QUANTIDADE = 20 AND C.ID_CONTAINER_PRODUTO = P.ID_CONTAINER_PRODUTO"
                  " AND C.QUANTIDADE = 20"),
            "1");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerCriterioTest, ADialogThatFailsIsReleasedAndTheLineLeftInEdit) {
  // The criteria cannot be read (the table lacks their dates): the
  // dialog's opening fails.
  Exec("DROP TABLE NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER");
  Exec(
      "CREATE TABLE NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER (ID_CRITERIO_EXP_CONTAINER NUMBER,"
      " ID_CONTAINER_PRODUTO NUMBER, ID_CONTAINER NUMBER, CODIGO_EMPRESA NUMBER,"
      " SEQUENCIAL_PRODUTO NUMBER)");
  NoContainer([&](Dialogo& g) {
    ASSERT_TRUE(g.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(3602.0)));
    TF_OrdemVendaExportacaoDetalheContainerProduto& p = *g.F_ContainerProduto;
    driver_.ExpectForm(kProdutoDialogo)
        .Click("B_Criterios")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(p.FindComponent(kCriteriosDialogo), nullptr);
          EXPECT_EQ(g.Q_ContainerProduto->State(), db::dsEdit);
        })
        .Click("B_Grava");
    g.b_altera->Click();
  });
  // The database's error reached the handler once.
  ASSERT_EQ(errors_.size(), 1u);
  errors_.clear();
}

}  // namespace
}  // namespace orders::testing

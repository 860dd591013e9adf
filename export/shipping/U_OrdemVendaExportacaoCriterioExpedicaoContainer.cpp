/*
 * Edits the criteria (a date range and a quantity) of one container line and copies the current
 * one to other lines of the container by ticking them. Q_CriterioExpedicao holds the line's
 * criteria; Q_Produtos lists the container's lines with a mark computed from the current
 * criterion, so AbreProdutos reads it again when that criterion changes. A criterion's post is
 * checked against the line's quantity before GravaImediato runs, while a tick runs its own INSERT
 * or DELETE. Closing posts what is pending and then sets the line's CRITERIOS flag.
 */
#include "U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"

#include "Controles.h"
#include "Grades.h"
#include "GravaImediato.h"
#include "U_NAVIR.h"
#include "detail/banco.h"
#include "detail/filhos.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "vcl/dialogs.h"

namespace {

using Form = TF_OrdemVendaExportacaoCriterioExpedicaoContainer;
using T = framework::TipoControle;
using C = framework::TipoCelula;

// The statements below carry the same tag in their text; this constant hands it to
// embarque::Atualizacao, so they have to change together.
const char* const kTag = "/*PROG# 7537*/";

// The line's flags, on the container dialog's lines.
const framework::Controle kControles[] = {
    {"", T::Check, "DBCheckBox1", "PERMITE_CARREGAR_PRODUCAO_DIA", "Permite Carregar Produção Dia"},
    {"", T::Check, "DBCheckBox2", "DESATIVAR_CONTRATO",
     "Desativar Validação do Contrato de Produção"},
    {"", T::Check, "DBCheckBox3", "DESATIVAR_TOLERANCIA_EXPEDICAO", "Desativar Tolerância"},
};

// The key as second sort column keeps criteria with the same start date in a fixed order from one
// reading to the next.
const char* const kCriteriosSQL =
    "SELECT /*PROG# 7537*/ C.ID_CRITERIO_EXP_CONTAINER, C.ID_CONTAINER_PRODUTO, C.ID_CONTAINER,\n"
    "       C.CODIGO_EMPRESA, C.SEQUENCIAL_PRODUTO, C.DATA_INICIAL, C.DATA_FINAL, C.QUANTIDADE,\n"
    "       C.USUARIO_CRIACAO\n"
    "  FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER C\n"
    " WHERE C.ID_CONTAINER_PRODUTO = :ID_CONTAINER_PRODUTO\n"
    " ORDER BY C.DATA_INICIAL, C.ID_CRITERIO_EXP_CONTAINER";

// The container's lines. A line is marked when it holds, under its own key,
// a criterion of the given dates and quantity: a copy is counted under the
// line it was made for, never under the line being edited.
const char* const kProdutosSQL =
    "SELECT /*PROG# 7537*/ CP.ID_CONTAINER_PRODUTO, CP.ID_CONTAINER, CP.CODIGO_EMPRESA,\n"
    "       CP.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
    "       DECODE((SELECT COUNT(*) FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER CE\n"
    "                WHERE CE.ID_CONTAINER_PRODUTO = CP.ID_CONTAINER_PRODUTO\n"
    "                  AND CE.DATA_INICIAL = :data_inicial\n"
    "                  AND CE.DATA_FINAL = :data_final\n"
    "                  AND CE.QUANTIDADE = :quantidade), 0, 0, 1) ALTERAR\n"
    "  FROM NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_VEN.PRODUTO P\n"
    " WHERE P.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "   AND CP.ID_CONTAINER = :id_container\n"
    " ORDER BY CP.ID_CONTAINER, CP.CODIGO_EMPRESA, P.DESCRICAO";

// The key comes from the sequence inside the statement; a criterion added in the grid takes its
// key from the same sequence in Q_CriterioExpedicaoAfterInsert, so the two cannot collide.
const char* const kCopiaSQL =
    "INSERT /*PROG# 7537*/ INTO NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER\n"
    "  (ID_CRITERIO_EXP_CONTAINER, ID_CONTAINER_PRODUTO, ID_CONTAINER, CODIGO_EMPRESA,\n"
    "   SEQUENCIAL_PRODUTO, DATA_INICIAL, DATA_FINAL, QUANTIDADE)\n"
    "VALUES (NAVIR_VEN.SQ_CRITERIO_EXP_CONTAINER.NEXTVAL, :id_container_produto, :id_container,\n"
    "        :codigo_empresa, :sequencial_produto, :data_inicial, :data_final, :quantidade)";

// A copy holds no reference to the criterion it came from, so it is found by line, dates and
// quantity. Every row of the line with these values goes, whichever way it was entered.
const char* const kRemoveCopiaSQL =
    "DELETE /*PROG# 7537*/ FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER\n"
    " WHERE ID_CONTAINER_PRODUTO = :id_container_produto\n"
    "   AND DATA_INICIAL = :data_inicial\n"
    "   AND DATA_FINAL = :data_final\n"
    "   AND QUANTIDADE = :quantidade";

// The other criteria of the line, as stored.
const char* const kOutrosSQL =
    "SELECT /*PROG# 7537*/ NVL(SUM(QUANTIDADE), 0)\n"
    "  FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER\n"
    " WHERE ID_CONTAINER_PRODUTO = :id_container_produto\n"
    "   AND ID_CRITERIO_EXP_CONTAINER <> :id_criterio_exp_container";

// Does not return: Abort raises an exception, and Q_CriterioExpedicaoBeforePost counts on it to
// keep the record from being posted.
[[noreturn]] void Adverte(const std::string& texto) {
  vcl::Application().MessageBox(texto, kTituloAdvertencia, vcl::MB_OK | vcl::MB_ICONWARNING);
  rtl::Abort();
}

bool EmEdicao(const db::TDataSet& ds) {
  return ds.State() == db::dsEdit || ds.State() == db::dsInsert;
}

// `destino`'s parameter `nome` := `origem`'s value (Null kept).
void Passa(db::TQuery& destino, const char* nome, const db::TField& origem) {
  destino.ParamByName(nome).SetValue(origem.Value());
}

}  // namespace

// The first number is the whole sum, including the criterion being posted, not the excess over the
// line.
std::string Form::SomaExcedida(double soma, double quantidade) {
  return "A Soma das Quantidades informada nos critérios(" + rtl::FloatToStr(soma) +
         ") ultrapassou a quantidade do item do container(" + rtl::FloatToStr(quantidade) + ")!";
}

Form::TF_OrdemVendaExportacaoCriterioExpedicaoContainer(db::TDataSource& Produtos)
    : produtos_(Produtos) {
  SetCaption("Critério Expedição Container");
  SetWidth(620);
  SetHeight(460);
  const framework::Controles c = framework::CriaControles(*this, &Produtos, kControles);
  c.Liga(DBCheckBox1, "DBCheckBox1");
  c.Liga(DBCheckBox2, "DBCheckBox2");
  c.Liga(DBCheckBox3, "DBCheckBox3");
  // The boxes land at 40, 60 and 80; the last ends at 97, just above Panel1 at 104. A fourth would
  // need the panel and the group below moved down.
  int topo = 40;
  for (vcl::TDBCheckBox* caixa : {DBCheckBox1, DBCheckBox2, DBCheckBox3}) {
    caixa->SetBounds(8, topo, 320, 17);
    topo += 20;
  }

  embarque::Filho(
      Q_CriterioExpedicao, Upd_CriterioExpedicao, DS_CriterioExpedicao, "Q_CriterioExpedicao",
      kCriteriosSQL,
      embarque::Atualizacao(
          "Upd_CriterioExpedicao", kTag, "NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER",
          "ID_CRITERIO_EXP_CONTAINER",
          {"ID_CONTAINER_PRODUTO", "ID_CONTAINER", "CODIGO_EMPRESA", "SEQUENCIAL_PRODUTO",
           "DATA_INICIAL", "DATA_FINAL", "QUANTIDADE", "USUARIO_CRIACAO"},
          {"DATA_INICIAL", "DATA_FINAL", "QUANTIDADE", "USUARIO_CRIACAO"}),
      "DS_CriterioExpedicao");
  // The handlers follow a record's life: AfterInsert fills its keys, BeforePost may refuse it,
  // AfterPost and AfterDelete write it and refresh the marks, and AfterScroll refreshes them when
  // another criterion becomes current.
  db::TQuery& q = *Q_CriterioExpedicao;
  q.AfterInsert = [this](db::TDataSet& ds) { Q_CriterioExpedicaoAfterInsert(ds); };
  q.BeforePost = [this](db::TDataSet& ds) { Q_CriterioExpedicaoBeforePost(ds); };
  q.AfterPost = [this](db::TDataSet& ds) { Q_CriterioExpedicaoAfterPost(ds); };
  q.AfterDelete = [this](db::TDataSet& ds) { Q_CriterioExpedicaoAfterDelete(ds); };
  q.AfterScroll = [this](db::TDataSet& ds) { Q_CriterioExpedicaoAfterScroll(ds); };

  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(0, 104, 620, 150);
  b_adiciona = embarque::Botao(*this, *Panel1, "b_adiciona", "Inclui Item",
                               [this](vcl::TObject* s) { b_adicionaClick(s); });
  b_adiciona->SetCaption("Inclui Item");
  b_exclui = embarque::Botao(*this, *Panel1, "b_exclui", "Exclui Item",
                             [this](vcl::TObject* s) { b_excluiClick(s); });
  b_exclui->SetCaption("Exclui Item");
  // Criteria are added by the button only; their dates are edited as dates.
  const framework::Grades criterios =
      framework::CriaGrades(*this, {{.grade = "cxGridCriterios",
                                     .lugar = "Panel1",
                                     .nome = "cxGridCriteriosDBTableView1",
                                     .fonte = DS_CriterioExpedicao.get(),
                                     .chave = "ID_CRITERIO_EXP_CONTAINER",
                                     .colunas = {{"DATA_INICIAL", "Data Inicial", C::Data},
                                                 {"DATA_FINAL", "Data Final", C::Data},
                                                 {"QUANTIDADE", "Quantidade"}},
                                     .insere = false}});
  criterios.Liga(cxGridCriterios, "cxGridCriterios");
  criterios.Liga(cxGridCriteriosDBTableView1, "cxGridCriteriosDBTableView1");

  Q_Produtos = embarque::Consulta("Q_Produtos", kProdutosSQL);
  // ALTERAR is computed by a DECODE and has no table column behind it; caching is what lets a tick
  // be posted to the dataset at all.
  Q_Produtos->SetCachedUpdates(true);
  // The marks are changed in the cache only; their copies are written by
  // the change handler, never by applying the cache.
  Q_Produtos->OnUpdateRecord = [](db::TDataSet& ds, db::TUpdateKind, db::TUpdateAction&) {
    throw rtl::Exception(ds.Name() + ": as marcas não são gravadas.");
  };
  // Every column is read from the database; only the mark is changed here.
  Q_Produtos->AfterOpen = [](db::TDataSet& ds) {
    // A tick posts the whole row, and a required column that came back empty would make that post
    // fail.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
  };
  DS_Produtos = std::make_unique<db::TDataSource>();
  DS_Produtos->SetName("DS_Produtos");
  DS_Produtos->SetDataSet(Q_Produtos.get());
  GroupBox1 = vcl::Create<vcl::TGroupBox>(*this, "GroupBox1");
  GroupBox1->SetParent(this);
  GroupBox1->SetCaption("Produtos do Container");
  GroupBox1->SetBounds(0, 260, 620, 200);
  const framework::Grades produtos = framework::CriaGrades(
      *this,
      {{.grade = "cxGrid2",
        .lugar = "GroupBox1",
        .nome = "cxGrid2DBTableView1",
        .fonte = DS_Produtos.get(),
        .chave = "ID_CONTAINER_PRODUTO",
        .colunas = {{.campo = "CODIGO_EMPRESA", .legenda = "Empresa", .edita = false},
                    {.campo = "CODIGO_PRODUTO", .legenda = "Produto", .edita = false},
                    {.campo = "DESCRICAO", .legenda = "Descrição", .edita = false},
                    {.campo = "ALTERAR", .legenda = "Alterar", .tipo = C::Check, .posta = true}},
        .insere = false,
        .exclui = false}});
  produtos.Liga(cxGrid2, "cxGrid2");
  produtos.Liga(cxGrid2DBTableView1, "cxGrid2DBTableView1");
  vcl::TcxGridDBTableView& v = *cxGrid2DBTableView1;
  // The change event is where a copy is written or removed; the focus event below only decides
  // whether the tick may be changed.
  vcl::TcxColumnProperties& alterar = v.GetColumnByFieldName("ALTERAR")->Properties();
  alterar.OnChange = [this](vcl::TObject* s) { cxGrid2DBTableView1ALTERARPropertiesChange(s); };
  v.OnFocusedRecordChanged = [this](vcl::TcxGridDBTableView* s, vcl::TcxCustomGridRecord* a,
                                    vcl::TcxCustomGridRecord* f) {
    cxGrid2DBTableView1FocusedRecordChanged(s, a, f);
  };

  OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
}

// ---- opening and the products of the current criterion ----

void Form::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  db::TQuery& q = *Q_CriterioExpedicao;
  // Closed first so that the parameter takes effect and the criteria are read afresh for the line
  // the form is shown on.
  q.Close();
  Passa(q, "ID_CONTAINER_PRODUTO", L().FieldByName("ID_CONTAINER_PRODUTO"));
  q.Open();
  AbreProdutos();
}

void Form::AbreProdutos() {
  db::TQuery& c = *Q_CriterioExpedicao;
  db::TQuery& p = *Q_Produtos;
  // Closing comes before the test, so without a criterion the list stays closed instead of showing
  // marks of an earlier one. For a criterion of 1 to 31 March and quantity 100, a line holding
  // exactly that reads 1 in ALTERAR; one with the same dates and quantity 90 reads 0.
  p.Close();
  if (!c.Active() || c.IsEmpty()) return;
  Passa(p, "data_inicial", c.FieldByName("DATA_INICIAL"));
  Passa(p, "data_final", c.FieldByName("DATA_FINAL"));
  Passa(p, "quantidade", c.FieldByName("QUANTIDADE"));
  Passa(p, "id_container", L().FieldByName("ID_CONTAINER"));
  p.Open();
  // Sets the tick's read-only state for the row the reopening lands on. The handler ignores its
  // arguments, so the null records do no harm.
  cxGrid2DBTableView1FocusedRecordChanged(cxGrid2DBTableView1, nullptr, nullptr);
}

void Form::Q_CriterioExpedicaoAfterScroll(db::TDataSet&) {
  // A criterion being added has no values to mark by yet.
  if (Q_CriterioExpedicao->State() == db::dsBrowse) AbreProdutos();
}

bool Form::ProprioProduto(const char* produto) const {
  const db::TDataSet& p = *Q_Produtos;
  const db::TDataSet& l = L();
  // The match is on product and company, not on ID_CONTAINER_PRODUTO, so another line of the
  // container with the same pair also counts as the line's own product. The caller picks the
  // product column, which must exist in both datasets.
  return p.FieldByName(produto).AsString() == l.FieldByName(produto).AsString() &&
         p.FieldByName("CODIGO_EMPRESA").AsString() == l.FieldByName("CODIGO_EMPRESA").AsString();
}

void Form::cxGrid2DBTableView1FocusedRecordChanged(vcl::TcxGridDBTableView*,
                                                   vcl::TcxCustomGridRecord*,
                                                   vcl::TcxCustomGridRecord*) {
  const db::TQuery& p = *Q_Produtos;
  // The order of the tests matters: the fields are read only once the list is known to be open and
  // not empty.
  const bool proprio = p.Active() && !p.IsEmpty() && ProprioProduto("CODIGO_PRODUTO");
  // Read-only belongs to the column, not to a row, so it has to be set again each time the focus
  // moves.
  cxGrid2DBTableView1->GetColumnByFieldName("ALTERAR")->Properties().SetReadOnly(proprio);
}

// ---- copying the current criterion ----

void Form::cxGrid2DBTableView1ALTERARPropertiesChange(vcl::TObject*) {
  db::TQuery& p = *Q_Produtos;
  // Repeats the read-only rule at the point of writing, so that a change event on the line's own
  // product touches no criterion.
  if (ProprioProduto("SEQUENCIAL_PRODUTO")) return;
  // The field is read, not the editor, so the new tick must already be in the dataset here: 1
  // inserts a copy, anything else deletes it.
  const bool copia = p.FieldByName("ALTERAR").AsString() == "1";
  auto s = embarque::Consulta(copia ? "Q_CopiaCriterio" : "Q_RemoveCopia",
                              copia ? kCopiaSQL : kRemoveCopiaSQL);
  // The copy is the ticked line's own: its key, its company and product.
  Passa(*s, "id_container_produto", p.FieldByName("ID_CONTAINER_PRODUTO"));
  // The DELETE has none of these three parameters; the line's key above and the values below serve
  // both statements.
  if (copia) {
    Passa(*s, "id_container", p.FieldByName("ID_CONTAINER"));
    Passa(*s, "codigo_empresa", p.FieldByName("CODIGO_EMPRESA"));
    Passa(*s, "sequencial_produto", p.FieldByName("SEQUENCIAL_PRODUTO"));
  }
  // The values the marks were read for: the current criterion as stored,
  // also while it is being changed.
  for (const char* valor : {"data_inicial", "data_final", "quantidade"}) {
    // If the stored quantity is 100 and 120 is typed but not yet posted, the copy gets 100, and
    // unticking looks for 100 too.
    s->ParamByName(valor).SetValue(p.ParamByName(valor).Value());
  }
  // Outside a transaction the statement commits itself. A failed one
  // leaves the mark as it was.
  try {
    s->ExecSQL();
  } catch (...) {
    p.Cancel();
    throw;
  }
}

// ---- the criteria ----

void Form::b_adicionaClick(vcl::TObject*) {
  // Insert fires Q_CriterioExpedicaoAfterInsert, so the keys are already filled when the focus
  // reaches the grid for the dates and quantity.
  Q_CriterioExpedicao->Insert();
  if (cxGridCriterios->CanFocus()) cxGridCriterios->SetFocus();
}

void Form::b_excluiClick(vcl::TObject*) {
  if (cxGridCriterios->CanFocus()) cxGridCriterios->SetFocus();
  db::TQuery& q = *Q_CriterioExpedicao;
  if (!q.Active() || q.IsEmpty()) return;
  if (vcl::MessageDlg("Deseja excluir registro?", vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
    return;
  }
  // The deletion reaches the database through Q_CriterioExpedicaoAfterDelete, which also refreshes
  // the marks.
  q.Delete();
}

void Form::Q_CriterioExpedicaoAfterInsert(db::TDataSet& ds) {
  const db::TDataSet& l = L();
  // The key is needed before the post: kOutrosSQL leaves the record out by key, and with a null
  // key its comparison would match no row, making the other criteria sum to 0.
  ds.FieldByName("ID_CRITERIO_EXP_CONTAINER")
      .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_CRITERIO_EXP_CONTAINER"));
  for (const char* campo :
       {"ID_CONTAINER_PRODUTO", "ID_CONTAINER", "CODIGO_EMPRESA", "SEQUENCIAL_PRODUTO"}) {
    ds.FieldByName(campo).SetValue(l.FieldByName(campo).Value());
  }
  ds.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
}

void Form::Q_CriterioExpedicaoBeforePost(db::TDataSet& ds) {
  const db::TField& inicial = ds.FieldByName("DATA_INICIAL");
  const db::TField& final_ = ds.FieldByName("DATA_FINAL");
  const db::TField& quantidade = ds.FieldByName("QUANTIDADE");
  // Nulls are refused here, ahead of the comparisons below, which would otherwise work on empty
  // values. Zero and negative quantities are refused as well.
  if (inicial.IsNull() || final_.IsNull() || quantidade.IsNull() || quantidade.AsFloat() <= 0) {
    Adverte(SemDados());
  }
  // Equal dates pass, giving a criterion of a single day.
  if (inicial.AsDateTime() > final_.AsDateTime()) {
    vcl::MessageDlg(DatasInvertidas(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    rtl::Abort();
  }
  // Only the other stored criteria are summed and the value being posted is added, so an edited
  // criterion does not count twice. On a line of 100 with 60 in other criteria, 40 gives 100 and
  // passes, while 41 gives 101 and is refused.
  auto outros = embarque::Consulta("Q_SomaCriterios", kOutrosSQL);
  Passa(*outros, "id_container_produto", ds.FieldByName("ID_CONTAINER_PRODUTO"));
  Passa(*outros, "id_criterio_exp_container", ds.FieldByName("ID_CRITERIO_EXP_CONTAINER"));
  outros->Open();
  const double soma = outros->Fields(0).AsFloat() + quantidade.AsFloat();
  const double linha = L().FieldByName("QUANTIDADE").AsFloat();
  if (soma > linha) Adverte(SomaExcedida(soma, linha));
}

void Form::Q_CriterioExpedicaoAfterPost(db::TDataSet&) {
  // Writing comes before AbreProdutos because the marks are counted from the rows in the table.
  GravaImediato(*Q_CriterioExpedicao);
  AbreProdutos();
}

void Form::Q_CriterioExpedicaoAfterDelete(db::TDataSet&) {
  // After the last criterion is deleted, AbreProdutos finds nothing current and leaves the product
  // list closed.
  GravaImediato(*Q_CriterioExpedicao, Alteracao::Exclusao);
  AbreProdutos();
}

// ---- closing ----

void Form::FormClose(vcl::TObject*, vcl::TCloseAction&) {
  // This post runs the same checks as any other. If they refuse the criterion, the abort leaves
  // this method here, before the line is posted or its flag changed.
  if (EmEdicao(*Q_CriterioExpedicao)) Q_CriterioExpedicao->Post();
  db::TDataSet& l = L();
  // The line's post writes it at once (the container dialog's rules).
  if (EmEdicao(l)) l.Post();
  // Edit comes after the post, so the flag starts a new change on the line, which is still in edit
  // state when this method ends. The query holds this line's criteria alone, so empty means the
  // line has none left.
  l.Edit();
  l.FieldByName("CRITERIOS").SetAsString(Q_CriterioExpedicao->IsEmpty() ? "Não" : "Sim");
}

/*
 * Lists the items of a source order, lets the user mark some and has the database copy them into
 * the detail's order. Leaving the source edit reopens the query with all marks at '0'; the grid
 * and the three mark buttons then change the marks in the query's cache. Copying writes a new
 * destination order first, lists the marked item ids under one key and runs the procedure with the
 * destination's key. After a successful copy, and after closing, the source goes back to 0 and the
 * list empties.
 */
#include "U_OrdemVendaExportacaoCopia.h"

#include <string>

#include "C_Global_Form5.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

namespace {

namespace texto {
constexpr const char* kNenhumItem =
    "ATENÇÃO: É necessário selecionar ao menos um item para copiar. Por favor verifique.";
constexpr const char* kCopiados = "Produto(s) copiado(s) com sucesso!";
constexpr const char* kErro =
    "ATENÇÃO: Não foi possível copiar os produtos! Ocorreu o seguinte erro: ";
}  // namespace texto

// The source order's items; the mark starts unset.
constexpr const char* kItensSQL =
    "SELECT /*PRG #7313*/ P.CODIGO_PRODUTO, P.DESCRICAO, I.ID_ORDEM_VENDA,"
    " I.ID_ORDEM_VENDA_ITEM, '0' SELECIONADO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
    " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "   AND I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    " ORDER BY I.ID_ORDEM_VENDA_ITEM";

// The copy, bound to the destination order's key.
constexpr const char* kCopiaSQL =
    "BEGIN\n"
    "  NAVIR_VEN.PKG_ORDEM_VENDA.COPIAR_ITENS_ORDEM_VENDA("
    "p_id_ordem_venda_destino => :p_id_ordem_venda_destino);\n"
    "END;";

// The procedure call carries the destination order alone, so the ids of the items reach it through
// the list kept under this key.
constexpr int kChaveCopia = 1;

void Informa(const char* texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
}

}  // namespace

TF_OrdemVendaExportacaoCopia::TF_OrdemVendaExportacaoCopia(TF_OrdemVendaExportacaoDetalhe& detalhe)
    : Detalhe(detalhe) {
  using Form = TF_OrdemVendaExportacaoCopia;
  SetCaption("Copiar Itens");
  B_Grava->SetVisible(false);
  btnCopiar = NovoBotao(*this, *ToolBar1, "btnCopiar", "&Copiar", "Copiar itens",
                        [this](vcl::TObject* s) { btnCopiarClick(s); });

  updOrdemVendas = std::make_unique<db::TUpdateSQL>();
  updOrdemVendas->SetName("updOrdemVendas");
  qryOrdemVendas = ordem::Consulta("qryOrdemVendas", kItensSQL);
  // With cached updates and an update object the rows of the join can be edited: posting a mark
  // changes the cache alone, and reopening the query drops it. The update object is given no
  // statements here.
  qryOrdemVendas->SetCachedUpdates(true);
  qryOrdemVendas->SetUpdateObject(updOrdemVendas.get());
  dsOrdemVendas = std::make_unique<db::TDataSource>(qryOrdemVendas.get());
  dsOrdemVendas->SetName("dsOrdemVendas");

  pnlOrdemVenda = vcl::Create<vcl::TPanel>(*this, "pnlOrdemVenda");
  pnlOrdemVenda->SetParent(this);
  pnlOrdemVenda->SetAlign(vcl::TAlign::alTop);
  auto* rotulo = vcl::Create<vcl::TLabel>(*this, "lbOrdemVenda");
  rotulo->SetParent(pnlOrdemVenda);
  rotulo->SetCaption("Ordem Venda Origem");
  edtOrdemVenda = vcl::Create<TNumEdit>(*this, "edtOrdemVenda");
  edtOrdemVenda->SetParent(pnlOrdemVenda);
  edtOrdemVenda->SetDecimals(0);
  edtOrdemVenda->SetShowSeparator(false);
  buscas_.Cria(*this, {{.edit = "edtOrdemVenda",
                        .botao = "btnOrdemVenda",
                        .sql = OrdensSQL,
                        .valores = [this] { return OrdensValores(); },
                        .escolha =
                            [this](const rtl::Variant& v) {
                              // Setting the value from code is no exit, so the exit is run by hand
                              // to fetch the description and the items of the picked order.
                              edtOrdemVenda->SetValue(v.AsDouble());
                              edtOrdemVendaExit(edtOrdemVenda);
                            },
                        .saida = [this](vcl::TObject* s) { edtOrdemVendaExit(s); }}});
  btnOrdemVenda = buscas_.Botao("edtOrdemVenda");
  lblDescricaoOrdemVenda = vcl::Create<vcl::TLabel>(*this, "lblDescricaoOrdemVenda");
  lblDescricaoOrdemVenda->SetParent(pnlOrdemVenda);
  lblDescricaoOrdemVenda->SetCaption("");
  auto botao = [&](const char* nome, const char* dica, void (Form::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(pnlOrdemVenda);
    b->SetHint(dica);
    b->SetShowHint(true);
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  btnMarcaTodos = botao("btnMarcaTodos", "Marcar todos", &Form::btnMarcaTodosClick);
  btnDesmarcaTodos = botao("btnDesmarcaTodos", "Desmarcar todos", &Form::btnDesmarcaTodosClick);
  btnInverte = botao("btnInverte", "Inverter seleção", &Form::btnInverteClick);

  // Columns made by this helper are read-only, which leaves the check column SELECIONADO as the
  // one the user can change.
  auto lida = [](const char* campo, const char* legenda) {
    return framework::ColunaDeGrade{.campo = campo, .legenda = legenda, .leitura = true};
  };
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid1",
               .lugar = "",
               .nome = "tvOrdemVendas",
               .fonte = dsOrdemVendas.get(),
               .chave = "ID_ORDEM_VENDA_ITEM",
               .colunas = {lida("CODIGO_PRODUTO", "Produto"),
                           lida("DESCRICAO", "Descrição"),
                           {"SELECIONADO", "Copiar", framework::TipoCelula::Check}},
               .insere = false,
               .exclui = false}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(tvOrdemVendas, "tvOrdemVendas");
  FirstTabField = edtOrdemVenda;
  // Key 0 opens the query without items, so the grid starts on an open, empty list.
  AbreItens(0);
}

std::string TF_OrdemVendaExportacaoCopia::OrdensSQL() {
  return "SELECT /*PRG #7313*/ ID_ORDEM_VENDA \"Código\", DESCRICAO \"Descrição\"\n"
         "  FROM NAVIR_VEN.ORDEM_VENDA\n"
         " WHERE CODIGO_EMPRESA = :codigo_empresa\n"
         "   AND ID_ORDEM_VENDA <> :id_ordem_venda\n"
         " ORDER BY ID_ORDEM_VENDA DESC";
}

framework::Valores TF_OrdemVendaExportacaoCopia::OrdensValores() const {
  db::TQuery& o = *Detalhe.Lista.MainTable;
  // The keys are read from the list's current row at each call, so the search follows the order
  // the detail shows at that moment.
  auto chave = [&o](const char* campo) {
    return rtl::Variant(static_cast<double>(ordem::Chave(o.FieldByName(campo))));
  };
  return {{"codigo_empresa", chave("CODIGO_EMPRESA")}, {"id_ordem_venda", chave("ID_ORDEM_VENDA")}};
}

// Reopening also resets the marks, because the statement selects '0' for each row. The edit and
// its label are left alone; callers that want them empty clear them themselves.
void TF_OrdemVendaExportacaoCopia::AbreItens(double ordem) {
  qryOrdemVendas->Close();
  qryOrdemVendas->ParamByName("id_ordem_venda").SetAsFloat(ordem);
  qryOrdemVendas->Open();
}

void TF_OrdemVendaExportacaoCopia::edtOrdemVendaExit(vcl::TObject*) {
  const double ordem = edtOrdemVenda->Value();
  const rtl::Variant descricao =
      BuscaValor("NAVIR_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", rtl::Variant(ordem));
  // A key that finds no description empties the label, and the list is still reopened for that
  // key.
  lblDescricaoOrdemVenda->SetCaption(descricao.IsNull() ? "" : descricao.AsString());
  AbreItens(ordem);
}

// Walks the whole list and replaces each mark by what `marca` makes of it: inverting the marks 1,
// 0, 1 gives 0, 1, 0. A closed or empty list is left untouched.
void TF_OrdemVendaExportacaoCopia::Marca(
    const std::function<std::string(const std::string&)>& marca) {
  db::TQuery& q = *qryOrdemVendas;
  if (!q.Active() || q.IsEmpty()) return;
  // A check the user has just changed may still be in edit; posting it first lets the walk start
  // from the mark shown on the screen.
  if (ordem::EmEdicao(q)) q.Post();
  for (q.First(); !q.Eof(); q.Next()) {
    db::TField& f = q.FieldByName("SELECIONADO");
    q.Edit();
    f.SetAsString(marca(f.AsString()));
    q.Post();
  }
  q.First();
}

void TF_OrdemVendaExportacaoCopia::btnMarcaTodosClick(vcl::TObject*) {
  Marca([](const std::string&) { return "1"; });
}

void TF_OrdemVendaExportacaoCopia::btnDesmarcaTodosClick(vcl::TObject*) {
  Marca([](const std::string&) { return "0"; });
}

void TF_OrdemVendaExportacaoCopia::btnInverteClick(vcl::TObject*) {
  // Whatever is not "1" counts as unmarked, an empty mark included, and becomes "1".
  Marca([](const std::string& m) { return m == "1" ? "0" : "1"; });
}

void TF_OrdemVendaExportacaoCopia::btnCopiarClick(vcl::TObject*) {
  // Emptied before anything else, so ids left by an earlier attempt that failed are not copied
  // along with the new ones.
  ApagaClausulaIn(kChaveCopia);
  // Focused as it stands: a focus passing through its panel would run its
  // exit and list the items again without their marks.
  if (edtOrdemVenda->CanFocus()) edtOrdemVenda->SetFocus();
  // An order not yet in the database (new, or posted into the list's cache
  // only, as the products tab does) is written first: its items refer to it.
  Detalhe.GravaOrdemNova();
  const db::TQuery& pedido = *Detalhe.Lista.MainTable;
  db::TQuery& q = *qryOrdemVendas;
  int marcados = 0;
  if (q.Active()) {
    // Posts a check still in edit, so that the last mark set in the grid is counted too.
    if (ordem::EmEdicao(q)) q.Post();
    for (q.First(); !q.Eof(); q.Next()) {
      if (q.FieldByName("SELECIONADO").AsString() != "1") continue;
      InsereClausulaIn(kChaveCopia, rtl::Variant(q.FieldByName("ID_ORDEM_VENDA_ITEM").AsFloat()));
      ++marcados;
    }
    q.First();
  }
  // Nothing marked ends the copy here; a new destination order has been written by then and stays.
  if (marcados == 0) {
    Informa(texto::kNenhumItem);
    return;
  }
  try {
    const std::unique_ptr<db::TQuery> copia = ordem::Consulta(kCopiaSQL);
    // The key is read after GravaOrdemNova, when the order row is in the database for the copied
    // items to refer to.
    copia->ParamByName("p_id_ordem_venda_destino")
        .SetAsFloat(pedido.FieldByName("ID_ORDEM_VENDA").AsFloat());
    copia->ExecSQL();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const rtl::Exception& e) {
    vcl::MessageDlg(texto::kErro + e.Message(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  // Reached after a successful copy; on an error the return above keeps the source order and its
  // marks for another try.
  edtOrdemVenda->SetValue(0);
  lblDescricaoOrdemVenda->SetCaption("");
  AbreItens(0);
  Informa(texto::kCopiados);
}

void TF_OrdemVendaExportacaoCopia::B_SairClick(vcl::TObject* Sender) {
  // The base closes first; if it raises, the source order and the marks are still there.
  TF_DetailGrid5::B_SairClick(Sender);
  edtOrdemVenda->SetValue(0);
  lblDescricaoOrdemVenda->SetCaption("");
  AbreItens(0);
}

// The product dialog's fields: the four searches, the field exits, the
// order item's data copied into the line, the enabling rule and the
// opening.
#include "U_OrdemVendaExportacaoDetalheContainerProduto.h"

#include <cstdint>
#include <string>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

using Form = TF_OrdemVendaExportacaoDetalheContainerProduto;

const char* const kAdvertenciaMinuscula = ".:: advertência ::.";
const char* const kComCriterios =
    "Existe \"critério de expedição\" lançado para esse Item!\r"
    "Remova os critérios para poder alterar o produto ou a empresa.";
const char* const kProdutoNaoLocalizado = "Produto não localizado.";
const char* const kValorForaDaOrdem =
    "Valor digitado não pertence ao produto desta Ordem de Venda.";

// The message comes first because Abort leaves by exception. Callers rely on this never returning:
// dbCodProdutoExit uses the looked-up description right after its Null test without an else.
[[noreturn]] void Recusa(const char* texto, const char* titulo) {
  vcl::Application().MessageBox(texto, titulo, vcl::MB_OK | vcl::MB_ICONWARNING);
  rtl::Abort();
}

// Null and an empty string both count as empty; a value made only of blanks does not, since
// nothing is trimmed.
bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().empty(); }

// Guards the exits and the opening, which write into the line: in any other dataset state they
// must leave the row alone.
bool EmEdicaoOuInsercao(const db::TDataSet& ds) {
  return ds.State() == db::dsEdit || ds.State() == db::dsInsert;
}

// A key of the line as a search statement's bound value: the whole number
// the row holds.
rtl::Variant Chave(const db::TField& f) {
  // The cast through a 64-bit integer drops any fraction, so a key held as 1234.0 is bound as
  // exactly 1234.
  return rtl::Variant(static_cast<double>(static_cast<std::int64_t>(f.AsFloat())));
}

}  // namespace

// Keeps only addresses and takes no ownership, so all three objects must outlive this dialog. It
// has to run before the dialog is shown or a field exit fires, because dialogo_ and detalhe_ are
// used without a test; only C() checks its link.
void Form::LigaContainer(TF_OrdemVendaExportacaoDetalheContainer& dialogo, DetalheDaOrdem& detalhe,
                         db::TDataSource& container) {
  dialogo_ = &dialogo;
  detalhe_ = &detalhe;
  container_ = &container;
}

db::TDataSet& Form::L() const { return *produtos_.DataSet(); }

db::TDataSet& Form::C() const {
  // Tests both the source and its dataset, so an unlinked dialog fails with a readable message
  // instead of a null dereference.
  if (container_ == nullptr || container_->DataSet() == nullptr) {
    throw rtl::Exception("Item do Container: o diálogo não está ligado a um container.");
  }
  return *container_->DataSet();
}

// A Null parameter reads as 0, so a switch that was never filled in counts as off in the
// comparisons with 0 and 1 below.
double Form::Parametro(const char* campo) const {
  const rtl::Variant v = detalhe_->ParametroExportacao(campo);
  return v.IsNull() ? 0 : v.AsDouble();
}

void Form::Habilita(vcl::TWinControl& controle, bool habilita) {
  controle.SetEnabled(habilita);
  controle.SetColor(habilita ? vcl::clWindow : vcl::clMenu);
}

void Form::CriaBuscas() {
  // EXISTS instead of a join lists a product once even when the order has it on several items.
  auto produtosDaOrdem = [] {
    return std::string(
        "SELECT /*PRG #8209*/ P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
        "  FROM NAVIR_VEN.PRODUTO P\n"
        " WHERE EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
        "                WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
        "                  AND I.ID_ORDEM_VENDA = :ordem)");
  };
  // The line's order and product, bound to those searches' params.
  auto chaves = [this] {
    // This is handed to the searches as a callable, not as values, so the keys come from the row
    // current when it is called and not from the moment the searches were created. The product
    // search shares it although its statement has only :ordem.
    return framework::Valores{{"ordem", Chave(L().FieldByName("ID_ORDEM_VENDA"))},
                              {"produto", Chave(L().FieldByName("SEQUENCIAL_PRODUTO"))}};
  };
  // The prices of the order's items of the line's product.
  auto precos = [](const char* coluna) {
    // The column is concatenated because a bind parameter cannot stand for a column name; it comes
    // only from the two literals passed below, while the keys stay bound.
    return std::string("SELECT /*PRG #8209*/ I.") + coluna +
           " \"Valor Unitário\", P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
           "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
           " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
           "   AND I.SEQUENCIAL_PRODUTO = :produto\n"
           "   AND I.ID_ORDEM_VENDA = :ordem";
  };
  // A chosen price is taken as it is: its exit check does not run.
  auto escolhePreco = [this](const char* campo) {
    // The field name is captured by value as a pointer to a string literal, which stays valid
    // after CriaBuscas has returned.
    return [this, campo](const rtl::Variant& v) { L().FieldByName(campo).SetValue(v); };
  };
  buscas_.Cria(
      *this,
      {{.edit = "dbCodEmpresa",
        .botao = "b_empresa",
        .sql =
            [] {
              return std::string(
                  "SELECT /*PRG #8209*/ CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\""
                  " FROM NAVIR_FIS.EMPRESA");
            },
        .saida = [this](vcl::TObject* s) { dbCodEmpresaExit(s); }},
       {.edit = "dbCodProduto",
        .botao = "b_produto",
        .sql = produtosDaOrdem,
        .valores = chaves,
        .saida = [this](vcl::TObject* s) { dbCodProdutoExit(s); }},
       {.edit = "dbVlrUnitarioVenda",
        .botao = "b_valor_unit",
        .sql = [precos] { return precos("VALOR_UNITARIO"); },
        .valores = chaves,
        .escolha = escolhePreco("VALOR"),
        .saida = [this](vcl::TObject* s) { dbVlrUnitarioVendaExit(s); }},
       {.edit = "dbVlrUnitarioFOB",
        .botao = "b_valor_unit_fob",
        .sql = [precos] { return precos("VALOR_UNITARIO_FOB"); },
        .valores = chaves,
        .escolha = escolhePreco("VALOR_UNITARIO_FOB"),
        .saida = [this](vcl::TObject* s) { dbVlrUnitarioFOBExit(s); }}});
  // The buttons belong to the searches just created, so they can be fetched only after Cria;
  // habilitaCampos later enables or disables three of them through these members.
  b_empresa = buscas_.Botao("dbCodEmpresa");
  b_produto = buscas_.Botao("dbCodProduto");
  b_valor_unit = buscas_.Botao("dbVlrUnitarioVenda");
  b_valor_unit_fob = buscas_.Botao("dbVlrUnitarioFOB");
  // Quantity and discount have no search of their own, so their exits are wired directly here
  // instead of through the list above.
  dbQtd->OnExit = [this](vcl::TObject* s) { dbQtdExit(s); };
  dbVlrDescontoUnitario->OnExit = [this](vcl::TObject* s) { dbVlrDescontoUnitarioExit(s); };
}

void Form::b_empresaClick(vcl::TObject*) { buscas_.Pesquisa("dbCodEmpresa"); }
void Form::b_produtoClick(vcl::TObject*) { buscas_.Pesquisa("dbCodProduto"); }
void Form::b_valor_unitClick(vcl::TObject*) { buscas_.Pesquisa("dbVlrUnitarioVenda"); }
void Form::b_valor_unit_fobClick(vcl::TObject*) { buscas_.Pesquisa("dbVlrUnitarioFOB"); }

// ---- exits ----

void Form::dbCodEmpresaExit(vcl::TObject*) {
  db::TDataSet& l = L();
  if (!EmEdicaoOuInsercao(l)) return;
  const db::TField& codigo = l.FieldByName("CODIGO_EMPRESA");
  // An unknown company is not refused: the lookup gives Null and the name is simply blanked.
  const rtl::Variant nome = BuscaValor("NAVIR_FIS.EMPRESA", "/*PRG #8209*/ RAZAO_SOCIAL",
                                       "CODIGO_EMPRESA", codigo.Value());
  l.FieldByName("RAZAO_SOCIAL_EMPRESA").SetAsString(nome.IsNull() ? "" : nome.AsString());
  // The loading sequence is touched only for a new line; when a stored line is edited, this exit
  // refreshes the company name and stops.
  if (l.State() != db::dsInsert) return;
  if (Vazio(codigo)) {
    // Without a company there is nothing to base a sequence on, so an earlier suggestion must not
    // remain.
    l.FieldByName("SEQUENCIA_EMBARQUE").Clear();
  } else {
    dialogo_->setaSequenciaEmbarque();
  }
}

void Form::dbCodProdutoExit(vcl::TObject*) {
  db::TDataSet& l = L();
  if (!EmEdicaoOuInsercao(l)) return;
  db::TField& codigo = l.FieldByName("CODIGO_PRODUTO");
  // Only a stored line is checked, and only when the code really differs. With CRITERIOS "Sim" and
  // stored code "100", typing "200" is refused, while leaving the field with "100" passes. This
  // stands before any write so that a refusal leaves the description and item data as they were.
  if (l.State() == db::dsEdit && rtl::UpperCase(l.FieldByName("CRITERIOS").AsString()) == "SIM" &&
      codigo.AsString() != codigo.OldValue().AsString()) {
    Recusa(kComCriterios, kAdvertenciaMinuscula);
  }
  if (Vazio(codigo)) {
    l.FieldByName("DESCRICAO_PRODUTO").Clear();
  } else {
    const rtl::Variant descricao = BuscaValor("NAVIR_VEN.PRODUTO", "/*PRG #8209*/ DESCRICAO",
                                              "CODIGO_PRODUTO", codigo.Value());
    // The product is looked up in the whole product table, so this refuses unknown codes only;
    // whether the order has the product is found out by the item query below.
    if (descricao.IsNull()) Recusa(kProdutoNaoLocalizado, kAdvertenciaMinuscula);
    l.FieldByName("DESCRICAO_PRODUTO").SetValue(descricao);
  }
  // Runs on every exit that gets this far, changed code or not, so the unit, prices and freight
  // are copied from the order item again each time.
  buscaDadosItemOrdemVenda(codigo.AsString(), l.FieldByName("ID_ORDEM_VENDA").AsFloat());
}

void Form::dbQtdExit(vcl::TObject*) {
  // The totals are fields of the same line, so they are recalculated only while the row can be
  // written.
  if (EmEdicaoOuInsercao(L())) dialogo_->CalculaTotalProduto();
}

void Form::dbVlrDescontoUnitarioExit(vcl::TObject*) {
  if (EmEdicaoOuInsercao(L())) dialogo_->CalculaTotalProduto();
}

// The two names address different tables: `coluna` is the line's field and `campoItem` the order
// item's column, as in "VALOR" against "valor_unitario". A nonzero PERMITE_ALTERAR_VLR_CONTAINER
// skips the check; a Null one reads as 0 and keeps it.
void Form::ConfereValor(const char* coluna, const char* campoItem) {
  db::TDataSet& l = L();
  if (!EmEdicaoOuInsercao(l) || Parametro("PERMITE_ALTERAR_VLR_CONTAINER") != 0) return;
  if (verificaValorCampoOVItem(l.FieldByName("ID_ORDEM_VENDA").AsFloat(),
                               l.FieldByName("CODIGO_PRODUTO").AsString(), campoItem,
                               l.FieldByName(coluna).Value())) {
    return;
  }
  vcl::Application().MessageBox(kValorForaDaOrdem, kTituloAdvertencia,
                                vcl::MB_OK | vcl::MB_ICONWARNING);
  // The refused price is zeroed before Abort, because nothing after Abort runs; the line then
  // holds 0 and not the rejected value.
  l.FieldByName(coluna).SetAsFloat(0);
  rtl::Abort();
}

void Form::dbVlrUnitarioVendaExit(vcl::TObject*) { ConfereValor("VALOR", "valor_unitario"); }

void Form::dbVlrUnitarioFOBExit(vcl::TObject*) {
  ConfereValor("VALOR_UNITARIO_FOB", "valor_unitario_fob");
}

// Copies the order item's data into the line, which must be in edit or insertion. If the order has
// the product on several items, the lowest ID_ORDEM_VENDA_ITEM wins: items 10 at 5.00 and 12 at
// 5.50 give 5.00, and the other price can still be picked through the price search.
void Form::buscaDadosItemOrdemVenda(const std::string& codigoProduto, double idOrdemVenda) {
  auto q = embarque::Consulta(
      "Q_DadosItem",
      "SELECT /*PRG #8209*/ I.SEQUENCIAL_PRODUTO, I.TIPO_UNIDADE, I.VALOR_UNITARIO,\n"
      "       I.VALOR_UNITARIO_FOB, I.VALOR_FRETE,\n"
      "       (SELECT PP.DESCRICAO FROM NAVIR_VEN.PRODUTO_PCP PP\n"
      "         WHERE PP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "           AND PP.ID_IDIOMA = :id_idioma) DESCRICAO_IDIOMA\n"
      "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
      " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "   AND I.ID_ORDEM_VENDA = :id_ordem_venda\n"
      "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
      " ORDER BY I.ID_ORDEM_VENDA_ITEM");
  db::TParam& idioma = q->ParamByName("id_idioma");
  const db::TField& daOrdem = detalhe_->Ordem().FieldByName("ID_IDIOMA");
  if (daOrdem.IsNull()) {
    // A Null language matches no row in the subquery, so the item is still found and only its
    // translated description comes back Null.
    idioma.Clear();
  } else {
    idioma.SetAsFloat(daOrdem.AsFloat());
  }
  q->ParamByName("id_ordem_venda").SetAsFloat(idOrdemVenda);
  q->ParamByName("codigo_produto").SetAsString(codigoProduto);
  q->Open();
  // When the order has no such item, the line keeps the values it already had.
  if (q->IsEmpty()) return;
  db::TDataSet& l = L();
  auto de = [&q](const char* c) { return q->FieldByName(c).Value(); };
  l.FieldByName("SEQUENCIAL_PRODUTO").SetValue(de("SEQUENCIAL_PRODUTO"));
  l.FieldByName("TIPO_UNIDADE").SetValue(de("TIPO_UNIDADE"));
  l.FieldByName("VALOR").SetValue(de("VALOR_UNITARIO"));
  l.FieldByName("VALOR_UNITARIO_FOB").SetValue(de("VALOR_UNITARIO_FOB"));
  l.FieldByName("VALOR_FRETE").SetValue(de("VALOR_FRETE"));
  // Only "P" means weight; any other unit type, Null included, is described as "Unidade".
  l.FieldByName("DESCRICAO_TIPO_UNIDADE")
      .SetAsString(q->FieldByName("TIPO_UNIDADE").AsString() == "P" ? "Peso" : "Unidade");
  // Replaces whatever customer description the line had, with Null when the product has no text in
  // the order's language.
  l.FieldByName("DESCRICAO_CLIENTE").SetValue(de("DESCRICAO_IDIOMA"));
}

// ---- enabling and opening ----

void Form::habilitaCampos() {
  const db::TDataSet& c = C();
  // Either note number is enough to lock the line; both must be Null for it to stay open.
  const bool semNota =
      c.FieldByName("NUMERO_NOTA").IsNull() && c.FieldByName("NOTA_SAIDA").IsNull();
  B_Novo->SetEnabled(semNota);
  Novo1->SetEnabled(semNota);
  B_Criterios->SetEnabled(semNota);
  // "Sequência" is not written by the line's update, so it stays read-only.
  for (vcl::TControl* controle :
       {static_cast<vcl::TControl*>(dbCodEmpresa), static_cast<vcl::TControl*>(b_empresa),
        static_cast<vcl::TControl*>(dbCodProduto), static_cast<vcl::TControl*>(b_produto),
        static_cast<vcl::TControl*>(grbEstufado), static_cast<vcl::TControl*>(dbQtd),
        static_cast<vcl::TControl*>(dbVlrUnitarioVenda), static_cast<vcl::TControl*>(b_valor_unit),
        static_cast<vcl::TControl*>(dbVlrUnitarioFOB), static_cast<vcl::TControl*>(dbVlrFrete),
        static_cast<vcl::TControl*>(dbVlrDescontoUnitario)}) {
    controle->SetEnabled(semNota);
  }
  // The place is a choice only when the container is stuffed at both; for the other types FormShow
  // sets it.
  rdgLocalExpedicao->SetEnabled(semNota &&
                                c.FieldByName("DESC_TIPO_ESTUFAGEM").AsString() == "Ambos");
  // Must stay after the general rule, since it reopens the criteria button even for a container
  // with a note.
  if (Parametro_OSGT == 1) B_Criterios->SetEnabled(true);
}

void Form::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // 1. The enabling rule.
  habilitaCampos();
  // 2. The export parameters.
  if (detalhe_->ParametroExportacao("TIPO_TRANSFERENCIA").IsNull()) {
    // A Null transfer type is taken as the sign that the parameters are not open yet, so this
    // comes before the steps that read them.
    detalhe_->AbreParametrosExportacao();
  }
  // 3. "Sequência" only for TIPO_TRANSFERENCIA 'F'.
  const rtl::Variant tipo = detalhe_->ParametroExportacao("TIPO_TRANSFERENCIA");
  pnlSequencia->SetVisible(!tipo.IsNull() && tipo.AsString() == "F");
  // 4. The unit prices open only when they may differ from the order's.
  const bool precos = Parametro("PERMITE_ALTERAR_VLR_CONTAINER") == 1;
  Habilita(*dbVlrUnitarioVenda, precos);
  Habilita(*dbVlrUnitarioFOB, precos);
  // 5. The FOB panels.
  const bool fob = Parametro("UTILIZA_VALOR_BASE_FOB") == 1;
  PanelUnitFOB->SetVisible(fob);
  pnlTotalFOB->SetVisible(fob);
  // 6. What was stuffed is typed only for a container without invoice note
  // stuffed at a warehouse.
  const db::TDataSet& c = C();
  const bool semNota =
      c.FieldByName("NUMERO_NOTA").IsNull() && c.FieldByName("NOTA_SAIDA").IsNull();
  const std::string estufagem = c.FieldByName("TIPO_ESTUFAGEM").AsString();
  // Stuffing "A" (both) keeps these two closed as well; only "T" without a note opens them.
  Habilita(*dbUndExpedido, semNota && estufagem == "T");
  Habilita(*dbPesoExpedido, semNota && estufagem == "T");
  // 7. The focus.
  if (Parametro("UTILIZA_INTEGRACAO_OSGT") == 0 ||
      Parametro("OSGT_PERMITE_EDITAR_CONTAINER") == 1) {
    // habilitaCampos disables the company edit when the container has a note, so the focus then
    // goes to DBEdit2.
    if (dbCodEmpresa->Enabled()) {
      dbCodEmpresa->SetFocus();
    } else {
      DBEdit2->SetFocus();
    }
  }
  // 8. The RE number's mask.
  const rtl::Variant mascara = detalhe_->ParametroExportacao("MASCARA_NUMERO_RE");
  db::TDataSet& l = L();
  // The mask is set at every opening, so a Null parameter also removes one set earlier.
  l.FieldByName("NUMERO_RE").SetEditMask(mascara.IsNull() ? "" : rtl::Trim(mascara.AsString()));
  // 9. Where the line ships from follows the stuffing ('A', both: the
  // line's own).
  if (EmEdicaoOuInsercao(l)) {
    // The two fields use different codes: stuffing "T" is stored as place "A", whereas stuffing
    // "A" matches neither test and keeps the line's own place.
    if (estufagem == "L") l.FieldByName("LOCAL_EXPEDICAO").SetAsString("L");
    if (estufagem == "T") l.FieldByName("LOCAL_EXPEDICAO").SetAsString("A");
  }
}

/*
 * Edits one item of a direct purchase order and, when it is bought for direct application, the
 * cost lines that share out its value. The item is not copied: the controls bind to the order
 * form's Q_ItemCompra, and leaving a value field recomputes the IPI and the total in that row. The
 * cost lines live in Q_Distrib and are entered through a second form on the same dataset, with
 * amount and account checked here before each post. The amount still to share out is read from
 * stored rows, so the item must be saved and the totals reread before a line is added or changed.
 * While the order may be changed, a direct item's stored lines must match its value before the
 * save buttons or a close go through.
 */
#include "U_OrdemCompraDiretaDetalheItem.h"

#include "C_PesquisaGlobalXE.h"
#include "Controles.h"
#include "Grades.h"
#include "U_Global_Library.h"
#include "U_NAVIR.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemCompraDiretaDetalhe.h"
#include "U_OrdemCompraDiretaDetalheItemDistribuicao.h"
#include "detail/compra_detalhe.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/forms.h"

namespace {

using T = framework::TipoControle;

constexpr const char* kTitulo = "Detalhes Itens Compra Direta";
constexpr const char* kMaterialNaoLocalizado =
    "ATENÇÃO! Material não localizada. Por favor verifique.";

// One row per control, with campo naming a column of Q_ItemCompra. The order of the two radio
// entries matters: AplicacaoDireta tests for index 1, so swapping "Estoque" and "Aplicação Direta"
// would invert the form's behaviour. VALOR_TOTAL is shown as plain text because CalculaValorItem
// derives it.
const framework::Controle kControles[] = {
    {.lugar = "pnlItem",
     .tipo = T::Radio,
     .nome = "rgAplicacao",
     .campo = "TIPO_APLICACAO",
     .legenda = "Aplicação",
     .itens = {{"Estoque", "E"}, {"Aplicação Direta", "A"}},
     .colunas = 2},
    {"pnlItem", T::Edit, "edtMaterial", "CODIGO_MATERIAL", "Material", "DESCRICAO_MATERIAL"},
    {"pnlItem", T::Text, "dtUnidade", "CODIGO_UNIDADE_MEDIDA"},
    {"pnlItem", T::Edit, "edtQuantidade", "QUANTIDADE", "Quantidade"},
    {"pnlItem", T::Edit, "edtValorUnitario", "VALOR_UNITARIO", "Valor Unitário"},
    {"pnlItem", T::Edit, "edtIPI", "IPI", "IPI"},
    {.lugar = "pnlItem",
     .tipo = T::Lookup,
     .nome = "cmbTipo",
     .campo = "TIPO_IPI",
     .lista = "DS_TipoAcrescimoDesconto",
     .chave = "TIPO",
     .mostra = "DESCRICAO"},
    {"pnlItem", T::Edit, "edtST", "VALOR_ICMS_ST", "ST"},
    {"pnlItem", T::Edit, "edtAcrescimo", "ACRESCIMO_VALOR", "Acréscimo"},
    {"pnlItem", T::Edit, "edtDesconto", "DESCONTO_VALOR", "Desconto"},
    {"pnlItem", T::Text, "dtValorTotal", "VALOR_TOTAL", "Valor Total"},
};

// The materials that may be bought, by family and group; for direct
// application only those bought so whose group the user may buy directly.
constexpr const char* kMaterialTabelas =
    "NAVIR_MAT.MATERIAL M, NAVIR_MAT.FAMILIA F, NAVIR_MAT.GRUPO G";
// Shared by the search button and by the check of a typed code, so both accept the same materials.
// It starts without WHERE or AND and needs the aliases M, F and G of kMaterialTabelas.
constexpr const char* kMaterialCondicao =
    "M.SITUACAO = 'D'\n"
    "   AND F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "   AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "   AND G.CODIGO_FAMILIA = F.CODIGO_FAMILIA";
// Starts with its own AND, so it can only follow kMaterialCondicao. USER is the Oracle session's
// user, which makes the result depend on who is connected.
constexpr const char* kAplicacaoDiretaCondicao =
    "\n   AND M.FORMA_COMPRA IN ('DI', 'AM')\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR_MAT.GRUPO_USUARIO GU\n"
    "                WHERE GU.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "                  AND GU.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "                  AND GU.CODIGO_USUARIO = USER AND GU.PERMITE_COMPRA_DIRETA = 1)";

constexpr const char* kTabelaNaoLocalizada =
    "ATENÇÃO! Tabela Distribuição não localizada. Por favor verifique.";
constexpr const char* kIncluirDistribuicao =
    "Deseja incluir a Distribuição Financeira com base na Tabela ";
constexpr const char* kDivergente = "Valor da distribuição divergente!";
constexpr const char* kValorItem = "Valor do Item: ";
constexpr const char* kValorDistribuido = " , Valor distribuido: ";
constexpr const char* kValorZero = "O Valor deve ser maior do que 0 (zero).";
constexpr const char* kUltrapassado = "Valor a ser distribuído foi ultrapassado !";
constexpr const char* kSemFormularioLinha =
    "The cost-line form (TF_OrdemCompraDiretaDetalheItemDistribuicao) is not part of this "
    "library: ";
constexpr const char* kObjetoNaoPermitido =
    "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ";
constexpr const char* kContaInvalida =
    "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
    "necessário configurá-la no cadastro de Plano de Contas! ";
constexpr const char* kCampoObrigatorio = "Campo obrigatório: ";

// The line's cost object among the active ones linked to the ledger account.
constexpr const char* kObjetoPermitidoSQL =
    "SELECT /*PRG #1507*/ COUNT(*) FROM NAVIR_GER.OBJETO_CUSTO O,\n"
    "       NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
    " WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1\n"
    "   AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
    "   AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL";
// An active financial account of an expense group with a leaf ledger account
// of its group in the company or the company it is a branch of.
constexpr const char* kContaValidaSQL =
    "SELECT /*PRG #1754*/ COUNT(*) FROM NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO G,\n"
    "       NAVIR_FIS.CONTA_CONTABIL CC\n"
    " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1\n"
    "   AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
    "   AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')\n"
    "   AND CC.CONTA = E.CODIGO_EMPENHO AND CC.CODIGO_GRUPO_EMPENHO = G.CODIGO_GRUPO_EMPENHO\n"
    "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F\n"
    "                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
    "   AND NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0";

// Shows the message and then aborts, so the code after a call does not run. Inside a before-post
// handler this stops the post and leaves the line in edit.
void Erro(const char* texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

// An item's cost lines with the cost object's and the account's texts.
constexpr const char* kDistribSQL =
    "SELECT C.*,\n"
    "       (SELECT O.DESCRICAO FROM NAVIR_GER.OBJETO_CUSTO O\n"
    "         WHERE O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO) DESCRICAO_OBJ,\n"
    "       (SELECT E.DESCRICAO FROM NAVIR_GER.EMPENHO E\n"
    "         WHERE E.CODIGO_EMPENHO = C.CODIGO_EMPENHO) DESCRICAO_EMPENHO\n"
    "  FROM NAVIR_MAT.ITEM_COMPRA_CUSTO C\n"
    " WHERE C.ID_ITEM_COMPRA = :ID_ITEM_COMPRA\n"
    " ORDER BY C.ID_ITEM_COMPRA_CUSTO";
// What the item's stored lines distribute and what its stored value leaves.
constexpr const char* kTotalDistribSQL =
    "SELECT SUM(NVL(X.DISTRIBUIDO, 0)) VALOR_DISTRIBUIDO,\n"
    "       SUM(NVL(X.A_DISTRIBUIR, 0)) - SUM(NVL(X.DISTRIBUIDO, 0)) VALOR_A_DISTRIBUIR\n"
    "  FROM (SELECT 0 A_DISTRIBUIR, C.VALOR DISTRIBUIDO FROM NAVIR_MAT.ITEM_COMPRA_CUSTO C\n"
    "         WHERE C.ID_ITEM_COMPRA = :ID_ITEM_COMPRA\n"
    "        UNION ALL\n"
    "        SELECT I.VALOR_TOTAL, 0 FROM NAVIR_MAT.ITEM_COMPRA I\n"
    "         WHERE I.ID_ITEM_COMPRA = :ID_ITEM_COMPRA) X";
// Without lines SUM gives null, which NVL turns into 0, so the caller gets a number for an item
// that has none. The formatted text takes its separators from the Oracle session: 1234.5 reads
// 1.234,50 under Brazilian settings.
constexpr const char* kSomaDistribSQL =
    "SELECT ROUND(NVL(SUM(VALOR), 0), 2) VALOR,\n"
    "       TO_CHAR(ROUND(NVL(SUM(VALOR), 0), 2), 'FM999G999G990D00') VALOR_FORMATADO\n"
    "  FROM NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA";
// Removes the item's lines as a set, straight in the table; rows already loaded in Q_Distrib are
// not touched by it.
constexpr const char* kApagaDistribSQL =
    "DELETE FROM NAVIR_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA";
// The block commits by itself, so the generated lines, and whatever else the session had pending,
// are stored at once. Cancelling the item form afterwards does not take them back.
constexpr const char* kIncluiDistribuicaoSQL =
    "BEGIN\n"
    "  NAVIR_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA(:P_ID_TABELA_RATEIO,\n"
    "                                                               :P_ID_ITEM_COMPRA);\n"
    "  COMMIT;\n"
    "END;";
constexpr const char* kBuscaTabelaSQL =
    "SELECT ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_GER.TABELA_RATEIO\n"
    " ORDER BY DESCRICAO";

// Cents by halves to the even cent.
double Centavos(double valor) { return std::nearbyint(valor * 100) / 100; }

// Same contract as Erro, with a message box instead: it does not return, and callers count on that
// instead of testing a result.
void Adverte(const std::string& texto) {
  vcl::Application().MessageBox(texto, kTituloAdvertencia, vcl::MB_OK | vcl::MB_ICONERROR);
  rtl::Abort();
}

}  // namespace

// Builds the form around an order form whose item and discount-type data sources must already
// exist, as their pointers are taken here. Nothing is opened yet: the connections come in
// FormCreate and the rows in FormShow.
TF_OrdemCompraDiretaDetalheItem::TF_OrdemCompraDiretaDetalheItem(
    TF_OrdemCompraDiretaDetalhe& detalhe)
    : detalhe_(detalhe) {
  SetCaption(kTitulo);
  pnlItem = vcl::Create<vcl::TPanel>(*this, "pnlItem");
  pnlItem->SetParent(this);
  pnlItem->SetAlign(vcl::TAlign::alTop);
  // The group box must exist before CriaDistribuicao runs, since the controls made there take it
  // as their parent.
  gbDistribuicao = vcl::Create<vcl::TGroupBox>(*this, "gbDistribuicao");
  gbDistribuicao->SetParent(this);
  gbDistribuicao->SetAlign(vcl::TAlign::alClient);
  gbDistribuicao->SetCaption("Distribuição Financeira");
  // These two heights are what FormCreate remembers and MontaDistribuicao later subtracts: 420
  // with the distribution, 420 - 200 = 220 without it, unless the base's creation resizes the
  // form.
  gbDistribuicao->SetHeight(200);
  SetHeight(420);
  CriaDistribuicao();

  const framework::Controles c = framework::CriaControles(
      *this, detalhe_.DS_ItemCompra.get(), kControles,
      {{"DS_TipoAcrescimoDesconto", detalhe_.DS_TipoAcrescimoDesconto.get()}});
  // The members are linked by name to the controls just built from kControles, so a name changed
  // in the table must change here too. The lines below use these pointers.
  c.Liga(rgAplicacao, "rgAplicacao");
  c.Liga(edtMaterial, "edtMaterial");
  c.Liga(dtUnidade, "dtUnidade");
  c.Liga(edtQuantidade, "edtQuantidade");
  c.Liga(edtValorUnitario, "edtValorUnitario");
  c.Liga(edtIPI, "edtIPI");
  c.Liga(cmbTipo, "cmbTipo");
  c.Liga(edtST, "edtST");
  c.Liga(edtAcrescimo, "edtAcrescimo");
  c.Liga(edtDesconto, "edtDesconto");
  c.Liga(dtValorTotal, "dtValorTotal");
  // Disabled in the design; the show step enables it for category "A".
  rgAplicacao->SetEnabled(false);
  rgAplicacao->OnExit = [this](vcl::TObject* s) { rgAplicacaoExit(s); };
  cmbTipo->OnCloseUp = [this](vcl::TObject* s) { cmbTipoCloseUp(s); };
  // Leaving the box recalculates as well, which covers a type chosen with the keyboard without
  // opening the list.
  cmbTipo->OnExit = [this](vcl::TObject* s) { cmbTipoCloseUp(s); };
  edtQuantidade->OnExit = [this](vcl::TObject* s) { edtQuantidadeExit(s); };
  edtValorUnitario->OnExit = [this](vcl::TObject* s) { edtValorUnitarioExit(s); };
  edtIPI->OnExit = [this](vcl::TObject* s) { edtIPIExit(s); };
  edtST->OnExit = [this](vcl::TObject* s) { edtSTExit(s); };
  edtAcrescimo->OnExit = [this](vcl::TObject* s) { edtAcrescimoExit(s); };
  edtDesconto->OnExit = [this](vcl::TObject* s) { edtDescontoExit(s); };

  buscas_.Cria(*this, {{.edit = "edtMaterial",
                        .botao = "btnMaterial",
                        .sql =
                            [this] {
                              // The statement is put together inside the lambda, not in the
                              // constructor, because it depends on the application type the item
                              // has at that time.
                              std::string sql =
                                  std::string(
                                      "SELECT M.CODIGO_MATERIAL \"Código\", M.NOME "
                                      "\"Descrição\",\n       M.CODIGO_UNIDADE_MEDIDA "
                                      "\"Unidade Medida\"\n  FROM ") +
                                  kMaterialTabelas + "\n WHERE " + kMaterialCondicao;
                              if (Item().FieldByName("TIPO_APLICACAO").AsString() == "A") {
                                sql += kAplicacaoDiretaCondicao;
                              }
                              return sql + "\n ORDER BY M.NOME";
                            },
                        .operador = 1,
                        .pode = [this] { return btnMaterial->Enabled(); },
                        .saida = [this](vcl::TObject* s) { edtMaterialExit(s); },
                        .dialogo = compra::DialogoXE}});
  btnMaterial = buscas_.Botao("edtMaterial");

  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
  // Closing goes straight to the base. The distribution check sits in OnCloseQuery, which the VCL
  // fires before OnClose and which can still refuse.
  OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { TCF_DetailGridXE::FormClose(s, a); };
  OnCloseQuery = [this](vcl::TObject* s, bool& pode) { FormCloseQuery(s, pode); };
}

// Creates the datasets first, because the grid takes DS_Distrib as its source, then the controls.
// It only wires things up; opening a dataset here would fail, as neither has a connection yet.
void TF_OrdemCompraDiretaDetalheItem::CriaDistribuicao() {
  Q_Distrib = std::make_unique<db::TFDQuery>();
  Q_Distrib->SetName("Q_Distrib");
  Q_Distrib->SQL().SetText(kDistribSQL);
  // With cached updates a posted line stays in memory until the cache is applied. The sums read
  // from the database therefore miss a line that was posted but not applied.
  Q_Distrib->SetCachedUpdates(true);
  Q_Distrib->UpdateOptions().UpdateTableName = "NAVIR_MAT.ITEM_COMPRA_CUSTO";
  Q_Distrib->AfterOpen = [this](db::TDataSet& ds) { Q_DistribAfterOpen(ds); };
  Q_Distrib->BeforeInsert = [this](db::TDataSet& ds) { Q_DistribBeforeInsert(ds); };
  Q_Distrib->AfterInsert = [this](db::TDataSet& ds) { Q_DistribAfterInsert(ds); };
  Q_Distrib->BeforeEdit = [this](db::TDataSet& ds) { Q_DistribBeforeEdit(ds); };
  Q_Distrib->BeforePost = [this](db::TDataSet& ds) { Q_DistribBeforePost(ds); };
  DS_Distrib = std::make_unique<db::TDataSource>(Q_Distrib.get());
  Q_TotalDistrib = std::make_unique<db::TFDQuery>();
  Q_TotalDistrib->SetName("Q_TotalDistrib");
  Q_TotalDistrib->SQL().SetText(kTotalDistribSQL);
  Q_TotalDistrib->SetCachedUpdates(true);
  // This handler sets the display formats again after each open, because the field list is rebuilt
  // when the query is reopened.
  Q_TotalDistrib->AfterOpen = [this](db::TDataSet& ds) { Q_TotalDistribAfterOpen(ds); };
  DS_TotalDistrib = std::make_unique<db::TDataSource>(Q_TotalDistrib.get());

  edtTabelaDistribuicao = vcl::Create<vcl::TEdit>(*this, "edtTabelaDistribuicao");
  edtTabelaDistribuicao->SetParent(gbDistribuicao);
  edtTabelaDistribuicao->OnExit = [this](vcl::TObject* s) { edtTabelaDistribuicaoExit(s); };
  auto* legenda = vcl::Create<vcl::TLabel>(*this, "lbTabelaDistribuicao");
  legenda->SetParent(gbDistribuicao);
  legenda->SetCaption("Tabela");
  lblTabelaDistribuicao = vcl::Create<vcl::TLabel>(*this, "lblTabelaDistribuicao");
  lblTabelaDistribuicao->SetParent(gbDistribuicao);
  lblTabelaDistribuicao->SetCaption("");
  btnGerarDistribuicao = compra::Botao(*this, gbDistribuicao, "btnGerarDistribuicao", "",
                                       [this](vcl::TObject* s) { btnGerarDistribuicaoClick(s); });
  // The grid is read-only, so lines are changed through the three buttons below. That way the item
  // is saved and the remainder reread before a line is added or altered, which typing into a cell
  // would bypass.
  const framework::Grades g =
      framework::CriaGrades(*this, {{.grade = "cxGridDistrib",
                                     .lugar = "gbDistribuicao",
                                     .alinha = vcl::TAlign::alNone,
                                     .nome = "cxGridDistribDBTV",
                                     .fonte = DS_Distrib.get(),
                                     .colunas = {{"CODIGO_OBJETO_CUSTO", "Objeto Custo"},
                                                 {"DESCRICAO_EMPENHO", "Descrição"},
                                                 {"CODIGO_EMPENHO", "Conta Contábil"},
                                                 {"DESCRICAO_OBJ", "Descrição"},
                                                 {"VALOR", "Valor"}},
                                     .leitura = true}});
  g.Liga(cxGridDistrib, "cxGridDistrib");
  g.Liga(cxGridDistribDBTV, "cxGridDistribDBTV");
  // Spares three near-identical lambdas: the handler comes as a member pointer and is called on
  // this form.
  auto botao = [this](const char* nome, const char* dica,
                      void (TF_OrdemCompraDiretaDetalheItem::*clique)(vcl::TObject*)) {
    return compra::Botao(*this, gbDistribuicao, nome, dica,
                         [this, clique](vcl::TObject* s) { (this->*clique)(s); });
  };
  B_Adiciona =
      botao("B_Adiciona", "Inclui Itens Pedido", &TF_OrdemCompraDiretaDetalheItem::B_AdicionaClick);
  B_Altera =
      botao("B_Altera", "Altera Itens Pedido", &TF_OrdemCompraDiretaDetalheItem::B_AlteraClick);
  B_Exclui =
      botao("B_Exclui", "Exclui Itens Pedido", &TF_OrdemCompraDiretaDetalheItem::B_ExcluiClick);
  buscas_.Cria(*this, {{.edit = "edtTabelaDistribuicao",
                        .botao = "btnTabelaDistribuicao",
                        .sql = [] { return std::string(kBuscaTabelaSQL); },
                        .operador = 1,
                        .pode = [this] { return btnTabelaDistribuicao->Enabled(); },
                        .escolha =
                            [this](const rtl::Variant& v) {
                              edtTabelaDistribuicao->SetText(v.ToText());
                              // Setting the text from code does not fire OnExit, so the handler is
                              // called by hand to show the chosen table's description.
                              edtTabelaDistribuicaoExit(edtTabelaDistribuicao);
                            },
                        .dialogo = compra::DialogoXE}});
  btnTabelaDistribuicao = buscas_.Botao("edtTabelaDistribuicao");
}

// The current row of the order form's dataset. What is written through it is at once visible
// there, and moving that dataset would change the item being edited here.
db::TDataSet& TF_OrdemCompraDiretaDetalheItem::Item() { return *detalhe_.Q_ItemCompra; }

// Guards the writes into the row: assigning a field of a dataset that is merely browsing raises an
// error.
bool TF_OrdemCompraDiretaDetalheItem::ItemEmEdicao() {
  return Item().State() == db::dsEdit || Item().State() == db::dsInsert;
}

void TF_OrdemCompraDiretaDetalheItem::FormCreate(vcl::TObject* Sender) {
  SetActiveControl(edtMaterial);
  TCF_DetailGridXE::FormCreate(Sender);
  // An item's save or delete writes the order's totals with it.
  ComOnCommit = true;
  OnCommit = [this](int) { detalhe_.GravaTotaisDosItens(); };
  // Both datasets need this before FormShow, which may open Q_Distrib through MontaDistribuicao.
  Q_Distrib->SetConnection(GlobalLibrary().DBXConnection.get());
  Q_TotalDistrib->SetConnection(GlobalLibrary().DBXConnection.get());
  // Taken once, while the form still has its full size. Measured later, a form already shrunk for
  // a stock item would lose the group's height a second time.
  tamanhoOriginalTela = Height();
  tamanhoOriginalGrupoDistribuicao = gbDistribuicao->Height();
}

// The order of the steps matters. The application type is settled first, because MontaDistribuicao
// reads it from the radio group, and HabilitaEdicaoItem comes last, so that an order that may not
// be changed overrides the enabling done here.
void TF_OrdemCompraDiretaDetalheItem::FormShow(vcl::TObject* Sender) {
  TCF_DetailGridXE::FormShow(Sender);
  detalhe_.Q_TipoAcrescimoDesconto->Close();
  detalhe_.Q_TipoAcrescimoDesconto->Open();
  const std::string aplicacao =
      F_OrdemCompraDireta.Get()->MainTable->FieldByName("APLICACAO").AsString();
  // An order of category "A" lets the user choose per item. Otherwise the order decides: "E" makes
  // the item stock, and a value that is neither "A" nor "E" makes it direct.
  if (aplicacao == "A") {
    rgAplicacao->SetEnabled(true);
  } else {
    rgAplicacao->SetEnabled(false);
    // An item opened just to be viewed keeps its stored type, since its row cannot be written.
    if (ItemEmEdicao()) {
      Item().FieldByName("TIPO_APLICACAO").SetAsString(aplicacao == "E" ? "E" : "A");
    }
  }
  MontaDistribuicao();
  HabilitaEdicaoItem();
}

// Reads the radio group rather than TIPO_APLICACAO, so it follows what the user sees. Index 1 is
// "Aplicação Direta"; with nothing selected the index is -1 and the item counts as stock.
bool TF_OrdemCompraDiretaDetalheItem::AplicacaoDireta() { return rgAplicacao->ItemIndex() == 1; }

// Fits the form to the application type, on show and when the user leaves the radio group. It may
// run several times for one item, so it starts by freeing the line form of the previous run and
// makes a new one for a direct item alone.
void TF_OrdemCompraDiretaDetalheItem::MontaDistribuicao() {
  const bool direta = AplicacaoDireta();
  if (TCF_DetailGridXE* linha = F_OrdemCompraDiretaDetalheItemDistribuicao.Get()) linha->Free();
  if (direta) {
    Q_Distrib->Close();
    // The key is set while the query is closed. btnGerarDistribuicaoClick later reopens Q_Distrib
    // without setting it again and relies on the value given here.
    Q_Distrib->ParamByName("ID_ITEM_COMPRA")
        .SetAsFloat(Item().FieldByName("ID_ITEM_COMPRA").AsFloat());
    Q_Distrib->Open();
    F_OrdemCompraDiretaDetalheItemDistribuicao =
        vcl::Create<TF_OrdemCompraDiretaDetalheItemDistribuicao>(
            *this, "F_OrdemCompraDiretaDetalheItemDistribuicao", *this);
  }
  gbDistribuicao->SetVisible(direta);
  // Computed from the remembered sizes, not from the current height, so repeated switches do not
  // add up.
  SetHeight(direta ? tamanhoOriginalTela : tamanhoOriginalTela - tamanhoOriginalGrupoDistribuicao);
  vcl::Application().ProcessMessages();
}

void TF_OrdemCompraDiretaDetalheItem::rgAplicacaoExit(vcl::TObject*) { MontaDistribuicao(); }

void TF_OrdemCompraDiretaDetalheItem::btnMaterialClick(vcl::TObject*) {
  buscas_.Pesquisa("edtMaterial");
}

// Checks a typed material code and fills the four fields that depend on it. It does nothing while
// the search button is disabled or the row is not in edit, so passing through the field on a
// closed order changes nothing.
void TF_OrdemCompraDiretaDetalheItem::edtMaterialExit(vcl::TObject*) {
  if (!btnMaterial->Enabled() || !ItemEmEdicao()) return;
  db::TDataSet& item = Item();
  // Kept in the same order as colunas further down: the copy loop pairs the two arrays by
  // position.
  const char* const campos[] = {"DESCRICAO_MATERIAL", "CODIGO_UNIDADE_MEDIDA",
                                "ID_TIPO_MATERIAL_BRC", "DESCRICAO_TIPO_MATERIAL_BRC"};
  auto limpa = [&] {
    for (const char* campo : campos) item.FieldByName(campo).Clear();
  };
  const db::TField& codigo = item.FieldByName("CODIGO_MATERIAL");
  // An emptied code, or 0, is not an error here: the dependent fields are cleared so that no
  // description of the former material remains.
  if (codigo.IsNull() || codigo.AsFloat() == 0) {
    limpa();
    return;
  }
  std::string condicao = kMaterialCondicao;
  if (item.FieldByName("TIPO_APLICACAO").AsString() == "A") condicao += kAplicacaoDiretaCondicao;
  // The outer join keeps materials without a BRC type; they come back with type 0 and description
  // "-". An inner join would report them as not found.
  auto achado = BuscaRegistroXE(
      std::string(kMaterialTabelas) + ", NAVIR_MAT.BRC_TIPO_MATERIAL BRC",
      "M.NOME, M.CODIGO_UNIDADE_MEDIDA, NVL(M.ID_TIPO_MATERIAL_BRC, 0) ID_TIPO_MATERIAL_BRC, "
      "NVL(BRC.DESCRICAO, '-') DESCRICAO_TIPO_MATERIAL_BRC",
      "M.CODIGO_MATERIAL", codigo.Value(),
      condicao + "\n   AND BRC.ID_TIPO_MATERIAL_BRC(+) = M.ID_TIPO_MATERIAL_BRC");
  if (!achado) {
    // The fields are cleared before the refusal because the copy below dereferences achado, so
    // Recusa is relied on not to return.
    limpa();
    compra::Recusa(kMaterialNaoLocalizado);
  }
  const char* const colunas[] = {"NOME", "CODIGO_UNIDADE_MEDIDA", "ID_TIPO_MATERIAL_BRC",
                                 "DESCRICAO_TIPO_MATERIAL_BRC"};
  for (int i = 0; i < 4; ++i) {
    item.FieldByName(campos[i]).SetAsString(achado->ParamByName(colunas[i]).AsString());
  }
}

// Derives the IPI amounts and the item total from what was typed. It ends early when the order may
// not be changed or the row is not in edit, so the exit handlers can call it unconditionally.
void TF_OrdemCompraDiretaDetalheItem::CalculaValorItem() {
  if (!detalhe_.permiteAlteracao || !ItemEmEdicao()) return;
  db::TDataSet& item = Item();
  auto valor = [&](const char* campo) { return item.FieldByName(campo).AsFloat(); };
  // The base is rounded to cents before anything builds on it: 3 units at 10.50 give 31.50, and
  // the percentage, the IPI value and the total below start from that figure.
  const double base = compra::Arredonda(valor("QUANTIDADE") * valor("VALOR_UNITARIO"), 2);
  const double ipi = valor("IPI");
  // TIPO_IPI says how to read the IPI field, and the other form is derived. With "V", 3.15 is an
  // amount and gives 3.15 / 31.50 * 100 = 10 percent; otherwise 10 is a percentage and gives 10 *
  // 31.50 / 100 = 3.15.
  if (item.FieldByName("TIPO_IPI").AsString() == "V") {
    // A value-type IPI on a base of 0 is no percentage.
    item.FieldByName("PERCENTUAL_IPI")
        .SetAsFloat(base == 0 ? 0 : compra::Arredonda(ipi / base * 100, 2));
    item.FieldByName("VALOR_IPI").SetAsFloat(ipi);
  } else {
    item.FieldByName("PERCENTUAL_IPI").SetAsFloat(ipi);
    item.FieldByName("VALOR_IPI").SetAsFloat(compra::Arredonda(ipi * base / 100, 2));
  }
  // IPI and ST stay in fields of their own and are not part of this total: a base of 31.50 with a
  // surcharge of 2.00 and a discount of 1.00 gives 32.50. This is the value the cost lines have to
  // match.
  item.FieldByName("VALOR_TOTAL")
      .SetAsFloat(compra::Arredonda(base + valor("ACRESCIMO_VALOR") - valor("DESCONTO_VALOR"), 2));
}

// The value fields share one calculation that rereads the whole row, so the order in which the
// user fills them does not matter.
void TF_OrdemCompraDiretaDetalheItem::cmbTipoCloseUp(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtQuantidadeExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtValorUnitarioExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtIPIExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtSTExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtAcrescimoExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtDescontoExit(vcl::TObject*) { CalculaValorItem(); }

// Follows permiteAlteracao of the order form, so an item cannot be edited through this form once
// its order is locked.
void TF_OrdemCompraDiretaDetalheItem::HabilitaEdicaoItem() {
  const bool pode = detalhe_.permiteAlteracao;
  auto edita = [&](auto* controle) { compra::Editavel(*controle, pode); };
  edita(edtMaterial);
  edita(edtQuantidade);
  edita(edtValorUnitario);
  edita(edtIPI);
  edita(edtST);
  edita(cmbTipo);
  edita(edtAcrescimo);
  edita(edtDesconto);
  btnMaterial->SetEnabled(pode);
  edita(edtTabelaDistribuicao);
  for (vcl::TSpeedButton* b :
       {btnTabelaDistribuicao, btnGerarDistribuicao, B_Adiciona, B_Altera, B_Exclui}) {
    b->SetEnabled(pode);
  }
  B_Novo->SetEnabled(pode);
  B_Grava->SetEnabled(pode);
  // Here the radio group is only ever switched off. Whether it may be on depends on the order's
  // category, which FormShow has already decided; enabling it here would undo that.
  if (!pode) rgAplicacao->SetEnabled(false);
}

// The cost distribution.

void TF_OrdemCompraDiretaDetalheItem::GravaItem() {
  // With the row not in insert or edit there is nothing pending, and the callers carry on with the
  // stored item.
  if (!ItemEmEdicao()) return;
  Grava();
  // The save ends the editing, so the row is put back into edit and the user can go on in the item
  // fields after handling a cost line.
  Altera();
}

// Rereads how much of the item is still to be shared out. The figures come from stored rows, for
// example an item of 100.00 with lines of 60.00 leaves 40.00, so a value still being typed counts
// after GravaItem has saved it.
void TF_OrdemCompraDiretaDetalheItem::AbreTotalDistribuicao() {
  Q_TotalDistrib->Close();
  Q_TotalDistrib->ParamByName("ID_ITEM_COMPRA")
      .SetAsFloat(Item().FieldByName("ID_ITEM_COMPRA").AsFloat());
  Q_TotalDistrib->Open();
}

// Compares the stored lines with the total in the row being edited and shows both amounts when
// they differ. It guards both save buttons and the closing of the form.
bool TF_OrdemCompraDiretaDetalheItem::ValidaDistribuicao() {
  // A stock item keeps its lines until it is saved as stock (Grava).
  if (!AplicacaoDireta() || !detalhe_.permiteAlteracao) return true;
  auto soma = framework::detail::NovaConsultaXE({kSomaDistribSQL});
  soma->ParamByName("ID_ITEM_COMPRA").SetAsFloat(Item().FieldByName("ID_ITEM_COMPRA").AsFloat());
  soma->Open();
  const double total = Item().FieldByName("VALOR_TOTAL").AsFloat();
  // Both sides are compared as text, which hides differences in the last binary digits. Three
  // lines of 33.33 make 99.99 and are refused against 100.00; an item without lines sums to 0 and
  // passes only with a total of 0.
  if (rtl::FloatToStr(soma->FieldByName("VALOR").AsFloat()) == rtl::FloatToStr(total)) return true;
  vcl::MessageDlg(std::string(kDivergente) + "\n" + kValorItem +
                      rtl::FormatFloat("##,###,###,##0.00", total) + kValorDistribuido +
                      soma->FieldByName("VALOR_FORMATADO").AsString(),
                  vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  return false;
}

void TF_OrdemCompraDiretaDetalheItem::FormCloseQuery(vcl::TObject*, bool& CanClose) {
  // Runs before the form goes away, so a divergent direct item keeps it open and the user can
  // still correct the lines.
  CanClose = ValidaDistribuicao();
}

void TF_OrdemCompraDiretaDetalheItem::B_NovoClick(vcl::TObject* Sender) {
  // The check comes first because the base's handler saves and moves on to a new item, after which
  // the divergent one would no longer be current.
  if (ValidaDistribuicao()) TCF_DetailGridXE::B_NovoClick(Sender);
}

void TF_OrdemCompraDiretaDetalheItem::B_GravaClick(vcl::TObject* Sender) {
  if (ValidaDistribuicao()) TCF_DetailGridXE::B_GravaClick(Sender);
}

// Replaces the base's save and is also what GravaItem reaches, so an item switched from direct to
// stock loses its lines at whichever save comes first.
void TF_OrdemCompraDiretaDetalheItem::Grava() {
  if (AplicacaoDireta()) {
    TCF_DetailGridXE::Grava();
    return;
  }
  // Saved as stock: its cost lines go in the same transaction, which the
  // base's save commits or rolls back.
  db::TFDConnection& conexao = *detalhe_.Q_ItemCompra->GetConnection();
  // A transaction already under way is joined, not started twice.
  if (!conexao.InTransaction()) conexao.StartTransaction();
  try {
    auto apaga = framework::detail::NovaConsultaXE({kApagaDistribSQL});
    apaga->ParamByName("ID_ITEM_COMPRA").SetAsFloat(Item().FieldByName("ID_ITEM_COMPRA").AsFloat());
    apaga->ExecSQL();
  } catch (...) {
    // A failed delete undoes what the transaction holds, and the rethrow keeps the base's save
    // from running.
    if (conexao.InTransaction()) conexao.Rollback();
    throw;
  }
  TCF_DetailGridXE::Grava();
}

void TF_OrdemCompraDiretaDetalheItem::btnTabelaDistribuicaoClick(vcl::TObject*) {
  buscas_.Pesquisa("edtTabelaDistribuicao");
}

// Shows the description of the typed distribution table. The label is emptied before anything is
// checked, so it cannot keep the name of an earlier table.
void TF_OrdemCompraDiretaDetalheItem::edtTabelaDistribuicaoExit(vcl::TObject*) {
  if (!btnTabelaDistribuicao->Enabled()) return;
  lblTabelaDistribuicao->SetCaption("");
  const std::string texto = rtl::Trim(edtTabelaDistribuicao->Text());
  if (texto.empty()) return;
  // A text that is no number, or a table that is not there, leaves the
  // label empty.
  try {
    const rtl::Variant descricao =
        BuscaValorXE("NAVIR_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO",
                     rtl::Variant(rtl::StrToFloat(texto)));
    if (descricao.IsNull()) compra::Recusa(kTabelaNaoLocalizada);
    lblTabelaDistribuicao->SetCaption(descricao.ToText());
  } catch (...) {
    lblTabelaDistribuicao->SetCaption("");
  }
}

void TF_OrdemCompraDiretaDetalheItem::btnGerarDistribuicaoClick(vcl::TObject*) {
  // The package is given just the item's key, so the item has to be stored before it runs. This
  // save happens even when no table was entered or the question is then answered with No.
  GravaItem();
  if (rtl::Trim(edtTabelaDistribuicao->Text()).empty()) return;
  if (vcl::MessageDlg(kIncluirDistribuicao + lblTabelaDistribuicao->Caption() + "?",
                      vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo) == vcl::mrYes) {
    auto bloco = framework::detail::NovaConsultaXE({kIncluiDistribuicaoSQL});
    bloco->ParamByName("P_ID_TABELA_RATEIO")
        .SetAsFloat(rtl::StrToFloat(rtl::Trim(edtTabelaDistribuicao->Text())));
    bloco->ParamByName("P_ID_ITEM_COMPRA")
        .SetAsFloat(Item().FieldByName("ID_ITEM_COMPRA").AsFloat());
    bloco->ExecSQL();
  }
  // The block wrote to the table behind the dataset's back; without reopening, the grid would keep
  // the old lines. It is reread after a No as well, which does no harm.
  Q_Distrib->Close();
  Q_Distrib->Open();
}

void TF_OrdemCompraDiretaDetalheItem::OperaLinha(
    const char* nome, const std::function<void(TCF_DetailGridXE&)>& operacao) {
  TCF_DetailGridXE* linha = F_OrdemCompraDiretaDetalheItemDistribuicao.Get();
  // There is a line form just for a direct item, made by MontaDistribuicao. A missing one ends in
  // an exception that names the attempted operation, not in a null pointer.
  if (linha == nullptr) throw rtl::Exception(std::string(kSemFormularioLinha) + nome);
  operacao(*linha);
}

void TF_OrdemCompraDiretaDetalheItem::B_AdicionaClick(vcl::TObject*) {
  // These steps depend on each other: saving makes the item's value current in the database,
  // rereading turns it into the remainder, and Q_DistribBeforePost measures the new line against
  // that remainder.
  GravaItem();
  AbreTotalDistribuicao();
  OperaLinha("NovoRegistro", [this](TCF_DetailGridXE& d) { d.NovoRegistro(*Q_Distrib); });
}

void TF_OrdemCompraDiretaDetalheItem::B_AlteraClick(vcl::TObject*) {
  GravaItem();
  AbreTotalDistribuicao();
  OperaLinha("AlteraRegistro", [this](TCF_DetailGridXE& d) { d.AlteraRegistro(*Q_Distrib); });
}

void TF_OrdemCompraDiretaDetalheItem::B_ExcluiClick(vcl::TObject*) {
  // A deletion fires no before-post, so the remainder is not needed here. The figure left in
  // Q_TotalDistrib is out of date afterwards, but the add and alter buttons reread it before it is
  // used.
  OperaLinha("ExcluiRegistro",
             [this](TCF_DetailGridXE& d) { d.ExcluiRegistro(*Q_Distrib, true, 0); });
}

void TF_OrdemCompraDiretaDetalheItem::Q_DistribAfterOpen(db::TDataSet& DataSet) {
  SetFlagKey(DataSet, {"ID_ITEM_COMPRA_CUSTO"});
  // Both descriptions come from subqueries of kDistribSQL and are not columns of
  // ITEM_COMPRA_CUSTO, so they have no place in the statements that write the lines back.
  SetFlagField(DataSet, {"DESCRICAO_OBJ", "DESCRICAO_EMPENHO"}, {});
  DataSet.FieldByName("VALOR").SetDisplayFormat(compra::kFormatoValor);
}

void TF_OrdemCompraDiretaDetalheItem::Q_DistribBeforeInsert(db::TDataSet&) {
  // A new line has no earlier amount, so its whole value counts against the remainder. Without
  // this reset the value kept from the last edited line would be deducted.
  Valor_Antigo_Distrib = 0;
}

void TF_OrdemCompraDiretaDetalheItem::Q_DistribAfterInsert(db::TDataSet& DataSet) {
  // The key is drawn from the sequence at once, so the line is identified before it is stored; a
  // cancelled insert merely leaves a gap in the numbering.
  DataSet.FieldByName("ID_ITEM_COMPRA_CUSTO")
      .SetAsFloat(ProximoSequencialXE("NAVIR_MAT.SQ_ITEM_COMPRA_CUSTO"));
  DataSet.FieldByName("ID_ITEM_COMPRA").SetValue(Item().FieldByName("ID_ITEM_COMPRA").Value());
  // The start value of 0 is refused by the before-post check, so the user has to enter an amount.
  DataSet.FieldByName("VALOR").SetAsFloat(0);
}

void TF_OrdemCompraDiretaDetalheItem::Q_DistribBeforeEdit(db::TDataSet& DataSet) {
  // Keeps the amount the line had before the change. It is already contained in the distributed
  // sum, so just the difference may be held against the remainder.
  Valor_Antigo_Distrib = DataSet.FieldByName("VALOR").AsFloat();
}

// The last gate before a line enters the cache: first the amount, then the account, then, with
// plano_contas_unificado at 1, the rules that tie account, cost object and company. A failed check
// aborts the post.
void TF_OrdemCompraDiretaDetalheItem::Q_DistribBeforePost(db::TDataSet& DataSet) {
  const db::TField& valor = DataSet.FieldByName("VALOR");
  if (valor.IsNull() || !(valor.AsFloat() > 0)) Adverte(kValorZero);
  // Without an open totals query the remainder is 0, so a new line or an increase is refused while
  // a reduction still passes.
  const double resta = Centavos(
      Q_TotalDistrib->Active() ? Q_TotalDistrib->FieldByName("VALOR_A_DISTRIBUIR").AsFloat() : 0);
  // The comparison is made on the increase, in whole cents. With 40.00 left, raising a line from
  // 60.00 to 100.00 needs 40.00 and passes; 100.01 needs 40.01 and is refused. A reduction gives a
  // negative increase and passes while the remainder is not below it.
  if (resta < Centavos(valor.AsFloat() - Valor_Antigo_Distrib)) Adverte(kUltrapassado);
  // The cast gives null when no such form exists. The amount and the account are still checked
  // then, but the rules that need the form's data are skipped.
  auto* linha = dynamic_cast<TF_OrdemCompraDiretaDetalheItemDistribuicao*>(
      F_OrdemCompraDiretaDetalheItemDistribuicao.Get());
  db::TField& conta = DataSet.FieldByName("CODIGO_EMPENHO");
  // A line without its account is refused (the label names the field).
  if (conta.IsNull()) {
    Adverte(std::string(kCampoObrigatorio) +
            (linha != nullptr ? linha->Label4->Caption() : std::string("Empenho")) + ".");
  }
  if (linha == nullptr || linha->plano_contas_unificado != 1) return;
  // Must come before the reads of Q_ContaContabil below, which are meant for the account of this
  // line.
  linha->verifica_conta_contabil(conta.AsFloat());
  db::TFDQuery& contabil = *linha->Q_ContaContabil;
  db::TField& objeto = DataSet.FieldByName("CODIGO_OBJETO_CUSTO");
  if (!contabil.IsEmpty() && contabil.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() >= 1) {
    auto permitido = framework::detail::NovaConsultaXE({kObjetoPermitidoSQL});
    permitido->ParamByName("CODIGO_OBJETO_CUSTO").SetValue(objeto.Value());
    permitido->ParamByName("CODIGO_CONTA_CONTABIL")
        .SetValue(contabil.FieldByName("CODIGO_CONTA_CONTABIL").Value());
    permitido->Open();
    // An empty cost object equals no row in the count, so it is refused here like one that is not
    // linked to the account.
    if (permitido->Fields(0).AsFloat() == 0) Erro(kObjetoNaoPermitido);
  }
  if ((contabil.IsEmpty() || contabil.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat() == 0) &&
      !objeto.IsNull()) {
    // The object is dropped without a message. As this happens before the post, the emptied field
    // is what goes into the cache.
    objeto.Clear();
  }
  auto valida = framework::detail::NovaConsultaXE({kContaValidaSQL});
  valida->ParamByName("CODIGO_EMPENHO").SetAsFloat(conta.AsFloat());
  // The company comes from the line form, not from the cost line. The parameter stands twice in
  // the statement, for the company itself and for the one it is a branch of.
  valida->ParamByName("CODIGO_EMPRESA").SetAsFloat(linha->Empresa);
  valida->Open();
  if (valida->Fields(0).AsFloat() == 0) Erro(kContaInvalida);
}

void TF_OrdemCompraDiretaDetalheItem::Q_TotalDistribAfterOpen(db::TDataSet& DataSet) {
  DataSet.FieldByName("VALOR_DISTRIBUIDO").SetDisplayFormat(compra::kFormatoValor);
  DataSet.FieldByName("VALOR_A_DISTRIBUIR").SetDisplayFormat(compra::kFormatoValor);
}

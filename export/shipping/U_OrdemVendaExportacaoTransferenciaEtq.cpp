/*
 * Moves boxes, one label each, from one sales order to another by changing the order on their lot
 * record. The user gives a destination order, a product and a criterion: a number of labels, a net
 * weight, the marked rows or label reading. B_TransferenciaClick checks the input and the
 * destination's advance payment, then either opens the reading dialog or runs Transfere in a
 * transaction. Both ways of choosing rows walk the shared list `etiquetas_`, which FiltraProduto
 * narrows, and ask EmpresaLiberada before TransfereCaixa. The leave handlers keep QuantidadeCaixas
 * and PesoCaixas in step with the edits, so they must run before the checks.
 */
#include "U_OrdemVendaExportacaoTransferenciaEtq.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>

#include "U_NAVIR.h"
#include "U_OrdemVendaLeituraEtiquetas.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "rtl/format_settings.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/forms.h"

namespace {

// The dialog's texts, letter for letter.
namespace texto {
const char* const kCaption = "Transferência de Etiquetas entre Ordens de Venda";
const char* const kInformacao = ".:: Informação ::.";
const char* const kNenhuma = "< Nenhuma >";
const char* const kNenhum = "< Nenhum > ";
const char* const kValorInvalido = "Informe um valor numérico válido!";
const char* const kDestinoNaoExiste =
    "A Ordem de Venda destino não existe.\rInforme uma Ordem de Venda válida!";
const char* const kDestinoIgualOrigem =
    "A Ordem de Venda destino não deve ser a mesma de origem.\rInforme uma Ordem de Venda "
    "válida!";
const char* const kProdutoInvalido = "Informe um produto válido!";
// The opening of two different messages: kSemAdiantamento completes it when no advance is linked,
// and AdiantamentoInsuficiente when the amount paid is too small.
const char* const kPrePagamento =
    "Ordem Venda de Destino, esta utilizando o Pré-Pagamento como \"Produção\"";
const char* const kSemAdiantamento =
    " e a mesma não possui uma ordem de pagamento de adiantamento vinculada!";
const char* const kProdutoNaoPertence =
    "Operação não Permitida! O Produto da Etiqueta selecionada não pertence à Ordem de Venda "
    "Destino!";
const char* const kNaoConcluida = "Operação não concluída!";

std::string QuantidadeInvalida(int quantidade) {
  return "Informe uma quantidade válida!\r\rQuantidade Informada = " + std::to_string(quantidade);
}
std::string PesoInvalido(double peso) {
  return "Informe um peso válido!\r\rPeso Informado = " + rtl::FloatToStr(peso);
}
// `pago` is null when no advance sum exists, and the message then shows R$0. The amounts arrive as
// text already formatted by the database.
std::string AdiantamentoInsuficiente(const std::string& percentual, const std::string& calculado,
                                     const std::string* pago) {
  return std::string(kPrePagamento) +
         " e o valor referente ao Adiantamento pago não corresponde aos " + percentual +
         "% conforme condição de pagamento! Valor Adiantamento Calculado R$" + calculado +
         (pago == nullptr ? std::string(" Valor Adiantamento Pago R$0")
                          : " Valor Adiantamento Pago R$" + *pago);
}
// The rejected part of the result: a count of boxes, or kilograms.
std::string Rejeitadas(const std::string& quantidade, bool quilos) {
  return "\n\nPor não existir a \"Empresa de Produção\" da etiqueta flegada com permissão de "
         "produção\nna Ordem de Venda Destino, " +
         quantidade + (quilos ? " Kg´s foram rejeitados." : " etiquetas foram rejeitadas.") +
         "\n\n";
}
}  // namespace texto

// The criteria, as rgCriterio lists them.
enum Criterio { kQuantidade = 0, kPeso = 1, kSelecionadas = 2, kLeitura = 3 };

// A box changes order by having its lot record pointed at the destination; the lot's key alone
// picks the record, so the caller decides which boxes qualify.
const char* const kExecutaTransferencia =
    "BEGIN /*PRG #8169*/\n"
    "  UPDATE NAVIR_PCP.LOTE_ENTRADA SET ID_ORDEM_VENDA = :ID_ORDEM_VENDA_DESTINO\n"
    "   WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA;\n"
    "END;";
// The answer is whether a row comes back; EmpresaLiberada does not read the value of LIBERADA.
const char* const kVerificaTransfEmpresa =
    "SELECT /*PRG #8169*/ 1 LIBERADA FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
    " WHERE ID_ORDEM_VENDA = :id_ordem_venda AND CODIGO_EMPRESA = :codigo_empresa";
// Gives the codes of the products on the destination order, which Transfere compares as text with
// the codes of the marked boxes.
const char* const kVerficaProdtoOVDestino =
    "SELECT /*PRG #8169*/ P.CODIGO_PRODUTO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
    " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO";
// The payment-order items reach the order directly or through one of its
// invoices.
const char* const kValidaFormaPgtoOvDestino =
    "SELECT /*PRG #8169*/ V.PRE_PAGAMENTO, V.VALIDA_PRE_PAGTO_FATURAMENTO, V.ID_ORDEM_PAGAMENTO,\n"
    "       V.TIPO\n"
    "  FROM (SELECT NVL(O.PRE_PAGAMENTO, 'P') PRE_PAGAMENTO,\n"
    "               NAVIR_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(O.ID_ORDEM_VENDA)"
    " VALIDA_PRE_PAGTO_FATURAMENTO,\n"
    "               OP.ID_ORDEM_PAGAMENTO, OP.TIPO\n"
    "          FROM NAVIR_VEN.ORDEM_VENDA O,\n"
    "               (SELECT OPI.ID_ORDEM_PAGAMENTO, OPI.TIPO,\n"
    "                       NVL(OPI.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA) ID_ORDEM_VENDA\n"
    "                  FROM NAVIR_FIN.ORDEM_PAGAMENTO_ITEM OPI, NAVIR_VEN.INVOICE I\n"
    "                 WHERE I.ID_INVOICE(+) = OPI.ID_INVOICE) OP\n"
    "         WHERE O.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    "           AND OP.ID_ORDEM_VENDA(+) = O.ID_ORDEM_VENDA) V\n"
    " WHERE (V.VALIDA_PRE_PAGTO_FATURAMENTO = 1 AND V.PRE_PAGAMENTO = 'P'\n"
    "        AND V.ID_ORDEM_PAGAMENTO IS NOT NULL AND V.TIPO = 'A')\n"
    "    OR V.VALIDA_PRE_PAGTO_FATURAMENTO = 0\n"
    "    OR V.PRE_PAGAMENTO = 'F'";
// The advance the payment term asks per production-order item of the
// product, and its text in the session's numeric characters.
const char* const kValidaValorAdiantamento =
    "SELECT /*PRG #8169*/ A.CODIGO_PRODUTO, A.VALOR_ITEM, A.PERCENTUAL_ADIANTAMENTO,\n"
    "       A.TOTAL_ITEM_ADIANTAMENTO,\n"
    "       LTRIM(TO_CHAR(A.TOTAL_ITEM_ADIANTAMENTO, '9G999G990D99')) TOTAL_ITEM_MASC,\n"
    "       SUM(A.TOTAL_ITEM_ADIANTAMENTO) OVER () TOTAL_ADIANTAMENTO,\n"
    "       LTRIM(TO_CHAR(SUM(A.TOTAL_ITEM_ADIANTAMENTO) OVER (), '9G999G990D99')) TOTAL_MASCARA\n"
    "  FROM (SELECT P.CODIGO_PRODUTO,\n"
    "               DECODE(IT.SITUACAO, 'f', IT.QUANTIDADE_PRODUZIDA, IT.QUANTIDADE_PRODUZIR)\n"
    "                 * OI.VALOR_UNITARIO VALOR_ITEM,\n"
    "               FP.PERCENTUAL_ADIANTAMENTO,\n"
    "               ROUND(DECODE(IT.SITUACAO, 'f', IT.QUANTIDADE_PRODUZIDA,"
    " IT.QUANTIDADE_PRODUZIR)\n"
    "                     * OI.VALOR_UNITARIO * FP.PERCENTUAL_ADIANTAMENTO / 100, 2)"
    " TOTAL_ITEM_ADIANTAMENTO\n"
    "          FROM NAVIR_PCP.ITEM_TABELA_PCP IT, NAVIR_VEN.ORDEM_VENDA_ITEM OI,\n"
    "               NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO FP,\n"
    "               NAVIR_VEN.PRODUTO P\n"
    "         WHERE IT.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "           AND IT.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
    "           AND OI.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
    "           AND OI.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
    "           AND O.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
    "           AND FP.ID_FORMA_PAGAMENTO_EXPORTACAO = O.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    "           AND P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO) A\n"
    " ORDER BY A.CODIGO_PRODUTO";
// A SUM without GROUP BY returns one row even when nothing matches, so "nothing paid" shows as a
// null total and not as an empty result. The outer join keeps items that have no invoice, and NVL
// takes the order from the item first and from the invoice otherwise.
const char* const kValidaValorAdPago =
    "SELECT /*PRG #8169*/ SUM(OPI.VALOR_VINCULADO) TOTAL_VALOR_VINCULADO,\n"
    "       LTRIM(TO_CHAR(SUM(OPI.VALOR_VINCULADO), '9G999G990D99')) TOTAL_MASCARA\n"
    "  FROM NAVIR_FIN.ORDEM_PAGAMENTO_ITEM OPI, NAVIR_VEN.INVOICE I\n"
    " WHERE OPI.TIPO = 'A'\n"
    "   AND I.ID_INVOICE(+) = OPI.ID_INVOICE\n"
    "   AND NVL(OPI.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA) = :id_ordem_venda";

using embarque::Consulta;

// Digits and backspace (and `extra` when given) pass; any other key is
// consumed.
void SoDigitos(char32_t& key, char32_t extra = 0) {
  // Setting the key to 0 swallows it. With ',' as `extra`, "1,5" can be typed while '.' is
  // dropped; with `extra` 0 no separator passes. Pasted text does not come through here, so the
  // leave handlers parse the whole text again.
  const bool digito = key >= U'0' && key <= U'9';
  if (!digito && key != U'\b' && (extra == 0 || key != extra)) key = 0;
}

std::string Numero(double valor) { return rtl::FloatToStr(valor); }

}  // namespace

// Builds the queries and controls by code. The edits and labels must exist before the two searches
// are created, because the search callbacks are built from the edit pointers.
TF_OrdemVendaExportacaoTransferenciaEtq::TF_OrdemVendaExportacaoTransferenciaEtq(
    db::TQuery& Etiquetas, db::TDatabase& Banco)
    : etiquetas_(Etiquetas), banco_(Banco) {
  SetCaption(texto::kCaption);
  Q_ExecutaTransferencia = Consulta("Q_ExecutaTransferencia", kExecutaTransferencia);
  Q_VerificaTransfEmpresa = Consulta("Q_VerificaTransfEmpresa", kVerificaTransfEmpresa);
  Q_VerficaProdtoOVDestino = Consulta("Q_VerficaProdtoOVDestino", kVerficaProdtoOVDestino);
  Q_ValidaFormaPgtoOvDestino = Consulta("Q_ValidaFormaPgtoOvDestino", kValidaFormaPgtoOvDestino);
  Q_ValidaValorAdiantamento = Consulta("Q_ValidaValorAdiantamento", kValidaValorAdiantamento);
  Q_ValidaValorAdPago = Consulta("Q_ValidaValorAdPago", kValidaValorAdPago);

  B_Transferencia = NovoBotao("B_Transferencia", "&Transferir", "Transferir as etiquetas",
                              [this](vcl::TObject* s) { B_TransferenciaClick(s); });
  int topo = 48;
  // `rotulo` and `edit` read the shared `topo` when called, so controls created between two
  // increments stand on the same row.
  auto rotulo = [&](const char* nome, const char* legenda, int esquerda) {
    auto* l = vcl::Create<vcl::TLabel>(*this, nome);
    l->SetParent(this);
    l->SetCaption(legenda);
    l->SetBounds(esquerda, topo, 120, 16);
    return l;
  };
  auto edit = [&](const char* nome) {
    auto* e = vcl::Create<vcl::TEdit>(*this, nome);
    e->SetParent(this);
    e->SetBounds(136, topo, 90, 21);
    return e;
  };
  lbOrdemVenda = rotulo("lbOrdemVenda", "Ordem Venda Destino", 8);
  edtOrdemVenda = edit("edtOrdemVenda");
  lbDescOrdemVenda = rotulo("lbDescOrdemVenda", texto::kNenhuma, 260);
  topo += 28;
  lbProduto = rotulo("lbProduto", "Produto", 8);
  edtProduto = edit("edtProduto");
  lbDescProduto = rotulo("lbDescProduto", texto::kNenhum, 260);
  topo += 28;
  rgCriterio = vcl::Create<vcl::TRadioGroup>(*this, "rgCriterio");
  rgCriterio->SetParent(this);
  rgCriterio->SetCaption("Critério");
  rgCriterio->SetBounds(8, topo, 220, 100);
  // The order of these items must match the Criterio values, because ItemIndex is compared with
  // them directly: "Peso Líquido" is the second item and so index 1, kPeso.
  for (const char* item :
       {"Quantidade Etiquetas", "Peso Líquido", "Selecionadas", "Ler Etiqueta"}) {
    rgCriterio->Items().Add(item);
  }
  edtQtdEtq = vcl::Create<vcl::TEdit>(*this, "edtQtdEtq");
  edtQtdEtq->SetParent(this);
  edtQtdEtq->SetBounds(240, topo + 16, 80, 21);
  edtPesoEtq = vcl::Create<vcl::TEdit>(*this, "edtPesoEtq");
  edtPesoEtq->SetParent(this);
  edtPesoEtq->SetBounds(240, topo + 40, 80, 21);
  lbKg = vcl::Create<vcl::TLabel>(*this, "lbKg");
  lbKg->SetParent(this);
  lbKg->SetCaption("Kg");
  lbKg->SetBounds(326, topo + 44, 20, 16);
  SetWidth(560);
  SetHeight(topo + 140);

  // The two searches: a chosen key or code is typed into the edit and its
  // leave handling runs.
  auto escolhe = [this](vcl::TEdit* e,
                        void (TF_OrdemVendaExportacaoTransferenciaEtq::*sai)(vcl::TObject*)) {
    // The edit and the handler are captured by value, since this callback runs long after
    // `escolhe` has returned. Calling the leave handler here refreshes the description without
    // waiting for the focus to move.
    return [this, e, sai](const rtl::Variant& v) {
      e->SetText(v.AsString());
      (this->*sai)(e);
    };
  };
  // The order search sorts by "Descrição", which is a column alias in OrdensSQL, so the two must
  // change together. The leave handlers of both edits are handed over here as `saida`, while the
  // quantity and weight edits get their OnExit directly below.
  buscas_.Cria(
      *this,
      {{.edit = "edtOrdemVenda",
        .botao = "psqOrdemVenda",
        .sql = [] { return OrdensSQL(); },
        .valores = [this] { return Origem(); },
        .ordem = "Descrição",
        .escolha =
            escolhe(edtOrdemVenda, &TF_OrdemVendaExportacaoTransferenciaEtq::edtOrdemVendaExit),
        .saida = [this](vcl::TObject* s) { edtOrdemVendaExit(s); }},
       {.edit = "edtProduto",
        .botao = "psqProduto",
        .sql = [] { return ProdutosSQL(); },
        .escolha = escolhe(edtProduto, &TF_OrdemVendaExportacaoTransferenciaEtq::edtProdutoExit),
        .saida = [this](vcl::TObject* s) { edtProdutoExit(s); }}});

  edtOrdemVenda->OnKeyPress = [](vcl::TObject*, char32_t& k) { SoDigitos(k); };
  edtQtdEtq->OnKeyPress = [](vcl::TObject*, char32_t& k) { SoDigitos(k); };
  edtPesoEtq->OnKeyPress = [](vcl::TObject*, char32_t& k) {
    const std::string& separador = rtl::FormatSettings().DecimalSeparator;
    // The cast through unsigned char keeps a separator byte above 127 from turning into a huge
    // character code by sign extension. An empty separator gives 0, which SoDigitos takes as "no
    // extra key".
    SoDigitos(k, separador.empty() ? 0 : static_cast<unsigned char>(separador[0]));
  };
  edtQtdEtq->OnExit = [this](vcl::TObject* s) { edtQtdEtqExit(s); };
  edtPesoEtq->OnExit = [this](vcl::TObject* s) { edtPesoEtqExit(s); };
  rgCriterio->OnClick = [this](vcl::TObject* s) { rgCriterioClick(s); };
}

std::string TF_OrdemVendaExportacaoTransferenciaEtq::OrdensSQL() {
  return "SELECT /*PRG #8169*/ ID_ORDEM_VENDA \"Código\", DESCRICAO \"Descrição\",\n"
         "       NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref Frigorífico\",\n"
         "       NUMERO_REFERENCIA_CLIENTE \"N° Ref Cliente.\", SHIPPING_MARKS \"Shipping Marks\"\n"
         "  FROM NAVIR_VEN.ORDEM_VENDA\n"
         " WHERE ID_ORDEM_VENDA <> :origem";
}

std::string TF_OrdemVendaExportacaoTransferenciaEtq::ProdutosSQL() {
  return "SELECT /*PRG #8169*/ CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\"\n"
         "  FROM NAVIR_VEN.PRODUTO";
}

// Each show starts from zero amounts and "Selecionadas". The numbers and the edits' texts are set
// together because the transfer checks read the numbers and not the texts, and the explicit
// rgCriterioClick brings the visible edits in line with the criterion.
void TF_OrdemVendaExportacaoTransferenciaEtq::FormShow(vcl::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  QuantidadeCaixas = 0;
  PesoCaixas = 0;
  edtQtdEtq->SetText("0");
  edtPesoEtq->SetText("0");
  rgCriterio->SetItemIndex(kSelecionadas);
  rgCriterioClick(rgCriterio);
}

// Makes Enter move to the next control, unless the active one uses Enter itself. Clearing the key
// stops it from being handled again.
void TF_OrdemVendaExportacaoTransferenciaEtq::FormKeyPress(vcl::TObject*, char32_t& Key) {
  if (Key != U'\r') return;
  vcl::TWinControl* ativo = ActiveControl();
  if (ativo != nullptr && ativo->WantsReturns()) return;
  Key = 0;
  // The next control is looked up before the focus moves, so that the radio group can be
  // recognised as the target and passed over with a second step.
  const vcl::TWinControl* proximo = FindNextControl(ativo, true, true, false);
  SelectNext(ativo, true, true);
  if (proximo == rgCriterio) SelectNext(rgCriterio, true, true);
}

framework::Valores TF_OrdemVendaExportacaoTransferenciaEtq::Origem() const {
  // The name "origem" must match the :origem parameter in OrdensSQL and in the condition of
  // edtOrdemVendaExit. The conversion to a 64-bit integer drops any fraction from the key before
  // it is bound.
  return {{"origem",
           rtl::Variant(static_cast<double>(static_cast<std::int64_t>(vIdOrdemVendaOrigem)))}};
}

// Shows the description of the typed order. An empty edit shows the "none" text, while an unknown
// key, or the origin order itself, which the condition excludes, leaves the description blank.
// Nothing is refused here; B_TransferenciaClick does that.
void TF_OrdemVendaExportacaoTransferenciaEtq::edtOrdemVendaExit(vcl::TObject*) {
  const std::string chave = rtl::Trim(edtOrdemVenda->Text());
  if (chave.empty()) {
    lbDescOrdemVenda->SetCaption(texto::kNenhuma);
    return;
  }
  const rtl::Variant descricao =
      BuscaValor("NAVIR_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", rtl::Variant(chave),
                 "ID_ORDEM_VENDA <> :origem", Origem());
  lbDescOrdemVenda->SetCaption(descricao.IsNull() ? std::string() : descricao.AsString());
}

// Follows the same pattern for the product: the "none" text when empty, a blank description when
// the code is unknown, and the refusal left to the transfer button.
void TF_OrdemVendaExportacaoTransferenciaEtq::edtProdutoExit(vcl::TObject*) {
  const std::string codigo = rtl::Trim(edtProduto->Text());
  if (codigo.empty()) {
    lbDescProduto->SetCaption(texto::kNenhum);
    return;
  }
  const rtl::Variant descricao =
      BuscaValor("NAVIR_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", rtl::Variant(codigo));
  lbDescProduto->SetCaption(descricao.IsNull() ? std::string() : descricao.AsString());
}

// Shows just the input that the criterion needs; "Selecionadas" and "Ler Etiqueta" need neither
// number, so both edits are hidden.
void TF_OrdemVendaExportacaoTransferenciaEtq::rgCriterioClick(vcl::TObject*) {
  const int criterio = rgCriterio->ItemIndex();
  edtQtdEtq->SetVisible(criterio == kQuantidade);
  edtPesoEtq->SetVisible(criterio == kPeso);
  lbKg->SetVisible(criterio == kPeso);
  vcl::TEdit* numero = criterio == kQuantidade ? edtQtdEtq
                       : criterio == kPeso     ? edtPesoEtq
                                               : nullptr;
  // FormShow also calls this method, so the focus is moved only when the form is visible and the
  // edit can take it.
  if (numero != nullptr && Visible() && numero->CanFocus()) numero->SetFocus();
}

void TF_OrdemVendaExportacaoTransferenciaEtq::edtQtdEtqExit(vcl::TObject*) {
  // An emptied edit counts as 0, so the user can leave it without a warning; B_TransferenciaClick
  // refuses 0 later if the quantity is the criterion.
  if (rtl::Trim(edtQtdEtq->Text()).empty()) edtQtdEtq->SetText("0");
  const std::optional<int> valor = rtl::TryStrToInt(rtl::Trim(edtQtdEtq->Text()));
  if (!valor) {
    Adverte(texto::kValorInvalido);
    if (edtQtdEtq->CanFocus()) edtQtdEtq->SetFocus();
    // The abort ends the action that made the edit lose focus, which includes a transfer click.
    // QuantidadeCaixas keeps its last valid value.
    rtl::Abort();
  }
  QuantidadeCaixas = *valor;
}

void TF_OrdemVendaExportacaoTransferenciaEtq::edtPesoEtqExit(vcl::TObject*) {
  // The text is parsed as it stands, without the step from empty to "0" that the quantity has. A
  // refused text warns, returns the focus and aborts, leaving PesoCaixas unchanged.
  const std::optional<double> valor = rtl::TryStrToFloat(rtl::Trim(edtPesoEtq->Text()));
  if (!valor) {
    Adverte(texto::kValorInvalido);
    if (edtPesoEtq->CanFocus()) edtPesoEtq->SetFocus();
    rtl::Abort();
  }
  PesoCaixas = *valor;
}

void TF_OrdemVendaExportacaoTransferenciaEtq::Adverte(const std::string& texto) {
  // Inside this method `texto` is the parameter and hides the namespace of the same name.
  vcl::Application().MessageBox(texto, kTituloAdvertencia, vcl::MB_OK | vcl::MB_ICONWARNING);
}

// Checks the destination's prepayment in two stages and warns about the first problem found. The
// first query must return a row, and then each product's advance is compared with the total paid.
// With an empty `produtos` just the first stage decides.
bool TF_OrdemVendaExportacaoTransferenciaEtq::ValidaAdiantamento(
    double destino, const std::vector<rtl::Variant>& produtos) {
  db::TQuery& forma = *Q_ValidaFormaPgtoOvDestino;
  forma.Close();
  forma.ParamByName("ID_ORDEM_VENDA").SetAsFloat(destino);
  forma.Open();
  // A row comes back when the package function answers 0, when PRE_PAGAMENTO is 'F', or when it is
  // 'P' (also the reading of null), the function answers 1 and an item of type 'A' is linked. No
  // row therefore means that a required advance is missing.
  if (forma.IsEmpty()) {
    Adverte(std::string(texto::kPrePagamento) + texto::kSemAdiantamento);
    return false;
  }
  db::TQuery& pago = *Q_ValidaValorAdPago;
  pago.Close();
  pago.ParamByName("id_ordem_venda").SetAsFloat(destino);
  pago.Open();
  const db::TField& vinculado = pago.FieldByName("TOTAL_VALOR_VINCULADO");
  // A null sum means that no advance was found and counts as 0, so a product that asks for a
  // positive advance then fails below.
  const double total_pago = vinculado.IsNull() ? 0 : vinculado.AsFloat();
  for (const rtl::Variant& produto : produtos) {
    db::TQuery& adiantamento = *Q_ValidaValorAdiantamento;
    adiantamento.Close();
    adiantamento.ParamByName("id_ordem_venda").SetAsFloat(destino);
    adiantamento.ParamByName("sequencial_produto").SetValue(produto);
    adiantamento.Open();
    // A product without production-order items on the destination, or whose payment term is not
    // found by the join, has no advance to compare and is passed over.
    if (adiantamento.IsEmpty()) continue;
    adiantamento.First();
    // The numeric column is compared, and the masked text serves the message. A quantity of 100 at
    // 12.50 with 30 percent asks 375.00: a paid total of 375.00 passes, and 374.99 is refused.
    if (adiantamento.FieldByName("TOTAL_ITEM_ADIANTAMENTO").AsFloat() <= total_pago) continue;
    const std::string mascara = pago.FieldByName("TOTAL_MASCARA").AsString();
    Adverte(texto::AdiantamentoInsuficiente(
        adiantamento.FieldByName("PERCENTUAL_ADIANTAMENTO").AsString(),
        adiantamento.FieldByName("TOTAL_ITEM_MASC").AsString(),
        vinculado.IsNull() ? nullptr : &mascara));
    return false;
  }
  return true;
}

// Asks for one box whether its company has a production line on the destination order. A failed
// query also answers false, so Transfere counts the box as rejected and goes on with the next one.
bool TF_OrdemVendaExportacaoTransferenciaEtq::EmpresaLiberada(double destino,
                                                              const rtl::Variant& empresa) {
  try {
    db::TQuery& q = *Q_VerificaTransfEmpresa;
    q.Close();
    q.ParamByName("id_ordem_venda").SetAsFloat(destino);
    q.ParamByName("codigo_empresa").SetValue(empresa);
    q.Open();
    return !q.IsEmpty();
  } catch (const std::exception&) {
    return false;  // a company the test cannot confirm is not released
  }
}

// Moves one box and lets a database error pass on. It neither starts nor commits a transaction;
// B_TransferenciaClick holds the one that covers the run.
void TF_OrdemVendaExportacaoTransferenciaEtq::TransfereCaixa(double destino,
                                                             const rtl::Variant& lote) {
  db::TQuery& q = *Q_ExecutaTransferencia;
  q.ParamByName("ID_ORDEM_VENDA_DESTINO").SetAsFloat(destino);
  q.ParamByName("ID_LOTE_ENTRADA").SetValue(lote);
  q.ExecSQL();
}

// Limits the list to one product code, or shows all rows again when `produto` is empty. The old
// filter is switched off before its handler is replaced, so the list is never filtered by a
// half-changed state. The handler holds its own copy of the code because it is called after this
// method has returned.
void TF_OrdemVendaExportacaoTransferenciaEtq::FiltraProduto(const std::string& produto) {
  etiquetas_.SetFiltered(false);
  etiquetas_.OnFilterRecord = nullptr;
  if (produto.empty()) return;
  etiquetas_.OnFilterRecord = [produto](db::TDataSet& ds, bool& aceita) {
    aceita = ds.FieldByName("CODIGO_PRODUTO").AsString() == produto;
  };
  etiquetas_.SetFiltered(true);
}

// Moves the boxes the criterion picks and returns the text for the user. It leaves the product
// filter on and the cursor moved; the caller reloads the list and clears the filter afterwards. An
// exception means that the run must be undone as a whole.
std::string TF_OrdemVendaExportacaoTransferenciaEtq::Transfere(double destino,
                                                               const std::string& produto) {
  const int criterio = rgCriterio->ItemIndex();
  db::TQuery& q = etiquetas_;
  int transferidas = 0;
  int rejeitadas = 0;
  double peso = 0;
  double peso_rejeitado = 0;
  if (criterio == kQuantidade || criterio == kPeso) {
    FiltraProduto(produto);
    q.First();
    // The limit is tested before each box and counts moved boxes only. For 3 labels with the
    // second box rejected, boxes 1, 3 and 4 move. For 50 kg with boxes of 20 kg, the sums 0, 20
    // and 40 let a box through, so three boxes and 60 kg move. A list that ends early simply moves
    // less.
    while (!q.Eof() &&
           (criterio == kQuantidade ? transferidas < QuantidadeCaixas : peso < PesoCaixas)) {
      const double liquido = q.FieldByName("PESO_LIQUIDO").AsFloat();
      if (EmpresaLiberada(destino, q.FieldByName("CODIGO_EMPRESA").Value())) {
        TransfereCaixa(destino, q.FieldByName("ID_LOTE_ENTRADA").Value());
        ++transferidas;
        peso += liquido;
      } else {
        ++rejeitadas;
        peso_rejeitado += liquido;
      }
      q.Next();
    }
  } else {
    FiltraProduto(produto);
    // The destination's product codes are read once into a set, so the test for each marked box
    // needs no further query.
    std::set<std::string> produtos_destino;
    db::TQuery& p = *Q_VerficaProdtoOVDestino;
    p.Close();
    p.ParamByName("id_ordem_venda").SetAsFloat(destino);
    p.Open();
    for (p.First(); !p.Eof(); p.Next()) produtos_destino.insert(p.Fields(0).AsString());
    for (q.First(); !q.Eof(); q.Next()) {
      if (q.FieldByName("SELECIONADO").AsInteger() != 1) continue;
      if (produtos_destino.count(q.FieldByName("CODIGO_PRODUTO").AsString()) == 0) {
        // One marked box with a foreign product stops the whole run, even if earlier boxes were
        // already moved; the caller's rollback takes those back when it opened the transaction
        // itself.
        throw rtl::Exception(texto::kProdutoNaoPertence);
      }
      if (EmpresaLiberada(destino, q.FieldByName("CODIGO_EMPRESA").Value())) {
        TransfereCaixa(destino, q.FieldByName("ID_LOTE_ENTRADA").Value());
        ++transferidas;
      } else {
        // Rejected boxes are counted without their weight here, because the result text gives
        // kilograms under the weight criterion alone.
        ++rejeitadas;
      }
    }
  }

  std::string resultado = "Processo finalizado!";
  // The rejected part appears only when something was refused, measured in the unit of the
  // criterion: kilograms for weight, labels for the others.
  if (criterio == kPeso ? peso_rejeitado > 0 : rejeitadas > 0) {
    resultado += texto::Rejeitadas(
        criterio == kPeso ? Numero(peso_rejeitado) : std::to_string(rejeitadas), criterio == kPeso);
  }
  const std::string para = "para a Ordem de Venda " + rtl::Trim(edtOrdemVenda->Text()) + "-" +
                           lbDescOrdemVenda->Caption() + ".";
  // Used for quantity and weight, where a product is required; the marked rows may cover several
  // products, so their text leaves it out.
  const std::string do_produto = " do produto " + produto + "-" + lbDescProduto->Caption() + "\n";
  resultado += "\n\n";
  if (criterio == kQuantidade) {
    resultado += "Foram transferidas " + std::to_string(transferidas) + " etiquetas" + do_produto;
  } else if (criterio == kPeso) {
    resultado += "Foram transferidos " + Numero(peso) + " Kg´s" + do_produto;
  } else {
    resultado += "Foram transferidas " + std::to_string(transferidas) + " etiquetas \n";
  }
  return resultado + para;
}

// Label reading: the reading dialog moves each box read at once; this
// dialog stays open and its list is not read again.
void TF_OrdemVendaExportacaoTransferenciaEtq::LeEtiquetas(double destino,
                                                          const std::string& produto) {
  auto* leitura = vcl::Create<TF_OrdemVendaLeituraEtiquetas>(vcl::Application(), "");
  struct Libera {
    TF_OrdemVendaLeituraEtiquetas* dialogo;
    // The destructor frees the dialog on each way out, including an exception from ShowModal or
    // from the assignments before it.
    ~Libera() { dialogo->Free(); }
  } libera{leitura};
  const char* nome = "F_OrdemVendaLeituraEtiquetas";
  // Component names must be unique within their owner, here the application, so the name is set
  // only while it is free; otherwise the dialog runs unnamed.
  if (vcl::Application().FindComponent(nome) == nullptr) leitura->SetName(nome);
  // Both orders and the product are handed over before ShowModal, since the reading starts inside
  // that call.
  leitura->OrdemVendaOrigem = static_cast<std::int64_t>(vIdOrdemVendaOrigem);
  leitura->OrdemVendaDestino = static_cast<std::int64_t>(destino);
  leitura->CodigoProduto = produto;
  leitura->lblProduto->SetCaption(produto + "-" + lbDescProduto->Caption());
  leitura->ShowModal();
}

// Runs the checks from cheap to costly, each with its own warning and an early return, and changes
// data only after the last one has passed. A failed check leaves the dialog open for correction.
void TF_OrdemVendaExportacaoTransferenciaEtq::B_TransferenciaClick(vcl::TObject*) {
  // Leaving the focused edit stores its number (or refuses it).
  SetActiveControl(nullptr);
  const int criterio = rgCriterio->ItemIndex();

  const std::string chave = rtl::Trim(edtOrdemVenda->Text());
  // An empty key is refused before any lookup. The lookup here does not exclude the origin, so
  // that typing the origin order reaches its own message below.
  if (chave.empty() ||
      BuscaValor("NAVIR_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA", "ID_ORDEM_VENDA", rtl::Variant(chave))
          .IsNull()) {
    Adverte(texto::kDestinoNaoExiste);
    return;
  }
  // The text is converted after the lookup has found the order, so an unknown key gets the warning
  // above first.
  const double destino = rtl::StrToFloat(chave);
  if (destino == vIdOrdemVendaOrigem) {
    Adverte(texto::kDestinoIgualOrigem);
    return;
  }

  const std::string produto = rtl::Trim(edtProduto->Text());
  // Null stands for both "no product typed" and "unknown code". The next test separates them:
  // under "Selecionadas" an empty product is accepted and a wrong code is not, while the other
  // criteria need a known product.
  const rtl::Variant sequencia = produto.empty()
                                     ? rtl::Variant::Null()
                                     : BuscaValor("NAVIR_VEN.PRODUTO", "SEQUENCIAL_PRODUTO",
                                                  "CODIGO_PRODUTO", rtl::Variant(produto));
  // A product typed under "Selecionadas" must exist as well.
  if (sequencia.IsNull() && (criterio != kSelecionadas || !produto.empty())) {
    Adverte(texto::kProdutoInvalido);
    if (edtProduto->CanFocus()) edtProduto->SetFocus();
    return;
  }

  // Tests the number stored by the leave handler, not the text of the edit. Zero and negative
  // amounts are refused, as they are for the weight below, because the loop in Transfere would
  // move nothing.
  if (criterio == kQuantidade && QuantidadeCaixas <= 0) {
    Adverte(texto::QuantidadeInvalida(QuantidadeCaixas));
    if (edtQtdEtq->CanFocus()) edtQtdEtq->SetFocus();
    return;
  }
  if (criterio == kPeso && PesoCaixas <= 0) {
    Adverte(texto::PesoInvalido(PesoCaixas));
    if (edtPesoEtq->CanFocus()) edtPesoEtq->SetFocus();
    return;
  }

  // "Selecionadas" without a product checks the advance of each product
  // of the marked boxes.
  std::vector<rtl::Variant> produtos;
  if (!sequencia.IsNull()) {
    produtos.push_back(sequencia);
  } else if (criterio == kSelecionadas) {
    // The set removes duplicates: marked boxes with codes 10, 10 and 25 lead to two lookups and
    // two advance checks.
    std::set<std::string> codigos;
    if (etiquetas_.Active()) {
      // The scan runs over the list the user sees, so the display is frozen and the current row
      // restored afterwards, provided its bookmark is still valid.
      const db::TBookmark posicao = etiquetas_.GetBookmark();
      etiquetas_.DisableControls();
      for (etiquetas_.First(); !etiquetas_.Eof(); etiquetas_.Next()) {
        if (etiquetas_.FieldByName("SELECIONADO").AsInteger() == 1) {
          codigos.insert(etiquetas_.FieldByName("CODIGO_PRODUTO").AsString());
        }
      }
      if (etiquetas_.BookmarkValid(posicao)) etiquetas_.GotoBookmark(posicao);
      etiquetas_.EnableControls();
    }
    for (const std::string& codigo : codigos) {
      const rtl::Variant s = BuscaValor("NAVIR_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO",
                                        rtl::Variant(codigo));
      // A code without a product record adds nothing to check here.
      if (!s.IsNull()) produtos.push_back(s);
    }
  }
  if (!ValidaAdiantamento(destino, produtos)) return;

  // Label reading has passed the same checks, but it leaves before the transaction, the reload and
  // the modal result, which belong to a run of Transfere.
  if (criterio == kLeitura) {
    LeEtiquetas(destino, produto);
    return;
  }

  // One run, one transaction; the list is read again on both paths.
  const rtl::Variant linha = etiquetas_.Active() && !etiquetas_.IsEmpty()
                                 ? etiquetas_.FieldByName("ID_LOTE_ENTRADA").Value()
                                 : rtl::Variant::Null();
  // Keeps the grid still while the run filters and walks the list. The catch below swallows the
  // error for the moment, so that control still reaches the reload and EnableControls.
  etiquetas_.DisableControls();
  // A transaction already open belongs to someone else: this method then neither commits nor rolls
  // back, and the moved boxes share the fate of that transaction.
  const bool propria = !banco_.InTransaction();
  if (propria) banco_.StartTransaction();
  std::string erro;
  bool falhou = false;
  try {
    const std::string resultado = Transfere(destino, produto);
    SetModalResult(vcl::mrOk);
    vcl::Application().MessageBox(resultado, texto::kInformacao,
                                  vcl::MB_OK | vcl::MB_ICONINFORMATION);
    if (propria) banco_.Commit();
  } catch (const std::exception& e) {
    // InTransaction is asked again because the transaction may already have ended when the error
    // arrives, and a rollback needs an open one.
    if (propria && banco_.InTransaction()) banco_.Rollback();
    falhou = true;
    // The text is kept and thrown again at the end, so that the list is reloaded and usable before
    // the user sees the error.
    erro = e.what();
  }
  etiquetas_.Close();
  etiquetas_.Open();
  // The filter must go before Locate, or a row of another product would stay hidden from the
  // search. If the box is no longer in the reloaded list, Locate finds nothing to return to.
  FiltraProduto("");
  if (!linha.IsNull()) etiquetas_.Locate("ID_LOTE_ENTRADA", linha);
  etiquetas_.EnableControls();
  // The OK result closes the dialog; a failed run closes it as cancelled.
  if (!falhou) return;
  Close();
  // Thrown after the dialog has been told to close; the message joins the original reason and the
  // "not completed" text.
  throw rtl::Exception(erro + "\n\n" + texto::kNaoConcluida);
}

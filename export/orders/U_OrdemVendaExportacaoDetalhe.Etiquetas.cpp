// The labels of the order on the production tab and the order's shipping
// conclusion: the labelled boxes in stock destined to the order (Q_EtqOv,
// the union of the four ways a box names an order), their grid grouped by
// production line and date, the buttons that mark a line's boxes, the
// transfer dialog (export/shipping) that moves boxes to another order, and
// the button on the header panel that concludes the order's shipping or
// undoes it. The labels panel fills the tab; whatever the tab shows above
// it sits at its top.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <string>

#include "Controles.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoTransferenciaEtq.h"
#include "detail/comum.h"
#include "rtl/datetime.h"

using C = framework::TipoCelula;

namespace {

// The texts this part of the form shows.
namespace texto {
const char* const kEncerrar = "&Encerrar Expedição";
const char* const kDesfazer = "&Desfazer Encerramento Expedição";
const char* const kMarcar = "Marcar todas etiquetas da Linha de Produção";
const char* const kDesmarcar = "Desmarcar todas etiquetas da Linha de Produção";
const char* const kInverter = "Inverter marcação das etiquetas da Linha de Produção";
const char* const kTransferir = "Transferir";
const char* const kEtiquetas = "Etiquetas -> ,0";
}  // namespace texto

using ordem::Consulta;
using ordem::EmEdicao;

// The columns every source of Q_EtqOv gives after its order, company and
// line: the product, the box and its weights. A box's gross weight is its
// net weight plus its own tare, or the product's gross weight when the box
// has no tare.
const char* const kColunasCaixa =
    "       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO PRODUTO,\n"
    "       LE.ID_LOTE_ENTRADA, LE.DATA_PRODUCAO, LE.NUMERO_CAIXA, LE.DATA_ETIQUETA,\n"
    "       LE.USUARIO_CRIACAO, LE.QUANTIDADE PECAS, LE.PESO PESO_LIQUIDO,\n"
    "       CASE WHEN NVL(LE.TARA_TOTAL, 0) <> 0 THEN LE.PESO + LE.TARA_TOTAL\n"
    "            ELSE NAVIR_VEN.PESO_BRUTO_PRODUTO(LE.SEQUENCIAL_PRODUTO, LE.PESO,"
    " LE.QUANTIDADE)\n"
    "       END PESO_BRUTO,\n"
    "       0 SELECIONADO\n";
// A box in stock: not allocated to a sales item, shipped or cancelled.
const char* const kEmEstoque =
    "   AND LE.ID_ITEM_PEDIDO_LOTE IS NULL\n"
    "   AND LE.EXPEDIDO = 0\n"
    "   AND LE.CANCELADO = 0\n"
    "   AND P.SEQUENCIAL_PRODUTO(+) = LE.SEQUENCIAL_PRODUTO\n";
const char* const kLinha =
    "L.CODIGO_EMPRESA, L.ID_LINHA_PRODUCAO, L.DESCRICAO DESCRICAO_LINHA_PRODUCAO,\n"
    "       L.ID_LINHA_PRODUCAO || ' - ' || L.DESCRICAO LINHA_PRODUCAO,\n";

// The order's boxes: through their production-order item (the box and its
// production order naming no order), through their production order (the
// box and its item naming none), by their own order with a line, and by
// their own order without one (line 0, the company of the box's
// warehouse).
std::string EtiquetasSQL() {
  const std::string caixa = kColunasCaixa;
  const std::string estoque = kEmEstoque;
  const std::string linha = kLinha;
  return "SELECT --PROG #7313\n"
         "       'ITEM' TIPO, IT.ID_ORDEM_VENDA, " +
         linha + caixa +
         "  FROM NAVIR_PCP.ITEM_TABELA_PCP IT, NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_PCP.TABELA_PCP T,\n"
         "       NAVIR_PCP.LINHA_PRODUCAO L, NAVIR_VEN.PRODUTO P\n"
         " WHERE IT.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "   AND LE.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP\n"
         "   AND T.ID_TABELA_PCP(+) = LE.ID_TABELA_PCP\n"
         "   AND T.ID_ORDEM_VENDA IS NULL\n"
         "   AND LE.ID_ORDEM_VENDA IS NULL\n"
         "   AND L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO\n" +
         estoque +
         "UNION ALL\n"
         "SELECT 'OP', T.ID_ORDEM_VENDA, " +
         linha + caixa +
         "  FROM NAVIR_PCP.TABELA_PCP T, NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_PCP.ITEM_TABELA_PCP IT,\n"
         "       NAVIR_PCP.LINHA_PRODUCAO L, NAVIR_VEN.PRODUTO P\n"
         " WHERE T.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "   AND LE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
         "   AND IT.ID_ITEM_TABELA_PCP(+) = LE.ID_ITEM_TABELA_PCP\n"
         "   AND IT.ID_ORDEM_VENDA IS NULL\n"
         "   AND LE.ID_ORDEM_VENDA IS NULL\n"
         "   AND L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO\n" +
         estoque +
         "UNION ALL\n"
         "SELECT 'OP', LE.ID_ORDEM_VENDA, " +
         linha + caixa +
         "  FROM NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_PCP.LINHA_PRODUCAO L, NAVIR_VEN.PRODUTO P\n"
         " WHERE LE.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "   AND L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO\n" +
         estoque +
         "UNION ALL\n"
         "SELECT 'OP', LE.ID_ORDEM_VENDA, A.CODIGO_EMPRESA, 0, 'SEM LINHA PRODUCAO',\n"
         "       '0 - SEM LINHA PRODUCAO',\n" +
         caixa +
         "  FROM NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_MAT.ALMOXARIFADO A, NAVIR_VEN.PRODUTO P\n"
         " WHERE LE.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "   AND LE.ID_LINHA_PRODUCAO IS NULL\n"
         "   AND A.ID_ALMOXARIFADO(+) = LE.ID_ALMOXARIFADO\n" +
         estoque + " ORDER BY LINHA_PRODUCAO, DATA_PRODUCAO";
}

// Concluding (a date, user and 1) or undoing (nulls and 0) the shipping of
// an order, ahead of the order's save.
const char* const kConclusaoSQL =
    "UPDATE /*PROG #7313*/ NAVIR_VEN.ORDEM_VENDA\n"
    "   SET DATA_CONCLUSAO_EXPEDICAO = :data_conclusao,\n"
    "       USUARIO_CONCLUSAO_EXPEDICAO = :usuario_conclusao,\n"
    "       SITUACAO_CONCLUSAO_EXPEDICAO = :situacao_conclusao\n"
    " WHERE ID_ORDEM_VENDA = :id_ordem_venda";

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::CriaEtiquetas() {
  Q_EtqOv = Consulta("Q_EtqOv", EtiquetasSQL());
  Q_EtqOv->SetCachedUpdates(true);
  // The marks live in the cache only: the update object has no statements.
  Upd_EtqOv = std::make_unique<db::TUpdateSQL>();
  Upd_EtqOv->SetName("Upd_EtqOv");
  Q_EtqOv->SetUpdateObject(Upd_EtqOv.get());
  DS_EtqOv = std::make_unique<db::TDataSource>();
  DS_EtqOv->SetDataSet(Q_EtqOv.get());

  pnlEtiquetas = vcl::Create<vcl::TPanel>(*this, "pnlEtiquetas");
  pnlEtiquetas->SetParent(TabLinhaProducao);
  pnlEtiquetas->SetAlign(vcl::TAlign::alClient);
  pnlBotoesEtiquetas = vcl::Create<vcl::TPanel>(*this, "pnlBotoesEtiquetas");
  pnlBotoesEtiquetas->SetParent(pnlEtiquetas);
  pnlBotoesEtiquetas->SetAlign(vcl::TAlign::alTop);
  auto botao = [this](const char* nome, const char* dica,
                      void (TF_OrdemVendaExportacaoDetalhe::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(pnlBotoesEtiquetas);
    b->SetHint(dica);
    b->SetShowHint(true);
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  b_SelecionarTodosEtqOV = botao("b_SelecionarTodosEtqOV", texto::kMarcar,
                                 &TF_OrdemVendaExportacaoDetalhe::b_SelecionarTodosEtqOVClick);
  b_DesmarcarTodosEtqOv = botao("b_DesmarcarTodosEtqOv", texto::kDesmarcar,
                                &TF_OrdemVendaExportacaoDetalhe::b_DesmarcarTodosEtqOvClick);
  b_InverterSelecaoEtqOV = botao("b_InverterSelecaoEtqOV", texto::kInverter,
                                 &TF_OrdemVendaExportacaoDetalhe::b_InverterSelecaoEtqOVClick);
  btnTransfEtqOV = botao("btnTransfEtqOV", texto::kTransferir,
                         &TF_OrdemVendaExportacaoDetalhe::btnTransfEtqOVClick);
  btnTransfEtqOV->SetCaption(texto::kTransferir);

  // Only the mark is edited; the labels grouped by line and production
  // date, counted and summed per group and in the footer.
  auto lida = [](const char* campo, const char* legenda, const char* formato = nullptr,
                 int grupo = -1) {
    return framework::ColunaDeGrade{
        .campo = campo, .legenda = legenda, .formato = formato, .edita = false, .grupo = grupo};
  };
  auto soma = [](const char* campo, const char* formato) {
    return framework::SomaDeGrade{.campo = campo, .formato = formato, .rodape_grupo = true};
  };
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrdEtiquetas",
               .lugar = "pnlEtiquetas",
               .nome = "DbtvEtiquetas",
               .fonte = DS_EtqOv.get(),
               .chave = "ID_LOTE_ENTRADA",
               .colunas = {{"SELECIONADO", "...", C::Check},
                           lida("CODIGO_PRODUTO", "Cód. Produto"),
                           lida("DESCRICAO_PRODUTO", "Descrição Produto"),
                           lida("NUMERO_CAIXA", "N° Etiqueta"),
                           lida("PECAS", "Peças", ",0"),
                           lida("PESO_LIQUIDO", "Peso Líq.", ",0.000"),
                           lida("PESO_BRUTO", "Peso Bruto", ",0.000"),
                           lida("DATA_ETIQUETA", "Data Criação"),
                           lida("USUARIO_CRIACAO", "Usuário Criação"),
                           lida("LINHA_PRODUCAO", "Linha Produção", nullptr, 0),
                           lida("DATA_PRODUCAO", "Data Produção", nullptr, 1)},
               .somas = {{.campo = "NUMERO_CAIXA",
                          .formato = texto::kEtiquetas,
                          .tipo = vcl::TcxSummaryKind::skCount,
                          .rodape = false,
                          .grupo = true},
                         soma("PECAS", ",0"),
                         soma("PESO_LIQUIDO", ",0.000"),
                         soma("PESO_BRUTO", ",0.000")},
               .insere = false,
               .exclui = false,
               .rodape = true}});
  g.Liga(cxGrdEtiquetas, "cxGrdEtiquetas");
  g.Liga(DbtvEtiquetas, "DbtvEtiquetas");
  cxGrdEtiquetas->SetPopupMenu(PopupMenu4);
  LigaTeclas(*DbtvEtiquetas);

  // The conclusion button and the closing text beside it on the header.
  SpeedButton15 = vcl::Create<vcl::TSpeedButton>(*this, "SpeedButton15");
  SpeedButton15->SetParent(Panel1);
  SpeedButton15->SetCaption(texto::kEncerrar);
  SpeedButton15->OnClick = [this](vcl::TObject* s) { SpeedButton15Click(s); };
  const framework::Controle fechamento[] = {
      {"Panel1", framework::TipoControle::Text, "dtFechamento", "FECHAMENTO"}};
  framework::CriaControles(*this, Lista.DS_MainTable.get(), fechamento)
      .Liga(dtFechamento, "dtFechamento");
}

void TF_OrdemVendaExportacaoDetalhe::AbreEtiquetasOrdem() {
  if (!TabLinhaProducao->TabVisible()) return;
  Q_EtqOv->Close();
  Q_EtqOv->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_EtqOv->Open();
}

void TF_OrdemVendaExportacaoDetalhe::MarcaLinhaProducao(MarcaEtiqueta marca) {
  db::TQuery& q = *Q_EtqOv;
  if (!q.Active() || q.IsEmpty()) return;
  if (EmEdicao(q)) q.Post();
  const rtl::Variant linha = q.FieldByName("ID_LINHA_PRODUCAO").Value();
  const db::TBookmark posicao = q.GetBookmark();
  q.DisableControls();
  try {
    for (q.First(); !q.Eof(); q.Next()) {
      if (q.FieldByName("ID_LINHA_PRODUCAO").Value() != linha) continue;
      if (!EmEdicao(q)) q.Edit();
      db::TField& selecionado = q.FieldByName("SELECIONADO");
      const bool marcada = selecionado.AsInteger() == 1;
      selecionado.SetAsInteger(marca == MarcaEtiqueta::Marcar      ? 1
                               : marca == MarcaEtiqueta::Desmarcar ? 0
                               : marcada                           ? 0
                                                                   : 1);
      q.Post();
    }
  } catch (...) {
    q.EnableControls();
    throw;
  }
  q.EnableControls();
  if (q.BookmarkValid(posicao)) q.GotoBookmark(posicao);
}

void TF_OrdemVendaExportacaoDetalhe::b_SelecionarTodosEtqOVClick(vcl::TObject*) {
  MarcaLinhaProducao(MarcaEtiqueta::Marcar);
}

void TF_OrdemVendaExportacaoDetalhe::b_DesmarcarTodosEtqOvClick(vcl::TObject*) {
  MarcaLinhaProducao(MarcaEtiqueta::Desmarcar);
}

void TF_OrdemVendaExportacaoDetalhe::b_InverterSelecaoEtqOVClick(vcl::TObject*) {
  MarcaLinhaProducao(MarcaEtiqueta::Inverter);
}

void TF_OrdemVendaExportacaoDetalhe::btnTransfEtqOVClick(vcl::TObject*) {
  if (EmEdicao(*Q_EtqOv)) Q_EtqOv->Post();
  auto* dialogo = vcl::Create<TF_OrdemVendaExportacaoTransferenciaEtq>(
      *this, "F_OrdemVendaExportacaoTransferenciaEtq", *Q_EtqOv, Q_EtqOv->Database());
  // Released whatever the dialog's run ends in.
  struct Libera {
    vcl::TCustomForm* form;
    ~Libera() { form->Free(); }
  } libera{dialogo};
  dialogo->vIdOrdemVendaOrigem = F("ID_ORDEM_VENDA").AsFloat();
  dialogo->ShowModal();
}

void TF_OrdemVendaExportacaoDetalhe::AjustaEncerramentoExpedicao() {
  SpeedButton15->SetCaption(ordem::Vazio(F("FECHAMENTO")) ? texto::kEncerrar : texto::kDesfazer);
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton15Click(vcl::TObject*) {
  db::TQuery& ordem = *Lista.MainTable;
  auto grava = [&] {
    Grava();
    ordem.Edit();
  };
  if (EmEdicao(ordem)) grava();
  const bool encerra = SpeedButton15->Caption() == texto::kEncerrar;
  auto conclusao = Consulta(kConclusaoSQL);
  const rtl::TDateTime agora = DataServidor();
  const std::string usuario = UsuarioBanco();
  if (encerra) {
    conclusao->ParamByName("data_conclusao").SetAsDateTime(agora.Value());
    conclusao->ParamByName("usuario_conclusao").SetAsString(usuario);
    conclusao->ParamByName("situacao_conclusao").SetAsInteger(1);
  } else {
    conclusao->ParamByName("data_conclusao").Clear();
    conclusao->ParamByName("usuario_conclusao").Clear();
    conclusao->ParamByName("situacao_conclusao").SetAsInteger(0);
  }
  conclusao->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  conclusao->ExecSQL();
  if (!EmEdicao(ordem)) ordem.Edit();
  if (encerra) {
    F("FECHAMENTO").SetAsString(usuario + " - " + rtl::DateTimeToStr(agora));
  } else {
    F("FECHAMENTO").Clear();
  }
  grava();
  SpeedButton15->SetCaption(encerra ? texto::kDesfazer : texto::kEncerrar);
}

// Unit U_OrdemCompraDiretaDetalhe: TF_OrdemCompraDiretaDetalhe ("Detalhes
// Compra Direta"), the record form of one direct purchase order. The list
// (TF_OrdemCompraDireta) creates it and hands its MainTable to NovoRegistro,
// AlteraRegistro or ExcluiRegistro; every data control binds to the list's
// dsMainTable, so saving posts the list's row and applies its cache.
//
// It shows the header with its five code lookups, the items with their
// totals, the commercial conditions and instalments, the delivery, the
// justification and the receiving divergences; it checks an order before it
// is saved, closes it (approved at once within the user's authority, else
// sent to approval) and reopens it. The parts live in their own files:
// U_OrdemCompraDiretaDetalhe.Itens.cpp (the items and their BRC rules),
// .Totais.cpp (the totals and the payment conditions) and .Fechamento.cpp
// (the save check, closing and reopening, the authority).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Buscas.h"
#include "C_DetailGridXE.h"
#include "db/firedac.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemCompraDireta;

class TF_OrdemCompraDiretaDetalhe : public TCF_DetailGridXE {
 public:
  explicit TF_OrdemCompraDiretaDetalhe(TF_OrdemCompraDireta& lista);
  ~TF_OrdemCompraDiretaDetalhe() override;
  const char* ClassName() const override { return "TF_OrdemCompraDiretaDetalhe"; }

  // The base's creation (the supplier edit is the first field) and the
  // datasets on the second generation's connection.
  void FormCreate(vcl::TObject* Sender) override;
  void FormDestroy(vcl::TObject* Sender);
  // The twelve show steps, in order.
  void FormShow(vcl::TObject* Sender) override;
  // Unless update is denied: pending changes ask whether to save; Yes saves
  // only when the save check passes, else the form stays open.
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
  // The save check first; the base's save-and-insert or save-and-close only
  // when it passed.
  void B_NovoClick(vcl::TObject* Sender) override;
  void B_GravaClick(vcl::TObject* Sender) override;
  void B_FecharReabrirClick(vcl::TObject* Sender);
  void B_AdicionaClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender);
  void B_ExcluiClick(vcl::TObject* Sender);
  void PageControl1Change(vcl::TObject* Sender);
  // "Destino" and the company's name show exactly while the box is ticked.
  void DBCkB_RedespachoClick(vcl::TObject* Sender);
  void Q_ItemCompraAfterInsert(db::TDataSet& DataSet);
  void Q_ItemCompraAfterOpen(db::TDataSet& DataSet);
  void Q_ItemCompraBeforePost(db::TDataSet& DataSet);
  void Q_CondicaoPagamentoAfterOpen(db::TDataSet& DataSet);
  // The edited instalment is written at once; the grid's editing ends.
  void Q_CondicaoPagamentoAfterPost(db::TDataSet& DataSet);
  // The payment condition box: entering remembers the condition, closing
  // its list on another one asks and regenerates the instalments.
  void cmbPrazoPagamentoEnter(vcl::TObject* Sender);
  void cmbPrazoPagamentoCloseUp(vcl::TObject* Sender);
  // "Regerar Parcelas" (also "&Adiciona"): asks when instalments exist.
  void btnGeraParcelasClick(vcl::TObject* Sender);
  // "Altera Parcela" (also "&Modifica"): the current instalment in edit.
  void btnAlteraParcelaClick(vcl::TObject* Sender);

  // The header lookups: the button searches (while enabled), the exit fills
  // the descriptions (while the edit is enabled).
  void btnFornecedorClick(vcl::TObject* Sender);
  void edtFornecedorExit(vcl::TObject* Sender);
  void btnCategoriaClick(vcl::TObject* Sender);
  void edtCategoriaExit(vcl::TObject* Sender);
  void btnMoedaClick(vcl::TObject* Sender);
  void edtMoedaExit(vcl::TObject* Sender);
  void btnLocalEntregaClick(vcl::TObject* Sender);
  void edtLocalEntregaExit(vcl::TObject* Sender);
  void btnTransportadoraClick(vcl::TObject* Sender);
  void edtTransportadoraExit(vcl::TObject* Sender);
  // Leaving the discount and surcharge controls recomputes the totals.
  void edtDescontoExit(vcl::TObject* Sender);
  void edtAcrescimoExit(vcl::TObject* Sender);
  void cmbTipoDescontoExit(vcl::TObject* Sender);
  void cmbTipoAcrescimoExit(vcl::TObject* Sender);

  // The items reread with the order's freight, discount and surcharge;
  // VALOR_TOTAL := TOTAL_GERAL while the order may be changed and edited.
  void AtualizaTotais();
  // Inside an item's save or delete, before its commit: the order's totals
  // from its items as that transaction holds them, written to the order
  // (by its key) the way AtualizaTotais gives them to its row, so that an
  // item and the totals it makes are written together. Nothing when the
  // order may not be changed or has no items.
  void GravaTotaisDosItens();
  // The supplier's payment conditions and the order's instalments.
  void AbreCondicoesPagamento();
  // The order's instalments generated anew from its payment condition (the
  // order saved first); the instalments reread even when it fails.
  void GeraParcelas();
  // May the database user approve the order directly?
  bool PossuiAlcada();
  // The save check: every step runs and shows its message; true when none
  // failed, or at once when the order may not be changed.
  bool ValidaGravacao();
  void HabilitaEdicao();
  // The situation text red for "Pendente" and "Reprovado", navy otherwise.
  void CorSituacao();

  bool permiteAlteracao = true;
  // Items whose material has a BRC type; -1 before the items are read,
  // without items or with BRC traceability off.
  int FItensRastreados = -1;
  double condicaoPagamentoCompraOld = 0;

  // The item form (TF_OrdemCompraDiretaDetalheItem), which edits the
  // current row of Q_ItemCompra; created by FormCreate.
  vcl::ComponentRef<TCF_DetailGridXE> F_OrdemCompraDiretaDetalheItem;

  // Header.
  vcl::TPanel* pnlCabecalho;
  vcl::TDBText* dtEmpresa;
  vcl::TDBEdit* edtFornecedor;
  vcl::TDBEdit* edtCategoria;
  vcl::TDBEdit* edtMoeda;
  vcl::TcxDBDateEdit* edtDataEmissao;
  vcl::TcxDBDateEdit* edtDataFaturamento;
  vcl::TDBText* dtValorTotal;
  vcl::TDBCheckBox* DBCkB_Redespacho;
  vcl::TLabel* lblDestino;
  vcl::TDBText* dtDestino;
  vcl::TDBText* dtNumeroOrdem;
  vcl::TDBText* dtSituacao;
  vcl::TDBText* dtOrigem;
  vcl::TLabel* lblOrdemVenda;
  vcl::TDBText* dtOrdemVenda;
  vcl::TImage* imgBRCFOOD;
  vcl::TSpeedButton* B_FecharReabrir;
  vcl::TSpeedButton* btnFornecedor;
  vcl::TSpeedButton* btnCategoria;
  vcl::TSpeedButton* btnMoeda;
  vcl::TSpeedButton* btnLocalEntrega;
  vcl::TSpeedButton* btnTransportadora;

  vcl::TPageControl* PageControl1;
  vcl::TTabSheet* tabItens;
  vcl::TTabSheet* tabCondicoes;
  vcl::TTabSheet* tabEntrega;
  vcl::TTabSheet* tabObservacao;
  vcl::TTabSheet* tabDivergencias;

  // "Itens Comprados".
  vcl::TPanel* pnlBotoesItens;
  vcl::TSpeedButton* B_Adiciona;
  vcl::TSpeedButton* B_Altera;
  vcl::TSpeedButton* B_Exclui;
  vcl::TcxGrid* cxGridItens;
  vcl::TcxGridDBTableView* cxGridItensDBTV;
  vcl::TPanel* pnlTotais;

  // "Condições Comerciais".
  vcl::TDBLookupComboBox* cmbPrazoPagamento;
  vcl::TDBEdit* edtDesconto;
  vcl::TDBLookupComboBox* cmbTipoDesconto;
  vcl::TDBEdit* edtAcrescimo;
  vcl::TDBLookupComboBox* cmbTipoAcrescimo;
  vcl::TcxDBDateEdit* edtPrevisaoEntrega;
  vcl::TGroupBox* gbParcelas;
  vcl::TSpeedButton* btnAlteraParcela;
  vcl::TSpeedButton* btnGeraParcelas;
  vcl::TcxGrid* cxGridParcelas;
  vcl::TcxGridDBTableView* cxGridParcelasDBTV;
  vcl::TPopupMenu* pmParcelas;
  vcl::TMenuItem* mnuAdicionaParcela;
  vcl::TMenuItem* mnuModificaParcela;
  vcl::TMenuItem* mnuExcluiParcela;

  // "Entrega" and "Observação".
  vcl::TDBEdit* edtLocalEntrega;
  vcl::TDBEdit* edtTransportadora;
  vcl::TDBRadioGroup* rgTipoFrete;
  vcl::TDBEdit* edtFrete;
  vcl::TGroupBox* gbJustificativa;
  vcl::TDBMemo* mmoJustificativa;

  // "Ocorrências de Divergências".
  vcl::TcxGrid* cxGridOcorrencias;
  vcl::TcxGridDBBandedTableView* cxGridOcorrenciasDBBTV;
  vcl::TcxGrid* cxGridHistorico;
  vcl::TcxGridDBBandedTableView* cxGridHistoricoDBBTV;

  std::unique_ptr<db::TFDQuery> Q_ItemCompra;
  std::unique_ptr<db::TDataSource> DS_ItemCompra;
  std::unique_ptr<db::TFDQuery> Q_FornecedorHomologBRC;
  std::unique_ptr<db::TFDQuery> Q_TipoMaterialHomologBRC;
  std::unique_ptr<db::TFDQuery> Q_ItensOcorencias;
  std::unique_ptr<db::TDataSource> DS_ItensOcorencias;
  std::unique_ptr<db::TFDQuery> Q_Historico;
  std::unique_ptr<db::TDataSource> DS_Historico;
  std::unique_ptr<db::TFDQuery> Q_CondicaoPagamento;
  std::unique_ptr<db::TDataSource> DS_CondicaoPagamento;
  std::unique_ptr<db::TFDQuery> Q_ListaCondicaoPagamento;
  std::unique_ptr<db::TDataSource> DS_ListaCondicaoPagamento;
  std::unique_ptr<db::TFDQuery> Q_TipoAcrescimoDesconto;
  std::unique_ptr<db::TDataSource> DS_TipoAcrescimoDesconto;

 private:
  // One code lookup's exit: the statement's columns by the code, the
  // fields they fill, the text of a miss.
  struct Consulta;
  // Runs one lookup's exit rule; false when it refused the code.
  bool SaiCodigo(const Consulta& consulta, vcl::TWinControl& edit);
  void CriaCabecalho();
  void CriaItens();
  void CriaCondicoes();
  void CriaDivergencias();
  void CriaDatasets();
  // Item buttons' steps: save the order first, run `operacao` on the item
  // form, recompute the totals afterwards even on error.
  void OperaItem(const std::function<void(TCF_DetailGridXE&)>& operacao);
  // Saves the order row while it is in insert or edit and puts it back into
  // edit.
  void GravaEAltera();
  // The order row: F("CAMPO").
  db::TField& F(const char* campo);
  // "&Fechar" steps 1 to 7; false when the save check stopped the handler.
  bool Fecha();
  // "&Reabrir" steps 2 to 4, once confirmed.
  void Reabre();

  TF_OrdemCompraDireta& lista_;
  framework::Buscas buscas_;
};

extern vcl::ComponentRef<TF_OrdemCompraDiretaDetalhe> F_OrdemCompraDiretaDetalhe;

// Unit U_OrdemVendaExportacaoDetalhe: TF_OrdemVendaExportacaoDetalhe, the
// detail form of one export order. The order list (U_OrdemVendaExportacao)
// creates it once, owned by the application, and opens it for a new or an
// existing order through the base form's record operations on its
// MainTable: the header controls edit the list's current row through the
// list's DS_MainTable, the company caption shows the list's DS_Empresa and
// the shipment-week boxes list its dsSemanas. Saving posts the row (which
// runs the list's header validation) and applies the list's cache.
//
// The form has ten tabs; which of them show follows the order's category
// and type. Each tab's datasets load on its first activation per shown
// order (the abriu... flags, cleared by reiniciaControlesTela). The form
// also holds the export parameters of the order's company and of its head
// office, which the dialogs it opens read.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "DetalheDaOrdem.h"
#include "Grades.h"
#include "GravaImediato.h"
#include "db/data_source.h"
#include "db/query.h"
// Order printing.
#include "report/dataset_pipeline.h"
#include "report/vcl_report.h"
#include "rtl/variant.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacao;
class TF_OrdemVendaExportacaoDetalheContainer;
class TF_OrdemVendaExportacaoDetalheInvoice;
class TF_OrdemVendaExportacaoDetalheDesconto;
class TF_OrdemVendaExportacaoDetalheMoverContainer;
class TF_OrdemVendaExportacaoDetalheCopiarContainer;
class TF_OrdemVendaExportacaoDetalheProduto;
class TF_OrdemVendaExportacaoComplemento;
class TF_OrdemVendaExportacaoDetalheDocsAnexos;
class TF_OrdemVendaExportacaoCopia;
class TF_OrdemVendaExportacaoDetalheContraMarca;

// What the detail's category and type groups, bound to the list's row,
// would leave on the detail while the list moves over its orders before the
// detail is made: each time a group's item changes (a row of another
// category or type, the list closed or opened), the parameters of the row's
// company are loaded, and under category "Com Contrato" a change of the type
// sets the production and purchase-order tabs, which an order of the other
// category then keeps. The list follows its row with it until the detail is
// made; the detail then takes over what it recorded (`Retoma`).
class VigiaAbasOrdem {
 public:
  explicit VigiaAbasOrdem(db::TDataSource& fonte);
  VigiaAbasOrdem(const VigiaAbasOrdem&) = delete;
  VigiaAbasOrdem& operator=(const VigiaAbasOrdem&) = delete;

 private:
  friend class TF_OrdemVendaExportacaoDetalhe;
  // A group's item changed to `indice`: the group's change, then its click.
  void Categoria(int indice);
  void Tipo(int indice);
  void CarregouParametros();

  db::TFieldDataLink categoria_;
  db::TFieldDataLink tipo_;
  // The items the groups would show (-1: none).
  int indice_categoria_ = -1;
  int indice_tipo_ = -1;
  // Whether a group's item changed at all, and the category's.
  bool mudou_ = false;
  bool categoria_mudou_ = false;
  // The companies whose parameters a change loaded, each once, the last
  // loaded last; empty while none was.
  std::vector<rtl::Variant> empresas_;
  // The type item the two tabs were last set by (-1: never), and whether
  // the parameters were loaded then (for the company `empresas_.back()` was).
  int tipo_abas_ = -1;
  bool parametros_abas_ = false;
  rtl::Variant empresa_abas_;
};

class TF_OrdemVendaExportacaoDetalhe : public TF_DetailGrid5, public DetalheDaOrdem {
 public:
  // `lista` is the order list whose row, companies and weeks the form shows;
  // the form does not own it.
  explicit TF_OrdemVendaExportacaoDetalhe(TF_OrdemVendaExportacao& lista);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalhe"; }

  // The base's creation; the child dialogs' slots stay empty until the
  // forms they hold exist.
  void FormCreate(vcl::TObject* Sender) override;
  // Run each time the order is shown and again after "&Novo".
  void FormShow(vcl::TObject* Sender) override;
  void FormActivate(vcl::TObject* Sender) override;
  // The base's close question; the order's invoices close only when the
  // form really closes (Cancel keeps them).
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
  void FormDestroy(vcl::TObject* Sender);
  void B_GravaClick(vcl::TObject* Sender) override;
  void B_NovoClick(vcl::TObject* Sender) override;
  void B_SairClick(vcl::TObject* Sender) override;
  // Loads the datasets of the tab that became active, once per shown order.
  void PageControl1Change(vcl::TObject* Sender);
  // The sale tab: the parameters and invoices of the order, then its first
  // sub-tab. Also the tab's OnShow.
  void TabDadosShow(vcl::TObject* Sender);
  // The type panel follows the category.
  void rgCategoriaClick(vcl::TObject* Sender);
  // The production and purchase tabs follow the type (orders with contract).
  void rdgTipoClick(vcl::TObject* Sender);
  void rgCategoriaPropertiesChange(vcl::TObject* Sender);

  // Clears the flags of the tabs already loaded.
  void reiniciaControlesTela();
  // Reloads the export parameters of the order's company, and of its head
  // office when the company is a branch.
  void buscaParametrosExp();
  // The tabs of an order with contract shown or hidden, then the parameters.
  void ConfiguraAbasCategoria();
  // Takes over what the groups would have left while the list moved with no
  // detail made (`vigia`): the parameters loaded, in their order, the tabs
  // of the category and the type panel, the production and purchase-order
  // tabs. Run once, right after the form is made.
  void Retoma(const VigiaAbasOrdem& vigia);
  // Deletes what the company was to produce of the order; true.
  bool ExcluiDistribuicaoProducao(double IdOrdemVenda, double CodigoEmpresa);
  // Refuses (warning, the item's edit cancelled, false) an item whose
  // changed quantity falls below what was produced of its product for the
  // order: the produced weight for items sold by weight, the number of
  // labels for items sold by unit. True when the post may go on.
  bool ValidaQuantidadeProduzida(db::TDataSet& Item);
  // Whether the agent's record names a commission type.
  bool AgentePossuiTipoComissao(const rtl::Variant& CodigoAgente);
  // Whether the order's proforma may change: no production order makes
  // anything for the order.
  bool permiteAlterarProforma();
  // Makes `aba` the active tab and runs the tab change.
  void AtivaAba(vcl::TTabSheet* aba);

  // The header's lookups (U_OrdemVendaExportacaoDetalhe.Cabecalho.cpp): each
  // search button opens the global search and runs its edit's exit; each
  // exit fills the description and applies the field's rule, a refusal
  // showing its message and aborting.
  void DBEdit4Exit(vcl::TObject* Sender);
  void DBEdit5Exit(vcl::TObject* Sender);
  void DBEdit15Exit(vcl::TObject* Sender);
  void DBEdit14Exit(vcl::TObject* Sender);
  void DBEdit12Exit(vcl::TObject* Sender);
  void dbeCompradorExit(vcl::TObject* Sender);
  void DBEdit6Exit(vcl::TObject* Sender);
  void dbedtDestinoAbateExit(vcl::TObject* Sender);
  void DBEdit8Exit(vcl::TObject* Sender);
  void DBEdit10Exit(vcl::TObject* Sender);
  void DBEdit11Exit(vcl::TObject* Sender);
  void DBEdit16Exit(vcl::TObject* Sender);
  void edtIdiomaExit(vcl::TObject* Sender);
  void edtPortoDestinoExit(vcl::TObject* Sender);
  void btnBancoClienteClick(vcl::TObject* Sender);
  // The commission fields editable (on) or read-only in the menu colour.
  void ConfiguraCamposComissao(bool Habilita);
  // The currency locked once a container of the order's invoices is
  // released for shipping and invoiced.
  void HabilitaMoeda(const rtl::Variant& IdOrdemVenda);

  TF_OrdemVendaExportacao& Lista;

  // The order's company's export parameters (codigo_empresa) and those of
  // its head office (codigo_empresa_matriz).
  std::unique_ptr<db::TQuery> Q_ParametroExportacao;
  std::unique_ptr<db::TQuery> Q_ParametroMatriz;
  // The invoices of the order (id_ordem_venda; id_invoice Null for all),
  // written through Upd_Invoice as soon as a row is posted or deleted.
  std::unique_ptr<db::TQuery> Q_Invoice;
  std::unique_ptr<db::TUpdateSQL> Upd_Invoice;
  std::unique_ptr<db::TDataSource> DS_Invoice;

  // The proforma link (U_OrdemVendaExportacaoDetalhe.Proforma.cpp).
  // Q_Proforma: the proforma of a company and number (CODIGO_EMPRESA,
  // NUMERO_PROFORMA) that may be linked to the order ID_ORDEM_VENDA, with the
  // codes of what it names and the counts of its items and producing
  // companies; AbreProforma opens it for the order's current values.
  std::unique_ptr<db::TQuery> Q_Proforma;
  void AbreProforma();
  // Rebuilds the order's producing companies from its proforma's, at once.
  std::unique_ptr<db::TQuery> Q_AtualizaEmpresaProducaoProforma;
  // The global search on the proformas the order may take; a chosen number
  // goes into NUMERO_PROFORMA and the exit runs.
  void btnProformaClick(vcl::TObject* Sender);
  // The proformas of the order's company the order may take: its own, and
  // the approved, regularised ones in the state the company's acceptance
  // process leaves them that no other order names.
  static std::string ProformasSQL();
  framework::Valores ProformasValores() const;
  // Checks a changed proforma number (a refusal warns, clears the order's
  // proforma and aborts, the focus staying) and applies an accepted one.
  void edtProformaExit(vcl::TObject* Sender);
  // Copies a new proforma's header data into the order (each field's exit
  // run after it), has its producing companies rebuilt with the order's
  // save (GravaEmpresasProducao) and locks the fields.
  void AplicaDadosProforma(const std::string& NumeroNovo, const std::string& NumeroAnterior);
  // Rebuilds the order's producing companies from the proforma linked last,
  // when one waits: inside the order's save (its check of the producing
  // companies, else before its commit), so an order abandoned or never
  // stored leaves none behind.
  void GravaEmpresasProducao();
  // The base's save; a rebuild of the producing companies it was to make
  // still waits when it fails.
  void Grava() override;
  // Locks what an order with a proforma takes from it, or unlocks it all.
  void BloqueiaCamposProforma();
  // The pre-payment choice, open only for a payment term with an advance
  // on an order without proforma.
  void HabilitaPrePagamento();
  // Refuses (warning, abort) a container row of negotiated exchange
  // (CAMBIO 'N') without the exchange date or rate.
  static void validaCambio(db::TDataSet& DataSet);

  // The invoices tab (U_OrdemVendaExportacaoDetalhe.Invoices.cpp).
  void b_adicionaClick(vcl::TObject* Sender);
  void b_modificaClick(vcl::TObject* Sender);
  void b_excluiClick(vcl::TObject* Sender);
  void Q_InvoiceBeforeInsert(db::TDataSet& DataSet);
  void Q_InvoiceAfterInsert(db::TDataSet& DataSet);
  void Q_InvoiceBeforePost(db::TDataSet& DataSet);
  void Q_InvoiceAfterOpen(db::TDataSet& DataSet);
  // Recomputes the current invoice's totals from its containers (planned
  // quantities, no rounding) and shows them on its grid row only.
  void RecalculaTotalInvoice();
  // Carry the totals the grid shows into the row being edited, then lock
  // the billing company when a container's sales order is invoiced.
  void Q_InvoiceBeforeEdit(db::TDataSet& DataSet);
  void Q_InvoiceAfterEdit(db::TDataSet& DataSet);
  rtl::Variant ValorMoedaVenda, ValorMoedaNacional, ValorFrete;
  // Takes the head office's next free invoice number (each pass committed
  // at once) and returns it with the head office's suffix.
  std::string ProximoNumeroInvoice();
  // What the invoice dialog reads of the order (DetalheDaOrdem).
  db::TDataSet& Ordem() override;
  db::TQuery& Invoices() override { return *Q_Invoice; }
  db::TDataSource& FonteInvoices() override { return *DS_Invoice; }
  rtl::Variant ParametroExportacao(const char* campo) const override { return ParametroExp(campo); }
  std::string AgenteDoCabecalho() const override;
  // Invoice expenses: the list's company name.
  std::string EmpresaDaLista() const override;
  // What the container dialog reads of the order (DetalheDaOrdem;
  // U_OrdemVendaExportacaoDetalhe.Containers.cpp).
  void AbreParametrosExportacao() override;
  void ValidaCambio(db::TDataSet& Container) override { validaCambio(Container); }
  void ReabreVerificaProduto() override { ContaProdutosContainer(); }
  // Container products: what the container dialog's product lines ask.
  void RecalculaTotais() override { RecalculaTotalInvoice(); }
  // The grid's invoice view follows the current invoice's transport mode.
  void AjustaColunasTransporte();
  // The two value columns of the invoice view: "Valor " and the order's
  // currency symbol, "Valor " and the national currency's.
  void AjustaLegendaValores();
  // Records the grid record about to be focused (invoices, items, discounts).
  void DTVCanFocusRecord(vcl::TcxGridDBTableView* Sender, vcl::TcxCustomGridRecord* Record,
                         bool& Allow);
  // Left collapses the recorded record, Right expands it with all levels.
  void DTVKeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);
  // The order's discounts (id_ordem_venda), written as soon as one is
  // posted; deletes go through the discount dialog's delete
  // (U_OrdemVendaExportacaoDetalhe.Financeiro.cpp).
  std::unique_ptr<db::TQuery> Q_Desconto;
  std::unique_ptr<db::TUpdateSQL> Upd_Desconto;
  std::unique_ptr<db::TDataSource> DS_Desconto;
  void Q_DescontoAfterInsert(db::TDataSet& DataSet);
  void Q_DescontoBeforePost(db::TDataSet& DataSet);
  void b_AdicionaDescontoClick(vcl::TObject* Sender);
  void b_ModificaDescontoClick(vcl::TObject* Sender);
  void b_ExcluiDescontoClick(vcl::TObject* Sender);
  vcl::TcxGrid* cxGrid2;
  vcl::TcxGridDBTableView* DTV_Desconto;
  vcl::TPopupMenu* PopupMenu3;
  vcl::TSpeedButton* b_AdicionaDesconto;
  vcl::TSpeedButton* b_ModificaDesconto;
  vcl::TSpeedButton* b_ExcluiDesconto;

  // The order's items (U_OrdemVendaExportacaoDetalhe.Produtos.cpp):
  // Q_Produto (id_ordem_venda) with the product, layout, image and sheet
  // descriptions, the item total and the order's advance; written through
  // Upd_Produto as soon as a row is posted or deleted. Q_LookupProduto
  // lists the unit types ('U' "Unidade", 'P' "Peso").
  std::unique_ptr<db::TQuery> Q_LookupProduto;
  std::unique_ptr<db::TDataSource> DS_LookupProduto;
  std::unique_ptr<db::TQuery> Q_Produto;
  std::unique_ptr<db::TUpdateSQL> Upd_Produto;
  std::unique_ptr<db::TDataSource> DS_Produto;
  // Opens Q_LookupProduto, then Q_Produto for the order.
  void CarregaProdutos();
  void Q_ProdutoBeforeInsert(db::TDataSet& DataSet);
  void Q_ProdutoAfterInsert(db::TDataSet& DataSet);
  void Q_ProdutoBeforePost(db::TDataSet& DataSet);
  void Q_ProdutoAfterPost(db::TDataSet& DataSet);
  void Q_ProdutoAfterDelete(db::TDataSet& DataSet);
  // While the item is edited: the sale price from FOB and freight when the
  // company prices on the FOB base, then the item's total (no rounding).
  void CalculaTotalProdutoOrdem();
  void b_AdicionaProdutoClick(vcl::TObject* Sender);
  void SpeedButton8Click(vcl::TObject* Sender);
  void b_ExcluiProdutoClick(vcl::TObject* Sender);
  // The product column's search (button or F3).
  void DTVProdutoCODIGO_PRODUTOPropertiesButtonClick(vcl::TObject* Sender, int AButtonIndex);
  // While the item is edited: DESC_PRODUTO of its CODIGO_PRODUTO.
  void DescreveProduto();
  // The order company's export parameter `campo` (Null without a row).
  rtl::Variant ParametroExp(const char* campo) const;
  // The export parameter UTILIZA_VALOR_BASE_FOB is 1.
  bool UtilizaValorBaseFob() const;
  // FOB pricing: "Unitário FOB" and "Frete" shown, "Unitário Venda"
  // read-only in grey; otherwise the two hidden and the sale price editable
  // in light blue (cxStyleAzul).
  void AjustaColunasProduto();
  vcl::TcxStyle* cxStyleAzul;
  vcl::TPanel* pnlProdutos;
  vcl::TcxGrid* cxGrid3;
  vcl::TcxGridDBTableView* DTVProduto;
  vcl::TPopupMenu* PopupMenu4;
  vcl::TMenuItem* Adiciona3;
  vcl::TMenuItem* Modifica3;
  vcl::TMenuItem* Exclui3;
  vcl::TSpeedButton* b_AdicionaProduto;
  vcl::TSpeedButton* SpeedButton8;
  vcl::TSpeedButton* b_ExcluiProduto;
  vcl::TSpeedButton* btnCopiar;
  // 4.4's answer of ValidaQuantidadeProduzida for the last item posted.
  bool permiteAlterarQuantidade = true;

  // A toolbar button running `acao`, and the menu item that clicks it while
  // it is enabled.
  vcl::TSpeedButton* BotaoDoMenu(vcl::TWinControl* pai, const char* nome, const char* dica,
                                 void (TF_OrdemVendaExportacaoDetalhe::*acao)(vcl::TObject*),
                                 vcl::TMenuItem& item, const char* legenda);
  // The focus and key handlers above on a view of the detail's grids: the
  // record focused last, collapsed by Left and expanded by Right.
  void LigaTeclas(vcl::TcxGridDBTableView& view);
  vcl::TcxGrid* cxGrid1;
  vcl::TcxGridDBTableView* DTVInvoice;
  vcl::TcxCustomGridRecord* RecordInvoice = nullptr;
  vcl::TPanel* Panel4;
  vcl::TSpeedButton* b_adiciona;
  vcl::TSpeedButton* b_modifica;
  vcl::TSpeedButton* b_exclui;

  // The containers of the order's invoices and their products
  // (U_OrdemVendaExportacaoDetalhe.Containers.cpp). Q_Container
  // (id_ordem_venda): every container of the order's invoices with what it
  // names, written through Upd_Container as soon as a row is posted or
  // deleted. Q_ContainerProduto (id_ordem_venda): the products of the
  // released containers, the billing company's rows net of the transfers
  // (TRANSF_... the sums taken off, which the update adds back), written
  // through Upd_ContainerProduto as soon as a row is posted or deleted.
  // Q_VerificaProduto (ID_CONTAINER): the container's product count;
  // Q_LocalizaItem and Q_LocalizaProduto (id_ordem_venda, sequencial_produto,
  // each 0 for any): the order items' prices the product cells offer.
  std::unique_ptr<db::TQuery> Q_Container;
  std::unique_ptr<db::TUpdateSQL> Upd_Container;
  std::unique_ptr<db::TDataSource> DS_Container;
  std::unique_ptr<db::TQuery> Q_ContainerProduto;
  std::unique_ptr<db::TUpdateSQL> Upd_ContainerProduto;
  std::unique_ptr<db::TDataSource> DS_ContainerProduto;
  std::unique_ptr<db::TQuery> Q_VerificaProduto;
  std::unique_ptr<db::TQuery> Q_LocalizaItem;
  std::unique_ptr<db::TDataSource> DS_LocalizaItem;
  std::unique_ptr<db::TQuery> Q_LocalizaProduto;
  std::unique_ptr<db::TDataSource> DS_LocalizaProduto;
  // Opens the containers, then their products, for the order.
  void CarregaContainers();
  void CarregaContainerProduto();
  void Q_ContainerBeforeInsert(db::TDataSet& DataSet);
  void Q_ContainerAfterInsert(db::TDataSet& DataSet);
  void Q_ContainerBeforePost(db::TDataSet& DataSet);
  void Q_ContainerAfterPost(db::TDataSet& DataSet);
  void Q_ContainerAfterDelete(db::TDataSet& DataSet);
  void Q_ContainerAfterScroll(db::TDataSet& DataSet);
  void Q_ContainerAfterOpen(db::TDataSet& DataSet);
  void Q_ContainerProdutoAfterOpen(db::TDataSet& DataSet);
  void Q_ContainerProdutoAfterPost(db::TDataSet& DataSet);
  void Q_ContainerProdutoAfterDelete(db::TDataSet& DataSet);
  // The number of products of the current container.
  int ContaProdutosContainer();
  // Fills the current product row's unit and prices from the order's item
  // of its product, then reopens Q_LocalizaItem for it.
  void BuscaDadosProduto();
  // Writes a product row per item of the current container's remittance
  // note (its warehouse company, loading sequence 1), inside the
  // transaction that writes the container row.
  void BuscaDadosProdutoNFRemessa();
  // The release buttons from a container's stuffing type, lot count, notes
  // and sales order: shipping for 'L'/'A' before loading starts, invoicing
  // for 'T'/'A' before a note; hints for release or undo.
  void setaBotaoLiberarExpedicao(const rtl::Variant& vTipoEstufagem,
                                 const rtl::Variant& vIniciouExpedicao,
                                 const rtl::Variant& vNumeroNota,
                                 const rtl::Variant& vSequencialPedido);
  // Reopens the price lists of the product cells for the current product
  // row's product.
  void AbreListasPreco();
  // The stuffing type chosen in the grid: the warehouse cells follow it.
  void DTVContainerTIPO_ESTUFAGEMPropertiesChange();
  void DTVContainerCanFocusRecord(vcl::TcxGridDBTableView* Sender, vcl::TcxCustomGridRecord* Record,
                                  bool& Allow);
  // The release's first step: the grid focused, the order saved when in
  // edit (and edited again).
  void GravaOrdemParaLiberar();
  // An order not yet in the database (in insert, or posted into the list's
  // cache only, as a tab change does) is saved and put into edit again: rows
  // that refer to it can then be written.
  void GravaOrdemNova();
  // Releases the current container (1 for shipping, 0 for invoicing) and
  // reads the containers again, on the same one.
  void LiberaContainer(int expedicao);
  // Undoes the current container's release and posts its row without the
  // sales order.
  void DesfazLiberacaoContainer();
  // The container dialog, and its change of the current container (the
  // trade-compliance switch `osgt` sets its controls by
  // OSGT_PERMITE_EDITAR_CONTAINER), then the products read again.
  TF_OrdemVendaExportacaoDetalheContainer& DialogoContainer() const;
  void AlteraContainer(bool osgt);
  void b_LiberarExpedicaoClick(vcl::TObject* Sender);
  void b_LiberarFaturamentoClick(vcl::TObject* Sender);
  vcl::TcxGridDBTableView* DTVContainer;
  vcl::TcxGridDBTableView* DTVContainerProduto;
  vcl::TcxCustomGridRecord* RecordContainer = nullptr;
  vcl::TSpeedButton* b_LiberarExpedicao;
  vcl::TSpeedButton* b_LiberarFaturamento;
  vcl::TMenuItem* LiberarDesfazerLiberaodaExpedio1;
  vcl::TMenuItem* LiberarDesfazerLiberaodaFaturamento;
  // Hidden: the shipping button's glyphs for release and undo (Image1,
  // Image2), the invoicing button's (Image3, Image4).
  vcl::TImage* Image1;
  vcl::TImage* Image2;
  vcl::TImage* Image3;
  vcl::TImage* Image4;
  // ---- moving and copying containers ----
  // (U_OrdemVendaExportacaoDetalhe.Containers.cpp) The toolbar's move and
  // copy buttons and their menu items; the dialogs are made in FormCreate
  // (slots kMoverContainer, kCopiarContainer) and shown modally on the
  // current container. What they ask of the order (DetalheDaOrdem).
  void CriaMoverCopiar();
  void CriaDialogosMoverCopiar();
  void b_MoverContainerClick(vcl::TObject* Sender);
  void b_CopiarContainerClick(vcl::TObject* Sender);
  db::TQuery& Containers() override { return *Q_Container; }
  void ReabreInvoices() override { CarregaInvoices(); }
  void ReabreContainers() override { CarregaContainers(); }
  vcl::TSpeedButton* b_MoverContainer;
  vcl::TSpeedButton* b_CopiarContainer;
  vcl::TMenuItem* MoverContainer1;
  vcl::TMenuItem* CopiarContainer1;
  // The grey of cells to be filled and the view's normal content colour.
  vcl::TcxStyle* cxStyleCinza;
  vcl::TcxStyle* cxStyleNormal;

  // The order's pictures, document models and attached documents
  // (U_OrdemVendaExportacaoDetalhe.Documentos.cpp). Pictures and document
  // rows are written as soon as they are posted or deleted; the attached
  // documents through the attached-document dialog's base save and delete.
  std::unique_ptr<db::TQuery> Q_Anexos;
  std::unique_ptr<db::TUpdateSQL> Upd_Anexos;
  std::unique_ptr<db::TDataSource> DS_Anexos;
  std::unique_ptr<db::TQuery> Q_LocalizaAnexo;
  std::unique_ptr<db::TQuery> Q_OrdemVendaDocumento;
  std::unique_ptr<db::TUpdateSQL> Upd_OrdemVendaDocumento;
  std::unique_ptr<db::TDataSource> DS_OrdemVendaDocumento;
  std::unique_ptr<db::TQuery> qryDocsAnexos;
  std::unique_ptr<db::TUpdateSQL> updDocsAnexos;
  std::unique_ptr<db::TDataSource> dsDocsAnexos;
  // Each closes its dataset, binds the order's key and opens it.
  void CarregaAnexos();
  void CarregaDocumentos();
  void CarregaDocsAnexos();
  // A new picture row first saves an order in insert or edit and puts it
  // back into edit.
  void Q_AnexosBeforeInsert(db::TDataSet& DataSet);
  // Chooses the picture of the current row ("Nome Arquivo" button): only
  // .bmp/.jpg/.BMP/.JPG, the name stored without folder, the bytes written
  // after the post; the row is left in edit whatever happens.
  void EscolheAnexo();
  // "Visualizar o Anexo": the current picture read again from the table,
  // written into the attachment folder and opened with the shell.
  void SpeedButton5Click(vcl::TObject* Sender);
  // A model chosen by the search on "Código" (button or F3), and a typed
  // model code.
  void ModeloEscolhido(const rtl::Variant& v);
  void ModeloDigitado();
  // The models of the folders the database user reaches that the order
  // does not list yet, and the values of its params (the user, the order).
  std::string ModelosSQL() const;
  framework::Valores ModelosValores() const;
  // Enabled exactly while the order has document rows.
  void HabilitaImprimeDocumento();
  // The attached documents: new and changed through the dialog (then
  // reloaded), deleted through its base delete, opened from the row as
  // loaded.
  void btnAdicionarDocClick(vcl::TObject* Sender);
  void btnAlterarDocClick(vcl::TObject* Sender);
  void btnExcluirDocClick(vcl::TObject* Sender);
  void AbreDocumentoAnexo();
  // "Inclui Anexo": the grid focused and a picture row appended; "Exclui
  // Anexo": the selected pictures deleted after the confirmation.
  void SpeedButton6Click(vcl::TObject* Sender);
  void SpeedButton7Click(vcl::TObject* Sender);
  // The document list's toolbar and menu: a row appended, the selected rows
  // deleted after the confirmation, the documents dialog opened.
  void B_AdicionaDocumentoClick(vcl::TObject* Sender);
  void B_ExcluiDocumentoClick(vcl::TObject* Sender);
  void B_ImprimeDocumentoClick(vcl::TObject* Sender);
  // The grids of the three parts, made in CriaDocumentos.
  void CriaGradeAnexos();
  void CriaGradeDocumentos();
  void CriaGradeDocsAnexos();
  vcl::TGroupBox* gbAnexos;
  vcl::TPanel* pnlAnexos;
  vcl::TcxGrid* cxGridAnexos;
  vcl::TcxGridDBTableView* DTVAnexos;
  vcl::TSpeedButton* SpeedButton5;
  vcl::TSpeedButton* SpeedButton6;
  vcl::TSpeedButton* SpeedButton7;
  vcl::TPanel* pnlDocumento;
  vcl::TcxGrid* cxGridDocumento;
  vcl::TcxGridDBTableView* DTVDocumento;
  vcl::TPopupMenu* pmDocumento;
  vcl::TMenuItem* AdicionaDocumento1;
  vcl::TMenuItem* ExcluiDocumento1;
  vcl::TMenuItem* ImprimeDocumento1;
  vcl::TSpeedButton* B_AdicionaDocumento;
  vcl::TSpeedButton* B_ExcluiDocumento;
  vcl::TSpeedButton* B_ImprimeDocumento;
  vcl::TPanel* pnlDocsAnexos;
  vcl::TcxGrid* cxGridDocsAnexos;
  vcl::TcxGridDBTableView* DTVDocsAnexos;
  vcl::TSpeedButton* btnAdicionarDoc;
  vcl::TSpeedButton* btnAlterarDoc;
  vcl::TSpeedButton* btnExcluirDoc;
  vcl::TOpenDialog* OpenDialogAnexo;

  // The counter-marks of the order (U_OrdemVendaExportacaoDetalhe.ContraMarca.cpp).
  // Q_ContraMarca (id_ordem_venda): one row per counter-mark item, the
  // counter-marks without items included, with the product, unit type,
  // boxes and weight of the item; upd_ContraMarca writes the counter-mark's
  // own five columns. The counter-mark dialog edits its current row.
  std::unique_ptr<db::TQuery> Q_ContraMarca;
  std::unique_ptr<db::TUpdateSQL> upd_ContraMarca;
  std::unique_ptr<db::TDataSource> dsContraMarca;
  // Reopens Q_ContraMarca for the order with every group expanded.
  void CarregaContraMarca();
  // New and changed counter-marks through the dialog (the order row posted
  // and edited again, its products loaded first); the delete through the
  // dialog's base delete. An order with produced labels refuses all three.
  void AddContraMarcaClick(vcl::TObject* Sender);
  void AltContraMarcaClick(vcl::TObject* Sender);
  void ExclContraMarcaClick(vcl::TObject* Sender);
  // Refuses (error box, abort) when labels of the order were produced.
  void VerificaItensProduzidos(const char* mensagem);
  // A new counter-mark: its key and the market's maxima of the order.
  void Q_ContraMarcaAfterInsert(db::TDataSet& DataSet);
  // The dialog's items checked against the order items, the production
  // planned and the counter-mark's maxima; disabled items leave the list.
  void Q_ContraMarcaBeforePost(db::TDataSet& DataSet);
  // Writes the counter-mark, then its items, in the save's transaction.
  void Q_ContraMarcaAfterPost(db::TDataSet& DataSet);
  vcl::TSpeedButton* AddContraMarca;
  vcl::TSpeedButton* AltContraMarca;
  vcl::TSpeedButton* ExclContraMarca;
  vcl::TcxGrid* cxGridContraMarca;
  vcl::TcxGridDBBandedTableView* grdContraMarca;
  // The datasets, the tab's buttons and grid (built with the form).
  void CriaContraMarca();

  // Order printing (U_OrdemVendaExportacaoDetalheImpressao.cpp). Q_Relatorio
  // (ID_ORDEM_VENDA): one row per order item with everything the sales
  // contract prints; pipeline ppDBEPrincipal ("DBEPrincipal") on
  // ds_Relatorio. RB_Relatorio is layout A (compiled-in definition),
  // ppRep_LayoutB layout B made from it; both are made (their definition
  // read) by Relatorios, the first time a print needs them, and are nullptr
  // until then. "&Imprimir" writes a pending change of the order, then
  // shows the print chooser.
  std::unique_ptr<db::TQuery> Q_Relatorio;
  std::unique_ptr<db::TDataSource> ds_Relatorio;
  report::TPipelineList PipelinesRelatorio;
  report::TDBPipeline* ppDBEPrincipal = nullptr;
  report::TReportComponent* RB_Relatorio = nullptr;
  report::TReportComponent* ppRep_LayoutB = nullptr;
  vcl::TSpeedButton* B_Imprimir = nullptr;
  void CriaImpressao();
  void Relatorios();
  void B_ImprimirClick(vcl::TObject* Sender);
  void RB_RelatorioBeforePrint();
  void ppRep_LayoutBBeforePrint();
  void ppHeaderBand1BeforePrint();
  void ppHeaderBand3BeforePrint();

  // The order's money on the financial tab
  // (U_OrdemVendaExportacaoDetalhe.ResumoFinanceiro.cpp). Q_ContratoCambio
  // (id_ordem_Venda): the exchange-contract movements of the order's
  // invoices; Q_ResumoFinanceiro (id_ordem_venda): one row of planned and
  // received figures. CarregaFinanceiro loads both and the two balance
  // labels ("Total Vinculado", "Saldo": the invoices' sale-currency total
  // less the linked total).
  std::unique_ptr<db::TQuery> Q_ContratoCambio;
  std::unique_ptr<db::TDataSource> DS_ContratoCambio;
  std::unique_ptr<db::TQuery> Q_ResumoFinanceiro;
  std::unique_ptr<db::TDataSource> DS_ResumoFinanceiro;
  vcl::TcxGrid* cxGridContratoCambio = nullptr;
  vcl::TcxGridDBTableView* DTV_ContratoCambio = nullptr;
  vcl::TLabel* lblTotalVinculado = nullptr;
  vcl::TLabel* lblSaldo = nullptr;
  vcl::TGroupBox* gbResumoFinanceiro = nullptr;
  void CriaResumoFinanceiro();
  void CarregaFinanceiro();
  void AbreResumoFinanceiro();
  // The sum of the invoices' VALOR_MOEDA_VENDA; 0 when it cannot be read.
  double SomaValorInvoices();

  // The payment orders of the order (U_OrdemVendaExportacaoDetalhe.OrdensPagamento.cpp).
  // Q_OrdensPagamento (id_ordem_venda): each payment order linked by an item
  // or a movement, once; qryResumoFinanceiroHistorico: the order's
  // movements by history; qryMovimentacaoFinanceira, qryOPInvoice and
  // qryInvoiceContrato: the movements, items and item contracts of the
  // current payment order, reloaded when another one is chosen.
  std::unique_ptr<db::TQuery> Q_OrdensPagamento, qryResumoFinanceiroHistorico,
      qryMovimentacaoFinanceira, qryOPInvoice, qryInvoiceContrato;
  std::unique_ptr<db::TDataSource> DS_OrdensPagamento, dsResumoFinanceiroHistorico,
      dsMovimentacaoFinanceira, dsOPInvoice, dsInvoiceContrato;
  vcl::TcxGridDBTableView* grdOrdemPagamento = nullptr;
  vcl::TcxGridDBTableView* grdResumoHistorico = nullptr;
  vcl::TcxGridDBTableView* grdMovimentacaoFinanceira = nullptr;
  vcl::TcxGridDBTableView* grdInvoiceDBTableView1 = nullptr;
  vcl::TcxGridDBTableView* grdInvoiceContrato = nullptr;
  vcl::TcxCustomGridRecord* RecordInvoiceOP = nullptr;
  vcl::TPanel* pnlResumoFinanceiroOP = nullptr;
  void CriaOrdensPagamento();
  // The list, its current order's details and the summary captions with
  // its CIFRA.
  void CarregaOrdensPagamento();
  void CarregaDetalhesOrdemPagamento();
  // The account column and the summary panel follow the company's
  // payment-order financial control.
  void ControlesFinanceiroOrdemPagamento();
  void AbreResumoHistorico();

  std::string numeroProformaOld;
  // The proforma whose producing companies the next save writes (null:
  // none waits); set when a proforma is linked, emptied when the order is
  // shown.
  rtl::Variant empresasProducaoProforma;
  int empresaMatriz = 0;
  bool obrigaInformarProforma = false;
  bool vUtilizaAprovacaoWorkflow = false;
  bool vUtilizaProcessoAceiteWEB = false;
  bool abriuProdutosInvoice = false;
  bool abriuProducao = false;
  bool abriuInvoice = false;
  bool abriuFinanceiro = false;
  bool abriuRemessaArmazem = false;
  bool abriuDocumentos = false;
  bool abriuDocsAnexos = false;
  bool vAtivaControleFinanceiroNaOrdemPagamento = false;
  std::string TempDir;
  // The attachment folder: TempDir + "NAVIR/".
  std::string PastaAnexos;

  // The child dialogs of the form, created with it and released with it,
  // in their order of creation: invoice, container, discount, move
  // container, copy container, product, complement, document attachment,
  // item copy and counter-mark. A member is empty until its dialog exists.
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheInvoice> dlgInvoice;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheContainer> dlgContainer;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheDesconto> dlgDesconto;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheMoverContainer> dlgMoverContainer;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheCopiarContainer> dlgCopiarContainer;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheProduto> dlgProduto;
  vcl::ComponentRef<TF_OrdemVendaExportacaoComplemento> dlgComplemento;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheDocsAnexos> dlgDocsAnexos;
  vcl::ComponentRef<TF_OrdemVendaExportacaoCopia> dlgCopia;
  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalheContraMarca> dlgContraMarca;

  vcl::TPanel* Panel1;
  vcl::TDBText* dtEmpresa;
  vcl::TDBText* dtOrdemVenda;
  vcl::TDBText* dtUsuario;
  vcl::TDBEdit* DBEdit1;
  vcl::TcxDBRadioGroup* rgCategoria;
  vcl::TPanel* pnlTipo;
  vcl::TcxDBRadioGroup* rdgTipo;
  vcl::TPageControl* PageControl1;
  vcl::TTabSheet* TabDados;
  vcl::TTabSheet* TabProdutos;
  vcl::TTabSheet* tbContraMarca;
  vcl::TTabSheet* TabLinhaProducao;
  vcl::TTabSheet* tabOrdemCompra;
  vcl::TTabSheet* TabInvoices;
  vcl::TTabSheet* TabFinanceiro;
  vcl::TTabSheet* TabDocumento;
  vcl::TTabSheet* TabDocsAnexos;
  vcl::TTabSheet* tabOrdensPagamento;
  vcl::TPageControl* PageControl2;
  vcl::TTabSheet* tabNegociacao;
  vcl::TTabSheet* tabCondicao;
  vcl::TTabSheet* tabDadosBancarios;
  vcl::TTabSheet* tabExigencias;
  vcl::TDBEdit* DBEdit2;
  vcl::TDBEdit* DBEdit3;
  vcl::TDBEdit* DBEdit4;
  vcl::TDBEdit* DBEdit5;
  vcl::TDBEdit* DBEdit6;
  vcl::TDBEdit* DBEdit8;
  vcl::TDBEdit* DBEdit9;
  vcl::TDBEdit* DBEdit10;
  vcl::TDBEdit* DBEdit11;
  vcl::TDBEdit* DBEdit12;
  vcl::TDBEdit* DBEdit13;
  vcl::TDBEdit* DBEdit14;
  vcl::TDBEdit* DBEdit15;
  vcl::TDBEdit* DBEdit16;
  vcl::TDBEdit* dbedtDestinoAbate;
  vcl::TDBEdit* edtIdioma;
  vcl::TDBEdit* dbeComprador;
  vcl::TDBEdit* dbeMarca;
  vcl::TDBEdit* edtPortoDestino;
  vcl::TcxDBRadioGroup* VexlorDBRadioGroup1;
  vcl::TcxDBRadioGroup* VexlorDBRadioGroup2;
  vcl::TcxDBRadioGroup* rgPrePagamento;
  vcl::TGroupBox* GroupBoxComissao;
  vcl::TDBMemo* DBMemo1;
  vcl::TDBMemo* DBMemo3;
  vcl::TDBMemo* DBMemo7;
  vcl::TcxDBSpinEdit* edtShipAnoInicial;
  vcl::TcxDBSpinEdit* edtShipSemanaFinal;
  vcl::TDBLookupComboBox* cmbShipSemanaInicial;
  vcl::TDBLookupComboBox* cmbShipSemanaFinal;
  vcl::TcxDBCheckBox* cbExigencia;
  vcl::TSpeedButton* b_cliente;
  vcl::TSpeedButton* b_consignatario;
  vcl::TSpeedButton* b_notificado;
  vcl::TSpeedButton* b_despachante;
  vcl::TSpeedButton* b_agente;
  vcl::TSpeedButton* b_Comprador;
  vcl::TSpeedButton* b_pais;
  vcl::TSpeedButton* b_incoterms;
  vcl::TSpeedButton* b_FormaPagamento;
  vcl::TSpeedButton* b_moeda;
  vcl::TSpeedButton* b_banco;
  vcl::TSpeedButton* btnDestinoAbate;
  vcl::TSpeedButton* btnIdioma;
  vcl::TSpeedButton* btnPortoDestino;
  vcl::TSpeedButton* btnBancoCliente;
  vcl::TDBEdit* edtProforma;
  vcl::TSpeedButton* btnProforma;

  // The trade-compliance queue (U_OrdemVendaExportacaoDetalhe.Integracao.cpp).
  // Q_Integracao_OSGT: the order's latest queue row (chave, codigo_empresa;
  // the list sets them before it opens an existing order), its codes in TIPO
  // and STATUS and their texts in TIPO_TRANSACAO and STATUS_INTEGRACAO;
  // upd_Integracao_OSGT inserts, and deletes by key; a posted row is written
  // at once. Q_VerificaIntegracaoFila: a pending update of an order (chave).
  std::unique_ptr<db::TQuery> Q_Integracao_OSGT;
  std::unique_ptr<db::TUpdateSQL> upd_Integracao_OSGT;
  std::unique_ptr<db::TDataSource> DS_Integracao_OSGT;
  std::unique_ptr<db::TQuery> Q_VerificaIntegracaoFila;
  std::unique_ptr<db::TQuery> Q_TipoExportacao;
  std::unique_ptr<db::TDataSource> DS_TipoExportacao;
  vcl::TSpeedButton* B_Integrar_OSGT;
  vcl::TLabel* lbIntegracao;
  vcl::TLabel* lbOperacao;
  vcl::TLabel* lbTipoExportacao;
  vcl::TDBText* dbIntegracao;
  vcl::TDBText* dbOperacao;
  vcl::TDBLookupComboBox* dbTipoExportacao;
  // Saves the order, puts it back in edit and queues its inclusion; without
  // an export type only says so.
  void B_Integrar_OSGTClick(vcl::TObject* Sender);
  // The status text's colour: navy pending, green done, red error.
  void Q_Integracao_OSGTAfterOpen(db::TDataSet& DataSet);
  // A new queue row of the order: key, company, now in whole seconds, the
  // database user, 'I' and 'P'; an error shows its text and aborts.
  void Q_Integracao_OSGTAfterInsert(db::TDataSet& DataSet);
  // Writes the row at once and reads the order's latest row back.
  void Q_Integracao_OSGTAfterPost(db::TDataSet& DataSet);
  // Closes the queue dataset, binds the order key and company and opens it.
  void AbreIntegracao(const rtl::Variant& Chave, const rtl::Variant& CodigoEmpresa);
  // No update of the order is pending in the queue (any company).
  bool SemAtualizacaoPendente(const rtl::Variant& IdOrdemVenda);

  // Labels of the order and shipping conclusion
  // (U_OrdemVendaExportacaoDetalhe.Etiquetas.cpp). Q_EtqOv (id_ordem_venda):
  // the order's labelled boxes in stock, by production line and production
  // date, with the user's marks in SELECIONADO; cached, its update object
  // writes nothing. The labels panel fills the production tab below what
  // the tab shows above it.
  std::unique_ptr<db::TQuery> Q_EtqOv;
  std::unique_ptr<db::TUpdateSQL> Upd_EtqOv;
  std::unique_ptr<db::TDataSource> DS_EtqOv;
  // Reopens Q_EtqOv for the order while the production tab is visible.
  void AbreEtiquetasOrdem();
  // Marks, unmarks or inverts the boxes of the current row's line.
  enum class MarcaEtiqueta { Marcar, Desmarcar, Inverter };
  void MarcaLinhaProducao(MarcaEtiqueta marca);
  void b_SelecionarTodosEtqOVClick(vcl::TObject* Sender);
  void b_DesmarcarTodosEtqOvClick(vcl::TObject* Sender);
  void b_InverterSelecaoEtqOVClick(vcl::TObject* Sender);
  // The transfer dialog on these boxes.
  void btnTransfEtqOVClick(vcl::TObject* Sender);
  // Concludes the order's shipping, or undoes the conclusion.
  void SpeedButton15Click(vcl::TObject* Sender);
  // The conclusion button's caption from the order's FECHAMENTO.
  void AjustaEncerramentoExpedicao();
  vcl::TPanel* pnlEtiquetas;
  vcl::TPanel* pnlBotoesEtiquetas;
  vcl::TcxGrid* cxGrdEtiquetas;
  vcl::TcxGridDBTableView* DbtvEtiquetas;
  vcl::TSpeedButton* b_SelecionarTodosEtqOV;
  vcl::TSpeedButton* b_DesmarcarTodosEtqOv;
  vcl::TSpeedButton* b_InverterSelecaoEtqOV;
  vcl::TSpeedButton* btnTransfEtqOV;
  vcl::TSpeedButton* SpeedButton15;
  vcl::TDBText* dtFechamento;

  // Purchase orders of the order and its producing companies
  // (U_OrdemVendaExportacaoDetalhe.Compras.cpp). Q_OrdemCompra
  // (id_ordem_venda): the purchase orders the order holds, newest first,
  // read-only. Q_OrdemLinhaOP (id_ordem_venda): one row per company with
  // an active production line, LIBERADO 1 when the order's link row exists;
  // cached, its update object writes nothing: each posted row writes its
  // link row at once.
  std::unique_ptr<db::TQuery> Q_OrdemCompra;
  std::unique_ptr<db::TDataSource> DS_OrdemCompra;
  std::unique_ptr<db::TQuery> Q_OrdemLinhaOP;
  std::unique_ptr<db::TUpdateSQL> Upd_OrdemLinhaOP;
  std::unique_ptr<db::TDataSource> DS_OrdemLinhaOP;
  void CriaCompras();
  // Reopens Q_OrdemCompra for the order.
  void AbreOrdensCompra();
  // Reopens Q_OrdemLinhaOP for the order.
  void AbreLinhasProducao();
  // The edit button's visibility from INFORMAR_ORDEM_COMPRA, the company
  // grid's from DISTRIBUI_PRODUCAO_ENCOMENDADA.
  void AjustaComprasProducao();
  // Posts a pending change of Q_OrdemLinhaOP.
  void PostaLinhasProducao();
  void b_IncluirOrdemCompraClick(vcl::TObject* Sender);
  void B_ExcluirOrdemCompraClick(vcl::TObject* Sender);
  void b_AlteraOrdemCompraClick(vcl::TObject* Sender);
  // What Q_OrdemLinhaOP's post writes: the link row of a ticked company, or
  // the removal of a cleared one's link (and, when the user agrees, of its
  // distribution).
  void Q_OrdemLinhaOPBeforePost(db::TDataSet& DataSet);
  vcl::TPanel* pnlOrdemCompra;
  vcl::TSpeedButton* b_IncluirOrdemCompra;
  vcl::TSpeedButton* B_ExcluirOrdemCompra;
  vcl::TSpeedButton* b_AlteraOrdemCompra;
  vcl::TcxGrid* cxgOrdemCompra;
  vcl::TcxGridDBTableView* cxgOrdemCompraDBTV;
  vcl::TcxGrid* cxGrdProducao;
  vcl::TcxGridDBTableView* cxGrdProducaoDBTV;

  // Address complements, bank observations, requirements and item copy
  // (U_OrdemVendaExportacaoDetalhe.Observacoes.cpp). The address buttons
  // show the complement form with one box; the observation buttons fill
  // their memo from a search (a cancelled one changes nothing);
  // btnAddObservacaoExigencia opens the requirement catalogue; btnCopiar
  // shows the item copy dialog and reloads the items.
  void CriaObservacoes();
  void CriaDialogosObservacoes();
  void SpeedButton9Click(vcl::TObject* Sender);
  void SpeedButton10Click(vcl::TObject* Sender);
  void SpeedButton11Click(vcl::TObject* Sender);
  void btnAddObservacaoExigenciaClick(vcl::TObject* Sender);
  void btnCopiarClick(vcl::TObject* Sender);
  vcl::TSpeedButton* SpeedButton9;
  vcl::TSpeedButton* SpeedButton10;
  vcl::TSpeedButton* SpeedButton11;
  vcl::TSpeedButton* SpeedButton13;
  vcl::TSpeedButton* SpeedButton14;
  vcl::TSpeedButton* btnObservacaoExigencia;
  vcl::TSpeedButton* btnAddObservacaoExigencia;
  vcl::TDBMemo* DBMemo2;
  vcl::TDBMemo* DBMemo4;
  vcl::TDBMemo* memObservacaoExigencia;

 private:
  // The build steps: the top panel with the company, order and user texts
  // and the category and type groups; the tabs, sub-tabs and boxes the
  // data controls sit in; the data controls of the description.
  void CriaCabecalho();
  void CriaAbas();
  void CriaControles();
  // The header's search buttons, their F3 and the exits of their edits.
  void CriaPesquisas();
  // The proforma edit, its button and importer text, and the proforma's
  // datasets.
  void CriaProforma();
  // The proforma rules of the company's parameters and the category;
  // `limpa`: an order being edited that takes no proforma loses its own.
  void RegrasProforma(bool limpa = true);
  // The export parameters of `empresa` (and of its head office when it is a
  // branch), then the proforma rules.
  void CarregaParametros(const rtl::Variant& empresa, bool limpa = true);
  // The category's tabs shown or hidden (ConfiguraAbasCategoria's first step).
  void MostraAbasCategoria();
  // Whether the loaded parameters have the purchase orders informed.
  bool InformaOrdemCompra() const;
  db::TField& F(const char* nome) const;
  bool Inserindo() const;
  // Closes `q`, binds the order's key (and, for the invoices, the
  // parameter) and opens it.
  void CarregaInvoices();
  // The invoice dataset, its update object and the invoices tab's toolbar.
  void CriaInvoices();
  // The container and container-product datasets, their grid levels under
  // the invoices, the release buttons and the container dialog, in these
  // build steps.
  void CriaContainers();
  void CriaDadosContainers();
  void CriaGradeContainers();
  void CriaGradeProdutosContainer();
  void CriaLiberacao();
  // The discount dataset, its grid and buttons; its loading for the order.
  void CriaDescontos();
  // The item datasets, the products tab's grid, buttons and menu.
  void CriaProdutos();
  void CarregaDescontos();
  // The datasets of the pictures, document rows and attached documents,
  // the tabs' buttons and the attached-document dialog.
  void CriaDocumentos();

  // The queue's datasets and controls; its reopening on show (with the
  // parameters as they are); the controls that follow the company's
  // integration; the update row a save queues for an order whose latest
  // queue row is done and with no update pending; a queue row of
  // transaction `Tipo` inserted and posted.
  void CriaIntegracao();
  void ReabreIntegracao();
  void ControlesIntegracao();
  void FilaAtualizacao();
  void NovaLinhaIntegracao(const char* Tipo);

  // The labels' dataset, grid and buttons, and the conclusion button.
  void CriaEtiquetas();

  // The header's code-field lookups (CriaPesquisas).
  framework::Buscas buscas_;
};

// The detail form of the list created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_OrdemVendaExportacaoDetalhe> F_OrdemVendaExportacaoDetalhe;

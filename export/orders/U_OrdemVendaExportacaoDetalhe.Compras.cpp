// The purchase orders of the order and its producing companies. The
// "Ordem Compra" tab lists the purchase orders the order holds; by the
// company's INFORMAR_ORDEM_COMPRA its buttons either run the direct
// purchase-order forms on them (new, change, delete) or link and unlink
// existing purchase orders. The "Produção" tab's company grid, above the
// labels, releases the group's companies with an active production line to
// produce for the order: each posted row writes or removes its link row at
// once.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <memory>
#include <string>
#include <vector>

#include "U_DataModule_Library.h"
#include "U_NAVIR.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemVendaExportacao.h"
#include "U_PesquisaGlobal5.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"

using C = framework::TipoCelula;

namespace {

namespace texto {
const char* const kIncluir = "Incluir Ordem Compra";
const char* const kExcluir = "Exclui Ordem Compra";
const char* const kAlterar = "Altera Ordem Compra";
const char* const kConfirmacao = ".:: Confirmação ::.";
const char* const kInserirLinha = "Problemas ao inserir a Linha!";
const char* const kEliminarEmpresa = "Problemas ao eliminar a Empresa!";
std::string Distribuicao(const std::string& razao_social) {
  return "Existe Distribuição feita para a Empresa \"" + razao_social +
         "\"!\rDeseja desmarcá-la e excluir os itens distribuídos relativos a esta Empresa?";
}
}  // namespace texto

using ordem::Consulta;
using ordem::EmEdicao;

// Each money field goes through this mask: digits are grouped in threads of three and two decimals
// are kept, so 1234567.5 shows as 1,234,567.50 and 0 as 0.00, with the separators of the locale in
// use.
const char* const kFormatoValor = "###,###,##0.00";

// V.* also brings CODIGO_EMPRESA, which no grid column shows but the delete handler reads from the
// current row to unlink it. Newest year first, then highest number.
const char* const kOrdensCompraSQL =
    "SELECT /*PROG #7313*/ V.*,\n"
    "       V.CODIGO_EMPRESA || ' - ' || V.RAZAO_SOCIAL_EMPRESA DESCRICAO_EMPRESA,\n"
    "       '(' || V.CIFRA || ') ' || V.DESCRICAO_MOEDA DESCRICAO_MOEDA_CIFRA\n"
    "  FROM NAVIR_MAT.V_ORDEM_COMPRA_DIRETA V\n"
    " WHERE V.ID_ORDEM_VENDA = :id_ordem_venda\n"
    " ORDER BY V.ANO_ORDEM_COMPRA DESC, V.NUMERO_ORDEM_COMPRA DESC";

// One row per company with an active line, linked to this order or not. Both OL conditions carry
// the outer join mark; without it on ID_ORDEM_VENDA the companies not yet released would drop out.
// For those the OL columns are null and DECODE gives LIBERADO 0; a linked company gives 1. EMPRESA
// comes from E and is filled in both cases, CODIGO_EMPRESA comes from OL and is not.
const char* const kLinhasProducaoSQL =
    "SELECT /*PROG #7313*/ OL.ID_ORDEM_VENDA_LINHA_PRODUCAO, OL.ID_ORDEM_VENDA,\n"
    "       OL.CODIGO_EMPRESA, E.CODIGO_EMPRESA EMPRESA, E.RAZAO_SOCIAL, E.SIF,\n"
    "       DECODE(OL.ID_ORDEM_VENDA_LINHA_PRODUCAO, NULL, 0, 1) LIBERADO\n"
    "  FROM NAVIR_FIS.EMPRESA E, NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO OL\n"
    " WHERE EXISTS (SELECT 1 FROM NAVIR_PCP.LINHA_PRODUCAO L\n"
    "                WHERE L.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND L.ATIVA = 1)\n"
    "   AND OL.CODIGO_EMPRESA(+) = E.CODIGO_EMPRESA\n"
    "   AND OL.ID_ORDEM_VENDA(+) = :id_ordem_venda\n"
    " ORDER BY E.CODIGO_EMPRESA";

// The purchase orders no export order holds, of any company; the supplier's
// city and state through its postal code.
const char* const kPesquisaCompraSQL =
    "SELECT /*PROG #7313*/ OC.ANO_ORDEM_COMPRA \"Ano\", OC.NUMERO_ORDEM_COMPRA \"Número O.C\",\n"
    "       OC.DATA_EMISSAO \"Data Emissão\", OC.CODIGO_FORNECEDOR \"Fornecedor\",\n"
    "       F.RAZAO_SOCIAL \"Razão Social\", CI.NOME \"Cidade\", CI.UF \"UF\",\n"
    "       OC.PREVISAO_ENTREGA \"Data Entrega\", OC.VALOR_TOTAL \"Valor Total\",\n"
    "       OC.NUMERO_ORDEM \"Número Ordem\"\n"
    "  FROM NAVIR_MAT.ORDEM_COMPRA OC, NAVIR_MAT.FORNECEDOR F, NAVIR_FIN.CEP CE,\n"
    "       NAVIR_FIN.CIDADE CI\n"
    " WHERE OC.ID_ORDEM_VENDA IS NULL\n"
    "   AND F.CODIGO_FORNECEDOR(+) = OC.CODIGO_FORNECEDOR\n"
    "   AND CE.CEP(+) = F.CEP\n"
    "   AND CI.CODIGO_CIDADE(+) = CE.CODIGO_CIDADE\n"
    " ORDER BY OC.DATA_EMISSAO DESC";

// Linking takes only the rows of the number no order holds yet; unlinking
// frees only the purchase order's own row while this order holds it.
const char* const kVinculaSQL =
    "UPDATE /*PROG #7313*/ NAVIR_MAT.ORDEM_COMPRA SET ID_ORDEM_VENDA = :id_ordem_venda\n"
    " WHERE NUMERO_ORDEM = :numero_ordem AND ID_ORDEM_VENDA IS NULL";
const char* const kDesvinculaSQL =
    "UPDATE /*PROG #7313*/ NAVIR_MAT.ORDEM_COMPRA SET ID_ORDEM_VENDA = NULL\n"
    " WHERE ANO_ORDEM_COMPRA = :ano_ordem_compra\n"
    "   AND NUMERO_ORDEM_COMPRA = :numero_ordem_compra\n"
    "   AND CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND ID_ORDEM_VENDA = :id_ordem_venda";

// Null counts as "not 1", so a parameter without a value takes the same branch as 0 wherever this
// test is used.
bool Um(const rtl::Variant& v) { return !v.IsNull() && v.AsDouble() == 1; }

// A statement on the library's connection with its params, run at once.
void Executa(const char* sql, std::initializer_list<std::pair<const char*, rtl::Variant>> valores) {
  // The text goes in before the values, because the parameters exist only once the statement has
  // been parsed. An error from the database passes to the caller, which adds its own message or
  // lets it through.
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(sql);
  for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
  q.ExecSQL();
}

}  // namespace

// Builds the queries, buttons and grids of both tabs but opens no query; AbreOrdensCompra and
// AbreLinhasProducao do that with the order's id. The two tabs, PopupMenu4 and cxGrdEtiquetas must
// exist before the call, since they are used here directly.
void TF_OrdemVendaExportacaoDetalhe::CriaCompras() {
  Q_OrdemCompra = Consulta("Q_OrdemCompra", kOrdensCompraSQL);
  // The formats are set after each opening because the fields are there only while the query is
  // open, and the query is closed and reopened after the purchase-order buttons run.
  Q_OrdemCompra->AfterOpen = [](db::TDataSet& ds) {
    for (const char* campo : {"FRETE", "VALOR_TOTAL", "ACRESCIMOS", "DESCONTO", "DESCONTO2"}) {
      ds.FieldByName(campo).SetDisplayFormat(kFormatoValor);
    }
  };
  DS_OrdemCompra = std::make_unique<db::TDataSource>();
  DS_OrdemCompra->SetDataSet(Q_OrdemCompra.get());

  pnlOrdemCompra = vcl::Create<vcl::TPanel>(*this, "pnlOrdemCompra");
  pnlOrdemCompra->SetParent(tabOrdemCompra);
  pnlOrdemCompra->SetAlign(vcl::TAlign::alTop);
  auto botao = [this](const char* nome, const char* dica,
                      void (TF_OrdemVendaExportacaoDetalhe::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(pnlOrdemCompra);
    b->SetHint(dica);
    b->SetShowHint(true);
    // The handler pointer is captured by value: the parameter of the outer lambda is gone by the
    // time the button is clicked.
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  b_IncluirOrdemCompra = botao("b_IncluirOrdemCompra", texto::kIncluir,
                               &TF_OrdemVendaExportacaoDetalhe::b_IncluirOrdemCompraClick);
  B_ExcluirOrdemCompra = botao("B_ExcluirOrdemCompra", texto::kExcluir,
                               &TF_OrdemVendaExportacaoDetalhe::B_ExcluirOrdemCompraClick);
  b_AlteraOrdemCompra = botao("b_AlteraOrdemCompra", texto::kAlterar,
                              &TF_OrdemVendaExportacaoDetalhe::b_AlteraOrdemCompraClick);

  // The grid only shows: adding, changing and deleting go through the buttons. Its key is the same
  // year and number pair that OperaCompra uses to find the record in the direct list.
  const framework::Grades compras =
      framework::CriaGrades(*this, {{.grade = "cxgOrdemCompra",
                                     .lugar = tabOrdemCompra->Name().c_str(),
                                     .nome = "cxgOrdemCompraDBTV",
                                     .fonte = DS_OrdemCompra.get(),
                                     .chave = "ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA",
                                     .colunas = {{"ANO_ORDEM_COMPRA", "Ano"},
                                                 {"NUMERO_ORDEM_COMPRA", "Número"},
                                                 {"NUMERO_ORDEM", "Documento"},
                                                 {"REDESPACHO", "Redespacho", C::Check},
                                                 {"DATA_EMISSAO", "Emissão"},
                                                 {"USUARIO_CRIACAO", "Usuário"},
                                                 {"SITUACAO_COMPRA", "Situação"},
                                                 {"PREVISAO_ENTREGA", "Previsão Entrega"},
                                                 {"LOCAL_ENTREGA", "Local Entrega"},
                                                 {"FRETE", "Frete"},
                                                 {"VALOR_TOTAL", "Valor Total"}},
                                     .edita = false,
                                     .insere = false,
                                     .exclui = false,
                                     .rodape = true}});
  compras.Liga(cxgOrdemCompra, "cxgOrdemCompra");
  compras.Liga(cxgOrdemCompraDBTV, "cxgOrdemCompraDBTV");
  LigaTeclas(*cxgOrdemCompraDBTV);
  // A double click edits while the edit button is enabled, shown or not.
  cxgOrdemCompraDBTV->OnCellDblClick = [this](auto&&...) {
    if (b_AlteraOrdemCompra->Enabled()) b_AlteraOrdemCompraClick(b_AlteraOrdemCompra);
  };

  Q_OrdemLinhaOP = Consulta("Q_OrdemLinhaOP", kLinhasProducaoSQL);
  // With cached updates a Post changes only the row in memory. The link table is written by the
  // BeforePost handler with its own statements.
  Q_OrdemLinhaOP->SetCachedUpdates(true);
  // The rows stay in the cache: a query over a join edits only with an
  // update object, and this one has no statements.
  Upd_OrdemLinhaOP = std::make_unique<db::TUpdateSQL>();
  Upd_OrdemLinhaOP->SetName("Upd_OrdemLinhaOP");
  Q_OrdemLinhaOP->SetUpdateObject(Upd_OrdemLinhaOP.get());
  // The work hangs on BeforePost rather than AfterPost so that an exception or an Abort can still
  // stop the Post and leave the row in edit.
  Q_OrdemLinhaOP->BeforePost = [this](db::TDataSet& ds) { Q_OrdemLinhaOPBeforePost(ds); };
  DS_OrdemLinhaOP = std::make_unique<db::TDataSource>();
  DS_OrdemLinhaOP->SetDataSet(Q_OrdemLinhaOP.get());
  // LIBERADO is the one column the user may change. The key is EMPRESA because the link's own id
  // is null for each company not released yet and could not tell those rows apart.
  const framework::Grades producao = framework::CriaGrades(
      *this,
      {{.grade = "cxGrdProducao",
        .lugar = TabLinhaProducao->Name().c_str(),
        .nome = "cxGrdProducaoDBTV",
        .fonte = DS_OrdemLinhaOP.get(),
        .chave = "EMPRESA",
        .colunas = {{.campo = "EMPRESA", .legenda = "Empresa", .edita = false},
                    {.campo = "RAZAO_SOCIAL", .legenda = "Razão Social", .edita = false},
                    {.campo = "SIF", .legenda = "SIF", .edita = false},
                    {.campo = "LIBERADO", .legenda = "Liberado", .tipo = C::Check, .posta = true}},
        .insere = false,
        .exclui = false,
        .rodape = true}});
  producao.Liga(cxGrdProducao, "cxGrdProducao");
  producao.Liga(cxGrdProducaoDBTV, "cxGrdProducaoDBTV");
  cxGrdProducao->SetPopupMenu(PopupMenu4);
  LigaTeclas(*cxGrdProducaoDBTV);
  // This grid sits on top of the labels panel.
  cxGrdProducao->SetAlign(vcl::TAlign::alTop);
  cxGrdProducaoDBTV->OnCellDblClick = [this](auto&&...) {
    if (SpeedButton8->Enabled()) SpeedButton8->Click();
  };
  // Leaving either grid of the tab posts a pending release.
  cxGrdProducao->OnExit = [this](vcl::TObject*) { PostaLinhasProducao(); };
  cxGrdEtiquetas->OnExit = [this](vcl::TObject*) { PostaLinhasProducao(); };
}

// The new parameter value takes effect only on a fresh opening, hence the Close first. The button
// handlers call this through a destructor, so the grid is reloaded however they end.
void TF_OrdemVendaExportacaoDetalhe::AbreOrdensCompra() {
  Q_OrdemCompra->Close();
  Q_OrdemCompra->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_OrdemCompra->Open();
}

// With an order id that matches no link row, null included, the outer join still returns the
// companies, all with LIBERADO 0. Closing drops a row still in edit, so a pending release has to
// be posted beforehand with PostaLinhasProducao.
void TF_OrdemVendaExportacaoDetalhe::AbreLinhasProducao() {
  Q_OrdemLinhaOP->Close();
  Q_OrdemLinhaOP->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_OrdemLinhaOP->Open();
}

void TF_OrdemVendaExportacaoDetalhe::AjustaComprasProducao() {
  const rtl::Variant informar = ParametroExp("INFORMAR_ORDEM_COMPRA");
  // The edit button shows only for an explicit 0: null hides it and so does 1. This sets
  // visibility alone; the double click on the grid looks at Enabled.
  b_AlteraOrdemCompra->SetVisible(!informar.IsNull() && informar.AsDouble() == 0);
  cxGrdProducao->SetVisible(Um(ParametroExp("DISTRIBUI_PRODUCAO_ENCOMENDADA")));
}

// The state test is needed because Post raises an error on a dataset that is not in edit. Posting
// runs Q_OrdemLinhaOPBeforePost, so leaving a grid can bring up its question or its error message.
void TF_OrdemVendaExportacaoDetalhe::PostaLinhasProducao() {
  if (EmEdicao(*Q_OrdemLinhaOP)) Q_OrdemLinhaOP->Post();
}

namespace {

enum class OperacaoCompra { Incluir, Alterar, Excluir };

// Saves an order being edited (the form's save) and keeps it in edit.
void GravaOrdem(TF_OrdemVendaExportacaoDetalhe& d) {
  db::TQuery& ordem = *d.Lista.MainTable;
  // An order that is only being viewed is neither saved nor put in edit. If the save fails, the
  // exception leaves the calling handler before any purchase order is touched.
  if (!EmEdicao(ordem)) return;
  d.Grava();
  ordem.Edit();
}

// The direct purchase-order list made as the export order makes it, on
// Database1's connection values, for the order and its company; one record
// operation of its detail form, the list freed afterwards (with the holder
// it made), also when the operation fails.
void OperaCompra(vcl::TComponent& dono, OperacaoCompra operacao, const rtl::Variant& ordem,
                 const rtl::Variant& empresa, const std::vector<rtl::Variant>& compra) {
  const rtl::TStringList& p = DataModule_Library->Database1->Params();
  auto* lista =
      vcl::Create<TF_OrdemCompraDireta>(dono, "", p.Values("SERVER NAME"), p.Values("USER NAME"),
                                        p.Values("PASSWORD"), p.Values("DEFAULT COMPANY"));
  // Declared right after the list is made, so that a failure in FormShow or in Locate frees it
  // too, not only one in the record operation.
  struct Libera {
    TF_OrdemCompraDireta* lista;
    ~Libera() { lista->Free(); }
  } libera{lista};
  std::string origem(1, 'O');
  // The swap hands the string over; what the list held before goes into the local and ends with
  // this function.
  lista->OrigemOrdemCompra.swap(origem);
  lista->IdOrdemVenda = ordem.AsDouble();
  lista->vCodEmpresa = static_cast<int>(empresa.AsDouble());
  // Called by hand, after the origin, order and company are set and before the operations below
  // work on MainTable.
  lista->FormShow(lista);
  switch (operacao) {
    case OperacaoCompra::Incluir:
      lista->B_NovoClick(lista);
      break;
    case OperacaoCompra::Alterar:
      // The values in compra must follow the order of the field names: year first, then number, as
      // in {2024, 15}. When the list does not hold that record nothing happens, and the caller's
      // reload shows the current state.
      if (lista->MainTable->Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA", compra)) {
        lista->B_AlteraClick(lista);
      }
      break;
    case OperacaoCompra::Excluir:
      if (lista->MainTable->Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA", compra)) {
        lista->B_ExcluiClick(lista);
      }
      break;
  }
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::b_IncluirOrdemCompraClick(vcl::TObject*) {
  if (!b_IncluirOrdemCompra->Enabled()) return;
  GravaOrdem(*this);
  // The reload sits in a destructor so that it also runs after a cancelled search or a failed
  // statement. It is declared after GravaOrdem, so a failed save does not trigger it.
  struct Reabre {
    TF_OrdemVendaExportacaoDetalhe* d;
    ~Reabre() { d->AbreOrdensCompra(); }
  } reabre{this};
  if (!Um(ParametroExp("INFORMAR_ORDEM_COMPRA"))) {
    OperaCompra(*this, OperacaoCompra::Incluir, F("ID_ORDEM_VENDA").Value(),
                F("CODIGO_EMPRESA").Value(), {});
    return;
  }
  // The value that comes back is matched against NUMERO_ORDEM, not against the year and number
  // pair the other operations use.
  const rtl::Variant numero =
      F_PesquisaGlobal5->Open(kPesquisaCompraSQL, 10, 2, 3, pgStyle::pgWordSearch, "");
  if (numero.IsNull()) return;
  // If the purchase order was linked elsewhere while the search was open, the IS NULL condition
  // matches no row: nothing is written, no error is raised, and the reload shows it is not in this
  // order.
  Executa(kVinculaSQL,
          {{"id_ordem_venda", F("ID_ORDEM_VENDA").Value()}, {"numero_ordem", numero.AsString()}});
}

void TF_OrdemVendaExportacaoDetalhe::B_ExcluirOrdemCompraClick(vcl::TObject*) {
  if (!B_ExcluirOrdemCompra->Enabled()) return;
  // The key is read from the current row, so there must be one.
  if (!Q_OrdemCompra->Active() || Q_OrdemCompra->IsEmpty()) return;
  GravaOrdem(*this);
  const db::TDataSet& c = *Q_OrdemCompra;
  const rtl::Variant ano = c.FieldByName("ANO_ORDEM_COMPRA").Value();
  const rtl::Variant numero = c.FieldByName("NUMERO_ORDEM_COMPRA").Value();
  // This is the purchase order's own company, needed to unlink it. The direct form below gets the
  // export order's company from F instead; the two may differ, since the search offers purchase
  // orders of any company.
  const rtl::Variant empresa = c.FieldByName("CODIGO_EMPRESA").Value();
  struct Reabre {
    TF_OrdemVendaExportacaoDetalhe* d;
    ~Reabre() { d->AbreOrdensCompra(); }
  } reabre{this};
  // In direct mode the purchase order itself goes through the form's delete. Otherwise it stays in
  // place and only loses its tie to this order.
  if (!Um(ParametroExp("INFORMAR_ORDEM_COMPRA"))) {
    OperaCompra(*this, OperacaoCompra::Excluir, F("ID_ORDEM_VENDA").Value(),
                F("CODIGO_EMPRESA").Value(), {ano, numero});
    return;
  }
  Executa(kDesvinculaSQL, {{"ano_ordem_compra", ano},
                           {"numero_ordem_compra", numero},
                           {"codigo_empresa", empresa},
                           {"id_ordem_venda", F("ID_ORDEM_VENDA").Value()}});
}

// Unlike the other two handlers this one does not look at INFORMAR_ORDEM_COMPRA: once enabled it
// runs the direct form, whether called by the button or by the double click.
void TF_OrdemVendaExportacaoDetalhe::b_AlteraOrdemCompraClick(vcl::TObject*) {
  if (!b_AlteraOrdemCompra->Enabled()) return;
  if (!Q_OrdemCompra->Active() || Q_OrdemCompra->IsEmpty()) return;
  GravaOrdem(*this);
  const db::TDataSet& c = *Q_OrdemCompra;
  const std::vector<rtl::Variant> compra = {c.FieldByName("ANO_ORDEM_COMPRA").Value(),
                                            c.FieldByName("NUMERO_ORDEM_COMPRA").Value()};
  struct Reabre {
    TF_OrdemVendaExportacaoDetalhe* d;
    ~Reabre() { d->AbreOrdensCompra(); }
  } reabre{this};
  OperaCompra(*this, OperacaoCompra::Alterar, F("ID_ORDEM_VENDA").Value(),
              F("CODIGO_EMPRESA").Value(), compra);
}

// Brings the link table in line with the ticked box before the row is posted: LIBERADO 1 inserts
// the link if it is missing, any other value removes it together with the company's distribution.
// Any exception raised here stops the Post.
void TF_OrdemVendaExportacaoDetalhe::Q_OrdemLinhaOPBeforePost(db::TDataSet& DataSet) {
  db::TField& chave = DataSet.FieldByName("ID_ORDEM_VENDA_LINHA_PRODUCAO");
  const rtl::Variant ordem = F("ID_ORDEM_VENDA").Value();
  if (DataSet.FieldByName("LIBERADO").AsInteger() == 1) {
    const rtl::Variant existe =
        BuscaValor("NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO", "ID_ORDEM_VENDA_LINHA_PRODUCAO",
                   "ID_ORDEM_VENDA_LINHA_PRODUCAO", chave.Value());
    // The link is already stored, for instance when a row is posted again with the box still
    // ticked, so a second insert is avoided.
    if (!existe.IsNull()) return;
    try {
      db::TQuery seq;
      seq.SetDatabaseName("Data_Base");
      seq.SQL().SetText("SELECT NAVIR_VEN.SQ_ORDEM_VENDA_LINHA_PRODUCAO.NEXTVAL FROM DUAL");
      seq.Open();
      // The id is drawn before the insert because it is needed twice: in the statement and in the
      // row on screen.
      const rtl::Variant nova = seq.Fields(0).Value();
      Executa(
          "INSERT /*PROG #7313*/ INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
          "  (ID_ORDEM_VENDA_LINHA_PRODUCAO, ID_ORDEM_VENDA, CODIGO_EMPRESA)\n"
          "VALUES (:id_ordem_venda_linha_producao, :id_ordem_venda, :codigo_empresa)",
          {{"id_ordem_venda_linha_producao", nova},
           {"id_ordem_venda", ordem},
           {"codigo_empresa", DataSet.FieldByName("EMPRESA").Value()}});
      // The row takes the new values only after the insert succeeded. Without them, unticking the
      // box later would find a null key, return early and leave the link in the table.
      chave.SetValue(nova);
      DataSet.FieldByName("ID_ORDEM_VENDA").SetValue(ordem);
      DataSet.FieldByName("CODIGO_EMPRESA").SetValue(DataSet.FieldByName("EMPRESA").Value());
    } catch (const std::exception& e) {
      throw rtl::Exception(std::string(e.what()) + texto::kInserirLinha);
    }
    return;
  }
  // Null for a company that was never linked. The count below then matches nothing and gives 0, no
  // question is asked, and the null key ends the method without a delete, as when a box is ticked
  // and unticked before posting.
  const rtl::Variant empresa = DataSet.FieldByName("CODIGO_EMPRESA").Value();
  db::TQuery distribuicao;
  distribuicao.SetDatabaseName("Data_Base");
  distribuicao.SQL().SetText(
      "SELECT /*PRG #7313*/ COUNT(*) FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO\n"
      " WHERE CODIGO_EMPRESA = :codigo_empresa AND ID_ORDEM_VENDA = :id_ordem_venda");
  distribuicao.ParamByName("codigo_empresa").SetValue(empresa);
  distribuicao.ParamByName("id_ordem_venda").SetValue(ordem);
  distribuicao.Open();
  if (distribuicao.Fields(0).AsInteger() > 0) {
    const std::string pergunta =
        texto::Distribuicao(DataSet.FieldByName("RAZAO_SOCIAL").AsString());
    if (vcl::Application().MessageBox(pergunta, texto::kConfirmacao,
                                      vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES) {
      // On a refusal the box is ticked again first, then Abort stops the Post without an error
      // message. The row stays in edit, and posting it later finds the link in place and changes
      // nothing.
      DataSet.FieldByName("LIBERADO").SetAsInteger(1);
      rtl::Abort();
    }
    ExcluiDistribuicaoProducao(ordem.AsDouble(), empresa.AsDouble());
  }
  if (chave.IsNull()) return;
  try {
    Executa(
        "DELETE /*PROG #7313*/ FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
        " WHERE ID_ORDEM_VENDA_LINHA_PRODUCAO = :id_ordem_venda_linha_producao",
        {{"id_ordem_venda_linha_producao", chave.Value()}});
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string(e.what()) + texto::kEliminarEmpresa);
  }
  // Cleared only after the delete went through, so ticking the company again draws a new id and
  // inserts a new link.
  chave.Clear();
}

/*
 * Keeps the list of direct purchase orders: it searches them by company and period, or by sales
 * order when the origin is "O", lets the user tick the ones that may be sent, and passes the
 * ticked ones to the sending dialog. New, edit and delete go through the detail form, which works
 * on this list's MainTable, so the defaults of a new row and the checks before a post live here. A
 * search takes its company from qryEmpresa's current row, its dates from the two editors and its
 * origin from OrigemOrdemCompra and IdOrdemVenda. Those last two have to be set between
 * FormCreate, which resets them, and FormShow, which runs the first search. Ticks exist only in
 * the open dataset until PreparaSelecaoEnvio copies them to the clause table under keys 20 and 21.
 */
#include "U_OrdemCompraDireta.h"

#include <cmath>

#include "C_DetailGridXE.h"
#include "Grades.h"
#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDiretaDetalhe.h"
#include "U_OrdemCompraDiretaEnviar.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

// Set at the end of FormCreate, so it refers to the list form created last.
vcl::ComponentRef<TF_OrdemCompraDireta> F_OrdemCompraDireta;

namespace {

namespace texto {
constexpr const char* kTitulo = "Compra Direta";
constexpr const char* kEnviar = "En&viar O.C.";
constexpr const char* kEnviarDica = "Enviar a(s) orden(s) de compra do processo selecionado";
constexpr const char* kSemCategoria =
    "ATENÇÃO! É obrigatório informar a Categoria da Compra Direta. Por favor verifique.";
constexpr const char* kSemEmissao =
    "ATENÇÃO! Data de Emissão precisa estar preenchida. Por favor verifique.";
constexpr const char* kPrevisaoAntes =
    "ATENÇÃO! Data de Previsão de Entrega precisa ser maior ou igual a Data de Emissão. Por "
    "favor verifique.";
constexpr const char* kLocalNaoLocalizado =
    "ATENÇÃO! Local de Entrega não localizado. Por favor verifique.";
// First half of the message; the row's situation and kSituacaoNaoPermitidaFim complete it, as in
// "... com a situação Pendente. Por favor verifique!". The trailing space belongs to the sentence.
constexpr const char* kSituacaoNaoPermitida =
    "OPERAÇÃO NÃO PERMITIDA! Não é permitido selecionar uma Ordem de Compra com a situação ";
constexpr const char* kSituacaoNaoPermitidaFim = ". Por favor verifique!";
constexpr const char* kSemPrevisao =
    "OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de Compra. "
    "Por favor verifique.";
constexpr const char* kSemItens =
    "OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por favor "
    "verifique.";
constexpr const char* kNenhumSelecionado =
    "OPERAÇÃO NÃO PERMITIDA! É obrigatório é necessário Selecionar uma Ordem de Compra. Por "
    "favor verifique.";
constexpr const char* kOrdemVenda = "Ordem Venda";
constexpr const char* kCadastro = "Cadastro";
// Written to SITUACAO_COMPRA of a new row. It has to stay equal to the "Pendente" literal in
// SituacaoImpedeEnvio, or an order just created would pass the situation check.
constexpr const char* kPendente = "Pendente";
}  // namespace texto

// The list's statement: the view's columns between the mark and the two
// descriptions; company 0 is every company, an empty or 0 export order any
// order held by one.
constexpr const char* kListaSQL =
    "SELECT 0 SELECIONADO, V.*,\n"
    "       V.CODIGO_EMPRESA || ' - ' || V.RAZAO_SOCIAL_EMPRESA DESCRICAO_EMPRESA,\n"
    "       '(' || V.CIFRA || ') ' || V.DESCRICAO_MOEDA DESCRICAO_MOEDA_CIFRA\n"
    "  FROM NAVIR_MAT.V_ORDEM_COMPRA_DIRETA V\n"
    " WHERE (:CODIGO_EMPRESA = 0 OR V.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND V.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
    "   AND :ORIGEM = 'C'\n"
    "    OR (V.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    "        OR NVL(:ID_ORDEM_VENDA, 0) = 0 AND V.ID_ORDEM_VENDA IS NOT NULL)\n"
    "   AND :ORIGEM = 'O'\n"
    " ORDER BY V.ANO_ORDEM_COMPRA DESC, V.NUMERO_ORDEM_COMPRA DESC";

// Limited to the companies the user is permitted. The alias RAZAO_SOCIAL hides the column of that
// name in ORDER BY, so the combo is sorted by the padded code: company 5 reads "( 05) " and its
// name, the blank being the sign position TO_CHAR leaves. CODIGO_INDICE and DESCRICAO_EMPRESA are
// selected because MainTableAfterInsert copies them into a new order.
constexpr const char* kEmpresaSQL =
    "SELECT E.CODIGO_EMPRESA,\n"
    "       '(' || TO_CHAR(E.CODIGO_EMPRESA, '09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
    "       E.SMTP, E.PORTA, E.E_MAIL_COMPRADOR, E.CODIGO_INDICE,\n"
    "       E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL DESCRICAO_EMPRESA\n"
    "  FROM NAVIR_FIS.EMPRESA E\n"
    " WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM NAVIR.EMPRESAS_PERMITIDAS P)\n"
    " ORDER BY RAZAO_SOCIAL";

// The outer join keeps the company's row when it has no NOTA_ENTRADA_PARAMETROS record; NVL then
// gives 0 for UTILIZA_CONSOLE_DIVERGENCIA.
constexpr const char* kParametrosSQL =
    "SELECT PM.PERMITE_VARIOS_VENCEDORES, PM.ID_PARAMETRO_MATERIAIS, PM.UTILIZA_PROCESSO_WEB,\n"
    "       PM.URL_PROCESSO_WEB, PM.URL_CRIPTOGRAFIA_COTACAO, PM.UTILIZA_NORMATIVA_BRC,\n"
    "       NVL(NEP.UTILIZA_CONSOLE_DIVERGENCIA, 0) UTILIZA_CONSOLE_DIVERGENCIA\n"
    "  FROM NAVIR_MAT.PARAMETRO_MATERIAIS PM, NAVIR_MAT.NOTA_ENTRADA_PARAMETROS NEP\n"
    " WHERE NEP.CODIGO_EMPRESA(+) = PM.CODIGO_EMPRESA\n"
    "   AND PM.CODIGO_EMPRESA = :CODIGO_EMPRESA";

constexpr const char* kPossuiItensSQL =
    "SELECT COUNT(*) FROM NAVIR_MAT.ITEM_COMPRA\n"
    " WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA";

constexpr const char* kExisteOrdemSQL =
    "SELECT COUNT(*) FROM NAVIR_MAT.ORDEM_COMPRA\n"
    " WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA";

// A key 20 row: the ticked order's number, and its "year/number" so that
// orders of several years stay apart.
constexpr const char* kClausulaNumeroSQL =
    "INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (20, :NUMERO, :CARACTER)";

// Display-only columns: never written, never required.
const std::vector<std::string> kSomenteExibicao = {"ORIGEM_DESCRICAO",
                                                   "SITUACAO_COMPRA",
                                                   "RAZAO_SOCIAL_FORNECEDOR",
                                                   "CODIGO_CATEGORIA",
                                                   "DESCRICAO_CATEGORIA",
                                                   "APLICACAO",
                                                   "SOLICITA_JUSTIFICATIVA",
                                                   "DESCRICAO_MOEDA",
                                                   "CIFRA",
                                                   "RAZAO_SOCIAL_EMPRESA",
                                                   "LOCAL_ENTREGA",
                                                   "RAZAO_SOCIAL_TRANSPORTADORA",
                                                   "SELECIONADO",
                                                   "DESCRICAO_EMPRESA",
                                                   "DESCRICAO_MOEDA_CIFRA"};

// Groups thousands and keeps two decimals, so 0 shows as 0.00 and 1234.5 as 1,234.50, with the
// separators of the locale.
constexpr const char* kFormatoValor = "###,###,##0.00";

// The situations an order may not be sent in.
bool SituacaoImpedeEnvio(const std::string& situacao) {
  // Compares the exact text, accents and case included. A situation not named here, even an empty
  // one, does not block the order.
  return situacao == "Pendente" || situacao == "Liberado Aprovação" || situacao == "Reprovado";
}

// Returns the year as a double because the year fields and parameters are read and written as
// floats.
double Ano(rtl::TDateTime data) {
  std::uint16_t ano = 0, mes = 0, dia = 0;
  rtl::DecodeDate(data, ano, mes, dia);
  return ano;
}

// Serves both count statements, so each has to use these two parameter names. COUNT without GROUP
// BY returns exactly one row, which is why the first field is read with no test for an empty
// result.
double Contagem(const char* sql, double ano, double numero) {
  auto q = framework::detail::NovaConsultaXE({sql});
  q->ParamByName("ANO_ORDEM_COMPRA").SetAsFloat(ano);
  q->ParamByName("NUMERO_ORDEM_COMPRA").SetAsFloat(numero);
  q->Open();
  return q->Fields(0).AsFloat();
}

std::string Numero(double valor) { return rtl::Variant(valor).ToText(); }

// The sequence's next number as the order's key and number, in the server's
// year.
void Numera(db::TDataSet& ds) {
  // NUMERO_ORDEM is not touched here. Whoever calls this has to run EscreveNumeroOrdem afterwards,
  // or the displayed "year/number" would still show the former number.
  const double numero = ProximoSequencialXE("NAVIR_MAT.SQ_NUMERO_ORDEM_COMPRA");
  ds.FieldByName("SEQUENCIAL_ORDEM_COMPRA").SetAsFloat(numero);
  ds.FieldByName("NUMERO_ORDEM_COMPRA").SetAsFloat(numero);
  ds.FieldByName("ANO_ORDEM_COMPRA").SetAsFloat(Ano(DataServidorXE()));
}

// NUMERO_ORDEM: "year/number".
void EscreveNumeroOrdem(db::TDataSet& ds) {
  // Reads the two fields as they are now, so it comes after Numera: year 2024 and number 15 give
  // "2024/15".
  ds.FieldByName("NUMERO_ORDEM")
      .SetAsString(ds.FieldByName("ANO_ORDEM_COMPRA").AsString() + "/" +
                   ds.FieldByName("NUMERO_ORDEM_COMPRA").AsString());
}

// The message is shown first, then Abort unwinds the caller. Callers rely on it not returning: in
// MainTableBeforePost that stops the post, and in the send button it stops the dialog from being
// made.
[[noreturn]] void Recusa(const char* mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

}  // namespace

// Builds the controls, connects the events and sets the statements without opening a query. The
// form events are assigned at the end; the first data is read in FormShow.
TF_OrdemCompraDireta::TF_OrdemCompraDireta() {
  SetCaption(texto::kTitulo);

  btnEnviarOrdemCompra = vcl::Create<vcl::TSpeedButton>(*this, "btnEnviarOrdemCompra");
  btnEnviarOrdemCompra->SetParent(ToolBar1);
  btnEnviarOrdemCompra->SetCaption(texto::kEnviar);
  btnEnviarOrdemCompra->SetHint(texto::kEnviarDica);
  btnEnviarOrdemCompra->OnClick = [this](vcl::TObject* s) { btnEnviarOrdemCompraClick(s); };
  btnNovo->OnClick = [this](vcl::TObject* s) { B_NovoClick(s); };
  btnAltera->OnClick = [this](vcl::TObject* s) { B_AlteraClick(s); };
  btnExclui->OnClick = [this](vcl::TObject* s) { B_ExcluiClick(s); };
  btnLocaliza->OnClick = [this](vcl::TObject* s) { B_LocalizaClick(s); };
  btnImprime->OnClick = [this](vcl::TObject* s) { B_PrintClick(s); };

  pnlFiltro = vcl::Create<vcl::TPanel>(*this, "pnlFiltro");
  pnlFiltro->SetParent(this);
  pnlFiltro->SetAlign(vcl::TAlign::alTop);
  lblEmpresa = vcl::Create<vcl::TLabel>(*this, "lblEmpresa");
  lblEmpresa->SetParent(pnlFiltro);
  lblEmpresa->SetCaption("Empresa");
  cmbEmpresa = vcl::Create<vcl::TDBLookupComboBox>(*this, "cmbEmpresa");
  cmbEmpresa->SetParent(pnlFiltro);
  cmbEmpresa->SetListSource(dsEmpresa.get());
  cmbEmpresa->SetKeyField("CODIGO_EMPRESA");
  cmbEmpresa->SetListField("RAZAO_SOCIAL");
  // Moves qryEmpresa to the chosen company. The search and the defaults of a new order read that
  // row and not the combo, so without this they would keep using the former company. The list
  // itself is not searched again until B_LocalizaClick runs.
  cmbEmpresa->OnCloseUp = [this](vcl::TObject*) {
    if (qryEmpresa->Active()) qryEmpresa->Locate("CODIGO_EMPRESA", cmbEmpresa->KeyValue());
  };
  lblPeriodo = vcl::Create<vcl::TLabel>(*this, "lblPeriodo");
  lblPeriodo->SetParent(pnlFiltro);
  lblPeriodo->SetCaption("Período");
  edtDateInicial = vcl::Create<vcl::TcxDateEdit>(*this, "edtDateInicial");
  edtDateInicial->SetParent(pnlFiltro);
  edtDateFinal = vcl::Create<vcl::TcxDateEdit>(*this, "edtDateFinal");
  edtDateFinal->SetParent(pnlFiltro);

  // Only the mark is edited, posted at once.
  auto lida = [](const char* campo, const char* legenda) {
    return framework::ColunaDeGrade{.campo = campo, .legenda = legenda, .edita = false};
  };
  using C = framework::TipoCelula;
  // The grid neither inserts nor deletes rows; both go through the toolbar buttons and the detail
  // form. The hidden SEQUENCIAL_ORDEM_COMPRA column is there because it is the view's key.
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGridPrincipal",
        .lugar = "",
        .nome = "cxGridPrincipalDBTV",
        .fonte = dsMainTable.get(),
        .chave = "SEQUENCIAL_ORDEM_COMPRA",
        .colunas =
            {{.campo = "SELECIONADO", .legenda = "", .tipo = C::Check, .posta = true},
             lida("ANO_ORDEM_COMPRA", "Ano"),
             lida("NUMERO_ORDEM_COMPRA", "Número"),
             lida("NUMERO_ORDEM", "Documento"),
             {.campo = "REDESPACHO", .legenda = "Redespacho", .tipo = C::Check, .edita = false},
             lida("DATA_EMISSAO", "Emissão"),
             lida("USUARIO_CRIACAO", "Usuário"),
             lida("SITUACAO_COMPRA", "Situação"),
             lida("PREVISAO_ENTREGA", "Previsão Entrega"),
             lida("LOCAL_ENTREGA", "Local Entrega"),
             lida("FRETE", "Frete"),
             lida("VALOR_TOTAL", "Valor Total"),
             {.campo = "SEQUENCIAL_ORDEM_COMPRA", .legenda = "", .edita = false, .visivel = false}},
        .insere = false,
        .exclui = false}});
  g.Liga(cxGridPrincipal, "cxGridPrincipal");
  g.Liga(cxGridPrincipalDBTV, "cxGridPrincipalDBTV");
  cxGridPrincipalDBTVSELECIONADO = g.Coluna("cxGridPrincipalDBTV", "SELECIONADO");
  vcl::TcxColumnProperties& marca = cxGridPrincipalDBTVSELECIONADO->Properties();
  // The rules are checked while the tick is being validated, so a refused order shows its reason
  // at the cell.
  marca.OnValidate = [this](vcl::TObject* s, vcl::TcxVariant& v, std::string& t, bool& e) {
    cxGridPrincipalDBTVSELECIONADOPropertiesValidate(s, v, t, e);
  };
  cxGridPrincipalDBTV->OnDblClick = [this](vcl::TObject* s) { B_AlteraClick(s); };

  pnlInferior = vcl::Create<vcl::TPanel>(*this, "pnlInferior");
  pnlInferior->SetParent(this);
  pnlInferior->SetAlign(vcl::TAlign::alBottom);
  // Takes the handler as a member pointer, so the three selection buttons share one setup and
  // differ only in name, texts and method.
  auto botao = [this](const char* nome, const char* legenda, const char* dica,
                      void (TF_OrdemCompraDireta::*clique)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TButton>(*this, nome);
    b->SetParent(pnlInferior);
    b->SetCaption(legenda);
    b->SetHint(dica);
    b->OnClick = [this, clique](vcl::TObject* s) { (this->*clique)(s); };
    return b;
  };
  b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos",
                            &TF_OrdemCompraDireta::b_SelecionarTodosClick);
  b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos",
                           &TF_OrdemCompraDireta::b_DesmarcarTodosClick);
  b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção", "Inverter Seleção",
                            &TF_OrdemCompraDireta::b_InverterSelecaoClick);

  // The parameters get neutral starting values here; B_LocalizaClick binds all five again before
  // it opens the query.
  MainTable->SQL().SetText(kListaSQL);
  MainTable->ParamByName("CODIGO_EMPRESA").SetAsFloat(0);
  MainTable->ParamByName("DATA_INICIAL").SetAsDate(0);
  MainTable->ParamByName("DATA_FINAL").SetAsDate(0);
  MainTable->ParamByName("ORIGEM").SetAsString("C");
  MainTable->ParamByName("ID_ORDEM_VENDA").SetAsFloat(0);
  // With cached updates a post stays in the dataset until the cache is applied, so ticking a row
  // does not by itself write to the database. The update table is named because the statement
  // reads a view while the changes belong to ORDEM_COMPRA.
  MainTable->SetCachedUpdates(true);
  MainTable->UpdateOptions().UpdateTableName = "NAVIR_MAT.ORDEM_COMPRA";
  MainTable->AfterOpen = [this](db::TDataSet& ds) { MainTableAfterOpen(ds); };
  MainTable->AfterInsert = [this](db::TDataSet& ds) { MainTableAfterInsert(ds); };
  MainTable->BeforePost = [this](db::TDataSet& ds) { MainTableBeforePost(ds); };
  MainTable->AfterScroll = [this](db::TDataSet& ds) { MainTableAfterScroll(ds); };
  qryEmpresa->SQL().SetText(kEmpresaSQL);
  Q_Parametros = std::make_unique<db::TFDQuery>();
  Q_Parametros->SetName("Q_Parametros");
  Q_Parametros->SQL().SetText(kParametrosSQL);

  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
  OnDestroy = [this](vcl::TObject* s) { FormDestroy(s); };
}

// Used when the caller supplies the connection data. It delegates to the default constructor for
// the controls and then makes sure Global_Library exists, since FormCreate takes its connection
// from it.
TF_OrdemCompraDireta::TF_OrdemCompraDireta(const std::string& AServerName,
                                           const std::string& AUserName,
                                           const std::string& APassword,
                                           const std::string& ADefaultCompany)
    : TF_OrdemCompraDireta() {
  // FormCreate runs once the form is made, so the holder exists before it.
  if (Global_Library == nullptr) {
    ConectaGlobal_Library(*this, AServerName, AUserName, APassword, ADefaultCompany);
  }
  destroyGlobalLibrary = true;
}

TF_OrdemCompraDireta::~TF_OrdemCompraDireta() = default;

// The base runs first. Q_Parametros gets its connection here and not in the constructor, because
// the global holder may not exist that early.
void TF_OrdemCompraDireta::FormCreate(vcl::TObject* Sender) {
  TCF_EntryGridXE::FormCreate(Sender);
  Q_Parametros->SetConnection(GlobalLibrary().DBXConnection.get());
  F_OrdemCompraDiretaDetalhe =
      vcl::Create<TF_OrdemCompraDiretaDetalhe>(*this, "F_OrdemCompraDiretaDetalhe", *this);
  // Starts as the plain list: origin "C", no sales order, no company imposed. A caller that opens
  // the list for a sales order has to set these after creation, as anything set earlier is
  // overwritten here.
  OrigemOrdemCompra = "C";
  IdOrdemVenda = 0;
  vCodEmpresa = 0;
  F_OrdemCompraDireta = this;
}

void TF_OrdemCompraDireta::FormShow(vcl::TObject* Sender) {
  // floor drops the time of the server's date. The period then runs from 30 days back up to today
  // at midnight, both ends included; today's new orders still match because MainTableAfterInsert
  // stores their emission date without a time.
  const double hoje = std::floor(DataServidorXE().Value());
  edtDateFinal->SetDate(hoje);
  edtDateInicial->SetDate(hoje - 30);
  qryEmpresa->Close();
  qryEmpresa->Open();
  rtl::Variant empresa = EmpresaAtualXE();
  // A company handed in by the caller replaces the current one only for origin "O" and only when
  // greater than 0.
  if (vCodEmpresa > 0 && OrigemOrdemCompra == "O") empresa = rtl::Variant(double(vCodEmpresa));
  cmbEmpresa->SetKeyValue(empresa);
  // Setting the combo's key does not stand in for this: the search below reads the company from
  // qryEmpresa's row, so the query has to be positioned before B_LocalizaClick.
  qryEmpresa->Locate("CODIGO_EMPRESA", empresa);
  B_LocalizaClick(Sender);
}

// The detail form goes first, while the list and the connection it works with still exist. The
// reference is tested because that form may already be gone.
void TF_OrdemCompraDireta::FormDestroy(vcl::TObject*) {
  if (TCF_DetailGridXE* detalhe = F_OrdemCompraDiretaDetalhe.Get()) detalhe->Free();
  if (destroyGlobalLibrary && Global_Library != nullptr) {
    // The connection is closed and the global pointer cleared before the holder is freed, so code
    // that runs during Free and tests Global_Library finds null and not an object being destroyed.
    // The local variable keeps the address for that last call.
    TGlobal_Library* holder = Global_Library;
    holder->DBXConnection->Close();
    Global_Library = nullptr;
    holder->Free();
  }
}

// Closes, binds and reopens. AND binds tighter than OR in the statement, so origin "C" filters by
// company and period, while origin "O" looks only at the sales order and ignores both. With "O"
// and IdOrdemVenda 0, every order tied to a sales order is listed. Earlier ticks are lost, since
// the statement selects 0 for SELECIONADO.
void TF_OrdemCompraDireta::B_LocalizaClick(vcl::TObject*) {
  MainTable->Close();
  // With the company query closed or empty the code sent is 0, which lifts the company filter.
  const bool com_empresa = qryEmpresa->Active() && !qryEmpresa->IsEmpty();
  MainTable->ParamByName("CODIGO_EMPRESA")
      .SetAsFloat(com_empresa ? qryEmpresa->FieldByName("CODIGO_EMPRESA").AsFloat() : 0);
  MainTable->ParamByName("DATA_INICIAL").SetAsDate(edtDateInicial->Date());
  MainTable->ParamByName("DATA_FINAL").SetAsDate(edtDateFinal->Date());
  MainTable->ParamByName("ORIGEM").SetAsString(OrigemOrdemCompra);
  MainTable->ParamByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
  MainTable->Open();
}

void TF_OrdemCompraDireta::B_NovoClick(vcl::TObject*) {
  F_OrdemCompraDiretaDetalhe.Get()->NovoRegistro(*MainTable);
}

void TF_OrdemCompraDireta::B_AlteraClick(vcl::TObject*) {
  F_OrdemCompraDiretaDetalhe.Get()->AlteraRegistro(*MainTable);
}

void TF_OrdemCompraDireta::B_ExcluiClick(vcl::TObject*) {
  F_OrdemCompraDiretaDetalhe.Get()->ExcluiRegistro(*MainTable, true, 0);
}

void TF_OrdemCompraDireta::B_PrintClick(vcl::TObject*) {
  PrintGrid->Preview(*cxGridPrincipalDBTV, texto::kTitulo);
}

void TF_OrdemCompraDireta::MainTableAfterOpen(db::TDataSet& DataSet) {
  TCF_EntryGridXE::MainTableAfterOpen(DataSet);
  // Year and number together identify the order when changes are written, although the grid uses
  // SEQUENCIAL_ORDEM_COMPRA as its key.
  SetFlagKey(DataSet, {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA"});
  SetFlagField(DataSet, kSomenteExibicao, {});
  for (const char* campo : {"FRETE", "VALOR_TOTAL", "ACRESCIMOS", "DESCONTO", "DESCONTO2"}) {
    DataSet.FieldByName(campo).SetDisplayFormat(kFormatoValor);
  }
}

void TF_OrdemCompraDireta::MainTableAfterScroll(db::TDataSet&) {}

// Fills a new row before the user sees it. It needs qryEmpresa open on the right company, because
// the company, its description and its index are copied from there. The sequence number is drawn
// now, so an insert that is cancelled leaves a gap in the numbering.
void TF_OrdemCompraDireta::MainTableAfterInsert(db::TDataSet& DataSet) {
  auto campo = [&](const char* nome) -> db::TField& { return DataSet.FieldByName(nome); };
  campo("SELECIONADO").SetAsFloat(0);
  Numera(DataSet);
  campo("DIRETA").SetAsFloat(1);
  campo("WORKFLOW").SetAsFloat(0);
  campo("ENVIADA").SetAsFloat(0);
  campo("TIPO_ACRESCIMO").SetAsString("P");
  campo("TIPO_DESCONTO").SetAsString("P");
  campo("TIPO_FRETE").SetAsString("C");
  campo("CODIGO_INDICE").SetValue(qryEmpresa->FieldByName("CODIGO_INDICE").Value());
  campo("SITUACAO_COMPRA").SetAsString(texto::kPendente);
  campo("USUARIO_CRIACAO").SetAsString(UsuarioBancoXE());
  // One reading of the server's clock serves both dates: 45000.75 is stored whole as the creation
  // moment and as 45000 for the emission date.
  const rtl::TDateTime agora = DataServidorXE();
  campo("DATA_CRIACAO").SetAsDateTime(agora.Value());
  campo("DATA_EMISSAO").SetAsDateTime(std::floor(agora.Value()));
  campo("CODIGO_EMPRESA").SetValue(qryEmpresa->FieldByName("CODIGO_EMPRESA").Value());
  campo("DESCRICAO_EMPRESA").SetValue(qryEmpresa->FieldByName("DESCRICAO_EMPRESA").Value());
  EscreveNumeroOrdem(DataSet);
  for (const char* zero : {"ACRESCIMOS", "DESCONTO", "DESCONTO2", "IPI", "FRETE"}) {
    campo(zero).SetAsFloat(0);
  }
  // For origin "O" the row is also tied to IdOrdemVenda; without that link the list of the sales
  // order would not find the new order at its next search.
  campo("ORIGEM").SetAsString(OrigemOrdemCompra);
  if (OrigemOrdemCompra == "O") {
    campo("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
    campo("ORIGEM_DESCRICAO").SetAsString(texto::kOrdemVenda);
  } else {
    campo("ORIGEM_DESCRICAO").SetAsString(texto::kCadastro);
  }
  // Category 2 is proposed only if it exists. Otherwise the three category fields stay null, and
  // MainTableBeforePost refuses the row until a category is chosen, unless WORKFLOW is set.
  if (auto categoria = BuscaRegistroXE("NAVIR_MAT.CATEGORIA_COMPRA_DIRETA", "CODIGO, DESCRICAO",
                                       "ID_CATEGORIA_COMPRA_DIRETA", rtl::Variant(2.0))) {
    campo("ID_CATEGORIA_COMPRA_DIRETA").SetAsFloat(2);
    campo("CODIGO_CATEGORIA").SetValue(categoria->ParamByName("CODIGO").Value());
    campo("DESCRICAO_CATEGORIA").SetValue(categoria->ParamByName("DESCRICAO").Value());
  }
  // Proposes the place marked as default. With none the field stays null, which the checks before
  // the post accept.
  if (auto local =
          BuscaRegistroXE("NAVIR_MAT.LOCAL_ENTREGA", "SEQUENCIAL_LOCAL_ENTREGA, DESCRICAO_LOCAL",
                          "LOCAL_DEFAULT", rtl::Variant(1.0))) {
    campo("SEQUENCIAL_LOCAL_ENTREGA")
        .SetValue(local->ParamByName("SEQUENCIAL_LOCAL_ENTREGA").Value());
    campo("LOCAL_ENTREGA").SetValue(local->ParamByName("DESCRICAO_LOCAL").Value());
  }
  campo("REDESPACHO").SetAsFloat(0);
  // The detail form's currency exit fills DESCRICAO_MOEDA_CIFRA.
  if (::F_OrdemCompraDiretaDetalhe) ::F_OrdemCompraDiretaDetalhe.Get()->edtMoedaExit(nullptr);
}

bool TF_OrdemCompraDireta::ExisteOrdemCompra(double ano, double numero) {
  return Contagem(kExisteOrdemSQL, ano, numero) > 0;
}

// Runs for each post of the list's rows, including those that only change the tick, so a tick can
// also be refused by the checks below. A refusal aborts the post. Numbering comes first because it
// applies to orders in a workflow too.
void TF_OrdemCompraDireta::MainTableBeforePost(db::TDataSet& DataSet) {
  auto campo = [&](const char* nome) -> db::TField& { return DataSet.FieldByName(nome); };
  if (DataSet.State() == db::dsInsert) {
    // The number was drawn when the row was inserted and may have been taken by the time it is
    // posted. Each turn draws another and rewrites key, number, year and text until the pair is
    // free: if 2024/15 exists and the sequence gives 16, the row becomes 2024/16. An edited row
    // keeps its number.
    while (ExisteOrdemCompra(campo("ANO_ORDEM_COMPRA").AsFloat(),
                             campo("NUMERO_ORDEM_COMPRA").AsFloat())) {
      Numera(DataSet);
      EscreveNumeroOrdem(DataSet);
    }
  }
  // An order with WORKFLOW other than 0 skips every check below and keeps its PRAZO_ENTREGA as it
  // was.
  if (campo("WORKFLOW").AsFloat() != 0) return;
  if (campo("ID_CATEGORIA_COMPRA_DIRETA").IsNull()) Recusa(texto::kSemCategoria);
  if (campo("DATA_EMISSAO").IsNull() || campo("DATA_EMISSAO").AsFloat() < 0) {
    Recusa(texto::kSemEmissao);
  }
  db::TField& previsao = campo("PREVISAO_ENTREGA");
  // The forecast is optional here: null or negative skips both the comparison and the term.
  // Sending is stricter and asks for a forecast above 0.
  if (!previsao.IsNull() && previsao.AsFloat() >= 0) {
    if (campo("DATA_EMISSAO").AsFloat() > previsao.AsFloat()) Recusa(texto::kPrevisaoAntes);
    // The term counts whole days between the server's present moment and the forecast, not from
    // the emission date. At 45000.75 with a forecast of 45010 the difference is 9.25, stored as 9.
    // It is worked out again at each post that gets this far.
    campo("PRAZO_ENTREGA")
        .SetAsFloat(std::trunc(std::fabs(DataServidorXE().Value() - previsao.AsFloat())));
  }
  db::TField& local = campo("SEQUENCIAL_LOCAL_ENTREGA");
  // A null place reads as 0 and is accepted. A code that is not in the table clears the
  // description, so that no text of another place stays beside it, and the post is refused.
  if (local.AsFloat() > 0 && BuscaValorXE("NAVIR_MAT.LOCAL_ENTREGA", "SEQUENCIAL_LOCAL_ENTREGA",
                                          "SEQUENCIAL_LOCAL_ENTREGA", local.Value())
                                 .IsNull()) {
    campo("LOCAL_ENTREGA").Clear();
    Recusa(texto::kLocalNaoLocalizado);
  }
}

// Takes the number first and the year second, the reverse of Contagem and ExisteOrdemCompra. Both
// are doubles, so the compiler would not notice a swap.
bool TF_OrdemCompraDireta::possuiItens(double numeroOrdemCompra, double anoOrdemCompra) {
  return Contagem(kPossuiItensSQL, anoOrdemCompra, numeroOrdemCompra) > 0;
}

// The silent form of the rules in the tick's validation, for the buttons that mark many rows; a
// change to one has to be made in the other. It judges MainTable's current row. A null forecast
// reads as 0 and fails, and the item count comes last so that its query runs only for rows that
// pass the rest.
bool TF_OrdemCompraDireta::PodeSelecionar() {
  return !SituacaoImpedeEnvio(MainTable->FieldByName("SITUACAO_COMPRA").AsString()) &&
         MainTable->FieldByName("PREVISAO_ENTREGA").AsFloat() > 0 &&
         possuiItens(MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat(),
                     MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat());
}

void TF_OrdemCompraDireta::cxGridPrincipalDBTVSELECIONADOPropertiesValidate(
    vcl::TObject*, vcl::TcxVariant& DisplayValue, std::string& ErrorText, bool& Error) {
  // Only ticking is checked; removing a tick is accepted whatever the state of the order.
  if (DisplayValue.IsNull() || DisplayValue.ToText() != "1") return;
  const std::string situacao = MainTable->FieldByName("SITUACAO_COMPRA").AsString();
  if (SituacaoImpedeEnvio(situacao)) {
    ErrorText = texto::kSituacaoNaoPermitida + situacao + texto::kSituacaoNaoPermitidaFim;
    Error = true;
  }
  // The checks do not stop at the first failure, and each overwrites ErrorText. A pending order
  // with no forecast and no items therefore shows the text about the items.
  if (!(MainTable->FieldByName("PREVISAO_ENTREGA").AsFloat() > 0)) {
    ErrorText = texto::kSemPrevisao;
    Error = true;
  }
  if (!possuiItens(MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat(),
                   MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat())) {
    ErrorText = texto::kSemItens;
    Error = true;
  }
}

// Shared loop of the three selection buttons. The callback receives the row's present mark and
// returns the new one, or nullopt to leave the row alone. Controls are disabled during the walk so
// the screen does not follow each move.
void TF_OrdemCompraDireta::MarcaLinhas(const std::function<std::optional<int>(int atual)>& marca) {
  db::TFDQuery& t = *MainTable;
  t.DisableControls();
  // Locate moves the cursor on every turn, so the user's row is kept here and restored at both
  // exits.
  const int registro = t.RecNo();
  try {
    const int ano = cxGridPrincipalDBTV->GetColumnByFieldName("ANO_ORDEM_COMPRA")->Index();
    const int numero = cxGridPrincipalDBTV->GetColumnByFieldName("NUMERO_ORDEM_COMPRA")->Index();
    for (int i = 0; i < cxGridPrincipalDBTV->DataRecordCount(); ++i) {
      // The grid gives the order's identity and the dataset is moved to it, because the reading,
      // the checks and the edit work on MainTable's current row. The values have to follow the
      // order of the field names: number, then year. A record not found is passed over.
      if (!t.Locate("NUMERO_ORDEM_COMPRA;ANO_ORDEM_COMPRA",
                    {cxGridPrincipalDBTV->DataValue(i, numero),
                     cxGridPrincipalDBTV->DataValue(i, ano)})) {
        continue;
      }
      const std::optional<int> nova = marca(t.FieldByName("SELECIONADO").AsInteger());
      // The callback is asked first, so a row that needs no change costs no item query. Rows that
      // fail PodeSelecionar are skipped without a message.
      if (!nova || !PodeSelecionar()) continue;
      t.Edit();
      t.FieldByName("SELECIONADO").SetAsInteger(*nova);
      t.Post();
    }
  } catch (...) {
    // A post refused by MainTableBeforePost arrives here as an exception. Without this the
    // controls would stay disabled and the grid frozen; the error is then passed on, and rows
    // marked before it keep their new mark.
    t.SetRecNo(registro);
    t.EnableControls();
    throw;
  }
  t.SetRecNo(registro);
  t.EnableControls();
}

void TF_OrdemCompraDireta::SelecionaTodos(int selecao) {
  // A row already in the wanted state returns nullopt, which spares the check and an unneeded
  // post.
  MarcaLinhas([selecao](int atual) -> std::optional<int> {
    if (atual == selecao) return std::nullopt;
    return selecao;
  });
}

void TF_OrdemCompraDireta::InverterSelecao() {
  // A mark of 1 becomes 0 and anything else becomes 1, still subject to PodeSelecionar.
  MarcaLinhas([](int atual) -> std::optional<int> { return atual == 1 ? 0 : 1; });
}

void TF_OrdemCompraDireta::b_SelecionarTodosClick(vcl::TObject*) { SelecionaTodos(1); }
void TF_OrdemCompraDireta::b_DesmarcarTodosClick(vcl::TObject*) { SelecionaTodos(0); }
void TF_OrdemCompraDireta::b_InverterSelecaoClick(vcl::TObject*) { InverterSelecao(); }

// Counts from the grid's text without moving MainTable's cursor, so the send button can still read
// the current row after it.
int TF_OrdemCompraDireta::ContaSelecionados() {
  const int coluna = cxGridPrincipalDBTVSELECIONADO->Index();
  int total = 0;
  for (int i = 0; i < cxGridPrincipalDBTV->DataRecordCount(); ++i) {
    if (cxGridPrincipalDBTV->DataDisplayText(i, coluna) == "1") ++total;
  }
  return total;
}

// Copies the ticks to the clause table, where SQL can join them. Ticking order 15 of 2024 writes
// number 15 with "2024/15" under key 20 and the year 2024 under key 21.
void TF_OrdemCompraDireta::PreparaSelecaoEnvio() {
  db::TFDQuery& t = *MainTable;
  if (t.IsEmpty()) return;
  t.DisableControls();
  try {
    // Both keys are emptied first, or the orders of an earlier sending would be mixed with this
    // selection.
    ApagaClausulaInXE(20);
    ApagaClausulaInXE(21);
    const int registro = t.RecNo();
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName("SELECIONADO").AsString() != "1") continue;
      const double numero = t.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat();
      const double ano = t.FieldByName("ANO_ORDEM_COMPRA").AsFloat();
      auto q = framework::detail::NovaConsultaXE({kClausulaNumeroSQL});
      q->ParamByName("NUMERO").SetAsFloat(numero);
      q->ParamByName("CARACTER").SetAsString(Numero(ano) + "/" + Numero(numero));
      q->ExecSQL();
      // Runs once per ticked order, so two orders of the same year hand in that year twice.
      InsereClausulaInXE(21, rtl::Variant(ano));
    }
    t.SetRecNo(registro);
  } catch (...) {
    t.EnableControls();
    throw;
  }
  t.EnableControls();
}

// Needs at least one tick. The forecast and item checks that follow read the list's current row;
// the ticked rows went through the same rules when they were marked.
void TF_OrdemCompraDireta::btnEnviarOrdemCompraClick(vcl::TObject*) {
  if (ContaSelecionados() == 0) Recusa(texto::kNenhumSelecionado);
  if (!(MainTable->FieldByName("PREVISAO_ENTREGA").AsFloat() > 0)) Recusa(texto::kSemPrevisao);
  if (!possuiItens(MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat(),
                   MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat())) {
    Recusa(texto::kSemItens);
  }
  // The sending dialog over the ticked orders, released also on error.
  auto envio = vcl::Make<TF_OrdemCompraDiretaEnviar>();
  // The selection has to be in the clause table before Q_FornecedorGrid opens. Closing that query
  // first makes Open run its statement again and not keep an earlier result.
  PreparaSelecaoEnvio();
  envio->Q_FornecedorGrid->Close();
  envio->Q_FornecedorGrid->Open();
  envio->ShowModal();
}

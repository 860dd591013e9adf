/*
 * Lists the exchange-contract movements of a company between two dates and lets them be added,
 * changed and deleted, refusing a record that breaks the rules on contract, settlement, balance or
 * value. The constructor builds the controls, the joined query and the three write statements;
 * creating the form then creates its detail form, and showing it runs the first search. Adding,
 * changing and deleting are handed to the detail form together with this form's MainTable, so the
 * dataset handlers here supply the defaults and make the checks. Those checks in turn read the
 * balances and the former settlement date from the detail form, which must therefore exist before
 * a record is posted.
 */
#include "U_MovimentoContratoCambio.h"

#include <string>

#include "Grades.h"
#include "U_NAVIR.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

vcl::ComponentRef<TF_MovimentoContratoCambio> F_MovimentoContratoCambio;

namespace {

// The movements of company :CODIGO_EMPRESA (0: all) linked between
// :DATA_INICIAL and :DATA_FINAL. The last line closes the derived table, so
// that a caller's "WHERE …" and "AND …" lines filter its columns.
std::string ListaSQL() {
  // A movement without its own date counts by its creation day, in the column and in the filter
  // alike, so a row is listed under the date it shows. The rate is the movement's own or else the
  // currency's index value on the settlement day; with neither a stored rate nor a settlement date
  // it stays null. Invoice, contract and order are inner joins, so a movement lacking one is not
  // listed, while a missing currency or sales note only leaves its columns empty.
  return std::string(
             "SELECT * FROM (\n"
             "SELECT /*PROG# 7548*/ M.ID_MOVIMENTO_CONTRATO_CAMBIO, M.ID_CONTRATO_CAMBIO,"
             " M.ID_INVOICE, M.CODIGO_EMPRESA,\n"
             "       M.DATA_CRIACAO, M.USUARIO_CRIACAO,\n"
             "       NVL(M.DATA_MOVIMENTO, TRUNC(M.DATA_CRIACAO)) DATA_MOVIMENTO,\n"
             "       M.VALOR, M.ADIANTAMENTO, M.OBSERVACAO, M.DATA_LIQUIDACAO,\n"
             "       NVL(M.TAXA_CONVERSAO, (SELECT MI.VALOR FROM NAVIR_FIN.MOVIMENTO_INDICE MI\n"
             "                               WHERE MI.CODIGO_INDICE = C.MOEDA\n"
             "                                 AND MI.DATA = TRUNC(M.DATA_LIQUIDACAO)))"
             " TAXA_CONVERSAO,\n"
             "       M.SEQUENCIAL_NOTA_SAIDA, I.NUMERO_INVOICE, X.CIFRA,\n       ") +
         movimento::kTextoContrato +
         " NUMERO_CONTRATO,\n"
         "       O.NUMERO_REFERENCIA_FRIGORIFICO ORDEM_VENDA, X.CODIGO_INDICE, N.NOTA_SAIDA,\n"
         "       " +
         movimento::kTextoNota +
         " DESC_NOTA_SAIDA\n"
         "  FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO M, NAVIR_VEN.INVOICE I,\n"
         "       NAVIR_FIN.CONTRATO_CAMBIO C, NAVIR_VEN.ORDEM_VENDA O, NAVIR_FIN.INDICE X,\n"
         "       NAVIR_MAT.NOTA_SAIDA N\n"
         " WHERE I.ID_INVOICE = M.ID_INVOICE\n"
         "   AND C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO\n"
         "   AND O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
         "   AND X.CODIGO_INDICE(+) = C.MOEDA\n"
         "   AND N.SEQUENCIAL_NOTA_SAIDA(+) = M.SEQUENCIAL_NOTA_SAIDA\n"
         "   AND (M.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)\n"
         "   AND NVL(M.DATA_MOVIMENTO, TRUNC(M.DATA_CRIACAO)) BETWEEN :DATA_INICIAL AND"
         " :DATA_FINAL\n"
         ")";
}

// The columns the update object writes (the key and the company are not
// updated).
constexpr const char* kColunas[] = {
    "ID_CONTRATO_CAMBIO", "ID_INVOICE",      "DATA_MOVIMENTO", "VALOR",
    "ADIANTAMENTO",       "DATA_LIQUIDACAO", "TAXA_CONVERSAO", "SEQUENCIAL_NOTA_SAIDA"};

// One pass over kColunas extends both lists, which keeps each column level with its parameter:
// "VALOR" adds ", VALOR" to one and ", :VALOR" to the other. The key and the company are put in by
// hand because kColunas leaves them out.
std::string InsertSQL() {
  std::string colunas = "ID_MOVIMENTO_CONTRATO_CAMBIO, CODIGO_EMPRESA";
  std::string valores = ":ID_MOVIMENTO_CONTRATO_CAMBIO, :CODIGO_EMPRESA";
  for (const char* c : kColunas) {
    colunas += std::string(", ") + c;
    valores += std::string(", :") + c;
  }
  return "INSERT /*PROG# 7548*/ INTO NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO (" + colunas +
         ")\nVALUES (" + valores + ")";
}

// Every column after the first is preceded by a comma, giving "ID_CONTRATO_CAMBIO =
// :ID_CONTRATO_CAMBIO," and then "ID_INVOICE = :ID_INVOICE" on the next line. The OLD_ prefix in
// the condition asks the update object for the key as it was before the edit.
std::string ModifySQL() {
  std::string sql = "UPDATE /*PROG# 7548*/ NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO SET\n";
  bool primeira = true;
  for (const char* c : kColunas) {
    sql += std::string(primeira ? "  " : ",\n  ") + c + " = :" + c;
    primeira = false;
  }
  return sql + "\nWHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO";
}

// The checks' texts, letter for letter.
namespace texto {
constexpr const char* kSemContrato = "Não Informado um Contrato de Câmbio, por favor verifique!";
constexpr const char* kContratoOutraEmpresa =
    "Este Contrato de Câmbio não pertence à empresa selecionada! ";
constexpr const char* kLiquidacaoAntes =
    "Operação não permitida!  A Data Liquidação deverá ser maior ou igual a Data de Movimento. "
    "Por favor verifique!";
constexpr const char* kLiquidacaoSemNota =
    "Operação não permitida!  Para a Liquidação precisa ser Informado o Número da Nota Fiscal. "
    "Por favor verifique!";
constexpr const char* kInvoiceSemSaldo = "A Invoice não possui saldo a ser vinculado.";
constexpr const char* kContratoSemSaldo = "O Contrato Câmbio não possui saldo a ser vinculado.";
constexpr const char* kValorZero = "Informe o Valor Maior que 0.";
constexpr const char* kInvoiceNaoInformada = "Invoice Precisa ser Informada. Por favor verifique!";
constexpr const char* kNotaNaoLocalizada = "Nota Fiscal não localizada. Por favor verifique.";
constexpr const char* kLiquidado =
    "Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.";
// "O  valor vinculado (" value ")ultrapassa o Saldo disponível do Contrato
// (" balance ")."
std::string Ultrapassa(const std::string& valor, const std::string& saldo) {
  return "O  valor vinculado (" + valor + ")ultrapassa o Saldo disponível do Contrato (" + saldo +
         ").";
}
}  // namespace texto

void Mostra(const std::string& mensagem, vcl::TMsgDlgType tipo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
}

// Shows the message and then raises the silent abort exception, so the post or delete under way is
// given up without a second error message. Because it never returns, the code after a call can
// take the checked condition as met.
[[noreturn]] void Para(const std::string& mensagem,
                       vcl::TMsgDlgType tipo = vcl::TMsgDlgType::mtError) {
  Mostra(mensagem, tipo);
  rtl::Abort();
}

// Null, zero and negative amounts all count as having nothing available.
bool NuloOuNaoPositivo(const db::TField& f) { return f.IsNull() || f.AsFloat() <= 0; }

}  // namespace

TF_MovimentoContratoCambio::TF_MovimentoContratoCambio() {
  SetCaption("Movimento de Contratos de Câmbio");
  B_Print->SetVisible(false);
  B_Novo->OnClick = [this](vcl::TObject* sender) { B_NovoClick(sender); };

  // The list holds the companies for which PERMISSAO_EMPRESA returns 1. ORDER BY 3 sorts by the
  // composed label, which starts with the two-digit code: company 2 is labelled "(02) " and its
  // name.
  Q_Empresa = std::make_unique<db::TQuery>();
  Q_Empresa->SetName("Q_Empresa");
  Q_Empresa->SetDatabaseName("Data_Base");
  Q_Empresa->SQL().SetText(
      "SELECT codigo_empresa, uf, '(' || TO_CHAR(codigo_empresa, 'FM09') || ') ' || razao_social"
      " razao_social\n  FROM NAVIR_FIS.EMPRESA\n WHERE NAVIR.PERMISSAO_EMPRESA(codigo_empresa) = "
      "1\n"
      " ORDER BY 3");
  DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());

  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  DBLookupComboBox1 = vcl::Create<vcl::TDBLookupComboBox>(*this, "DBLookupComboBox1");
  DBLookupComboBox1->SetParent(Panel1);
  DBLookupComboBox1->SetListSource(DS_Empresa.get());
  DBLookupComboBox1->SetKeyField("CODIGO_EMPRESA");
  DBLookupComboBox1->SetListField("RAZAO_SOCIAL");
  // Closing the company list and leaving the end date both rerun the search. The start date has no
  // handler of its own, so a change to it counts from the next search.
  DBLookupComboBox1->OnCloseUp = [this](vcl::TObject* s) { B_LocalizaClick(s); };
  cxDateEdit1 = vcl::Create<vcl::TcxDateEdit>(*this, "cxDateEdit1");
  cxDateEdit1->SetParent(Panel1);
  cxDateEdit2 = vcl::Create<vcl::TcxDateEdit>(*this, "cxDateEdit2");
  cxDateEdit2->SetParent(Panel1);
  cxDateEdit2->OnExit = [this](vcl::TObject* s) { B_LocalizaClick(s); };

  const framework::Grades g =
      framework::CriaGrades(*this, {{.grade = "cxGrid1",
                                     .lugar = "",
                                     .nome = "cxGrid1DBTableView1",
                                     .fonte = DS_MainTable.get(),
                                     .chave = "ID_MOVIMENTO_CONTRATO_CAMBIO",
                                     .colunas = {{"DATA_MOVIMENTO", "Data Movimento"},
                                                 {"NUMERO_CONTRATO", "Contrato Cambio"},
                                                 {"ORDEM_VENDA", "Ordem de Venda"},
                                                 {"NUMERO_INVOICE", "Invoice"},
                                                 {"CIFRA", "Moeda"},
                                                 {"VALOR", "Valor"}},
                                     .somas = {{"VALOR", ",0.00"}},
                                     .leitura = true,
                                     .rodape = true}});
  // Liga attaches the grid and view just created to the form's members by name; it has to come
  // before the lines below, which already use the view.
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(cxGrid1DBTableView1, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->OnDblClick = [this](vcl::TObject* s) {
    // A double click must obey the same condition as the button, or it would open a change while
    // changing is disabled.
    if (B_Altera->Enabled()) B_AlteraClick(s);
  };
  cxGridTV = cxGrid1DBTableView1;

  // The query is a join inside a derived table, so writes go through the update object's own
  // statements, which touch the movement table alone.
  MainTable->SQL().SetText(ListaSQL());
  MainTable->AfterInsert = [this](db::TDataSet& ds) { MainTableAfterInsert(ds); };
  MainTable->BeforePost = [this](db::TDataSet& ds) { MainTableBeforePost(ds); };
  MainTable->BeforeDelete = [this](db::TDataSet& ds) { MainTableBeforeDelete(ds); };
  UPD_MainTable->InsertSQL().SetText(InsertSQL());
  UPD_MainTable->ModifySQL().SetText(ModifySQL());
  UPD_MainTable->DeleteSQL().SetText(
      "DELETE /*PROG# 7548*/ FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
      "WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO");
}

void TF_MovimentoContratoCambio::FormCreate(vcl::TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  auto* detalhe = vcl::Create<TF_MovimentoContratoCambioDetalhe>(
      *this, "F_MovimentoContratoCambioDetalhe", *this);
  Detalhe = detalhe;
  F_MovimentoContratoCambioDetalhe = detalhe;
  // While CadastroInvoice is false, a new movement starts without an invoice and the two invoice
  // values below are ignored.
  CadastroInvoice = false;
  vId_Invoice = 0;
  vAdiantamentoInvoice = 0;
  vPermitirLiquidar = false;
  OperacaoContrato.assign(1, 'C');  // "C"
}

// The detail form is freed only if the reference still finds it, since it may already be gone by
// now.
void TF_MovimentoContratoCambio::FormDestroy(vcl::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  if (TF_MovimentoContratoCambioDetalhe* detalhe = Detalhe.Get()) detalhe->Free();
}

void TF_MovimentoContratoCambio::FormShow(vcl::TObject* Sender) {
  // The base opens MainTable: its parameters name no company yet.
  MainTable->ParamByName("CODIGO_EMPRESA").SetAsFloat(-1);
  // A BETWEEN with null limits is never true, so this first opening brings no rows. The company is
  // -1 because 0 would mean all companies.
  MainTable->ParamByName("DATA_INICIAL").Clear();
  MainTable->ParamByName("DATA_FINAL").Clear();
  TF_EntryGrid5::FormShow(Sender);
  Q_Empresa->Close();
  Q_Empresa->Open();
  DBLookupComboBox1->SetKeyValue(EmpresaAtual());
  // The period comes from the server's date and covers the last 30 days: a server date of 10 June
  // gives 11 May to 10 June. The dates must be set before the click, which searches with them.
  const double hoje = DataServidor().Value();
  cxDateEdit1->SetDate(hoje - 30);
  cxDateEdit2->SetDate(hoje);
  B_Localiza->Click();
}

// Before the company query is open, this is the box's key, or 0 without a choice. Afterwards it
// moves the query to the chosen company and reads the code from the current row, so with nothing
// chosen the row the query stands on decides, and an empty list gives 0. Callers should expect the
// query's position to change.
double TF_MovimentoContratoCambio::EmpresaSelecionada() {
  const rtl::Variant& chave = DBLookupComboBox1->KeyValue();
  if (!Q_Empresa->Active()) return chave.IsNull() || chave.IsEmpty() ? 0 : chave.AsDouble();
  // The box's choice is the company query's current row.
  if (!chave.IsNull() && !chave.IsEmpty()) Q_Empresa->Locate("CODIGO_EMPRESA", chave);
  if (Q_Empresa->IsEmpty()) return 0;
  return Q_Empresa->FieldByName("CODIGO_EMPRESA").AsFloat();
}

void TF_MovimentoContratoCambio::B_LocalizaClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_LocalizaClick(Sender);
  // The dataset is closed first because new parameter values only take effect when it is opened
  // again. Both dates are inclusive.
  MainTable->Close();
  MainTable->ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaSelecionada());
  MainTable->ParamByName("DATA_INICIAL").SetAsDateTime(cxDateEdit1->Date());
  MainTable->ParamByName("DATA_FINAL").SetAsDateTime(cxDateEdit2->Date());
  MainTable->Open();
}

// The detail form inserts into this form's own dataset, so MainTableAfterInsert and
// MainTableBeforePost apply to what is entered there.
void TF_MovimentoContratoCambio::B_NovoClick(vcl::TObject*) {
  Detalhe.Get()->NovoRegistro(*MainTable);
}

void TF_MovimentoContratoCambio::B_AlteraClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  Detalhe.Get()->AlteraRegistro(*MainTable);
}

void TF_MovimentoContratoCambio::B_ExcluiClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_ExcluiClick(Sender);
  Detalhe.Get()->ExcluiRegistro(*MainTable, true, 0);
}

// The key is drawn from the sequence as soon as the row is inserted, so a cancelled insert leaves
// a gap in the numbers. VALOR starts at 0, which the post refuses, so a value has to be entered.
void TF_MovimentoContratoCambio::MainTableAfterInsert(db::TDataSet& DataSet) {
  DataSet.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO")
      .SetAsFloat(ProximoSequencial("NAVIR_FIN.SQ_MOVIMENTO_CONTRATO_CAMBIO"));
  DataSet.FieldByName("CODIGO_EMPRESA").SetAsFloat(EmpresaSelecionada());
  DataSet.FieldByName("ADIANTAMENTO").SetAsFloat(0);
  DataSet.FieldByName("VALOR").SetAsFloat(0);
  // Started from an invoice, the movement takes that invoice and its advance flag, replacing the 0
  // set above.
  if (CadastroInvoice) {
    DataSet.FieldByName("ID_INVOICE").SetAsFloat(vId_Invoice);
    DataSet.FieldByName("ADIANTAMENTO").SetAsFloat(vAdiantamentoInvoice);
  }
}

void TF_MovimentoContratoCambio::MainTableAfterOpen(db::TDataSet& DataSet) {
  TF_EntryGrid5::MainTableAfterOpen(DataSet);
  DataSet.FieldByName("TAXA_CONVERSAO").SetDisplayFormat(",0.0000");
  DataSet.FieldByName("VALOR").SetDisplayFormat("##,###,##0.00");
  // The joined texts are the forms' to fill, never written.
  for (int i = 0; i < DataSet.FieldCount(); ++i) DataSet.Fields(i).SetRequired(false);
}

// A settled movement cannot be deleted: the abort comes before the row is removed.
void TF_MovimentoContratoCambio::MainTableBeforeDelete(db::TDataSet& DataSet) {
  if (!DataSet.FieldByName("DATA_LIQUIDACAO").IsNull()) Para(texto::kLiquidado);
}

void TF_MovimentoContratoCambio::MainTableBeforePost(db::TDataSet& DataSet) {
  // The checks run in a fixed order and the first that fails with an abort ends the post, so the
  // user sees one message at a time.
  auto campo = [&](const char* nome) -> db::TField& { return DataSet.FieldByName(nome); };
  TF_MovimentoContratoCambioDetalhe* detalhe = Detalhe.Get();
  if (detalhe == nullptr) throw rtl::Exception("The detail form of " + Name() + " is gone");
  // Filled in only when the detail form has no dataset yet; one it already holds is kept.
  if (detalhe->MainTable == nullptr) detalhe->MainTable = MainTable.get();

  // 1. The contract of the movement's company (any company for 0).
  db::TField& contrato = campo("ID_CONTRATO_CAMBIO");
  {
    // COUNT(*) returns one row whatever it finds, so the result can be read without testing for an
    // empty query. A null contract is bound as null, equals nothing and counts 0.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG# 7548*/ COUNT(*) FROM NAVIR_FIN.CONTRATO_CAMBIO\n"
        " WHERE ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO\n"
        "   AND (codigo_empresa = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)");
    if (contrato.IsNull()) {
      q.ParamByName("ID_CONTRATO_CAMBIO").Clear();
    } else {
      q.ParamByName("ID_CONTRATO_CAMBIO").SetAsFloat(contrato.AsFloat());
    }
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(campo("CODIGO_EMPRESA").AsFloat());
    q.Open();
    if (q.Fields(0).AsInteger() == 0) {
      // Null or 0 means no contract was given. For any other number the count is 0 when the
      // contract belongs to another company, as with a contract of company 2 on a movement of
      // company 1, and also when no such contract exists; both get the same text.
      Para(contrato.IsNull() || contrato.AsFloat() == 0 ? texto::kSemContrato
                                                        : texto::kContratoOutraEmpresa);
    }
  }
  // 2. A settlement: not before the link, and with its sales note.
  const db::TField& liquidacao = campo("DATA_LIQUIDACAO");
  if (!liquidacao.IsNull()) {
    const db::TField& vinculo = campo("DATA_MOVIMENTO");
    // Equal dates pass, and a movement without a date of its own is not compared.
    if (!vinculo.IsNull() && vinculo.AsDateTime() > liquidacao.AsDateTime()) {
      Para(texto::kLiquidacaoAntes);
    }
    // This tests the note number that was entered, not SEQUENCIAL_NOTA_SAIDA, which is only
    // brought into line with it in step 5.
    if (campo("NOTA_SAIDA").IsNull()) Para(texto::kLiquidacaoSemNota);
  }
  // 3. The balances, for a new movement and an unsettled changed one.
  if (DataSet.State() == db::dsInsert || detalhe->oldDataLiquidacao == 0) {
    // The totals must be opened before the two balances are read. A movement that was already
    // settled before the edit skips this whole block.
    detalhe->AbreTotal();
    const db::TField& financeiro = detalhe->Q_Total->FieldByName("VALOR_SALDO_FINANCEIRO");
    const db::TField& saldo = detalhe->Q_Total->FieldByName("VALOR_SALDO_CONTRATO");
    // The invoice's balance only has to be positive; the value itself is measured against the
    // contract's balance alone.
    if (NuloOuNaoPositivo(financeiro)) Para(texto::kInvoiceSemSaldo);
    if (NuloOuNaoPositivo(saldo)) Para(texto::kContratoSemSaldo);
    const db::TField& valor = campo("VALOR");
    // The full balance may be used: with 1000 left, 1000 passes and 1000.01 is refused. A null
    // value is left for step 4 to report.
    if (!valor.IsNull() && valor.AsFloat() > saldo.AsFloat()) {
      Para(texto::Ultrapassa(valor.AsString(), saldo.AsString()));
    }
  }
  // 4. The value.
  if (NuloOuNaoPositivo(campo("VALOR"))) Para(texto::kValorZero);
  // 5. The sales note among the invoice's notes; an emptied note is stored
  // empty.
  db::TField& nota = campo("NOTA_SAIDA");
  if (nota.IsNull()) {
    // The stored key must go together with the number, or the movement would stay linked to the
    // former note.
    campo("SEQUENCIAL_NOTA_SAIDA").Clear();
  } else {
    const db::TField& invoice = campo("ID_INVOICE");
    if (invoice.IsNull()) Para(texto::kInvoiceNaoInformada, vcl::TMsgDlgType::mtWarning);
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // The extra condition is appended as text, so NotasDaInvoice must end inside a WHERE clause,
    // use the alias N for the notes and return both columns read below.
    q.SQL().SetText(movimento::NotasDaInvoice() + "\n   AND N.NOTA_SAIDA = :NOTA_SAIDA");
    q.ParamByName("ID_INVOICE").SetAsFloat(invoice.AsFloat());
    q.ParamByName("NOTA_SAIDA").SetAsFloat(nota.AsFloat());
    q.Open();
    // An unknown note does not abort: after the warning, the number, key and description are
    // cleared together and the post goes on without a note.
    if (q.IsEmpty()) {
      Mostra(texto::kNotaNaoLocalizada, vcl::TMsgDlgType::mtWarning);
      nota.Clear();
      campo("SEQUENCIAL_NOTA_SAIDA").Clear();
      campo("DESC_NOTA_SAIDA").Clear();
    } else {
      // The user enters the note's number but the table stores its key, so the key is taken from
      // the row found. The description is for display and is not among the written columns.
      campo("SEQUENCIAL_NOTA_SAIDA").SetValue(q.FieldByName("SEQUENCIAL_NOTA_SAIDA").Value());
      campo("DESC_NOTA_SAIDA").SetValue(q.FieldByName("DESC_NOTA_SAIDA").Value());
    }
  }
}

// Exchanges the vertical places of two groups of controls on the detail form, then locks the
// second edit and its button. The detail form must already exist. A second call would put the
// positions back but leave the lock in place.
void TF_MovimentoContratoCambio::InverterCamposInvoiceContratoCambio() {
  TF_MovimentoContratoCambioDetalhe& d = *Detalhe.Get();
  auto troca = [](std::initializer_list<vcl::TControl*> a,
                  std::initializer_list<vcl::TControl*> b) {
    // Both heights are read before anything moves; otherwise the second group would take the
    // height the first had just received. With groups at 40 and 70, the first goes to 70 and the
    // second to 40. The first control of a group stands for all of it, so the groups may not be
    // empty and each ends up on a single height.
    const int topo_a = (*a.begin())->Top();
    const int topo_b = (*b.begin())->Top();
    for (vcl::TControl* c : a) c->SetTop(topo_b);
    for (vcl::TControl* c : b) c->SetTop(topo_a);
  };
  troca({d.lbDBEdit1, d.DBEdit1, d.SpeedButton1, d.dtDBEdit1},
        {d.lbDBEdit2, d.DBEdit2, d.SpeedButton2, d.dtDBEdit2});
  troca({d.lbSaldoInvoice, d.dtSaldoInvoice}, {d.lbSaldoContrato, d.dtSaldoContrato});
  d.DBEdit2->SetReadOnly(true);
  d.DBEdit2->SetColor(vcl::clBtnFace);
  d.SpeedButton2->SetEnabled(false);
}

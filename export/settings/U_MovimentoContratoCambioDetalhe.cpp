#include "U_MovimentoContratoCambioDetalhe.h"

#include <algorithm>
#include <cstdio>

#include "Controles.h"
#include "GravaImediato.h"
#include "U_MovimentoContratoCambio.h"
#include "U_NAVIR.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

vcl::ComponentRef<TF_MovimentoContratoCambioDetalhe> F_MovimentoContratoCambioDetalhe;

namespace {

using T = framework::TipoControle;

constexpr const char* kPkg = "NAVIR_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.";

// The form's texts, letter for letter.
namespace texto {
constexpr const char* kContratoNaoLocalizado =
    "Contrato Câmbio não localizado. Por favor verifique.";
constexpr const char* kInvoiceNaoInformada = "Invoice Precisa ser Informada. Por favor verifique!";
constexpr const char* kNotaNaoLocalizada = "Nota Fiscal não localizada. Por favor verifique.";
constexpr const char* kDesfazer =
    "Deseja Desfazer a Liquidação do Movimento de Contrato de Câmbio?";
constexpr const char* kFalhaDesfazer = "Falha ao Desfazer a Liquidação! ";
}  // namespace texto

// The rows of the form, in tab order. The contract and invoice rows and the
// two balance rows take their places (Top) from kTopos.
const framework::Controle kControles[] = {
    {"Panel1", T::Edit, "DBEdit1", "ID_CONTRATO_CAMBIO", "Contrato Câmbio", "NUMERO_CONTRATO"},
    {"Panel1", T::Edit, "DBEdit2", "ID_INVOICE", "Invoice", "NUMERO_INVOICE"},
    {"Panel1", T::Check, "DBCheckBox1", "ADIANTAMENTO", "Adiantamento"},
    {"Panel1", T::Date, "cxDBDateEdit1", "DATA_MOVIMENTO", "Data Vinculação"},
    {"Panel1", T::Edit, "DBEdit3", "VALOR", "Valor "},
    {"Panel1", T::Date, "cxDBDateEdit2", "DATA_LIQUIDACAO", "Data Liquidação"},
    {.lugar = "Panel1",
     .tipo = T::NumEdit,
     .nome = "edtCotacao",
     .campo = "TAXA_CONVERSAO",
     .legenda = "Cotação",
     .decimais = 4},
    {"Panel1", T::Edit, "edtNotaFiscal", "NOTA_SAIDA", "Nota Fiscal", "DESC_NOTA_SAIDA"},
    {.lugar = "Panel1",
     .tipo = T::Text,
     .nome = "dtSaldoContrato",
     .campo = "VALOR_SALDO_CONTRATO",
     .legenda = "Saldo a Vincular",
     .fonte = "DS_Total"},
    {.lugar = "Panel1",
     .tipo = T::Text,
     .nome = "dtSaldoInvoice",
     .campo = "VALOR_SALDO_APLICACAO",
     .legenda = "Saldo Financeiro Invoice",
     .fonte = "DS_Total"},
};

// Vertical places of the rows that InverterCamposInvoiceContratoCambio
// swaps.
constexpr int kTopoContrato = 8, kTopoInvoice = 36, kTopoSaldoContrato = 260,
              kTopoSaldoInvoice = 288;
// The rows between them, one every 28 pixels.
constexpr int kTopoLinha = 28;

// The day `data` as "dd/mm/yyyy".
std::string Dia(double data) { return rtl::FormatDateTime("dd/mm/yyyy", rtl::TDateTime(data)); }

void Avisa(const char* mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
}

// The controls of one row at `topo`, in its columns: the label, the field,
// its search button and its description (nullptr: a column the row leaves
// empty). Every row has a place, so the rows the invoice mode swaps keep
// theirs among the others.
void PoeNaLinha(std::initializer_list<vcl::TControl*> linha, int topo) {
  struct Posicao {
    int esquerda, largura;
  };
  static constexpr Posicao kPosicoes[] = {{8, 156}, {168, 120}, {292, 24}, {320, 320}};
  const Posicao* coluna = kPosicoes;
  for (vcl::TControl* c : linha) {
    if (c != nullptr) {
      c->SetTop(topo);
      c->SetLeft(coluna->esquerda);
      c->SetWidth(coluna->largura);
    }
    ++coluna;
  }
}

}  // namespace

std::string movimento::NotasDaInvoice() {
  return std::string(
             "SELECT /*PRG# 7549*/ N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.SERIE,"
             " N.VALOR_TOTAL, C.VALOR_TAXA_CAMBIO,\n       ") +
         kTextoNota +
         " DESC_NOTA_SAIDA\n"
         "  FROM NAVIR_MAT.NOTA_SAIDA N, NAVIR_VEN.PEDIDO P, NAVIR_VEN.CONTAINER C\n"
         " WHERE C.ID_INVOICE = :ID_INVOICE\n"
         "   AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
         "   AND N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO";
}

TF_MovimentoContratoCambioDetalhe::TF_MovimentoContratoCambioDetalhe(
    TF_MovimentoContratoCambio& lista)
    : lista_(lista) {
  SetCaption("Detalhes Movimento de Contratos de Câmbio");
  Q_Total = NovaConsulta(
      "Q_Total", std::string("SELECT ") + kPkg +
                     "RETORNA_SALDO_INVOICE_FINANC(:ID_MOVIMENTO_CONTRATO_CAMBIO, :ID_INVOICE,"
                     " :DATA_MOVIMENTO) VALOR_SALDO_FINANCEIRO,\n       " +
                     kPkg +
                     "RETORNA_SALDO_CONTRATO(:ID_MOVIMENTO_CONTRATO_CAMBIO,"
                     " :ID_CONTRATO_CAMBIO) VALOR_SALDO_CONTRATO,\n       " +
                     kPkg +
                     "RETORNA_SALDO_APLICACAO(:ID_INVOICE) VALOR_SALDO_APLICACAO\n"
                     "  FROM DUAL");
  Q_Total->AfterOpen = [](db::TDataSet& ds) {
    ds.FieldByName("VALOR_SALDO_FINANCEIRO").SetDisplayFormat("##,###,##0.00");
    ds.FieldByName("VALOR_SALDO_CONTRATO").SetDisplayFormat("##,###,##0.00");
  };
  DS_Total = std::make_unique<db::TDataSource>(Q_Total.get());
  Q_Invoice =
      NovaConsulta("Q_Invoice",
                   "SELECT I.NUMERO_INVOICE FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.ORDEM_VENDA O\n"
                   " WHERE I.ID_INVOICE = :ID_INVOICE\n"
                   "   AND O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA");
  Q_Parametro = NovaConsulta("Q_Parametro",
                             "SELECT UTILIZA_INTEGRACAO_OSGT, OSGT_PERMITE_EDITAR_CONTRATO\n"
                             "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
                             " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  Q_Cotacao = NovaConsulta("Q_Cotacao",
                           "SELECT NAVIR_FIN.VALOR_INDICE(:CODIGO_INDICE, :DATA_LIQUIDACAO) VALOR"
                           " FROM DUAL");

  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alClient);
  const framework::Controles c = framework::CriaControles(
      *this, lista.DS_MainTable.get(), kControles, {{"DS_Total", DS_Total.get()}});
  c.Liga(DBEdit1, "DBEdit1");
  c.Liga(DBEdit2, "DBEdit2");
  c.Liga(DBEdit3, "DBEdit3");
  c.Liga(dtDBEdit1, "dtDBEdit1");
  c.Liga(dtDBEdit2, "dtDBEdit2");
  lbDBEdit1 = c.Legenda("DBEdit1");
  lbDBEdit2 = c.Legenda("DBEdit2");
  lbDBEdit3 = c.Legenda("DBEdit3");
  c.Liga(DBCheckBox1, "DBCheckBox1");
  c.Liga(cxDBDateEdit1, "cxDBDateEdit1");
  c.Liga(cxDBDateEdit2, "cxDBDateEdit2");
  c.Liga(edtCotacao, "edtCotacao");
  c.Liga(edtNotaFiscal, "edtNotaFiscal");
  lbSaldoContrato = c.Legenda("dtSaldoContrato");
  c.Liga(dtSaldoContrato, "dtSaldoContrato");
  lbSaldoInvoice = c.Legenda("dtSaldoInvoice");
  c.Liga(dtSaldoInvoice, "dtSaldoInvoice");

  buscas_.Cria(
      *this,
      std::vector<framework::Busca>{
          {.edit = "DBEdit1",
           .botao = "SpeedButton1",
           .sql =
               [] {
                 const std::string saldo =
                     std::string(kPkg) + "RETORNA_SALDO_CONTRATO(:movimento, C.ID_CONTRATO_CAMBIO)";
                 return std::string("SELECT /*PRG# 7549*/ C.ID_CONTRATO_CAMBIO \"Código\", ") +
                        movimento::kTextoContrato + " \"Contrato\", TO_CHAR(TRUNC(" + saldo +
                        ", 2), 'FM9999999999999990.00') \"Saldo\"\n"
                        "  FROM NAVIR_FIN.CONTRATO_CAMBIO C\n WHERE C.CODIGO_EMPRESA = :empresa\n"
                        "   AND " +
                        saldo + " > 0";
               },
           .valores =
               [this] {
                 return framework::Valores{
                     {"movimento", rtl::Variant(F("ID_MOVIMENTO_CONTRATO_CAMBIO").AsFloat())},
                     {"empresa", rtl::Variant(static_cast<double>(lista_.EmpresaSelecionada()))}};
               },
           .saida = [this](vcl::TObject* s) { DBEdit1Exit(s); }},
          {.edit = "DBEdit2",
           .botao = "SpeedButton2",
           .sql =
               [this] {
                 if (lista_.CadastroInvoice) {
                   return std::string(
                       "SELECT /*PRG# 7549*/ I.id_invoice \"Código\", I.Numero_Invoice"
                       " \"Invoice\"\n  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.ORDEM_VENDA O\n"
                       " WHERE O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA");
                 }
                 return std::string(
                            "SELECT /*PRG# 7549*/ I.id_invoice \"Código\", I.Numero_Invoice"
                            " \"Invoice\"\n  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.ORDEM_VENDA O\n"
                            " WHERE O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n   AND ROUND(") +
                        kPkg +
                        "RETORNA_SALDO_INVOICE(:movimento, I.ID_INVOICE, TO_DATE(:dia, "
                        "'DD/MM/YYYY'), :operacao), 2) > 0\n ORDER BY I.NUMERO_INVOICE";
               },
           .valores =
               [this] {
                 const db::TField& data = F("DATA_MOVIMENTO");
                 const double dia = data.IsNull() ? DataServidor().Value() : data.AsDateTime();
                 return framework::Valores{
                     {"movimento", rtl::Variant(F("ID_MOVIMENTO_CONTRATO_CAMBIO").AsFloat())},
                     {"dia", rtl::Variant(Dia(dia))},
                     {"operacao", rtl::Variant(lista_.OperacaoContrato)}};
               },
           .saida = [this](vcl::TObject* s) { DBEdit2Exit(s); }},
          {.edit = "edtNotaFiscal",
           .botao = "btnNotaFiscal",
           .sql =
               [this] {
                 return "SELECT NOTA_SAIDA \"Número\", SERIE \"Série\", VALOR_TOTAL \"Valor "
                        "Nota\", VALOR_TAXA_CAMBIO \"Valor Taxa Cambio\" FROM (\n" +
                        movimento::NotasDaInvoice() + ")";
               },
           .valores =
               [this] {
                 return framework::Valores{{"ID_INVOICE", rtl::Variant(F("ID_INVOICE").AsFloat())}};
               },
           .pode =
               [this] {
                 if (!F("ID_INVOICE").IsNull() && F("ID_INVOICE").AsFloat() != 0) return true;
                 Avisa(texto::kInvoiceNaoInformada);
                 if (Editando()) {
                   F("NOTA_SAIDA").Clear();
                   F("DESC_NOTA_SAIDA").Clear();
                 }
                 return false;
               },
           .saida = [this](vcl::TObject* s) { edtNotaFiscalExit(s); }},
      });
  SpeedButton1 = buscas_.Botao("DBEdit1");
  SpeedButton2 = buscas_.Botao("DBEdit2");
  btnNotaFiscal = buscas_.Botao("edtNotaFiscal");
  PoeNaLinha({lbDBEdit1, DBEdit1, SpeedButton1, dtDBEdit1}, kTopoContrato);
  PoeNaLinha({lbDBEdit2, DBEdit2, SpeedButton2, dtDBEdit2}, kTopoInvoice);
  int topo = kTopoInvoice;
  PoeNaLinha({nullptr, DBCheckBox1}, topo += kTopoLinha);
  PoeNaLinha({c.Legenda("cxDBDateEdit1"), cxDBDateEdit1}, topo += kTopoLinha);
  PoeNaLinha({lbDBEdit3, DBEdit3}, topo += kTopoLinha);
  PoeNaLinha({c.Legenda("cxDBDateEdit2"), cxDBDateEdit2}, topo += kTopoLinha);
  PoeNaLinha({c.Legenda("edtCotacao"), edtCotacao}, topo += kTopoLinha);
  PoeNaLinha({c.Legenda("edtNotaFiscal"), edtNotaFiscal, btnNotaFiscal,
              vcl::FindRequired<vcl::TDBText>(*this, "dtedtNotaFiscal")},
             topo += kTopoLinha);
  PoeNaLinha({lbSaldoContrato, dtSaldoContrato}, kTopoSaldoContrato);
  PoeNaLinha({lbSaldoInvoice, dtSaldoInvoice}, kTopoSaldoInvoice);

  cxDBDateEdit1->OnExit = [this](vcl::TObject* s) { cxDBDateEdit1Exit(s); };
  cxDBDateEdit2->OnEnter = [this](vcl::TObject* s) { cxDBDateEdit2Enter(s); };
  cxDBDateEdit2->OnExit = [this](vcl::TObject* s) { cxDBDateEdit2Exit(s); };

  B_DesfazLiquidacao = vcl::Create<vcl::TSpeedButton>(*this, "B_DesfazLiquidacao");
  B_DesfazLiquidacao->SetParent(ToolBar1);
  B_DesfazLiquidacao->SetCaption("&Desfaz Liquidação");
  B_DesfazLiquidacao->SetHint("Desfazer a Liquidação");
  B_DesfazLiquidacao->OnClick = [this](vcl::TObject* s) { B_DesfazLiquidacaoClick(s); };
}

db::TField& TF_MovimentoContratoCambioDetalhe::F(const char* nome) const {
  return lista_.MainTable->FieldByName(nome);
}

bool TF_MovimentoContratoCambioDetalhe::Editando() const {
  const db::TDataSetState estado = lista_.MainTable->State();
  return estado == db::dsInsert || estado == db::dsEdit;
}

bool TF_MovimentoContratoCambioDetalhe::PodeLiquidar() const {
  return !lista_.CadastroInvoice || lista_.vPermitirLiquidar;
}

void TF_MovimentoContratoCambioDetalhe::Libera(vcl::TDBEdit* edit, bool libera) {
  edit->SetReadOnly(!libera);
  edit->SetColor(libera ? vcl::clWindow : vcl::clBtnFace);
}

void TF_MovimentoContratoCambioDetalhe::AbreTotal() {
  Q_Total->Close();
  auto liga = [this](const char* parametro, const char* campo) {
    const db::TField& f = F(campo);
    if (f.IsNull()) {
      Q_Total->ParamByName(parametro).Clear();
    } else {
      Q_Total->ParamByName(parametro).SetAsFloat(f.AsFloat());
    }
  };
  liga("ID_MOVIMENTO_CONTRATO_CAMBIO", "ID_MOVIMENTO_CONTRATO_CAMBIO");
  liga("ID_INVOICE", "ID_INVOICE");
  liga("ID_CONTRATO_CAMBIO", "ID_CONTRATO_CAMBIO");
  const db::TField& data = F("DATA_MOVIMENTO");
  const double dia =
      data.IsNull() || data.AsDateTime() <= 0 ? DataServidor().Value() : data.AsDateTime();
  Q_Total->ParamByName("DATA_MOVIMENTO").SetAsDateTime(dia);
  Q_Total->Open();
}

void TF_MovimentoContratoCambioDetalhe::ValorPadrao() {
  AbreTotal();
  if (lista_.MainTable->State() != db::dsInsert) return;
  db::TField& valor = F("VALOR");
  if (!valor.IsNull() && valor.AsFloat() != 0) return;
  const db::TField& financeiro = Q_Total->FieldByName("VALOR_SALDO_FINANCEIRO");
  const db::TField& contrato = Q_Total->FieldByName("VALOR_SALDO_CONTRATO");
  if (financeiro.IsNull() || contrato.IsNull()) return;
  if (financeiro.AsFloat() > 0 && contrato.AsFloat() > 0) {
    valor.SetAsFloat(std::min(financeiro.AsFloat(), contrato.AsFloat()));
  }
}

void TF_MovimentoContratoCambioDetalhe::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // 1. Parameters, the settlement dates kept, the value caption.
  Q_Parametro->Close();
  Q_Parametro->ParamByName("CODIGO_EMPRESA").SetAsFloat(F("CODIGO_EMPRESA").AsFloat());
  Q_Parametro->Open();
  const db::TField& liquidacao = F("DATA_LIQUIDACAO");
  oldDataLiquidacao = liquidacao.IsNull() ? 0 : liquidacao.AsDateTime();
  newDataLiquidacao = oldDataLiquidacao;
  lbDBEdit3->SetCaption("Valor " + F("CIFRA").AsString());
  // An existing movement's quotation is that of its own contract's index.
  codigo_indice = F("CODIGO_INDICE").IsNull() ? 0 : F("CODIGO_INDICE").AsFloat();

  // 2 and 3. The controls by the movement's state; the switches are
  // applied with the integration's lock of step 5.
  bool busca_contrato = false, busca_invoice = false, adiantamento = false, desfaz = false,
       grava = true, cotacao = true;
  const bool novo = lista_.MainTable->State() == db::dsInsert;
  if (novo) {
    Libera(DBEdit1, true);
    Libera(DBEdit2, true);
    Libera(cxDBDateEdit1, true);
    Libera(cxDBDateEdit2, false);
    Libera(DBEdit3, true);
    busca_contrato = true;
    if (lista_.CadastroInvoice) {
      DBEdit2Exit(DBEdit2);
      Libera(DBEdit2, false);
    } else {
      busca_invoice = true;
    }
    adiantamento = true;
  } else {
    Libera(DBEdit1, false);
    Libera(DBEdit2, false);
    Libera(cxDBDateEdit1, false);
    if (liquidacao.IsNull()) {
      Libera(cxDBDateEdit2, PodeLiquidar());
      Libera(DBEdit3, PodeLiquidar());
    } else {
      Libera(cxDBDateEdit2, false);
      Libera(DBEdit3, false);
      edtCotacao->SetReadOnly(true);
      if (lista_.CadastroInvoice) {
        desfaz = lista_.vPermitirLiquidar;
      } else {
        desfaz = true;
        grava = false;
        cotacao = false;
      }
    }
  }
  if (novo || liquidacao.IsNull()) edtCotacao->SetReadOnly(false);

  // 4. The balances.
  AbreTotal();

  // 5. The trade-compliance integration may lock the movement.
  const bool integracao = Q_Parametro->FieldByName("UTILIZA_INTEGRACAO_OSGT").AsFloat() != 0;
  const db::TField& permite = Q_Parametro->FieldByName("OSGT_PERMITE_EDITAR_CONTRATO");
  const bool editavel = !integracao || (!permite.IsNull() && permite.AsFloat() == 1);
  for (vcl::TControl* edit : std::initializer_list<vcl::TControl*>{DBEdit1, DBEdit2, DBEdit3,
                                                                   cxDBDateEdit1, cxDBDateEdit2}) {
    edit->SetEnabled(editavel);
  }
  SpeedButton1->SetEnabled(editavel && busca_contrato);
  SpeedButton2->SetEnabled(editavel && busca_invoice);
  DBCheckBox1->SetEnabled(editavel && adiantamento);
  B_Novo->SetEnabled(editavel);
  Novo1->SetEnabled(editavel);
  B_Grava->SetEnabled(editavel && grava);
  Grava1->SetEnabled(editavel && grava);
  edtCotacao->SetEnabled(editavel && cotacao);
  B_DesfazLiquidacao->SetEnabled(desfaz);

  // 6. An unsettled movement's dates open again; the settlement date only
  // where settling is allowed.
  if (editavel) {
    cxDBDateEdit1->SetEnabled(false);
    cxDBDateEdit2->SetEnabled(false);
    if (liquidacao.IsNull()) {
      cxDBDateEdit1->SetEnabled(true);
      Libera(cxDBDateEdit1, true);
      if (PodeLiquidar()) {
        cxDBDateEdit2->SetEnabled(true);
        Libera(cxDBDateEdit2, true);
      }
    }
  }
}

void TF_MovimentoContratoCambioDetalhe::DBEdit1Exit(vcl::TObject*) {
  const db::TField& contrato = F("ID_CONTRATO_CAMBIO");
  if (!contrato.IsNull() && Editando()) {
    auto q = NovaConsulta("Q_Contrato",
                          std::string("SELECT /*PRG# 7549*/ ") + movimento::kTextoContrato +
                              " NUMERO_CONTRATO, I.CIFRA, I.CODIGO_INDICE\n"
                              "  FROM NAVIR_FIN.CONTRATO_CAMBIO C, NAVIR_FIN.INDICE I\n"
                              " WHERE C.ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO\n"
                              "   AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                              "   AND I.CODIGO_INDICE(+) = C.MOEDA");
    q->ParamByName("ID_CONTRATO_CAMBIO").SetAsFloat(contrato.AsFloat());
    q->ParamByName("CODIGO_EMPRESA").SetAsFloat(lista_.EmpresaSelecionada());
    q->Open();
    if (q->IsEmpty()) {
      Avisa(texto::kContratoNaoLocalizado);
      F("NUMERO_CONTRATO").Clear();
      lbDBEdit3->SetCaption("Valor ");
      rtl::Abort();
    }
    F("NUMERO_CONTRATO").SetAsString(q->FieldByName("NUMERO_CONTRATO").AsString());
    F("CIFRA").SetValue(q->FieldByName("CIFRA").Value());
    lbDBEdit3->SetCaption("Valor " + q->FieldByName("CIFRA").AsString());
    codigo_indice = q->FieldByName("CODIGO_INDICE").AsFloat();
  }
  ValorPadrao();
}

void TF_MovimentoContratoCambioDetalhe::DBEdit2Exit(vcl::TObject*) {
  const db::TField& invoice = F("ID_INVOICE");
  Q_Invoice->Close();
  if (invoice.IsNull()) {
    Q_Invoice->ParamByName("ID_INVOICE").Clear();
  } else {
    Q_Invoice->ParamByName("ID_INVOICE").SetAsFloat(invoice.AsFloat());
  }
  Q_Invoice->Open();
  if (!invoice.IsNull() && Editando()) {
    F("NUMERO_INVOICE").SetAsString(Q_Invoice->FieldByName("NUMERO_INVOICE").AsString());
  }
  ValorPadrao();
}

void TF_MovimentoContratoCambioDetalhe::cxDBDateEdit1Exit(vcl::TObject*) { AbreTotal(); }

void TF_MovimentoContratoCambioDetalhe::cxDBDateEdit2Enter(vcl::TObject*) {
  oldDataLiquidacao = cxDBDateEdit2->Date();
}

void TF_MovimentoContratoCambioDetalhe::cxDBDateEdit2Exit(vcl::TObject*) {
  newDataLiquidacao = cxDBDateEdit2->Date();
  const std::string data = rtl::Trim(cxDBDateEdit2->Text());
  if (data.empty() || data == "00/00/0000" || data == "31/12/2000" || newDataLiquidacao == 0) {
    return;
  }
  Q_Cotacao->Close();
  Q_Cotacao->ParamByName("CODIGO_INDICE").SetAsFloat(codigo_indice);
  Q_Cotacao->ParamByName("DATA_LIQUIDACAO").SetAsDateTime(newDataLiquidacao);
  Q_Cotacao->Open();
  if (!Q_Cotacao->IsEmpty() && Editando()) {
    F("TAXA_CONVERSAO").SetValue(Q_Cotacao->FieldByName("VALOR").Value());
  }
}

void TF_MovimentoContratoCambioDetalhe::edtNotaFiscalExit(vcl::TObject*) {
  if (!Editando()) return;
  db::TField& nota = F("NOTA_SAIDA");
  db::TField& descricao = F("DESC_NOTA_SAIDA");
  if (nota.IsNull()) {
    descricao.Clear();
    return;
  }
  const db::TField& invoice = F("ID_INVOICE");
  if (invoice.IsNull() || invoice.AsFloat() == 0) {
    Avisa(texto::kInvoiceNaoInformada);
    nota.Clear();
    descricao.Clear();
    return;
  }
  auto q =
      NovaConsulta("Q_Nota", movimento::NotasDaInvoice() + "\n   AND N.NOTA_SAIDA = :NOTA_SAIDA");
  q->ParamByName("ID_INVOICE").SetAsFloat(invoice.AsFloat());
  q->ParamByName("NOTA_SAIDA").SetAsFloat(nota.AsFloat());
  q->Open();
  if (q->IsEmpty()) {
    Avisa(texto::kNotaNaoLocalizada);
    nota.Clear();
    descricao.Clear();
    return;
  }
  nota.SetValue(q->FieldByName("NOTA_SAIDA").Value());
  descricao.SetValue(q->FieldByName("DESC_NOTA_SAIDA").Value());
}

void TF_MovimentoContratoCambioDetalhe::B_DesfazLiquidacaoClick(vcl::TObject*) {
  if (B_DesfazLiquidacao->Enabled()) DesfazLiquidacao();
}

void TF_MovimentoContratoCambioDetalhe::DesfazLiquidacao() {
  if (vcl::MessageDlg(texto::kDesfazer, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
    return;
  }
  db::TQuery& tabela = *lista_.MainTable;
  try {
    if (!Editando()) tabela.Edit();
    F("DATA_LIQUIDACAO").Clear();
    F("TAXA_CONVERSAO").Clear();
    tabela.Post();
    GravaImediato(tabela);
    tabela.Edit();
    newDataLiquidacao = 0;
    oldDataLiquidacao = 0;
    for (vcl::TDBEdit* edit :
         std::initializer_list<vcl::TDBEdit*>{cxDBDateEdit1, cxDBDateEdit2, DBEdit3, edtCotacao}) {
      edit->SetEnabled(true);
      Libera(edit, true);
    }
    B_DesfazLiquidacao->SetEnabled(false);
  } catch (const rtl::EAbort&) {
    // A check of the save has told the user why.
    throw;
  } catch (const std::exception& e) {
    const auto* erro = dynamic_cast<const rtl::Exception*>(&e);
    vcl::MessageDlg(std::string(texto::kFalhaDesfazer) +
                        "\r\nErro: " + (erro != nullptr ? erro->Message() : std::string(e.what())),
                    vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  }
}

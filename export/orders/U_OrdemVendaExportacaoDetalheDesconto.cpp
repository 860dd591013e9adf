#include "U_OrdemVendaExportacaoDetalheDesconto.h"

#include <string>

#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "rtl/text.h"

namespace {

db::TField& Campo(db::TDataSource& fonte, const char* nome) {
  return fonte.DataSet()->FieldByName(nome);
}

}  // namespace

TF_OrdemVendaExportacaoDetalheDesconto::TF_OrdemVendaExportacaoDetalheDesconto(
    db::TDataSource& desconto, db::TDataSource& ordem)
    : Desconto(desconto), Ordem(ordem) {
  SetCaption("Detalhes Desconto");
  auto rotulo = [this](const std::string& nome, const char* legenda) {
    auto* label = vcl::Create<vcl::TLabel>(*this, "lb" + nome);
    label->SetParent(this);
    label->SetCaption(legenda);
  };
  auto edit = [&](const char* nome, const char* legenda, const char* campo) {
    if (*legenda != '\0') rotulo(nome, legenda);
    return vcl::CreateBound<vcl::TDBEdit>(*this, nome, this, &Desconto, campo);
  };
  auto botao = [&](const char* nome,
                   void (TF_OrdemVendaExportacaoDetalheDesconto::*h)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(this);
    b->OnClick = [this, h](vcl::TObject* s) { (this->*h)(s); };
    return b;
  };
  auto simbolo = [&](const char* nome, const char* campo) {
    vcl::CreateBound<vcl::TDBText>(*this, nome, this, &Ordem, campo);
  };
  DBEdit1 = edit("DBEdit1", "Invoice", "NUMERO_INVOICE");
  b_invoice = botao("b_invoice", &TF_OrdemVendaExportacaoDetalheDesconto::b_invoiceClick);
  DBEdit2 = edit("DBEdit2", "Título", "NUMERO_TITULO");
  b_titulo = botao("b_titulo", &TF_OrdemVendaExportacaoDetalheDesconto::b_tituloClick);
  DBEdit3 = edit("DBEdit3", "Valor", "VALOR");
  simbolo("dtCifraMoeda", "CIFRA_MOEDA");
  edtDataCambio = edit("edtDataCambio", "Câmbio", "DATA_TAXA_CAMBIO");
  DBEdit4 = edit("DBEdit4", "", "VALOR_TAXA_CAMBIO");
  edtValorNacional = edit("edtValorNacional", "Valor Nacional", "VALOR_MOEDA_NACIONAL");
  edtValorNacional->SetReadOnly(true);
  simbolo("dtCifraMoedaNacional", "CIFRA_MOEDA_NACIONAL");
  rotulo("memMotivo", "Motivo");
  memMotivo = vcl::CreateBound<vcl::TDBMemo>(*this, "memMotivo", this, &Desconto, "MOTIVO");
  DBEdit3->OnExit = [this](vcl::TObject*) { ValorMoedaNacional(); };
  DBEdit4->OnExit = DBEdit3->OnExit;
  SetKeyPreview(true);
  OnKeyDown = [this](vcl::TObject* s, vcl::Word& k, vcl::TShiftState sh) { FormKeyDown(s, k, sh); };
  FirstTabField = DBEdit1;
}

void TF_OrdemVendaExportacaoDetalheDesconto::ValorMoedaNacional() {
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() != db::dsEdit && ds.State() != db::dsInsert) return;
  ds.FieldByName("VALOR_MOEDA_NACIONAL")
      .SetAsFloat(ds.FieldByName("VALOR").AsFloat() *
                  ds.FieldByName("VALOR_TAXA_CAMBIO").AsFloat());
}

void TF_OrdemVendaExportacaoDetalheDesconto::FormKeyDown(vcl::TObject*, vcl::Word& Key,
                                                         vcl::TShiftState) {
  if (Key != vcl::VK_F3) return;
  vcl::TWinControl* ativo = ActiveControl();
  vcl::TSpeedButton* botao = ativo == DBEdit1 ? b_invoice : ativo == DBEdit2 ? b_titulo : nullptr;
  if (botao != nullptr && botao->Enabled()) botao->Click();
}

void TF_OrdemVendaExportacaoDetalheDesconto::b_invoiceClick(vcl::TObject*) {
  FocaControle(DBEdit1);
  // The order key goes in as a number.
  const std::string sql =
      "SELECT NUMERO_INVOICE \"Invoice\", NUMERO_RESERVA \"Reserva\", NOME_NAVIO \"Navio\",\n"
      "       NUMERO_BL \"No. BL\"\n"
      "  FROM NAVIR_VEN.INVOICE\n"
      " WHERE ID_ORDEM_VENDA = " +
      std::to_string(static_cast<long long>(Campo(Ordem, "ID_ORDEM_VENDA").AsFloat()));
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "");
  if (v.IsNull()) return;
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() == db::dsBrowse) ds.Edit();
  ds.FieldByName("NUMERO_INVOICE").SetValue(v);
}

void TF_OrdemVendaExportacaoDetalheDesconto::b_tituloClick(vcl::TObject*) {
  FocaControle(DBEdit2);
  // The invoice number is a quoted literal.
  const std::string sql =
      "SELECT T.NUMERO_TITULO \"Número\", T.DATA_EMISSAO \"Emissão\",\n"
      "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\"\n"
      "  FROM NAVIR_FIN.TITULO_RECEBER T, NAVIR_FIN.RELACIONAMENTO_TITULO_RECEBER R,\n"
      "       NAVIR_VEN.CONTAINER C, NAVIR_VEN.INVOICE I\n"
      " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND C.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
      "   AND I.ID_INVOICE = C.ID_INVOICE\n"
      "   AND I.ID_ORDEM_VENDA = " +
      std::to_string(static_cast<long long>(Campo(Ordem, "ID_ORDEM_VENDA").AsFloat())) +
      "\n   AND I.NUMERO_INVOICE = " + rtl::QuotedStr(Campo(Desconto, "NUMERO_INVOICE").AsString());
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "");
  if (v.IsNull()) return;
  db::TDataSet& ds = *Desconto.DataSet();
  if (ds.State() == db::dsBrowse) ds.Edit();
  ds.FieldByName("NUMERO_TITULO").SetValue(v);
}

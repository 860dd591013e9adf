// The container dialog's product lines: the new line's defaults, the checks
// before a line is written, the write at once and the invoice totals after
// it, the loading sequence, the line totals and the product buttons that
// open the product dialog.
#include "U_OrdemVendaExportacaoDetalheContainer.h"

#include <cctype>
#include <string>

#include "GravaImediato.h"
#include "U_NAVIR.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

namespace {

using Form = TF_OrdemVendaExportacaoDetalheContainer;
using embarque::Consulta;

// Refusal texts for a line that cannot be written. They reach the user through Recusa or a message
// box, and an abort follows each one, so no line is posted after any of them.
const char* const kEmpresaInvalida = "Informe uma empresa válida !";
const char* const kSemSequencia = "Informe uma sequência de produção válida !";
const char* const kProdutoForaDaOrdem = "Produto inexistente nesta ordem de venda !";
const char* const kValorVenda =
    "Valor Unitário de Venda digitado não pertence ao produto desta Ordem de Venda.";
const char* const kValorFob =
    "Valor FOB Unitário de Venda digitado não pertence ao produto desta Ordem de Venda.";
const char* const kCriteriosTitulo = ".:: advertência ::.";
const char* const kCriteriosExclusao =
    "Existe \"critério de expedição\" lançado para esse Item!\r"
    "Remova os critérios para poder excluir o Item.";

// The refusal of a sequence another company of the container uses.
std::string SequenciaUsada(const std::string& sequencia, const std::string& empresa) {
  return "A sequência " + sequencia + " já foi informada para a empresa " + empresa +
         "\rInforme uma seqência posterior ainda não usada!";
}

// A warning box with the given title, then the silent abort.
[[noreturn]] void Recusa(const char* texto, const char* titulo = kTituloAdvertencia) {
  // The abort raises the silent exception, so no second message follows the box. Raised inside
  // BeforePost or BeforeDelete it stops the post or the delete, and it is why the callers need no
  // return after a refusal.
  vcl::Application().MessageBox(texto, titulo, vcl::MB_OK | vcl::MB_ICONWARNING);
  rtl::Abort();
}

// The text is not trimmed here, so only null and the empty string count as missing.
bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().empty(); }

// Fields may be written only in these two states, so CalculaTotalProduto tests them before it
// touches a total.
bool LinhaEmEdicao(const db::TDataSet& ds) {
  return ds.State() == db::dsEdit || ds.State() == db::dsInsert;
}

}  // namespace

// Wires the product dataset, buttons and menu entries to their handlers and creates the product
// dialog. It dereferences the query, its data source, the grid and the three buttons, so
// CriaProdutos calls it last.
void Form::CriaLinhas() {
  db::TQuery& q = *Q_ContainerProduto;
  q.AfterInsert = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterInsert(ds); };
  q.BeforePost = [this](db::TDataSet& ds) { Q_ContainerProdutoBeforePost(ds); };
  q.AfterPost = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterPost(ds); };
  q.BeforeDelete = [this](db::TDataSet& ds) { Q_ContainerProdutoBeforeDelete(ds); };
  q.AfterDelete = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterDelete(ds); };
  b_adiciona->OnClick = [this](vcl::TObject* s) { b_adicionaClick(s); };
  b_altera->OnClick = [this](vcl::TObject* s) { b_alteraClick(s); };
  b_exclui->OnClick = [this](vcl::TObject* s) { b_excluiClick(s); };
  Adiciona1->OnClick = [this](vcl::TObject* s) { Adiciona1Click(s); };
  Exclui1->OnClick = [this](vcl::TObject* s) { Exclui1Click(s); };
  cxGrid1->SetPopupMenu(PopupMenu2);
  // The price checks in BeforePost go through this dialog as well as the buttons, so it must exist
  // before the first line is posted.
  F_ContainerProduto = vcl::Create<TF_OrdemVendaExportacaoDetalheContainerProduto>(
      *this, "F_OrdemVendaExportacaoDetalheContainerProduto", *DS_ContainerProduto);
  F_ContainerProduto->LigaContainer(*this, detalhe_, container_);
}

// Reads an export parameter as a number. A null parameter gives padrao, so callers can compare the
// result directly without a null test of their own.
double Form::Parametro(const char* campo, double padrao) const {
  const rtl::Variant v = detalhe_.ParametroExportacao(campo);
  return v.IsNull() ? padrao : v.AsDouble();
}

// ---- loading sequence and totals ----

int Form::SugereSequenciaEmpresa(double idContainer, double codigoEmpresa, const std::string&) {
  // A company already in the container keeps its lowest sequence, and a new one gets the
  // container's highest plus one. If company 5 has lines at 2 and 4, its next line gets 2. If
  // company 7 has none and the highest is 4, it gets 5.
  auto q = Consulta("Q_SequenciaEmpresa",
                    "SELECT /*PRG# 7312*/ DISTINCT SEQUENCIA_EMBARQUE\n"
                    "  FROM NAVIR_VEN.CONTAINER_PRODUTO\n"
                    " WHERE ID_CONTAINER = :id_container\n"
                    "   AND CODIGO_EMPRESA = :codigo_empresa\n"
                    " ORDER BY SEQUENCIA_EMBARQUE");
  q->ParamByName("id_container").SetAsFloat(idContainer);
  q->ParamByName("codigo_empresa").SetAsFloat(codigoEmpresa);
  q->Open();
  if (!q->IsEmpty()) return q->Fields(0).AsInteger();
  const rtl::Variant maior =
      BuscaValor("NAVIR_VEN.CONTAINER_PRODUTO", "/*PRG# 7312*/ max( nvl(sequencia_embarque,0) )",
                 "ID_CONTAINER", rtl::Variant(idContainer));
  // A container without lines has no maximum, so its first company starts at 1.
  return (maior.IsNull() ? 0 : maior.AsInteger()) + 1;
}

// Gives the line a suggested sequence, but only when it is new or its company has changed. Any
// other edit keeps the stored sequence, so correcting a price does not move the line to another
// loading position.
void Form::setaSequenciaEmbarque() {
  db::TQuery& q = *Q_ContainerProduto;
  if (!q.Active()) return;
  db::TField& empresa = q.FieldByName("CODIGO_EMPRESA");
  const bool inserindo = q.State() == db::dsInsert;
  // OldValue is the company as it was read, so the test finds a change made at any point of the
  // current edit.
  const bool outra_empresa = q.State() == db::dsEdit && empresa.Value() != empresa.OldValue();
  if (!inserindo && !outra_empresa) return;
  const rtl::Variant tipo = detalhe_.ParametroExportacao("TIPO_TRANSFERENCIA");
  q.FieldByName("SEQUENCIA_EMBARQUE")
      .SetAsInteger(SugereSequenciaEmpresa(q.FieldByName("ID_CONTAINER").AsFloat(),
                                           empresa.AsFloat(),
                                           tipo.IsNull() ? std::string() : tipo.AsString()));
}

// Recalculates the four totals of the line being edited; in browse state it does nothing. With 80
// kg stuffed, unit kind P, price 2.5, FOB 2 and discount 0.5, the totals are 200 and 160 for the
// sale and, with the FOB base in use, 160 and 120 for FOB.
void Form::CalculaTotalProduto() {
  db::TQuery& q = *Q_ContainerProduto;
  if (!LinhaEmEdicao(q)) return;
  auto f = [&q](const char* campo) -> db::TField& { return q.FieldByName(campo); };
  double base;
  // Until something has been stuffed, both stuffed amounts are null and the quantity sold is the
  // base.
  if (f("QUANTIDADE_EXPEDIDO").IsNull() && f("PESO_EXPEDIDO").IsNull()) {
    base = f("QUANTIDADE").AsFloat();
  } else if (f("TIPO_UNIDADE").AsString() != "P") {
    base = f("QUANTIDADE_EXPEDIDO").AsFloat();
  } else {
    base = f("PESO_EXPEDIDO").AsFloat();
  }
  const double valor = f("VALOR").AsFloat();
  const double fob = f("VALOR_UNITARIO_FOB").AsFloat();
  const double desconto = f("VALOR_DESCONTO_TRANSFERENCIA").AsFloat();
  // Without the FOB base both FOB totals are set to zero instead of being left alone, so amounts
  // from an earlier calculation do not stay in the line.
  if (Parametro("UTILIZA_VALOR_BASE_FOB") != 1) {
    f("VALOR_TOTAL_FOB").SetAsFloat(0);
    f("VALOR_TOTAL_FOB_TRANSFERENCIA").SetAsFloat(0);
  } else {
    f("VALOR_TOTAL_FOB").SetAsFloat(base * fob);
    f("VALOR_TOTAL_FOB_TRANSFERENCIA").SetAsFloat((fob - desconto) * base);
  }
  f("VALOR_TOTAL").SetAsFloat(base * valor);
  f("VALOR_TOTAL_TRANSFERENCIA").SetAsFloat((valor - desconto) * base);
}

// ---- the dataset's events ----

void Form::Q_ContainerProdutoAfterInsert(db::TDataSet& ds) {
  auto f = [&ds](const char* campo) -> db::TField& { return ds.FieldByName(campo); };
  // The key is drawn from the sequence at insert, so a line added here is never one of the keyless
  // rows that geraIdContainerProduto has to complete. That block draws from the same sequence,
  // which keeps the two sources from giving the same number.
  f("ID_CONTAINER_PRODUTO").SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_CONTAINER_PRODUTO"));
  f("ID_CONTAINER").SetValue(C().FieldByName("ID_CONTAINER").Value());
  // The invoice the container belongs to gives both the invoice and its
  // order: the order list may stand on another order when the detail was
  // opened from a search.
  db::TQuery& invoice = detalhe_.Invoices();
  f("ID_ORDEM_VENDA").SetValue(invoice.FieldByName("ID_ORDEM_VENDA").Value());
  f("ID_INVOICE").SetValue(invoice.FieldByName("ID_INVOICE").Value());
  for (const char* zero : {"QUANTIDADE", "VALOR", "VALOR_DESCONTO_TRANSFERENCIA",
                           "DESATIVAR_CONTRATO", "DESATIVAR_TOLERANCIA_EXPEDICAO"}) {
    f(zero).SetAsFloat(0);
  }
  f("TIPO_UNIDADE").SetAsString("P");
  f("DESCRICAO_TIPO_UNIDADE").SetAsString("Peso");
  // This is only a starting value: for a new line BeforePost replaces it with the product's own
  // permission.
  const rtl::Variant calculo = ValorConfiguracao("CALCULO_FATURAMENTO");
  f("PERMITE_CARREGAR_PRODUCAO_DIA")
      .SetAsInteger(!calculo.IsNull() && calculo.AsString() == "METODO_J" ? 1 : 0);
  // The billing company is found through the stored container row. A container not yet in the
  // database gives no row, and company and sequence then stay unset; b_adicionaClick saves a new
  // container first for this reason.
  auto q = Consulta("Q_EmpresaFaturamento",
                    "SELECT /*PROG# 7313*/ I.CODIGO_EMPRESA_FATURAMENTO\n"
                    "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.CONTAINER C\n"
                    " WHERE C.ID_CONTAINER = :id_container\n"
                    "   AND I.ID_INVOICE = C.ID_INVOICE");
  q->ParamByName("id_container").SetValue(f("ID_CONTAINER").Value());
  q->Open();
  if (!q->IsEmpty()) {
    const db::TField& empresa = q->Fields(0);
    f("CODIGO_EMPRESA").SetValue(empresa.Value());
    const rtl::Variant tipo = detalhe_.ParametroExportacao("TIPO_TRANSFERENCIA");
    f("SEQUENCIA_EMBARQUE")
        .SetAsInteger(SugereSequenciaEmpresa(f("ID_CONTAINER").AsFloat(), empresa.AsFloat(),
                                             tipo.IsNull() ? std::string() : tipo.AsString()));
  }
  f("LOCAL_EXPEDICAO").SetAsString("L");
}

// Completes and checks a line before it is posted. The order matters: the product key found first
// is used by steps 7 and 9, and the company checked in step 4 is used by the sequence steps. Any
// refusal aborts the post, so the line stays unwritten and open for correction.
void Form::Q_ContainerProdutoBeforePost(db::TDataSet& ds) {
  auto f = [&ds](const char* campo) -> db::TField& { return ds.FieldByName(campo); };
  // 1-3: the product's key, the sale total and the unit kind.
  f("SEQUENCIAL_PRODUTO")
      .SetValue(BuscaValor("NAVIR_VEN.PRODUTO", "/*PROG# 7313*/ SEQUENCIAL_PRODUTO",
                           "CODIGO_PRODUTO", f("CODIGO_PRODUTO").Value()));
  const double valor = f("VALOR").AsFloat();
  if (f("QUANTIDADE_EXPEDIDO").IsNull() && f("PESO_EXPEDIDO").IsNull()) {
    f("VALOR_TOTAL").SetAsFloat(f("QUANTIDADE").AsFloat() * valor);
  } else if (f("TIPO_UNIDADE").AsString() == "U") {
    f("VALOR_TOTAL").SetAsFloat(f("QUANTIDADE_EXPEDIDO").AsFloat() * valor);
  } else {
    f("VALOR_TOTAL").SetAsFloat(f("PESO_EXPEDIDO").AsFloat() * valor);
  }
  f("TIPO_UNIDADE").SetAsString(f("DESCRICAO_TIPO_UNIDADE").AsString() == "Peso" ? "P" : "U");
  // 4-6: the company and the loading sequence.
  if (Vazio(f("CODIGO_EMPRESA")) || BuscaValor("NAVIR_FIS.EMPRESA", "/*PROG# 7313*/ CODIGO_EMPRESA",
                                               "CODIGO_EMPRESA", f("CODIGO_EMPRESA").Value())
                                        .IsNull()) {
    Recusa(kEmpresaInvalida);
  }
  const rtl::Variant tipo = detalhe_.ParametroExportacao("TIPO_TRANSFERENCIA");
  if (!tipo.IsNull() && tipo.AsString() == "I") setaSequenciaEmbarque();
  if (Vazio(f("SEQUENCIA_EMBARQUE"))) Recusa(kSemSequencia);
  // 7: the product must be one the order sells.
  auto item = Consulta("Q_ItemDaOrdem",
                       "SELECT /*PROG# 7313*/ 1 FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
                       " WHERE ID_ORDEM_VENDA = :id_ordem_venda\n"
                       "   AND SEQUENCIAL_PRODUTO = :sequencial_produto");
  item->ParamByName("id_ordem_venda").SetValue(f("ID_ORDEM_VENDA").Value());
  item->ParamByName("sequencial_produto").SetValue(f("SEQUENCIAL_PRODUTO").Value());
  item->Open();
  // An unknown product code is refused here as well: its lookup leaves SEQUENCIAL_PRODUTO null,
  // and null equals nothing in SQL, so the query finds no item.
  if (item->IsEmpty()) {
    vcl::MessageDlg(kProdutoForaDaOrdem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    rtl::Abort();
  }
  // 8: without the permission, the prices must be an item's.
  const rtl::Variant permite = detalhe_.ParametroExportacao("PERMITE_ALTERAR_VLR_CONTAINER");
  // Only an explicit 0 turns the price check on; a null parameter or any other number lets the
  // typed prices through. Both unit prices are compared with the order's items, the sale price
  // first.
  if (!permite.IsNull() && permite.AsDouble() == 0) {
    const double ordem = f("ID_ORDEM_VENDA").AsFloat();
    const std::string produto = f("CODIGO_PRODUTO").AsString();
    if (!F_ContainerProduto->verificaValorCampoOVItem(ordem, produto, "valor_unitario",
                                                      f("VALOR").Value())) {
      Recusa(kValorVenda);
    }
    if (!F_ContainerProduto->verificaValorCampoOVItem(ordem, produto, "valor_unitario_fob",
                                                      f("VALOR_UNITARIO_FOB").Value())) {
      Recusa(kValorFob);
    }
  }
  // 9: a new line takes the product's own permission.
  if (ds.State() == db::dsInsert) {
    f("PERMITE_CARREGAR_PRODUCAO_DIA")
        .SetValue(BuscaValor("NAVIR_VEN.PRODUTO", "/*PROG# 7313*/ PERMITE_CARREGAR_PRODUCAO_DIA",
                             "SEQUENCIAL_PRODUTO", f("SEQUENCIAL_PRODUTO").Value()));
  }
  // 10: no other company of the container may use the sequence.
  auto outra =
      Consulta("Q_SequenciaUsada",
               "SELECT /*PROG# 7313*/ CP.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA\n"
               "  FROM NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_FIS.EMPRESA E\n"
               " WHERE E.CODIGO_EMPRESA = CP.CODIGO_EMPRESA\n"
               "   AND CP.ID_CONTAINER = :id_Container\n"
               "   AND CP.CODIGO_EMPRESA <> :codigo_empresa\n"
               "   AND CP.SEQUENCIA_EMBARQUE = :sequencia_embarque");
  // Only other companies count, so lines of one company may share a sequence. If company 3 has a
  // line at 2, company 5 is refused 2, while a second line of company 3 is accepted there. The
  // query sees stored lines only, which is one reason each post is written at once.
  outra->ParamByName("id_Container").SetValue(f("ID_CONTAINER").Value());
  outra->ParamByName("codigo_empresa").SetValue(f("CODIGO_EMPRESA").Value());
  outra->ParamByName("sequencia_embarque").SetValue(f("SEQUENCIA_EMBARQUE").Value());
  outra->Open();
  if (!outra->IsEmpty()) {
    // The temporary string lives until the end of the whole call expression, so the pointer stays
    // valid while the box is open.
    Recusa(SequenciaUsada(f("SEQUENCIA_EMBARQUE").AsString(), outra->Fields(0).AsString()).c_str());
  }
}

// The line is written before the totals are recalculated, because the totals are read from what is
// stored.
void Form::Q_ContainerProdutoAfterPost(db::TDataSet&) {
  GravaImediato(*Q_ContainerProduto);
  detalhe_.RecalculaTotais();
}

// A line with shipping criteria cannot be deleted. The query gives CRITERIOS as Sim or Não, and
// the text is put in capitals so that the comparison does not depend on how it is written.
void Form::Q_ContainerProdutoBeforeDelete(db::TDataSet& ds) {
  std::string criterios = ds.FieldByName("CRITERIOS").AsString();
  for (char& c : criterios) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (criterios == "SIM") Recusa(kCriteriosExclusao, kCriteriosTitulo);
}

void Form::Q_ContainerProdutoAfterDelete(db::TDataSet&) { detalhe_.RecalculaTotais(); }

// ---- the product buttons ----

void Form::LiberaProduto(bool pode) {
  // Sets the dialog's code edit, save button and menu entries in both directions. The same dialog
  // serves every add and change, so each opening must state its own permission or it would inherit
  // the previous one.
  TF_OrdemVendaExportacaoDetalheContainerProduto& p = *F_ContainerProduto;
  p.DBEdit2->SetEnabled(pode);
  p.B_Grava->SetEnabled(pode);
  for (vcl::TPopupMenu* menu : {p.PopupMenu1, p.PopupMenu2}) {
    for (int i = 0; i < menu->Items().Count(); ++i) menu->Items().Items(i)->SetEnabled(pode);
  }
}

void Form::b_adicionaClick(vcl::TObject*) {
  // The lines need a stored container.
  if (C().State() == db::dsInsert) {
    Grava();
    C().Edit();
  }
  // A lock a change set for the trade-compliance integration does not
  // outlive that change.
  LiberaProduto(true);
  F_ContainerProduto->NovoRegistro(*Q_ContainerProduto);
  AbreProdutos();
}

// Opens the current line in the product dialog, then rereads the lines and returns to the same
// one. Without an open dataset or any line there is nothing to change, and the click is ignored.
void Form::b_alteraClick(vcl::TObject*) {
  db::TQuery& q = *Q_ContainerProduto;
  if (!q.Active() || q.IsEmpty()) return;
  // The key is taken before the dialog opens, because AbreProdutos closes the query and the cursor
  // position is lost with it.
  const rtl::Variant linha = q.FieldByName("ID_CONTAINER_PRODUTO").Value();
  TF_OrdemVendaExportacaoDetalheContainerProduto& p = *F_ContainerProduto;
  const double osgt = Parametro("UTILIZA_INTEGRACAO_OSGT");
  // The dialog is locked only when the integration is on (1) and editing is forbidden (0). The
  // line still opens, so it can be consulted.
  LiberaProduto(!(osgt == 1 && Parametro("OSGT_PERMITE_EDITAR_CONTAINER") == 0));
  p.Parametro_OSGT = osgt;
  p.AlteraRegistro(q);
  AbreProdutos();
  if (!linha.IsNull()) q.Locate("ID_CONTAINER_PRODUTO", linha);
}

void Form::b_excluiClick(vcl::TObject*) {
  db::TQuery& q = *Q_ContainerProduto;
  if (!q.Active() || q.IsEmpty()) return;
  F_ContainerProduto->ExcluiRegistro(q, true, 0);
  // The delete's after-step ran before the base wrote the delete: the
  // totals are read again once it is written.
  detalhe_.RecalculaTotais();
}

// The menu entry goes through the button, so whatever disables the button blocks the entry too,
// and the adding code exists once. Exclui1Click and the grid's double click follow the same rule.
void Form::Adiciona1Click(vcl::TObject*) {
  if (b_adiciona->Enabled()) b_adiciona->Click();
}

void Form::Exclui1Click(vcl::TObject*) {
  if (b_exclui->Enabled()) b_exclui->Click();
}

// Once TravaProdutosDoPedido has disabled b_altera, a double click opens nothing.
void Form::DBTVContainerProdutoDetalheDblClick(vcl::TObject*) {
  if (b_altera->Enabled()) b_altera->Click();
}

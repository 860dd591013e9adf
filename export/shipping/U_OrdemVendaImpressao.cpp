/*
 * Shows or prints the sales contract of one export order and, when the box is ticked, the
 * technical sheets of its products. B_VisualizaClick serves both output buttons: it reopens the
 * lent report dataset for the order, picks the report by configuration and then runs FichaTecnica
 * in the same output mode. The datasets and reports stay the order detail's, so nothing here frees
 * them.
 */
#include "U_OrdemVendaImpressao.h"

#include "U_NAVIR.h"
#include "U_Preview.h"
#include "U_RFichaTecnica.h"
#include "rtl/exceptions.h"

TF_OrdemVendaImpressao::TF_OrdemVendaImpressao(TImpressaoOrdemVenda ordem)
    : ordem_(std::move(ordem)) {
  SetCaption("Impressão Ordem Venda Exportação");
  SetBounds(0, 0, 360, 110);
  chkImpressaoFichaTecnica = vcl::Create<vcl::TCheckBox>(*this, "chkImpressaoFichaTecnica");
  chkImpressaoFichaTecnica->SetParent(this);
  chkImpressaoFichaTecnica->SetCaption("Imprimir Ficha Técnica dos Produtos");
  chkImpressaoFichaTecnica->SetBounds(16, ToolBar1->Height() + 16, 300, 17);
  B_Visualiza->OnClick = [this](vcl::TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](vcl::TObject* s) { B_VisualizaClick(s); };
}

// Null, empty and any text other than a capital "A" give 'B'; "a" or "AB" do too.
char TF_OrdemVendaImpressao::Layout(const rtl::Variant& valor) {
  return !valor.IsNull() && !valor.IsEmpty() && rtl::VarToStr(valor) == "A" ? 'A' : 'B';
}

void TF_OrdemVendaImpressao::B_VisualizaClick(vcl::TObject* Sender) {
  TF_Print_Form5::B_VisualizaClick(Sender);
  db::TQuery& relatorio = *ordem_.Q_Relatorio;
  // Closed first, so that reopening runs the query for this order's key.
  relatorio.Close();
  relatorio.ParamByName("ID_ORDEM_VENDA").SetValue(ordem_.IdOrdemVenda);
  relatorio.Open();
  report::TReport& r = Layout(ValorConfiguracao("Layout_Ordem_Venda")) == 'A'
                           ? *ordem_.RB_Relatorio
                           : *ordem_.ppRep_LayoutB;
  const bool visualiza = Sender == B_Visualiza;
  if (visualiza) {
    r.SetDeviceType("Screen");
    // Owned by the chooser, released after the preview, also on error.
    TF_Preview* previa = vcl::Create<TF_Preview>(*this, "");
    F_Preview = previa;
    struct Libera {
      TF_Preview* form;
      // The viewer lets go of the report before the form is freed, because the report outlives the
      // preview.
      ~Libera() {
        form->ppViewer1->SetReport(nullptr);
        form->Free();
      }
    } libera{previa};
    previa->Execute(r);
  } else {
    r.SetDeviceType("Printer");
    r.Print();
  }
  if (chkImpressaoFichaTecnica->Checked()) FichaTecnica(visualiza);
}

void TF_OrdemVendaImpressao::FichaTecnica(bool visualiza) {
  db::TQuery& produtos = *ordem_.Q_Produto;
  // An already open item dataset is used as it stands; only its cursor moves.
  if (!produtos.Active()) {
    produtos.ParamByName("id_ordem_venda").SetValue(ordem_.IdOrdemVenda);
    produtos.Open();
  }
  produtos.First();
  // Without owner; released when this step ends, also on error.
  vcl::Owned<TF_RFichaTecnica> ficha = vcl::Make<TF_RFichaTecnica>();
  // Rows left under key 1 by an earlier run would add foreign products to the sheets.
  ApagaClausulaIn(1);
  ficha->edtProduto->SetValue(
      produtos.IsEmpty() ? 0 : produtos.FieldByName("CODIGO_PRODUTO").AsFloat());
  // Called by hand, since setting the value moves no focus.
  ficha->edtProdutoExit(ficha->edtProduto);
  for (; !produtos.Eof(); produtos.Next()) {
    InsereClausulaIn(1, produtos.FieldByName("SEQUENCIAL_PRODUTO").Value());
  }
  ficha->ckbLayoutComercial->SetChecked(false);
  ficha->ckbLayoutExportacao->SetChecked(true);
  ficha->B_VisualizaClick(visualiza ? static_cast<vcl::TObject*>(ficha->B_Visualiza)
                                    : static_cast<vcl::TObject*>(ficha->B_Imprime));
}

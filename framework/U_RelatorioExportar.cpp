/*
 * Turns the consult form into an export dialog: its search button becomes the save button and
 * passes the work to F_Print_Form5. FormCreate must have run before a save, since it makes that
 * print base, and the caller sets Q_Registro for Excel or ppRelatorio for PDF.
 */
#include "U_RelatorioExportar.h"

#include "rtl/exceptions.h"

TF_Print_Form5* F_Print_Form5 = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar() {
  SetCaption("Exportar");
  B_Localiza->SetCaption("&Salvar");
  B_Localiza->SetHint("Salvar");
  b_detalhe->SetVisible(false);
  b_imprime->SetVisible(false);
  Label1 = vcl::Create<vcl::TLabel>(*this, "Label1");
  Label1->SetParent(this);
  Label1->SetCaption("Formato");
  cxComboFormaExportar = vcl::Create<vcl::TComboBox>(*this, "cxComboFormaExportar");
  cxComboFormaExportar->SetParent(this);
  cxComboFormaExportar->SetStyle(vcl::TComboBoxStyle::csDropDownList);
  cxComboFormaExportar->Items().SetText("Excel\nPDF");
  Label2 = vcl::Create<vcl::TLabel>(*this, "Label2");
  Label2->SetParent(this);
  Label2->SetCaption("Caminho");
  caminho = vcl::Create<vcl::TEdit>(*this, "caminho");
  caminho->SetParent(this);
  b_arquivo = vcl::Create<vcl::TButton>(*this, "b_arquivo");
  b_arquivo->SetParent(this);
  b_arquivo->SetCaption("...");
  b_arquivo->OnClick = [this](vcl::TObject* sender) { b_arquivoClick(sender); };
  SaveDialog1 = vcl::Create<vcl::TSaveDialog>(*this, "SaveDialog1");
  SaveDialog1->SetDefaultExt("xlsx");
}

void TF_RelatorioExportar::FormCreate(vcl::TObject* Sender) {
  TF_Consult_Form5::FormCreate(Sender);
  // The application is the owner, so the print base would outlive the dialog if FormDestroy did
  // not free it.
  F_Print_Form5 = vcl::Create<TF_Print_Form5>(vcl::Application(), "");
}

void TF_RelatorioExportar::FormDestroy(vcl::TObject* Sender) {
  if (F_Print_Form5 != nullptr) {
    F_Print_Form5->Free();
    // Cleared so that a repeated call does not free it twice.
    F_Print_Form5 = nullptr;
  }
  TF_Consult_Form5::FormDestroy(Sender);
}

void TF_RelatorioExportar::FormShow(vcl::TObject* Sender) {
  TF_Consult_Form5::FormShow(Sender);
  cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(vcl::TObject*) {
  if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName());
}

void TF_RelatorioExportar::B_LocalizaClick(vcl::TObject*) {
  // Takes the focus away first, so a field still being edited is left before its text is read.
  SetActiveControl(nullptr);
  if (caminho->Text().empty()) {
    vcl::MessageDlg(relatorio_exportar::kSemCaminho, vcl::TMsgDlgType::mtInformation,
                    {vcl::TMsgDlgBtn::mbOK});
    FocusControl(caminho);
    return;
  }
  const std::string formato = cxComboFormaExportar->Text();
  // Compared with the entries set in the constructor, so rename both together. Each format checks
  // only its own source: PDF does not need Q_Registro, nor Excel ppRelatorio.
  if (formato == "PDF") {
    if (ppRelatorio == nullptr) throw rtl::Exception("Exportar: no report to export");
    F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->Text() + ".pdf");
  } else if (formato == "Excel") {
    if (Q_Registro == nullptr) throw rtl::Exception("Exportar: no query to export");
    F_Print_Form5->exportar_excel2(*Q_Registro, caminho->Text());
  }
}

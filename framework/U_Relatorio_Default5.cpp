#include "U_Relatorio_Default5.h"

#include <cstdint>

#include "U_NAVIR.h"
#include "U_Preview.h"
#include "detail/relatorio.h"

namespace {

using framework::detail::NovoElemento;
using framework::detail::NovoRotulo;

constexpr double kMargemMm = 10;

}  // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5() {
  QuickRep = std::make_unique<report::TReport>("QuickRep");
  report::TReport& r = *QuickRep;
  r.SetUnits(report::TUnits::ScreenPixels);
  r.SetPaperSize(report::TPaperSize::A4);
  r.SetOrientation(report::TOrientation::Portrait);
  const double margem = report::ConvertUnits(kMargemMm, report::TUnits::Millimeters, r.Units());
  r.SetMargins({margem, margem, margem, margem});
  r.BeforePrint = [this] { QuickRepBeforePrint(); };
  const double largura = LarguraBanda();

  QRBand2 = &r.Band(report::TBandKind::PageHeader, "QRBand2");
  QRBand2->SetHeight(46);
  QRBand2->BeforePrint = [this] { QRBand2BeforePrint(); };
  QRLabel1 = &NovoRotulo(*QRBand2, "QRLabel1", "Título do Relatório", 0, 10, largura - 110, 16);
  QRLabel1->SetHeight(24);
  QRLabel1->Font().size = 14;
  QRImage1 = &NovoElemento<report::TImage>(*QRBand2, "QRImage1", largura - 100, 2, 100, 38);
  QRImage1->SetStretch(true);
  QRImage1->SetMaintainAspectRatio(true);
  QRShape2 = &NovoElemento<report::TLine>(*QRBand2, "QRShape2", 0, 42, largura, 2);

  QRBand4 = &r.Band(report::TBandKind::PageFooter, "QRBand4");
  QRBand4->SetHeight(22);
  ShapeRodape = &NovoElemento<report::TLine>(*QRBand4, "ShapeRodape", 0, 0, largura, 2);
  QRLabel4 = &NovoRotulo(*QRBand4, "QRLabel4", " NAVIR - Sistemas Corporativos", 0, 4, 250, 16);
  QRLabel5 = &NovoRotulo(*QRBand4, "QRLabel5", "Emissão:", largura - 248, 4, 46, 16);
  QRSysData1 =
      &NovoElemento<report::TSystemVariable>(*QRBand4, "QRSysData1", largura - 200, 4, 110, 16);
  QRSysData1->SetVarType(report::TSystemVariableKind::PrintDateTime);
  QRLabel6 = &NovoRotulo(*QRBand4, "QRLabel6", "Página:", largura - 80, 4, 42, 16);
  QRSysData2 =
      &NovoElemento<report::TSystemVariable>(*QRBand4, "QRSysData2", largura - 36, 4, 36, 16);
  QRSysData2->SetVarType(report::TSystemVariableKind::PageNumber);
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

double TF_Relatorio_Default5::LarguraBanda() const {
  const report::TMargins margens = QuickRep->Margins();
  return QuickRep->PageWidth() - margens.left - margens.right;
}

void TF_Relatorio_Default5::Preview() {
  vcl::Owned<TF_Preview> previa = vcl::Make<TF_Preview>();
  previa->SetCaption(ReportTitle);
  previa->SetWindowState(vcl::TWindowState::wsMaximized);
  // The preview's own show step sets its zoom; the run-time reports open
  // on the whole page.
  vcl::TNotifyEvent mostra = previa->OnShow;
  TF_Preview* p = previa.get();
  previa->OnShow = [mostra, p](vcl::TObject* sender) {
    if (mostra) mostra(sender);
    p->ppViewer1->SetZoomSetting(report::TZoomSetting::WholePage);
  };
  previa->Execute(*QuickRep);
}

void TF_Relatorio_Default5::QuickRepBeforePrint() { CarregaLogo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint() { CarregaLogo(); }

void TF_Relatorio_Default5::CarregaLogo() {
  if (!QRImage1->Visible() || logo_carregado_) return;
  logo_carregado_ = true;
  try {
    if (std::unique_ptr<vcl::TBitmap> logo = LogotipoEmpresa(); logo && !logo->Empty())
      QRImage1->LoadPicture(framework::detail::BytesBitmap(*logo), report::TPictureType::Bitmap);
  } catch (const std::exception&) {
    // A report prints without its logo rather than not at all.
  }
}

// The report layer on forms: the report component and its text links, the
// print dialog, and the viewer of a preview.
#include "report/vcl_report.h"

#include <algorithm>
#include <cmath>

#include "report/errors.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "walk.h"

namespace report {

TReportComponent::TReportComponent() : report_(std::make_unique<TReport>()) {
  report_->OnPrintDialog = ExecutePrintDialog;
}

TReportComponent::~TReportComponent() = default;

void TReportComponent::SetReport(std::unique_ptr<TReport> report) {
  if (!report) throw rtl::Exception(text::ComponentNeedsReport());
  RemoveTexts();
  report_ = std::move(report);
  if (!report_->OnPrintDialog) report_->OnPrintDialog = ExecutePrintDialog;
  if (published_) PublishTexts();
}

void TReportComponent::PublishTexts() {
  vcl::TComponent* owner = Owner();
  if (owner == nullptr) throw rtl::Exception(text::ComponentWithoutOwner(Name()));
  RemoveTexts();
  published_ = true;
  std::vector<std::string> names;
  detail::ForEachBody(*report_, [&](const TReportBody& body) {
    detail::ForEachOwnElement(body, [&](const TElement& e) {
      if (e.Kind() == TElementKind::Label || e.Kind() == TElementKind::Memo) {
        names.push_back(e.Name());
      }
    });
  });
  for (const std::string& name : names) {
    texts_.emplace_back(vcl::Create<TReportText>(*owner, name, *this, name));
  }
}

void TReportComponent::RemoveTexts() {
  for (auto& ref : texts_) {
    if (vcl::TComponent* text = ref.Get()) text->Free();
  }
  texts_.clear();
}

void TReportComponent::BeforeDestruction() {
  // The links read this report, so they go first (those its owner already
  // freed are skipped).
  RemoveTexts();
  vcl::TComponent::BeforeDestruction();
}

TReportText::TReportText(TReportComponent& holder, std::string element)
    : holder_(holder), element_(std::move(element)) {
  SetVisible(false);
}

TElement* TReportText::Element() const { return holder_.Report().FindElement(element_); }

std::string TReportText::Text() const {
  TElement* e = Element();
  if (auto* label = dynamic_cast<TLabel*>(e)) return label->Caption();
  if (auto* memo = dynamic_cast<TMemo*>(e)) return memo->Text();
  return std::string();
}

void TReportText::SetText(std::string text) {
  TElement* e = Element();
  if (auto* label = dynamic_cast<TLabel*>(e)) {
    label->SetCaption(std::move(text));
  } else if (auto* memo = dynamic_cast<TMemo*>(e)) {
    memo->SetText(std::move(text));
  } else {
    throw rtl::Exception(text::NoLabelOrMemo(holder_.Report().Name(), element_));
  }
}

bool ExecutePrintDialog(TReport& report) {
  auto dialog = vcl::Make<vcl::TPrintDialog>();
  dialog->SetCopies(report.Copies());
  if (report.AllowPrintToFile()) {
    // The one file type there is: a PDF named after the report.
    dialog->SetAllowPrintToFile(true);
    dialog->SetDefaultExt("pdf");
    dialog->SetFilter("PDF (*.pdf)|*.pdf");
    dialog->SetFileName(report.Name() + ".pdf");
  }
  if (!dialog->Execute()) return false;
  report.SetCopies(dialog->Copies());
  if (dialog->PrintToFile()) report.SetPrintToFileName(dialog->FileName());
  return true;
}

TReportViewer::TReportViewer() { SetBounds(0, 0, 800, 600); }

TReportViewer::~TReportViewer() = default;

void TReportViewer::SetReport(TReport* report) {
  report_ = report;
  screen_.reset();
  page_no_ = 0;
  scroll_top_ = scroll_left_ = 0;
}

TScreenDevice& TReportViewer::Screen() {
  if (report_ == nullptr) throw rtl::Exception(text::ViewerWithoutReport(Name()));
  if (!screen_) screen_ = std::make_unique<TScreenDevice>(*report_);
  return *screen_;
}

void TReportViewer::Regenerate() {
  TScreenDevice& screen = Screen();
  SetStatus("Gerando o relatório...");
  screen.Generate();
  page_no_ = 0;
  ShowPage(1);
}

int TReportViewer::PageCount() {
  if (!Generated()) Regenerate();
  return Screen().PageCount();
}

const TPage& TReportViewer::CurrentPage() {
  if (!Generated()) Regenerate();
  return Screen().Page(page_no_ - 1);
}

void TReportViewer::ShowPage(int page) {
  int count = Screen().PageCount();
  page = std::clamp(page, count == 0 ? 0 : 1, count);
  bool changed = page != page_no_;
  page_no_ = page;
  scroll_top_ = std::min(scroll_top_, MaxScrollTop());
  scroll_left_ = std::min(scroll_left_, MaxScrollLeft());
  if (changed && OnPageChange) OnPageChange(this);
  SetStatus(count == 0 ? "Nenhuma página" : PageSetText(page_no_, count));
}

void TReportViewer::GotoPage(int page) {
  if (!Generated()) Regenerate();
  ShowPage(page);
}

void TReportViewer::FirstPage() { GotoPage(1); }
void TReportViewer::PriorPage() { GotoPage(page_no_ - 1); }
void TReportViewer::NextPage() { GotoPage(page_no_ + 1); }
void TReportViewer::LastPage() { GotoPage(PageCount()); }

void TReportViewer::SetStatus(std::string text) {
  if (text == status_) return;
  status_ = std::move(text);
  if (OnStatusChange) OnStatusChange(this);
}

void TReportViewer::SetZoomSetting(TZoomSetting setting) {
  zoom_setting_ = setting;
  scroll_top_ = std::min(scroll_top_, MaxScrollTop());
  scroll_left_ = std::min(scroll_left_, MaxScrollLeft());
}

void TReportViewer::SetZoomPercentage(int percent) {
  if (percent < 1) throw rtl::Exception(text::InvalidZoom(percent));
  zoom_percent_ = percent;
  SetZoomSetting(TZoomSetting::Percentage);
}

namespace {
// Screen pixels of a page figure at 100 %.
double NaturalPixels(double figure, TUnits units) {
  return figure * PointsPerUnit(units) / PointsPerUnit(TUnits::ScreenPixels);
}
}  // namespace

int TReportViewer::ZoomPercentage() {
  if (zoom_setting_ == TZoomSetting::Percentage || report_ == nullptr) return zoom_percent_;
  const TPage& page = CurrentPage();
  double natural_w = NaturalPixels(page.width, report_->Units());
  double natural_h = NaturalPixels(page.height, report_->Units());
  double room_w = std::max(1, Width() - 2 * dead_space_);
  double room_h = std::max(1, Height() - 2 * dead_space_);
  double k = room_w / natural_w;
  if (zoom_setting_ == TZoomSetting::WholePage) k = std::min(k, room_h / natural_h);
  return std::max(1, static_cast<int>(std::floor(k * 100)));
}

double TReportViewer::PagePixelsWide() {
  return NaturalPixels(CurrentPage().width, report_->Units()) * ZoomPercentage() / 100.0;
}

double TReportViewer::PagePixelsHigh() {
  return NaturalPixels(CurrentPage().height, report_->Units()) * ZoomPercentage() / 100.0;
}

int TReportViewer::MaxScrollTop() {
  if (page_no_ == 0) return 0;
  return std::max(0, static_cast<int>(std::ceil(PagePixelsHigh())) + 2 * dead_space_ - Height());
}

int TReportViewer::MaxScrollLeft() {
  if (page_no_ == 0) return 0;
  return std::max(0, static_cast<int>(std::ceil(PagePixelsWide())) + 2 * dead_space_ - Width());
}

void TReportViewer::ScrollBy(int dx_steps, int dy_steps) {
  scroll_left_ = std::clamp(scroll_left_ + dx_steps * kScrollStep, 0, MaxScrollLeft());
  scroll_top_ = std::clamp(scroll_top_ + dy_steps * kScrollStep, 0, MaxScrollTop());
}

void TReportViewer::ScrollTo(int left, int top) {
  scroll_left_ = std::clamp(left, 0, MaxScrollLeft());
  scroll_top_ = std::clamp(top, 0, MaxScrollTop());
}

void TReportViewer::Print() {
  if (report_ == nullptr) throw rtl::Exception(text::ViewerWithoutReport(Name()));
  // A report without a print dialog of its own gets the form layer's here.
  const bool ask = report_->ShowPrintDialog() && !report_->OnPrintDialog;
  if (ask && !ExecutePrintDialog(*report_)) return;
  struct Restore {
    TReport& r;
    std::string device;
    bool show_dialog;
    ~Restore() {
      r.SetDeviceType(device);
      r.SetShowPrintDialog(show_dialog);
    }
  } restore{*report_, report_->DeviceType(), report_->ShowPrintDialog()};
  report_->SetDeviceType("Printer");
  if (ask) report_->SetShowPrintDialog(false);
  report_->Print();
  // A PDF written says where, in the status line the preview shows.
  if (!report_->WrittenFile().empty()) SetStatus(text::WrittenTo(report_->WrittenFile()));
}

}  // namespace report

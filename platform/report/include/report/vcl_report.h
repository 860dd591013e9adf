// The report layer on forms (library ost_report_vcl): a report held as a
// form's component, its texts reachable by the form's translator, the print
// dialog before printing, and the viewer a preview form shows pages in.
//
// TReportComponent owns its report. PublishTexts makes every label and memo
// of the report a component of the form (a TReportText named as the
// element), so the form's translator (i18n::TsiLang) translates report
// captions as it does the form's own: AddProperty("ppLabel1", "Caption",
// ...). The links go when the report component goes or publishes again.
//
// TReportViewer shows the pages of a report's Screen device: the current
// page, a zoom setting and a scroll position in screen pixels. It generates
// the report when first asked for a page and again only after Regenerate.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/devices.h"
#include "report/report.h"
#include "vcl/controls.h"

namespace report {

class TReportComponent : public vcl::TComponent {
 public:
  TReportComponent();
  ~TReportComponent() override;
  const char* ClassName() const override { return "TReportComponent"; }

  TReport& Report() { return *report_; }
  // Replaces the report (one loaded from its text definition, say) and
  // publishes the new one's texts when the old one's were.
  void SetReport(std::unique_ptr<TReport> report);
  // Links the report's labels and memos into the owner's components, in
  // place of the links made before. A name already taken by another
  // component of the owner raises the component layer's error.
  void PublishTexts();

 protected:
  void BeforeDestruction() override;

 private:
  void RemoveTexts();
  std::unique_ptr<TReport> report_;
  std::vector<vcl::ComponentRef<vcl::TComponent>> texts_;
  bool published_ = false;
};

// A report label's caption, or a memo's text, as a control's text.
class TReportText : public vcl::TControl {
 public:
  TReportText(TReportComponent& holder, std::string element);
  const char* ClassName() const override { return "TReportText"; }
  std::string Text() const override;
  void SetText(std::string text) override;

 private:
  TElement* Element() const;
  TReportComponent& holder_;
  std::string element_;
};

// Runs the form layer's print dialog for `report`; false when cancelled.
// TReportComponent installs it as the report's OnPrintDialog.
bool ExecutePrintDialog(TReport& report);

enum class TZoomSetting { PageWidth, WholePage, Percentage };

class TReportViewer : public vcl::TControl {
 public:
  // Pixels per scroll step, and the margin around the page.
  static constexpr int kScrollStep = 10;

  TReportViewer();
  ~TReportViewer() override;
  const char* ClassName() const override { return "TReportViewer"; }

  // The report whose pages are shown (not owned); nullptr shows none.
  void SetReport(TReport* report);
  TReport* Report() const { return report_; }
  int DeadSpace() const { return dead_space_; }
  void SetDeadSpace(int pixels) { dead_space_ = pixels; }

  // Generates the report (again) and shows page 1.
  void Regenerate();
  bool Generated() const { return screen_ && screen_->Generated(); }
  int PageCount();
  // The page shown, 1-based (the absolute page number); 0 before generation.
  int AbsolutePageNo() const { return page_no_; }
  const TPage& CurrentPage();

  void FirstPage();
  void PriorPage();
  void NextPage();
  void LastPage();
  // Goes to page `page`, kept within 1 .. PageCount.
  void GotoPage(int page);

  TZoomSetting ZoomSetting() const { return zoom_setting_; }
  void SetZoomSetting(TZoomSetting setting);
  // The zoom as a percentage of the page's natural size (100: 96 dpi).
  int ZoomPercentage();
  void SetZoomPercentage(int percent);

  // Scroll position in pixels; limits keep the page (and its dead space)
  // in view.
  int ScrollTop() const { return scroll_top_; }
  int ScrollLeft() const { return scroll_left_; }
  int MaxScrollTop();
  int MaxScrollLeft();
  void ScrollBy(int dx_steps, int dy_steps);
  // Scrolls to `left`, `top` pixels (a scrollbar moved), kept within the limits.
  void ScrollTo(int left, int top);
  void ScrollToTop() { scroll_top_ = 0; }
  void ScrollToBottom() { scroll_top_ = MaxScrollTop(); }

  // Prints the report on the Printer device: its print dialog first, or the
  // form layer's when the report has none; a cancelled dialog prints nothing.
  // A PDF written sets the status to "Relatório gravado em " and its path.
  void Print();
  // The status text: "Página n de m", or what the viewer is doing.
  const std::string& Status() const { return status_; }

  // The page shown changed; the status text changed.
  vcl::TNotifyEvent OnPageChange;
  vcl::TNotifyEvent OnStatusChange;

 private:
  TScreenDevice& Screen();
  // The page's size in pixels at the current zoom.
  double PagePixelsWide();
  double PagePixelsHigh();
  void ShowPage(int page);
  void SetStatus(std::string text);

  TReport* report_ = nullptr;
  std::unique_ptr<TScreenDevice> screen_;
  int page_no_ = 0;
  int dead_space_ = 30;
  TZoomSetting zoom_setting_ = TZoomSetting::PageWidth;
  int zoom_percent_ = 100;
  int scroll_top_ = 0, scroll_left_ = 0;
  std::string status_;
};

}  // namespace report

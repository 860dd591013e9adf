// Devices: where generated pages go. The PDF file device and PNG pages share
// one cairo drawing routine (render.cpp), so a page looks the same in both;
// the Printer device writes that PDF to a file, or hands it to the CUPS
// command `lp` (started directly, no shell) when a queue is configured in
// section [Report], key PrinterQueue, of the shared configuration; the
// Screen device keeps the pages a preview shows. TReport::Print sends a
// generated report to the device its DeviceType names.
#pragma once

#include <optional>
#include <string>

#include "report/page_model.h"

namespace report {

class TReport;

// The pages as a PDF document (sizes from each page, fonts embedded).
std::string RenderPdf(const TPageSet& pages);
// Raises rtl::Exception "Cannot write the file '<path>': <reason>".
void WritePdfFile(const TPageSet& pages, const std::string& path);
// One page as a PNG image at `dpi` dots per inch, on white.
std::string RenderPng(const TPage& page, TUnits units, double dpi = 96);
void WritePngFile(const TPage& page, TUnits units, const std::string& path, double dpi = 96);

// The preview's device: generates the report on first use and keeps the
// pages until Invalidate (or Generate) asks for new ones.
class TScreenDevice {
 public:
  explicit TScreenDevice(TReport& report) : report_(report) {}
  void Generate();
  void Invalidate() { pages_.reset(); }
  bool Generated() const { return pages_.has_value(); }
  int PageCount();
  // Page `index` (0-based); raises "Page <n> does not exist (the report has
  // <m> pages)" outside the range.
  const TPage& Page(int index);
  const TPageSet& Pages();
  TReport& Report() { return report_; }

 private:
  TReport& report_;
  std::optional<TPageSet> pages_;
};

class TPrinterDevice {
 public:
  // The queue from the configuration ([Report] PrinterQueue); empty: none.
  static TPrinterDevice FromConfiguration();
  explicit TPrinterDevice(std::string queue) : queue_(std::move(queue)) {}
  const std::string& Queue() const { return queue_; }
  // With a queue: the PDF goes to `lp -d <queue> -n <copies> -t <title>`
  // (copies of at least 1); without one it
  // is written to `output_file`. Raises when neither is given, when `lp`
  // cannot be started ("Cannot print: the program 'lp' was not found") or
  // when it fails.
  void Print(const TPageSet& pages, const std::string& title, const std::string& output_file,
             int copies = 1);

 private:
  std::string queue_;
};

}  // namespace report

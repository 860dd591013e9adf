// A spreadsheet file (xlsx) written through libxlsxwriter, for the print
// base's exports: worksheets of text, number and date-time cells and column
// widths. The file appears only when Save succeeds: the workbook is written
// beside it under a temporary name and renamed over it, so a failed export
// leaves an existing file as it was.
#pragma once

#include <memory>
#include <string>

#include "rtl/datetime.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace framework::detail {

class TPlanilha {
 public:
  // Raises rtl::Exception "Cannot create the spreadsheet '<path>'".
  explicit TPlanilha(std::string path);
  ~TPlanilha();
  TPlanilha(const TPlanilha&) = delete;
  TPlanilha& operator=(const TPlanilha&) = delete;

  // Adds a worksheet (an empty name takes the writer's "SheetN") and makes
  // it the one written.
  void AddSheet(const std::string& name);
  // Cells of the current sheet; rows and columns from 0.
  void WriteText(int row, int col, const std::string& text);
  void WriteNumber(int row, int col, double value);
  // A date-time cell shown as "dd/mm/yyyy hh:mm:ss", or "dd/mm/yyyy" when
  // the value has no time of day.
  void WriteDateTime(int row, int col, rtl::TDateTime value);
  // Column width in characters.
  void SetColumnWidth(int col, double width);
  // Writes the file; raises rtl::Exception "Cannot write the spreadsheet
  // '<path>': <reason>".
  void Save();

 private:
  void Check(int error) const;
  std::string path_;
  std::string temp_path_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* date_time_ = nullptr;
  lxw_format* date_ = nullptr;
};

}  // namespace framework::detail

/*
 * Writes a workbook to a temporary file and puts it in place of the target only once it is
 * complete. The constructor opens the workbook and prepares two date formats, AddSheet selects the
 * sheet that the cell and width calls then work on, and Save ends the object's use. Library error
 * codes go through Check, which turns them into exceptions naming the target path.
 */
#include "detail/planilha.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rtl/exceptions.h"
#include "rtl/shared_library.h"

namespace framework::detail {

namespace {

// libxlsxwriter (with its zip and digest libraries), loaded at the first
// spreadsheet a process writes (rtl/shared_library.h).
#define OST_XLSX_FUNCTIONS(X)                       \
  X(workbook_new, workbook_new)                     \
  X(workbook_add_format, workbook_add_format)       \
  X(workbook_add_worksheet, workbook_add_worksheet) \
  X(workbook_close, workbook_close)                 \
  X(workbook_free, lxw_workbook_free)               \
  X(format_set_num_format, format_set_num_format)   \
  X(worksheet_write_string, worksheet_write_string) \
  X(worksheet_write_number, worksheet_write_number) \
  X(worksheet_set_column, worksheet_set_column)     \
  X(strerror, lxw_strerror)
// In each pair the first name is the member called through Xlsx() and the second is the library's
// own function, as with workbook_free and lxw_workbook_free.
OST_SHARED_FUNCTIONS(XlsxFunctions, Xlsx, OST_XLSXWRITER_SONAME, "spreadsheet exports",
                     OST_XLSX_FUNCTIONS)

}  // namespace

// The temporary file sits in the target's directory, so the final rename stays on one file system.
// The process id keeps two processes exporting to the same path apart: for a.xlsx and process 412
// the name is a.xlsx.tmp-412.
TPlanilha::TPlanilha(std::string path) : path_(std::move(path)) {
  temp_path_ = path_ + ".tmp-" + std::to_string(::getpid());
  workbook_ = Xlsx().workbook_new(temp_path_.c_str());
  if (workbook_ == nullptr) throw rtl::Exception("Cannot create the spreadsheet '" + path_ + "'");
  date_time_ = Xlsx().workbook_add_format(workbook_);
  Xlsx().format_set_num_format(date_time_, "dd/mm/yyyy hh:mm:ss");
  date_ = Xlsx().workbook_add_format(workbook_);
  Xlsx().format_set_num_format(date_, "dd/mm/yyyy");
}

// Reached with a workbook only when Save was not called; it is then released and the target stays
// untouched.
TPlanilha::~TPlanilha() {
  if (workbook_ != nullptr) Xlsx().workbook_free(workbook_);
}

void TPlanilha::Check(int error) const {
  if (error != LXW_NO_ERROR) {
    throw rtl::Exception("Cannot write the spreadsheet '" + path_ +
                         "': " + Xlsx().strerror(static_cast<lxw_error>(error)));
  }
}

// Must come before any cell or width call, as those use sheet_. The library returns null for a
// name it rejects, such as a duplicate or one over 31 characters.
void TPlanilha::AddSheet(const std::string& name) {
  sheet_ = Xlsx().workbook_add_worksheet(workbook_, name.empty() ? nullptr : name.c_str());
  if (sheet_ == nullptr) {
    throw rtl::Exception("Cannot write the spreadsheet '" + path_ + "': bad sheet name '" + name +
                         "'");
  }
}

void TPlanilha::WriteText(int row, int col, const std::string& text) {
  if (text.empty()) return;  // the writer refuses an empty string cell
  Check(Xlsx().worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(col), text.c_str(),
                                      nullptr));
}

void TPlanilha::WriteNumber(int row, int col, double value) {
  Check(Xlsx().worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(col), value, nullptr));
}

void TPlanilha::WriteDateTime(int row, int col, rtl::TDateTime value) {
  // The sheet counts days from 30/12/1899 as TDateTime does.
  const bool date_only = value.Value() == std::floor(value.Value());
  Check(Xlsx().worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(col), value.Value(),
                                      date_only ? date_ : date_time_));
}

void TPlanilha::SetColumnWidth(int col, double width) {
  Check(Xlsx().worksheet_set_column(sheet_, static_cast<lxw_col_t>(col),
                                    static_cast<lxw_col_t>(col), width, nullptr));
}

// Call it once and last: the sheet and the formats belong to the workbook and are gone after the
// close. Clearing workbook_ first keeps the destructor from freeing it a second time if an
// exception follows.
void TPlanilha::Save() {
  lxw_workbook* workbook = workbook_;
  workbook_ = nullptr;  // workbook_close frees it, also when it fails
  lxw_error error = Xlsx().workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    std::remove(temp_path_.c_str());
    Check(error);
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    // errno is kept before the clean-up, since std::remove may overwrite it and the message would
    // then give the wrong reason.
    int err = errno;
    std::remove(temp_path_.c_str());
    throw rtl::Exception("Cannot write the spreadsheet '" + path_ + "': " + std::strerror(err));
  }
}

}  // namespace framework::detail

#include "detail/planilha.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rtl/exceptions.h"

namespace framework::detail {

TPlanilha::TPlanilha(std::string path) : path_(std::move(path)) {
  temp_path_ = path_ + ".tmp-" + std::to_string(::getpid());
  workbook_ = workbook_new(temp_path_.c_str());
  if (workbook_ == nullptr) throw rtl::Exception("Cannot create the spreadsheet '" + path_ + "'");
  date_time_ = workbook_add_format(workbook_);
  format_set_num_format(date_time_, "dd/mm/yyyy hh:mm:ss");
  date_ = workbook_add_format(workbook_);
  format_set_num_format(date_, "dd/mm/yyyy");
}

TPlanilha::~TPlanilha() {
  if (workbook_ != nullptr) lxw_workbook_free(workbook_);
}

void TPlanilha::Check(int error) const {
  if (error != LXW_NO_ERROR) {
    throw rtl::Exception("Cannot write the spreadsheet '" + path_ +
                         "': " + lxw_strerror(static_cast<lxw_error>(error)));
  }
}

void TPlanilha::AddSheet(const std::string& name) {
  sheet_ = workbook_add_worksheet(workbook_, name.empty() ? nullptr : name.c_str());
  if (sheet_ == nullptr) {
    throw rtl::Exception("Cannot write the spreadsheet '" + path_ + "': bad sheet name '" + name +
                         "'");
  }
}

void TPlanilha::WriteText(int row, int col, const std::string& text) {
  if (text.empty()) return;  // the writer refuses an empty string cell
  Check(worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(col), text.c_str(), nullptr));
}

void TPlanilha::WriteNumber(int row, int col, double value) {
  Check(worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(col), value, nullptr));
}

void TPlanilha::WriteDateTime(int row, int col, rtl::TDateTime value) {
  // The sheet counts days from 30/12/1899 as TDateTime does.
  const bool date_only = value.Value() == std::floor(value.Value());
  Check(worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(col), value.Value(),
                               date_only ? date_ : date_time_));
}

void TPlanilha::SetColumnWidth(int col, double width) {
  Check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                             width, nullptr));
}

void TPlanilha::Save() {
  lxw_workbook* workbook = workbook_;
  workbook_ = nullptr;  // workbook_close frees it, also when it fails
  lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    std::remove(temp_path_.c_str());
    Check(error);
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    std::remove(temp_path_.c_str());
    throw rtl::Exception("Cannot write the spreadsheet '" + path_ + "': " + std::strerror(err));
  }
}

}  // namespace framework::detail

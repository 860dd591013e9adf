// The control grid: rows of panels over a data source, each row one record.
// Data-aware controls placed on Panel() show the current record, which is
// the row at PanelIndex; choosing a row makes its record current. Insert
// and delete follow AllowInsert and AllowDelete (keys Ins and Ctrl+Del).
#pragma once

#include <string>
#include <vector>

#include "db/data_source.h"
#include "vcl/extctrls.h"

namespace vcl {

class TDBCtrlGrid : public TWinControl {
 public:
  TDBCtrlGrid();
  ~TDBCtrlGrid() override;
  const char* ClassName() const override { return "TDBCtrlGrid"; }
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
  // The panel the row's controls are placed on (a child of the grid).
  TPanel* Panel() const { return panel_; }
  // Rows of panels on show at once.
  int RowCount() const { return row_count_; }
  void SetRowCount(int count) { row_count_ = count > 0 ? count : 1; }
  bool AllowInsert() const { return allow_insert_; }
  void SetAllowInsert(bool value) { allow_insert_ = value; }
  bool AllowDelete() const { return allow_delete_; }
  void SetAllowDelete(bool value) { allow_delete_ = value; }

  // Records of the dataset (each a row of panels).
  int RecordCount() const;
  // The panel of the current record among the rows on show (-1 when none).
  int PanelIndex() const;
  // Makes the record shown on panel `index` current.
  void SetPanelIndex(int index);
  // The display text of `field_name` in record `row` (from 0), for a view
  // that paints the rows not current.
  std::string RowText(int row, const std::string& field_name) const;

  // "row <n>" (from 1) makes record n current.
  void UserPick(const std::string& item) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void DumpProperties(DumpWriter& out) const override;

 private:
  class GridLink : public db::TDataLink {
   public:
    explicit GridLink(TDBCtrlGrid& grid) : grid_(grid) {}

   protected:
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;

   private:
    TDBCtrlGrid& grid_;
  };
  int CurrentRecord() const;
  void FollowCurrent();

  GridLink link_{*this};
  TPanel* panel_ = nullptr;
  int row_count_ = 3;
  int top_ = 0;
  bool allow_insert_ = true;
  bool allow_delete_ = true;
};

}  // namespace vcl

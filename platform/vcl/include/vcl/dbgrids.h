// The data grid: the rows of a data source's dataset in columns. Columns
// name a field and carry a title caption, a width, visibility and a
// read-only flag; without columns of its own the grid shows one column per
// visible field. The current record is the grid's current row; the selected
// column is SelectedIndex. With dgMultiSelect the user's marked rows are kept
// as bookmarks (SelectedRows). Typing in a cell puts the dataset into edit
// (AutoEdit) and the typed text reaches the field when the cell is left,
// the grid is left or the dataset posts.
//
// A pop-up memo column (vcl/memo_popup.h) shows the first line of each
// cell's text; its pop-up, for the current record's selected cell, holds
// the whole text, read-only where the cell cannot be edited, and the column
// never edits in the cell itself.
//
// Nothing is drawn: PaintCell runs the drawing hooks for one cell on a
// canvas stand-in and tells what they chose (text, brush and font colour),
// with the dataset on that cell's record, as the platform paints.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/data_source.h"
#include "db/dataset.h"
#include "vcl/controls.h"
#include "vcl/memo_popup.h"
#include "vcl/types.h"

namespace vcl {

class TDBGrid;

struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What a drawing hook paints with, kept as values.
struct TBrush {
  TColor color = clWindow;
};
struct TFont {
  TColor color = clWindowText;
  bool bold = false;
};
class TCanvas {
 public:
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }
  // Writes `text` into the cell (the last text written is the cell's).
  void TextRect(const TRect& rect, int x, int y, const std::string& text);
  const std::string& Text() const { return text_; }
  // Paints the rectangle with the brush: the cell's colour is the brush's.
  void FillRect(const TRect& rect) { (void)rect; }
  void Reset(TColor brush, TColor font, bool bold);

 private:
  TBrush brush_;
  TFont font_;
  std::string text_;
};

// The cell as the hooks left it.
struct TCellPaint {
  std::string text;
  TColor brush = clWindow;
  TColor font = clWindowText;
  bool bold = false;
};

enum class TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = db::TSet<TGridDrawStateItem>;

class TColumnTitle {
 public:
  explicit TColumnTitle(const class TColumn& column) : column_(column) {}
  // The caption set, else the field's display label, else the field name.
  std::string Caption() const;
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

 private:
  const TColumn& column_;
  std::string caption_;
};

class TColumn {
 public:
  TColumn(TDBGrid& grid, std::string field_name);
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;

  TDBGrid& Grid() const { return grid_; }
  int Index() const;
  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string name) { field_name_ = std::move(name); }
  // The grid's dataset's field of that name, or nullptr.
  db::TField* Field() const;
  TColumnTitle& Title() { return title_; }
  const TColumnTitle& Title() const { return title_; }
  // The width set, else from the field's display width (7 per character + 4).
  int Width() const;
  void SetWidth(int width) { width_ = width; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // A pop-up memo column, its pop-up PopupHeight pixels high.
  bool PopupMemo() const { return popup_memo_; }
  void SetPopupMemo(bool value) { popup_memo_ = value; }
  int PopupHeight() const { return popup_height_; }
  void SetPopupHeight(int height) { popup_height_ = height; }

 private:
  TDBGrid& grid_;
  std::string field_name_;
  TColumnTitle title_{*this};
  int width_ = 0;
  bool visible_ = true;
  bool read_only_ = false;
  TColor color_ = clWindow;
  bool popup_memo_ = false;
  int popup_height_ = kMemoPopupHeight;
};

enum class TDBGridColumnsState { csDefault, csCustomized };

class TDBGridColumns {
 public:
  explicit TDBGridColumns(TDBGrid& grid) : grid_(grid) {}
  int Count() const { return static_cast<int>(columns_.size()); }
  // Raises EListError for an index outside the columns.
  TColumn& operator[](int index) const;
  TColumn& Items(int index) const { return (*this)[index]; }
  // Adds a column (the grid's columns become its own: csCustomized).
  TColumn& Add(std::string field_name = "");
  void Clear();
  TDBGridColumnsState State() const { return state_; }
  // Back to one column per visible field of the dataset.
  void RebuildColumns();

 private:
  friend class TDBGrid;
  TDBGrid& grid_;
  std::vector<std::unique_ptr<TColumn>> columns_;
  TDBGridColumnsState state_ = TDBGridColumnsState::csDefault;
};

enum class TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};
using TDBGridOptions = db::TSet<TDBGridOption>;

// The marked rows of a multi-select grid, in marking order.
class TBookmarkList {
 public:
  explicit TBookmarkList(TDBGrid& grid) : grid_(grid) {}
  int Count() const { return static_cast<int>(items_.size()); }
  const db::TBookmark& Items(int index) const;
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool value);
  bool Find(const db::TBookmark& bookmark) const;
  void Clear() { items_.clear(); }
  // Deletes the marked records from the dataset, then clears the marks.
  void Delete();
  // Drops the marks of records that no longer exist; true when any went.
  bool Refresh();

 private:
  TDBGrid& grid_;
  std::vector<db::TBookmark> items_;
};

using TDBGridClickEvent = std::function<void(TColumn* column)>;
using TDrawColumnCellEvent = std::function<void(TObject* sender, const TRect& rect, int data_col,
                                                TColumn* column, TGridDrawState state)>;

class TDBGrid : public TWinControl {
 public:
  TDBGrid();
  ~TDBGrid() override;
  const char* ClassName() const override { return "TDBGrid"; }

  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* source);
  db::TDataSet* DataSet() const { return link_.DataSet(); }
  TDBGridColumns& Columns() { return columns_; }
  const TDBGridColumns& Columns() const { return columns_; }
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions options);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);

  // The selected column's index in Columns; setting it writes a pending
  // cell first and skips to the next visible column.
  int SelectedIndex() const { return selected_index_; }
  void SetSelectedIndex(int index);
  db::TField* SelectedField() const;
  // Visible columns.
  int FieldCount() const;
  TBookmarkList& SelectedRows() { return selected_rows_; }

  // The rows: one per visible record, in dataset order.
  int RowCount() const;
  // The row of the current record (-1 when none or while inserting).
  int CurrentRow() const;
  // The text a cell shows: its display text (a pending typed text in the
  // current cell); a pop-up memo's first line.
  std::string CellText(int row, int column) const;
  // The pop-up of the current record's selected cell when its column is a
  // pop-up memo: the cell's whole display text; read-only unless the cell
  // can be edited, when the text entered goes to the field as typing in
  // the cell does. Nothing for another column or without a current record.
  std::optional<TMemoPopup> MemoPopup();
  // Runs the drawing hooks for one cell; the dataset is on the cell's
  // record while they run.
  TCellPaint PaintCell(int row, int column);
  TCanvas& Canvas() { return canvas_; }
  // The platform's own painting of a cell: the field's display text.
  void DefaultDrawColumnCell(const TRect& rect, int data_col, TColumn* column,
                             TGridDrawState state);
  bool DefaultDrawing() const { return default_drawing_; }
  void SetDefaultDrawing(bool value) { default_drawing_ = value; }

  // The in-place editor's text while a cell is being typed into.
  bool EditorModified() const { return editor_modified_; }
  const std::string& EditorText() const { return editor_text_; }

  // What the user does: a title click, a click in a cell (the row becomes
  // current, the column selected; Ctrl marks the row in a multi-select
  // grid), a double click.
  void UserTitleClick(int column);
  void UserCellClick(int row, int column, TShiftState shift = TShiftState::None);
  void UserDblClick(int row, int column);
  // "title <caption>", "row <n>", "cell <n> <caption>", "select <n>" (Ctrl
  // click) and "dblclick <n>"; rows count from 1.
  void UserPick(const std::string& item) override;

  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void DoExit() override;
  void DumpProperties(DumpWriter& out) const override;

  std::function<void(TColumn* column)> OnTitleClick;
  std::function<void(TColumn* column)> OnCellClick;
  TDrawColumnCellEvent OnDrawColumnCell;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;

 private:
  friend class TDBGridColumns;
  friend class TBookmarkList;
  class GridLink : public db::TDataLink {
   public:
    explicit GridLink(TDBGrid& grid) : grid_(grid) {}

   protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(const db::TField* field) override;
    void LayoutChanged() override;
    void UpdateData() override;
    void EditingChanged() override;

   private:
    TDBGrid& grid_;
  };

  std::vector<std::string> FieldNames() const;
  void Invalidate();
  void EnsureRows() const;
  void CheckCell(int row, int column) const;
  bool CanEditCell() const;
  void WriteEditor();
  void DiscardEditor();
  void MoveToRow(int row);
  void DeleteRows();
  int ColumnByCaption(const std::string& caption) const;

  GridLink link_{*this};
  TDBGridColumns columns_{*this};
  TDBGridOptions options_;
  bool read_only_ = false;
  int selected_index_ = 0;
  TBookmarkList selected_rows_{*this};
  TCanvas canvas_;
  bool default_drawing_ = true;
  std::string editor_text_;
  bool editor_modified_ = false;

  // The texts of row `row` (not the current one), read from its record
  // the first time they are asked for.
  const std::vector<std::string>& RowTexts(int row) const;

  // The rows are the records' bookmarks, listed without reading a field;
  // a row's texts are read when first shown.
  mutable bool rows_valid_ = false;
  mutable std::vector<db::TBookmark> row_marks_;
  mutable std::unordered_map<int, std::vector<std::string>> row_texts_;
  mutable int current_row_ = -1;
};

}  // namespace vcl

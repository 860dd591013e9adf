// The grid pack's grid and its views. A TcxGrid holds a tree of levels;
// each level shows one view, and a level under another is its detail: the
// detail view lists the rows of its dataset whose DetailKeyFieldNames equal
// the MasterKeyFieldNames of the master view's focused record. The master's
// data rows expand and collapse (their details on show or not).
//
// A table view (TcxGridDBTableView) shows the rows of a data source's
// dataset in columns (caption, field, width, visibility, editing and
// focusing options, sort order set by a header click, group index); the
// banded view (TcxGridDBBandedTableView) puts its columns under bands
// (caption, width, visibility). The view keeps the rows in its own order
// (grouping first, then sorting), with group rows that expand and collapse,
// footer and group summaries with their formats, multi-select, the focused
// record (which is the dataset's current record), per-cell editability (the
// OnEditing event) and per-record and per-cell styles, answered as values.
// A new-item row appends a record. A check-box column shows its field as a
// box ticked when the value is ValueChecked; a click toggles it between
// ValueChecked and ValueUnchecked. A button-edit column's button (a search)
// clicks while it is enabled and its cell editable. A hyperlink column's
// click starts its link; a pop-up memo column edits its whole text, up to
// a maximum length, in a pop-up (read-only where the cell is). OptionsView sets
// automatic column width and the group-by box; ApplyBestFit sizes the
// columns to their content. A
// custom-draw handler (OnCustomDrawCell) paints a cell on a canvas, and the
// view reports the colours it was left with (PaintCell).
//
// Views and styles are components of the form; levels belong to the grid,
// columns and bands to their view. Records handed out (ViewData) stay valid
// until the view's rows change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/dataset.h"
#include "rtl/string_list.h"
#include "vcl/controls.h"
#include "vcl/cxstyles.h"
#include "vcl/dbgrids.h"
#include "vcl/memo_popup.h"

namespace vcl {

class TcxGrid;
class TcxGridLevel;
class TcxGridDBTableView;
class TcxGridDBColumn;
class TcxCustomGridRecord;

using TcxVariant = rtl::Variant;

enum class TcxDataSortOrder { soNone, soAscending, soDescending };
enum class TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
// The editor of a column: a text edit, a check box, a lookup list, a combo
// box (a text with a drop-down list of texts), a button edit (a text with a
// button beside it, an ellipsis by default), a hyperlink (the text as a
// link that a click starts) or a pop-up memo (the whole text, several
// lines, edited in a pop-up under the cell) or a date edit (a date typed
// "dd/mm/yyyy", anything else refused).
enum class TcxEditKind {
  Text,
  CheckBox,
  Lookup,
  Combo,
  ButtonEdit,
  HyperLink,
  PopupMemo,
  DateEdit
};
// A combo's list: offered for free entry (lsEditList), or the only texts
// taken (lsFixedList).
enum class TcxDropDownListStyle { lsEditList, lsFixedList };

// What a column's editor shows and how it edits.
class TcxColumnProperties {
 public:
  // FormatFloat / FormatDateTime format of numbers and dates; empty: the
  // field's display text.
  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(std::string format) { display_format_ = std::move(format); }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  // Alignment.Horz: how the cells set their texts (what a view draws).
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
  // The case of an entered text: ecUpperCase stores it in upper case.
  TEditCharCase CharCase() const { return char_case_; }
  void SetCharCase(TEditCharCase value) { char_case_ = value; }
  // A changed value posts the record at once.
  bool ImmediatePost() const { return immediate_post_; }
  void SetImmediatePost(bool value) { immediate_post_ = value; }
  // The drop-down list of a combo cell.
  rtl::TStringList& Items() { return items_; }
  const rtl::TStringList& Items() const { return items_; }
  // The check box's editor: the values of a ticked and an unticked box.
  TcxEditKind Kind() const { return kind_; }
  void SetKind(TcxEditKind kind) { kind_ = kind; }
  const std::string& ValueChecked() const { return value_checked_; }
  void SetValueChecked(std::string value) { value_checked_ = std::move(value); }
  const std::string& ValueUnchecked() const { return value_unchecked_; }
  void SetValueUnchecked(std::string value) { value_unchecked_ = std::move(value); }

  // The combo editor (Kind Combo): the field takes the text typed; its list
  // is Items, or, with a ListSource, the ListFieldNames texts of the list's
  // rows. A fixed list refuses any other text.
  TcxDropDownListStyle DropDownListStyle() const { return drop_down_list_style_; }
  void SetDropDownListStyle(TcxDropDownListStyle style) { drop_down_list_style_ = style; }
  std::vector<std::string> ComboItems() const;

  // The lookup editor (Kind Lookup): the cell shows, for the field's value,
  // the ListFieldNames text ("A;B": the first field) of the ListSource row
  // whose KeyFieldNames field holds that value ("" when no row does); a
  // user picks a row by that text and the field takes the row's key. The
  // list source is not owned; the link to it ends with the column.
  db::TDataSource* ListSource() const { return list_link_.DataSource(); }
  void SetListSource(db::TDataSource* source) { list_link_.SetDataSource(source); }
  const std::string& KeyFieldNames() const { return key_field_names_; }
  void SetKeyFieldNames(std::string names) { key_field_names_ = std::move(names); }
  const std::string& ListFieldNames() const { return list_field_names_; }
  void SetListFieldNames(std::string names) { list_field_names_ = std::move(names); }
  // The texts of the list's rows, in order (empty while the list is closed).
  std::vector<std::string> LookupItems() const;
  // The text shown for `key`.
  std::string LookupText(const TcxVariant& key) const;
  // The key of the first row shown as `text`; nothing when no row is.
  std::optional<TcxVariant> LookupKey(const std::string& text) const;

  TNotifyEvent OnChange;
  // The editor's check of a value the user enters, before the field takes
  // it (the view is the sender): `display_value` holds the entered value (a
  // check box's ValueChecked or ValueUnchecked, a lookup's shown text) and
  // may be changed; setting `error` refuses the edit, which then raises
  // EcxEditValidationError with `error_text` ("Invalid input value" when
  // left empty) and leaves the record as it was.
  std::function<void(TObject* sender, TcxVariant& display_value, std::string& error_text,
                     bool& error)>
      OnValidate;
  // The button edit's button (Kind ButtonEdit; Buttons[0].Enabled): a
  // disabled one does nothing when clicked. Its click (a search) fires
  // OnButtonClick with the view as the sender and the button's index, 0.
  bool ButtonEnabled() const { return button_enabled_; }
  void SetButtonEnabled(bool value) { button_enabled_ = value; }
  std::function<void(TObject* sender, int button_index)> OnButtonClick;

  // The hyperlink editor (Kind HyperLink): a click on a cell with a text
  // starts the link, firing OnStartClick with the view as the sender. With
  // SingleClick the first click on the cell starts it; without, a click on
  // the cell that already has the focus (the first one focuses it). The
  // link starts whether or not the cell can be edited.
  bool SingleClick() const { return single_click_; }
  void SetSingleClick(bool value) { single_click_ = value; }
  TNotifyEvent OnStartClick;

  // The pop-up memo editor (Kind PopupMemo, vcl/memo_popup.h): the cell's
  // whole text is shown and edited in a pop-up PopupHeight pixels high; it
  // takes at most MemoMaxLength characters (0: no limit), a longer entered
  // text is cut there. The pop-up shows the text read-only when the cell
  // cannot be edited (CanEdit).
  int MemoMaxLength() const { return memo_max_length_; }
  void SetMemoMaxLength(int length) { memo_max_length_ = length; }
  int PopupHeight() const { return popup_height_; }
  void SetPopupHeight(int height) { popup_height_ = height; }

 private:
  std::string display_format_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TEditCharCase char_case_ = TEditCharCase::ecNormal;
  bool read_only_ = false;
  bool immediate_post_ = false;
  friend class TcxGridDBColumn;
  // The list's changes reach the column's view, whose texts follow them.
  class ListLink : public db::TDataLink {
   public:
    std::function<void()> changed;

   protected:
    void ActiveChanged() override {
      if (changed) changed();
    }
    void DataSetChanged() override {
      if (changed) changed();
    }
  };
  std::string ListFieldName() const;

  rtl::TStringList items_;
  TcxEditKind kind_ = TcxEditKind::Text;
  bool button_enabled_ = true;
  bool single_click_ = false;
  int memo_max_length_ = 0;
  int popup_height_ = kMemoPopupHeight;
  TcxDropDownListStyle drop_down_list_style_ = TcxDropDownListStyle::lsEditList;
  std::string value_checked_ = "1";
  std::string value_unchecked_ = "0";
  ListLink list_link_;
  std::string key_field_names_;
  std::string list_field_names_;
};

using TcxGetContentStyleEvent =
    std::function<void(TcxGridDBTableView* sender, TcxCustomGridRecord* record,
                       TcxGridDBColumn* item, TcxStyle*& style)>;

class TcxGridDBColumn {
 public:
  TcxGridDBColumn(TcxGridDBTableView& view, std::string name);
  TcxGridDBColumn(const TcxGridDBColumn&) = delete;
  TcxGridDBColumn& operator=(const TcxGridDBColumn&) = delete;

  TcxGridDBTableView& GridView() const { return view_; }
  const std::string& Name() const { return name_; }
  int Index() const;
  // The caption set (an empty one too), else the field's display label,
  // else the field name.
  std::string Caption() const;
  void SetCaption(std::string caption) {
    caption_ = std::move(caption);
    caption_set_ = true;
  }
  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string name);
  db::TField* Field() const;
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  // Options.Editing and Options.Focusing.
  bool Editing() const { return editing_; }
  void SetEditing(bool value) { editing_ = value; }
  bool Focusing() const { return focusing_; }
  void SetFocusing(bool value) { focusing_ = value; }
  bool Sorting() const { return sorting_; }
  void SetSorting(bool value) { sorting_ = value; }
  TcxDataSortOrder SortOrder() const { return sort_order_; }
  void SetSortOrder(TcxDataSortOrder order);
  // -1: not grouped; groups nest in GroupIndex order.
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index);
  // The band of a banded view's column (Position.BandIndex).
  int BandIndex() const { return band_index_; }
  void SetBandIndex(int index) { band_index_ = index; }
  TcxColumnProperties& Properties() { return properties_; }
  const TcxColumnProperties& Properties() const { return properties_; }

  // Styles.Content and Styles.OnGetContentStyle.
  TcxStyle* ContentStyle() const { return content_style_.Get(); }
  void SetContentStyle(TcxStyle* style) { content_style_ = style; }
  TcxGetContentStyleEvent OnGetContentStyle;

  // The text of a value as this column shows it.
  std::string FormatValue(const TcxVariant& value, const std::string& field_text) const;

 private:
  friend class TcxGridDBTableView;
  TcxGridDBTableView& view_;
  std::string name_;
  std::string caption_;
  bool caption_set_ = false;
  std::string field_name_;
  int width_ = 64;
  bool visible_ = true;
  bool editing_ = true;
  bool focusing_ = true;
  bool sorting_ = true;
  TcxDataSortOrder sort_order_ = TcxDataSortOrder::soNone;
  int sort_serial_ = 0;
  int group_index_ = -1;
  int band_index_ = 0;
  TcxColumnProperties properties_;
  ComponentRef<TcxStyle> content_style_;
};

class TcxGridBand {
 public:
  std::string Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  int Index() const { return index_; }

 private:
  friend class TcxGridDBBandedTableView;
  std::string caption_;
  int width_ = 0;
  bool visible_ = true;
  int index_ = 0;
};

// One summary of a view: a kind over a column's values, shown with a
// format (FormatFloat; "Total:,0" for a count).
struct TcxSummaryItem {
  TcxGridDBColumn* column = nullptr;
  TcxSummaryKind kind = TcxSummaryKind::skSum;
  std::string format;
};

// A row of the view: a data record (IsData) or a group row.
class TcxCustomGridRecord {
 public:
  virtual ~TcxCustomGridRecord() = default;
  TcxGridDBTableView& GridView() const { return view_; }
  // Position among the view's visible rows (ViewData), -1 when hidden
  // under a collapsed group.
  int Index() const { return index_; }
  // The data record's number in the view's data (-1 for a group row).
  int RecordIndex() const { return record_index_; }
  bool IsData() const { return record_index_ >= 0; }
  // Grouping depth: 0 for the outer groups (and data rows of an ungrouped view).
  int Level() const { return level_; }
  // A group row, or a data row of a view with detail levels (a master row).
  // The detail views list the rows of their master's focused record, so a
  // master row reads as expanded only while it is focused (it keeps its
  // state while another row is).
  bool Expanded() const;
  bool Expandable() const;
  // Expands (with all levels below when `recursive`: a master row's detail
  // rows too), or collapses.
  void Expand(bool recursive);
  void Collapse(bool recursive);
  void SetExpanded(bool value) { value ? Expand(false) : Collapse(false); }
  // A data row's value of a column; a group row's grouped value.
  TcxVariant Values(int column_index) const;
  std::string DisplayTexts(int column_index) const;
  // The group row's text: "Caption : value", then its summaries in brackets.
  std::string GroupText() const;
  // Rows directly under a group row.
  int ChildCount() const { return static_cast<int>(children_.size()); }
  TcxCustomGridRecord* Children(int index) const;
  bool Focused() const;
  bool Selected() const;
  void Focus();

 private:
  friend class TcxGridDBTableView;
  TcxCustomGridRecord(TcxGridDBTableView& view, int record_index, int level)
      : view_(view), record_index_(record_index), level_(level) {}
  // The key of the row's expanded state: a group row's values, a data row's
  // record.
  std::string Key() const;
  TcxGridDBTableView& view_;
  int record_index_;
  int level_;
  int index_ = -1;
  std::string group_key_;  // a group row's
  TcxVariant group_value_;
  std::string group_text_;
  TcxGridDBColumn* group_column_ = nullptr;
  std::vector<TcxCustomGridRecord*> children_;
  std::vector<int> data_records_;  // every data record under a group row
};

using TcxCellClickEvent =
    std::function<void(TcxGridDBTableView* sender, TcxCustomGridRecord* record,
                       TcxGridDBColumn* item, TShiftState shift, bool& handled)>;
using TcxEditingEvent =
    std::function<void(TcxGridDBTableView* sender, TcxGridDBColumn* item, bool& allow)>;
using TcxFocusedRecordChangedEvent = std::function<void(
    TcxGridDBTableView* sender, TcxCustomGridRecord* previous, TcxCustomGridRecord* focused)>;
using TcxCanFocusRecordEvent =
    std::function<void(TcxGridDBTableView* sender, TcxCustomGridRecord* record, bool& allow)>;
// The cell a custom-draw handler paints: its row, column, bounds, text and
// whether its row is selected.
struct TcxGridTableDataCellViewInfo {
  TcxCustomGridRecord* GridRecord = nullptr;
  TcxGridDBColumn* Item = nullptr;
  TRect Bounds;
  std::string Text;
  bool Selected = false;
};
// `done` true: the handler drew the whole cell, the grid adds no text.
using TcxCustomDrawCellEvent = std::function<void(TcxGridDBTableView* sender, TCanvas& canvas,
                                                  TcxGridTableDataCellViewInfo& info, bool& done)>;
using TcxColumnHeaderClickEvent =
    std::function<void(TcxGridDBTableView* sender, TcxGridDBColumn* column)>;

class TcxGridDBTableView : public TComponent {
 public:
  TcxGridDBTableView();
  ~TcxGridDBTableView() override;
  const char* ClassName() const override { return "TcxGridDBTableView"; }

  // The grid and level that show this view (nullptr until a level takes it).
  TcxGrid* Grid() const;
  TcxGridLevel* Level() const { return level_; }
  // The view of the level above, for a detail view.
  TcxGridDBTableView* MasterView() const;

  // DataController.
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* source);
  db::TDataSet* DataSet() const { return link_.DataSet(); }
  const std::string& KeyFieldNames() const { return key_field_names_; }
  void SetKeyFieldNames(std::string names) { key_field_names_ = std::move(names); }
  const std::string& MasterKeyFieldNames() const { return master_key_field_names_; }
  void SetMasterKeyFieldNames(std::string names);
  const std::string& DetailKeyFieldNames() const { return detail_key_field_names_; }
  void SetDetailKeyFieldNames(std::string names);

  // Columns.
  TcxGridDBColumn* CreateColumn(std::string name = "");
  // Frees `column` with the summaries on it (the view's ClearItems or an
  // item's Free); the focus leaves it.
  void DeleteColumn(TcxGridDBColumn* column);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TcxGridDBColumn* Columns(int index) const;
  TcxGridDBColumn* GetColumnByFieldName(const std::string& field_name) const;
  TcxGridDBColumn* ColumnByName(const std::string& name) const;
  // Columns by GroupIndex.
  std::vector<TcxGridDBColumn*> GroupedColumns() const;

  // Options.
  struct Options {
    bool editing = true;
    bool inserting = true;
    bool deleting = true;
    bool deleting_confirmation = true;
    bool multi_select = false;
    bool cell_select = true;
    bool footer = false;
    bool new_item_row = false;
    bool column_sorting = true;
    // Group rows are always expanded: a collapse does not take.
    bool groups_always_expanded = false;
  };
  Options& OptionsData() { return options_; }
  const Options& OptionsData() const { return options_; }
  struct ViewOptions {
    // The columns share the view's width (no horizontal scrolling).
    bool column_auto_width = false;
    bool group_by_box = true;
    // The text of the new-item row; empty for the pack's own
    // ("GridNewItemRowInfoText").
    std::string new_item_row_info_text = {};
  };
  ViewOptions& OptionsView() { return view_options_; }
  const ViewOptions& OptionsView() const { return view_options_; }
  struct BehaviorOptions {
    // Enter focuses the next visible column that takes the focus, after
    // the last one the first of the next row (the last row's last cell
    // keeps it).
    bool go_to_next_cell_on_enter = false;
    // Tab focuses the next cell as Enter does, Shift+Tab the one before
    // (from the first cell the last of the row above); at either end of the
    // rows the key is left to the form.
    bool focus_cell_on_tab = false;
  };
  BehaviorOptions& OptionsBehavior() { return behavior_options_; }
  const BehaviorOptions& OptionsBehavior() const { return behavior_options_; }
  // Sets the width of every visible column to what its caption and its
  // rows' texts take (kCharWidth pixels a character, kCellPadding more).
  static constexpr int kCharWidth = 7;
  static constexpr int kCellPadding = 12;
  void ApplyBestFit();

  // Summaries (DataController.Summary).
  std::vector<TcxSummaryItem>& FooterSummaryItems() { return footer_items_; }
  std::vector<TcxSummaryItem>& DefaultGroupSummaryItems() { return group_items_; }
  TcxVariant FooterSummaryValues(int index) const;
  std::string FooterSummaryTexts(int index) const;
  // The summaries of each group's footer (shown under a group row's data
  // records), and their texts for group row `record` (a data row: "").
  std::vector<TcxSummaryItem>& GroupFooterSummaryItems() { return group_footer_items_; }
  std::string GroupFooterSummaryTexts(const TcxCustomGridRecord& record, int index) const;

  // Styles.
  TcxStyle* ContentStyle() const { return content_style_.Get(); }
  void SetContentStyle(TcxStyle* style) { content_style_ = style; }
  TcxStyle* ContentEvenStyle() const { return content_even_.Get(); }
  void SetContentEvenStyle(TcxStyle* style) { content_even_ = style; }
  TcxStyle* ContentOddStyle() const { return content_odd_.Get(); }
  void SetContentOddStyle(TcxStyle* style) { content_odd_ = style; }
  TcxGridTableViewStyleSheet* StyleSheet() const { return style_sheet_.Get(); }
  void SetStyleSheet(TcxGridTableViewStyleSheet* sheet) { style_sheet_ = sheet; }
  TcxGetContentStyleEvent OnGetContentStyle;
  // The style of a cell: the column's event, the view's event, the
  // column's style, the even/odd style, the view's style, the sheet's; or
  // nullptr for the pack's default look.
  TcxStyle* CellStyle(TcxCustomGridRecord* record, TcxGridDBColumn* column);
  // The colours a view paints a cell with (the default look: window colours).
  TColor CellColor(TcxCustomGridRecord* record, TcxGridDBColumn* column);
  TColor CellTextColor(TcxCustomGridRecord* record, TcxGridDBColumn* column);
  // The cell of row `row` (ViewData) and `column` as painted: the style's
  // colours, the selection's (clHighlight on clHighlightText), then what
  // OnCustomDrawCell left on the canvas; the text unless the handler drew it.
  TCellPaint PaintCell(int row, TcxGridDBColumn* column);
  TcxCustomDrawCellEvent OnCustomDrawCell;

  // The data: every record the view lists (a detail view: its master's).
  int DataRecordCount() const;
  TcxVariant DataValue(int record_index, int column_index) const;
  // Sets the value a data record shows in a column (DataController.Values)
  // without touching the dataset; kept until the view next reads that
  // record from the dataset. The text shown is the value under the
  // column's display format, else the value as text.
  void SetDataValue(int record_index, int column_index, const TcxVariant& value);
  std::string DataDisplayText(int record_index, int column_index) const;

  // The rows on show (ViewData).
  int RecordCount() const;
  TcxCustomGridRecord* Records(int index) const;
  // Expands or collapses every group row.
  void FullExpand();
  void FullCollapse();
  // The text shown when the view has no rows (the localizer's).
  std::string NoDataInfoText() const;
  // What the new-item row shows while it is empty (the view's own text, or
  // the pack's).
  std::string NewItemRowInfoText() const;

  // Controller.
  TcxCustomGridRecord* FocusedRecord() const;
  int FocusedRecordIndex() const;
  // Focuses a row; a data row moves the dataset to its record.
  void SetFocusedRecordIndex(int index);
  TcxGridDBColumn* FocusedColumn() const { return focused_column_; }
  void SetFocusedColumn(TcxGridDBColumn* column);
  int SelectedRecordCount() const;
  TcxCustomGridRecord* SelectedRecords(int index) const;
  void ClearSelection();
  // Deletes the selected data records (or the focused one) through the
  // dataset, after the confirmation when DeletingConfirmation is set.
  void DeleteSelection();

  // What the user does. A click focuses the row and the cell (Ctrl
  // toggles a row's selection in a multi-select view) and fires
  // OnCellClick, then, unless the handler says it handled the click, starts
  // a hyperlink cell's link (TcxColumnProperties::OnStartClick); a double
  // click then fires OnCellDblClick and OnDblClick.
  void UserCellClick(int row, TcxGridDBColumn* column, TShiftState shift = TShiftState::None);
  void UserCellDblClick(int row, TcxGridDBColumn* column);
  // A header click: the sort of the column turns (none or descending to
  // ascending, ascending to descending; other columns lose theirs), then
  // OnColumnHeaderClick fires.
  void UserHeaderClick(TcxGridDBColumn* column);
  // Whether a user may type into `column`'s cell of the focused record (or
  // of the new-item row) now: what UserEditValue and UserEditNewItemRow
  // check, OnEditing asked last. A pop-up memo shows its text read-only
  // while this says no.
  bool CanEdit(TcxGridDBColumn* column, bool new_item_row = false);
  // The pop-up of a memo column's cell of the focused record (or of the
  // new-item row, which starts empty): its text, read-only where CanEdit
  // says no, else entering through UserEditValue (UserEditNewItemRow).
  // Nothing for another kind of column or without a focused data record.
  std::optional<TMemoPopup> MemoPopup(TcxGridDBColumn* column, bool new_item_row = false);
  // Typing a value into the focused record's cell of `column`. Refused
  // (false, nothing changes) when the view, the column or the field does
  // not allow editing or OnEditing says no; otherwise the dataset edits,
  // a pop-up memo cuts the text to its MemoMaxLength characters, the
  // column's OnValidate may change or refuse the text (refused: the
  // record stays as it was and EcxEditValidationError is raised; a date
  // column refuses a text that is no date the same way, with
  // "'<text>' is not a valid date"), an upper-case column's text is put in
  // upper case, the field
  // takes the text (a lookup column: the key of the list row shown as the
  // text, an EUiError when none is), the column's OnChange fires, and
  // ImmediatePost posts it.
  bool UserEditValue(TcxGridDBColumn* column, const std::string& text);
  // Typing into the new-item row: the dataset appends a record (once) and
  // the field takes the text; the record posts when another row is focused
  // or the dataset posts.
  bool UserEditNewItemRow(TcxGridDBColumn* column, const std::string& text);
  // A click on the check box of row `row` in a check-box column: the row is
  // focused and its value turns to ValueUnchecked when it was ValueChecked,
  // to ValueChecked otherwise, then posts (refused as UserEditValue is).
  bool UserToggleCheck(int row, TcxGridDBColumn* column);
  // A click on the button of row `row`'s cell in a button-edit column: the
  // row and the cell are focused, and OnButtonClick fires, unless the
  // column is no button edit, its button is disabled or its cell cannot be
  // edited (the view or the column not editing), which the false return
  // says.
  bool UserButtonClick(int row, TcxGridDBColumn* column);
  // Whether the cells of `column` show a button a click reaches: a button
  // edit whose button is enabled, in a column and a view that edit.
  bool ButtonClickable(const TcxGridDBColumn& column) const;
  // The same on the new-item row, which stands for the record being
  // appended: the dataset appends one (as typing there does) unless it is
  // inserting already, then OnButtonClick fires; refused (false) as
  // UserButtonClick is, and where the view offers no new-item row or
  // inserting is off.
  bool UserNewItemRowButtonClick(TcxGridDBColumn* column);
  // A click on the expand button of row `row` (a group or master row): the
  // row is focused (when it may be) and expands, or collapses when it was
  // expanded.
  void UserToggleExpanded(int row);
  // A click on `column`'s cell of the focused record, which may be the
  // record being inserted (no row of the view: UserCellClick cannot reach
  // it): the grid takes the focus and the column is focused, so keys such
  // as a search's F3 reach that cell. False when there is no such record
  // or the column takes no focus.
  bool UserFocusCell(TcxGridDBColumn* column);
  // Up and Down move the focus; Left and Right collapse and expand the
  // focused group or master row; Ctrl+Delete deletes; Enter may go to the
  // next cell, Tab and Shift+Tab to the next and the previous. Leaving the
  // record being inserted, by Up or Down or by Enter or Tab past its last
  // (Shift+Tab before its first) cell, posts it when it was changed and
  // drops it when not, as moving the dataset does; Up and Down then go on
  // from the posted record, Enter and Tab to the next row's cell when
  // there is one. The focus leaving the grid leaves the record as it is.
  void KeyDown(Word& key, TShiftState shift);

  TcxCellClickEvent OnCellClick;
  TcxCellClickEvent OnCellDblClick;
  TNotifyEvent OnDblClick;
  TcxEditingEvent OnEditing;
  TcxFocusedRecordChangedEvent OnFocusedRecordChanged;
  TcxCanFocusRecordEvent OnCanFocusRecord;
  TcxColumnHeaderClickEvent OnColumnHeaderClick;
  std::function<void(TObject* sender, Word& key, TShiftState shift)> OnKeyDown;

  // Rebuilds the rows on next use (data, grouping or sorting changed).
  void Invalidate();

 protected:
  void BeforeDestruction() override;

 private:
  friend class TcxGridLevel;
  friend class TcxGridDBColumn;
  friend class TcxCustomGridRecord;
  class ViewLink : public db::TDataLink {
   public:
    explicit ViewLink(TcxGridDBTableView& view) : view_(view) {}

   protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(const db::TField* field) override;

   private:
    TcxGridDBTableView& view_;
  };
  struct Data;

  void EnsureRows() const;
  void BuildRows() const;
  void InvalidateDetails();
  std::vector<std::string> ReadFieldNames() const;
  int FieldSlot(const std::string& name) const;
  bool CanFocusRecord(TcxCustomGridRecord* record);
  void FocusRow(int index);
  // A user's click on row `row`: the grid's check and focus taken, the view
  // focused; the row clicked, or nullptr when the grid cannot take the focus.
  TcxCustomGridRecord* UserClickedRow(int row);
  void SyncFocusFromDataSet();
  std::string SummaryText(const TcxSummaryItem& item, const std::vector<int>& records) const;
  TcxVariant SummaryValue(const TcxSummaryItem& item, const std::vector<int>& records) const;
  void CheckRow(int row) const;
  void SetGroupsExpanded(bool expanded);
  // The key a lookup column stores for a typed text (an EUiError when no
  // list row shows it); nothing for other columns, which take the text.
  std::optional<TcxVariant> EditKey(TcxGridDBColumn* column, const std::string& text) const;
  // The column's OnValidate on an entered text: the text to store, or
  // EcxEditValidationError.
  std::string ValidateEdit(TcxGridDBColumn* column, const std::string& text);
  void StoreEdit(TcxGridDBColumn* column, const std::string& text,
                 const std::optional<TcxVariant>& key);

  TcxGridLevel* level_ = nullptr;
  ViewLink link_{*this};
  std::string key_field_names_;
  std::string master_key_field_names_;
  std::string detail_key_field_names_;
  std::vector<std::unique_ptr<TcxGridDBColumn>> columns_;
  Options options_;
  ViewOptions view_options_;
  BehaviorOptions behavior_options_;
  std::vector<TcxSummaryItem> footer_items_;
  std::vector<TcxSummaryItem> group_items_;
  std::vector<TcxSummaryItem> group_footer_items_;
  ComponentRef<TcxStyle> content_style_, content_even_, content_odd_;
  ComponentRef<TcxGridTableViewStyleSheet> style_sheet_;
  TcxGridDBColumn* focused_column_ = nullptr;
  int sort_serial_ = 0;
  std::unique_ptr<Data> data_;
  // Group rows' expanded state by their key; kept across rebuilds.
  std::map<std::string, bool> expanded_;
  std::vector<db::TBookmark> selected_;
  // The focused data record's bookmark (id 0: none or a group row).
  db::TBookmark focus_mark_;
  // The focus follows the dataset once the rows are next built (a view
  // that nobody hears from builds its rows only when they are used).
  mutable bool focus_pending_ = false;
  // True when no focus event and no detail view hears the focus move.
  bool FocusUnheard() const;
  // SyncFocusFromDataSet now, or once the rows are built when FocusUnheard.
  void SyncFocusLater();
  // Focuses the next (`forward`) or previous visible focusable cell,
  // across rows; false when there is none.
  bool MoveCell(bool forward);
  // Whether the dataset is inserting a record, which is no row of the view.
  bool Inserting() const;
  // Posts the record being inserted when it was changed, drops it when
  // not, and focuses the record the dataset is on then; whether it was
  // posted. Nothing (false) while no record is being inserted.
  bool LeaveInsertedRecord();
};

class TcxGridDBBandedTableView : public TcxGridDBTableView {
 public:
  TcxGridDBBandedTableView();
  ~TcxGridDBBandedTableView() override;
  const char* ClassName() const override { return "TcxGridDBBandedTableView"; }
  TcxGridBand& AddBand(std::string caption = "");
  int BandCount() const { return static_cast<int>(bands_.size()); }
  // Raises EListError outside the bands.
  TcxGridBand& Bands(int index) const;
  // The visible columns of a band, in column order.
  std::vector<TcxGridDBColumn*> BandColumns(int band_index) const;

 private:
  std::vector<std::unique_ptr<TcxGridBand>> bands_;
};

// A level of the grid: one view, and detail levels under it.
class TcxGridLevel {
 public:
  TcxGridLevel(TcxGrid& grid, TcxGridLevel* parent) : grid_(grid), parent_(parent) {}
  ~TcxGridLevel();
  TcxGridLevel(const TcxGridLevel&) = delete;
  TcxGridLevel& operator=(const TcxGridLevel&) = delete;
  TcxGrid& Grid() const { return grid_; }
  TcxGridLevel* Parent() const { return parent_; }
  TcxGridDBTableView* GridView() const { return view_.Get(); }
  void SetGridView(TcxGridDBTableView* view);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  TcxGridLevel& Add();
  int Count() const { return static_cast<int>(levels_.size()); }
  TcxGridLevel& Items(int index) const;

 private:
  friend class TcxGridDBTableView;
  TcxGrid& grid_;
  TcxGridLevel* parent_;
  ComponentRef<TcxGridDBTableView> view_;
  std::string caption_;
  bool visible_ = true;
  std::vector<std::unique_ptr<TcxGridLevel>> levels_;
};

class TcxGrid : public TWinControl {
 public:
  TcxGrid();
  ~TcxGrid() override;
  const char* ClassName() const override { return "TcxGrid"; }
  // The root level; the grid's top levels are its children.
  TcxGridLevel& Levels() { return *root_; }
  // The view that has the user's focus (the first top level's at start).
  TcxGridDBTableView* FocusedView() const;
  void SetFocusedView(TcxGridDBTableView* view);
  // Keys go to the focused view (OnKeyDown first).
  void KeyDown(Word& key, TShiftState shift) override;
  // What a script picks: "<view> <what>", the view (by Name, at any level)
  // taking the focus first; <what> is "row N" (a click on row N, from 1),
  // "expand N" (its expand button), "cell N <column>", "button N <column>"
  // (the cell's button), "button new <column>" (the new-item row's),
  // "select N" (a Ctrl click on row N), "dblclick N <column>", "edit
  // <column>=<text>" (typed into the focused row's cell), "focus" (a click
  // into the view, rows or none) or "focus <column>" (a click on that cell
  // of the focused record, the one being inserted too); a column by
  // caption or field name. EUiError for an unknown
  // view, row or column, and for a click or edit the cell refuses.
  void UserPick(const std::string& item) override;
  // Enter belongs to the grid (its cell editor): it never reaches the
  // form's default button.
  bool WantsReturns() const override { return true; }
  void DumpProperties(DumpWriter& out) const override;

 private:
  std::unique_ptr<TcxGridLevel> root_;
  ComponentRef<TcxGridDBTableView> focused_view_;
};

}  // namespace vcl

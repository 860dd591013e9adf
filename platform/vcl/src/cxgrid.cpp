// The grid pack's grid, levels and table views: their structure, styles
// and painted cells.
#include "vcl/cxgrid.h"

#include "cxgrid_detail.h"
#include "text_detail.h"
#include "vcl/cxlocalizer.h"
#include "vcl/dump.h"
#include "vcl/errors.h"

namespace vcl {

using detail::SameName;

TcxGridDBTableView::TcxGridDBTableView() : data_(std::make_unique<Data>(*this)) {}

TcxGridDBTableView::~TcxGridDBTableView() = default;

void TcxGridDBTableView::BeforeDestruction() {
  if (level_ != nullptr) level_->view_ = nullptr;
  level_ = nullptr;
  TComponent::BeforeDestruction();
}

TcxGrid* TcxGridDBTableView::Grid() const { return level_ != nullptr ? &level_->Grid() : nullptr; }

TcxGridDBTableView* TcxGridDBTableView::MasterView() const {
  if (level_ == nullptr || level_->Parent() == nullptr) return nullptr;
  return level_->Parent()->GridView();
}

void TcxGridDBTableView::SetDataSource(db::TDataSource* source) {
  link_.SetDataSource(source);
  Invalidate();
}

void TcxGridDBTableView::SetMasterKeyFieldNames(std::string names) {
  master_key_field_names_ = std::move(names);
  Invalidate();
  if (TcxGridDBTableView* master = MasterView()) master->Invalidate();
}

void TcxGridDBTableView::SetDetailKeyFieldNames(std::string names) {
  detail_key_field_names_ = std::move(names);
  Invalidate();
}

TcxGridDBColumn* TcxGridDBTableView::CreateColumn(std::string name) {
  columns_.push_back(std::make_unique<TcxGridDBColumn>(*this, std::move(name)));
  Invalidate();
  return columns_.back().get();
}

void TcxGridDBTableView::DeleteColumn(TcxGridDBColumn* column) {
  const auto de = [column](const TcxSummaryItem& item) { return item.column == column; };
  std::erase_if(footer_items_, de);
  std::erase_if(group_items_, de);
  if (focused_column_ == column) focused_column_ = nullptr;
  std::erase_if(columns_, [column](const auto& c) { return c.get() == column; });
  Invalidate();
}

TcxGridDBColumn* TcxGridDBTableView::Columns(int index) const {
  if (index < 0 || index >= ColumnCount()) throw EListError(text::ListIndexError(index));
  return columns_[static_cast<std::size_t>(index)].get();
}

TcxGridDBColumn* TcxGridDBTableView::GetColumnByFieldName(const std::string& field_name) const {
  for (const auto& column : columns_) {
    if (SameName(column->FieldName(), field_name)) return column.get();
  }
  return nullptr;
}

TcxGridDBColumn* TcxGridDBTableView::ColumnByName(const std::string& name) const {
  for (const auto& column : columns_) {
    if (SameName(column->Name(), name) || column->Caption() == name) return column.get();
  }
  return nullptr;
}

std::vector<TcxGridDBColumn*> TcxGridDBTableView::GroupedColumns() const {
  std::vector<TcxGridDBColumn*> grouped;
  for (const auto& column : columns_) {
    if (column->GroupIndex() >= 0) grouped.push_back(column.get());
  }
  std::stable_sort(grouped.begin(), grouped.end(),
                   [](auto* a, auto* b) { return a->GroupIndex() < b->GroupIndex(); });
  return grouped;
}

void TcxGridDBTableView::Invalidate() { data_->valid = false; }

void TcxGridDBTableView::InvalidateDetails() {
  if (level_ == nullptr) return;
  for (int i = 0; i < level_->Count(); ++i) {
    if (TcxGridDBTableView* detail = level_->Items(i).GridView()) {
      detail->Invalidate();
      detail->InvalidateDetails();
    }
  }
}

std::string TcxGridDBTableView::NoDataInfoText() const {
  return cxGetResourceString("GridNoDataInfoText");
}

std::string TcxGridDBTableView::NewItemRowInfoText() const {
  if (!view_options_.new_item_row_info_text.empty()) return view_options_.new_item_row_info_text;
  return cxGetResourceString("GridNewItemRowInfoText");
}

// ---- view: styles ----

TcxStyle* TcxGridDBTableView::CellStyle(TcxCustomGridRecord* record, TcxGridDBColumn* column) {
  TcxStyle* style = nullptr;
  if (column != nullptr && column->OnGetContentStyle) {
    column->OnGetContentStyle(this, record, column, style);
  }
  if (style == nullptr && OnGetContentStyle) OnGetContentStyle(this, record, column, style);
  if (style == nullptr && column != nullptr) style = column->ContentStyle();
  if (style == nullptr && record != nullptr && record->Index() >= 0) {
    style = record->Index() % 2 == 0 ? ContentEvenStyle() : ContentOddStyle();
  }
  if (style == nullptr) style = ContentStyle();
  if (style == nullptr && StyleSheet() != nullptr) style = StyleSheet()->Content();
  return style;
}

TColor TcxGridDBTableView::CellColor(TcxCustomGridRecord* record, TcxGridDBColumn* column) {
  TcxStyle* style = CellStyle(record, column);
  return style != nullptr && style->Color() != clDefault ? style->Color() : clWindow;
}

TColor TcxGridDBTableView::CellTextColor(TcxCustomGridRecord* record, TcxGridDBColumn* column) {
  TcxStyle* style = CellStyle(record, column);
  return style != nullptr && style->TextColor() != clDefault ? style->TextColor() : clWindowText;
}

TCellPaint TcxGridDBTableView::PaintCell(int row, TcxGridDBColumn* column) {
  CheckRow(row);
  TcxCustomGridRecord* record = Records(row);
  TcxGridTableDataCellViewInfo info;
  info.GridRecord = record;
  info.Item = column;
  info.Text = record->DisplayTexts(column->Index());
  info.Selected = record->Selected();
  TCanvas canvas;
  if (info.Selected) {
    canvas.Reset(clHighlight, SystemColor(14), false);
  } else {
    canvas.Reset(CellColor(record, column), CellTextColor(record, column), false);
  }
  bool done = false;
  if (OnCustomDrawCell) OnCustomDrawCell(this, canvas, info, done);
  TCellPaint paint;
  paint.text = done ? canvas.Text() : info.Text;
  paint.brush = canvas.Brush().color;
  paint.font = canvas.Font().color;
  paint.bold = canvas.Font().bold;
  return paint;
}

// ---- banded view ----

TcxGridDBBandedTableView::TcxGridDBBandedTableView() = default;
TcxGridDBBandedTableView::~TcxGridDBBandedTableView() = default;

TcxGridBand& TcxGridDBBandedTableView::AddBand(std::string caption) {
  bands_.push_back(std::make_unique<TcxGridBand>());
  bands_.back()->caption_ = std::move(caption);
  bands_.back()->index_ = BandCount() - 1;
  return *bands_.back();
}

TcxGridBand& TcxGridDBBandedTableView::Bands(int index) const {
  if (index < 0 || index >= BandCount()) throw EListError(text::ListIndexError(index));
  return *bands_[static_cast<std::size_t>(index)];
}

std::vector<TcxGridDBColumn*> TcxGridDBBandedTableView::BandColumns(int band_index) const {
  std::vector<TcxGridDBColumn*> out;
  for (int i = 0; i < ColumnCount(); ++i) {
    if (Columns(i)->BandIndex() == band_index && Columns(i)->Visible()) out.push_back(Columns(i));
  }
  return out;
}

// ---- levels and grid ----

TcxGridLevel::~TcxGridLevel() {
  if (TcxGridDBTableView* view = view_.Get()) view->level_ = nullptr;
}

void TcxGridLevel::SetGridView(TcxGridDBTableView* view) {
  if (TcxGridDBTableView* old = view_.Get()) old->level_ = nullptr;
  view_ = view;
  if (view != nullptr) {
    if (view->level_ != nullptr) view->level_->view_ = nullptr;
    view->level_ = this;
    view->Invalidate();
    // The master reads the fields its new detail is keyed on.
    if (TcxGridDBTableView* master = view->MasterView()) master->Invalidate();
  }
}

TcxGridLevel& TcxGridLevel::Add() {
  levels_.push_back(std::make_unique<TcxGridLevel>(grid_, this));
  return *levels_.back();
}

TcxGridLevel& TcxGridLevel::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(text::ListIndexError(index));
  return *levels_[static_cast<std::size_t>(index)];
}

TcxGrid::TcxGrid() : root_(std::make_unique<TcxGridLevel>(*this, nullptr)) {
  SetTabStop(true);
  SetColor(clWindow);
}

TcxGrid::~TcxGrid() = default;

TcxGridDBTableView* TcxGrid::FocusedView() const {
  if (TcxGridDBTableView* view = focused_view_.Get()) return view;
  return root_->Count() > 0 ? root_->Items(0).GridView() : nullptr;
}

void TcxGrid::SetFocusedView(TcxGridDBTableView* view) { focused_view_ = view; }

void TcxGrid::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  if (TcxGridDBTableView* view = FocusedView()) {
    out.Value("view", view->Name());
    out.Number("rows", view->RecordCount());
    out.Number("focused", view->FocusedRecordIndex());
  }
}

}  // namespace vcl

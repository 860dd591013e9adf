// The grid pack's grid.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "mapping_rows.h"
#include "report/vcl_report.h"
#include "vcl/comctrls.h"
#include "vcl/cxgrid.h"
#include "vcl/dbcgrids.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/memo_popup.h"
#include "vcl/stdctrls.h"
#include "view_detail.h"

namespace view::detail {

namespace {

// The cells of a button-edit column: the text, and at the right of the cell
// being edited (the table's current one) the column's button ("…"), drawn
// enabled or not as the cell's kCellButton data says (no data: no button).
// A press and release on the button mark the cell in `hit`, which the
// table's click then reads: the click is the button's, not the cell's.
constexpr int kCellButton = Qt::UserRole + 1;

class CellButtonDelegate : public QStyledItemDelegate {
 public:
  CellButtonDelegate(QObject* parent, std::shared_ptr<QPersistentModelIndex> hit)
      : QStyledItemDelegate(parent), hit_(std::move(hit)) {}

  static QRect ButtonRect(const QRect& cell) {
    const int width = std::min(cell.width() / 2, cell.height() + 4);
    return QRect(cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2);
  }

  // Whether the cell of `index` shows its button: it has one and is being
  // edited.
  static bool Shows(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return index.data(kCellButton).isValid() && view != nullptr && view->currentIndex() == index;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QVariant button = index.data(kCellButton);
    if (!Shows(option, index)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QRect area = ButtonRect(option.rect);
    QStyleOptionViewItem text = option;
    text.rect.setRight(area.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton face;
    face.rect = area;
    face.text = QString::fromUtf8("\u2026");
    face.state = QStyle::State_Raised;
    if (button.toBool()) face.state |= QStyle::State_Enabled;
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &face, painter, widget);
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (event->type() == QEvent::MouseButtonPress) *hit_ = QPersistentModelIndex();
    if (event->type() == QEvent::MouseButtonRelease && Shows(option, index)) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton &&
          ButtonRect(option.rect).contains(mouse->position().toPoint())) {
        *hit_ = QPersistentModelIndex(index);
      }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  std::shared_ptr<QPersistentModelIndex> hit_;
};

// A row of cells over a table's columns (the band captions) or under them
// (the footer's sums): each cell a label over the columns it spans, placed
// where the table's header shows those columns, so that it follows their
// widths and the table's sideways scrolling. The labels are named "cell"
// and carry the first column they span as their "column" property.
class ColumnBar : public QWidget {
 public:
  struct Cell {
    QString text;
    int first = 0;
    int span = 1;
    Qt::Alignment align = Qt::AlignLeft;
  };

  ColumnBar(QTableWidget* table, bool captions, QWidget* parent)
      : QWidget(parent), table_(table), captions_(captions), strip_(new QWidget(this)) {
    QHeaderView* header = table->horizontalHeader();
    QObject::connect(header, &QHeaderView::sectionResized, this, [this] { Place(); });
    QObject::connect(header, &QHeaderView::geometriesChanged, this, [this] { Place(); });
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                     [this] { Place(); });
    const int line =
        captions ? header->sizeHint().height() : table->verticalHeader()->defaultSectionSize() + 4;
    setFixedHeight(std::max(line, fontMetrics().height() + 8));
  }

  void SetCells(std::vector<Cell> cells) {
    while (labels_.size() > cells.size()) {
      delete labels_.back();
      labels_.pop_back();
    }
    while (labels_.size() < cells.size()) {
      auto* label = new QLabel(strip_);
      label->setObjectName("cell");
      label->setFrameShape(QFrame::StyledPanel);
      label->setFrameShadow(captions_ ? QFrame::Raised : QFrame::Sunken);
      label->setMargin(2);
      if (captions_) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
      }
      label->show();
      labels_.push_back(label);
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
      QLabel* label = labels_[i];
      if (label->text() != cells[i].text) label->setText(cells[i].text);
      const Qt::Alignment align =
          (captions_ ? Qt::AlignHCenter : cells[i].align) | Qt::AlignVCenter;
      if (label->alignment() != align) label->setAlignment(align);
      label->setProperty("column", cells[i].first);
    }
    cells_ = std::move(cells);
    if (captions_) WidenUnderCaptions();
    Place();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Place(); }

 private:
  // The strip stands over the header's own width (clipping what is
  // scrolled away); each label over its columns' sections.
  void Place() {
    QHeaderView* header = table_->horizontalHeader();
    const QPoint at = header->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    strip_->setGeometry(at.x(), 0, header->width(), height());
    for (std::size_t i = 0; i < labels_.size() && i < cells_.size(); ++i) {
      const Cell& cell = cells_[i];
      int width = 0;
      for (int c = cell.first; c < cell.first + cell.span && c < header->count(); ++c)
        width += header->sectionSize(c);
      const int left =
          cell.first < header->count() ? header->sectionViewportPosition(cell.first) : 0;
      labels_[i]->setGeometry(left, 0, width, height());
      labels_[i]->setVisible(width > 0);
    }
  }

  // Each band's columns at least as wide as its caption: the last of them
  // takes what is missing (a column measured by its own caption and texts
  // can be narrower than the band over it).
  void WidenUnderCaptions() {
    QHeaderView* header = table_->horizontalHeader();
    for (std::size_t i = 0; i < labels_.size() && i < cells_.size(); ++i) {
      const Cell& cell = cells_[i];
      const int last = std::min(cell.first + cell.span, header->count()) - 1;
      if (last < cell.first || header->isSectionHidden(last)) continue;
      int width = 0;
      for (int c = cell.first; c <= last; ++c) width += header->sectionSize(c);
      const QLabel* label = labels_[i];
      const int need = label->fontMetrics().horizontalAdvance(cell.text) +
                       2 * (label->frameWidth() + label->margin());
      if (width < need) table_->setColumnWidth(last, header->sectionSize(last) + need - width);
    }
  }

  QTableWidget* table_;
  bool captions_;
  QWidget* strip_;
  std::vector<QLabel*> labels_;
  std::vector<Cell> cells_;
};

// Keeps where the last press on a table was (a click on a row spanned by
// one text still has a column).
class PressedAt : public QObject {
 public:
  PressedAt(QObject* parent, std::shared_ptr<QPoint> pressed)
      : QObject(parent), pressed_(std::move(pressed)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      *pressed_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    return false;
  }

 private:
  std::shared_ptr<QPoint> pressed_;
};

// A model's colour (0x00BBGGRR) as Qt's; system colours and the default
// (their high byte set) as none.
std::optional<QColor> OwnColour(vcl::TColor colour) {
  if ((colour & 0xFF000000) != 0) return std::nullopt;
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The view of the top level over `view` (the view itself on a top level).
vcl::TcxGridDBTableView* TopView(vcl::TcxGridDBTableView* view) {
  while (view != nullptr && view->MasterView() != nullptr) view = view->MasterView();
  return view;
}

// A row of a grid-pack table widget: a row of `view` (ViewData), or the
// captions of a detail view (record -1), or the new-item row (record -2),
// or the footer of the group above it (kGroupFooterRow), or the record
// the view's dataset is inserting (kInsertingRow), which is no row of the
// view yet.
constexpr int kGroupFooterRow = -3;
constexpr int kInsertingRow = -4;
struct GridRow {
  vcl::TcxGridDBTableView* view = nullptr;
  int record = 0;
  int indent = 0;  // cells left empty before the row's own (a detail's)
  int first = 0;   // the widget's column of the view's first column
};

// Whether `view` shows detail levels, so its rows have an expand button.
bool HasDetails(const vcl::TcxGridDBTableView& view) {
  for (int i = 0; view.Level() != nullptr && i < view.Level()->Count(); ++i) {
    const vcl::TcxGridLevel& level = view.Level()->Items(i);
    if (level.Visible() && level.GridView() != nullptr) return true;
  }
  return false;
}

// What a grid-pack table widget shows: its rows, and the columns on show
// of each view in it.
struct GridShown {
  std::vector<GridRow> rows;
  std::map<const vcl::TcxGridDBTableView*, std::vector<vcl::TcxGridDBColumn*>> columns;
  // The view's column of the widget's column `column` in row `row`.
  vcl::TcxGridDBColumn* ColumnAt(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    const GridRow& r = rows[row];
    auto it = columns.find(r.view);
    const int c = column - r.first;
    if (it == columns.end() || c < 0 || c >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[c];
  }
};

// The visible columns of `view`, their captions, and the index among them
// of the focused column.
// A banded view's columns stand band by band, so that each band's columns
// are side by side under its caption.
std::vector<vcl::TcxGridDBColumn*> ColumnsOnShow(vcl::TcxGridDBTableView& view,
                                                 std::vector<std::string>& captions, int& focused) {
  std::vector<vcl::TcxGridDBColumn*> out;
  for (int c = 0; c < view.ColumnCount(); ++c) {
    vcl::TcxGridDBColumn* col = view.Columns(c);
    if (col->Visible()) out.push_back(col);
  }
  if (dynamic_cast<vcl::TcxGridDBBandedTableView*>(&view) != nullptr) {
    std::stable_sort(out.begin(), out.end(),
                     [](const auto* a, const auto* b) { return a->BandIndex() < b->BandIndex(); });
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == view.FocusedColumn()) focused = static_cast<int>(i);
    captions.push_back(out[i]->Caption());
  }
  return out;
}

// The band captions over a banded view's columns on show: per band with
// columns on show, its first column (from 0) and how many it has.
struct BandaNaTela {
  std::string caption;
  int first;
  int span;
};
std::vector<BandaNaTela> BandsOnShow(vcl::TcxGridDBBandedTableView& view,
                                     const std::vector<vcl::TcxGridDBColumn*>& columns) {
  std::vector<BandaNaTela> out;
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const int band = columns[i]->BandIndex();
    if (!out.empty() && i > 0 && columns[i - 1]->BandIndex() == band) {
      ++out.back().span;
      continue;
    }
    const bool known = band >= 0 && band < view.BandCount();
    if (known && !view.Bands(band).Visible()) continue;
    out.push_back({known ? view.Bands(band).Caption() : std::string(), i, 1});
  }
  return out;
}

// What a cell of `column` shows of its text: a pop-up memo its first line
// (the pop-up shows it whole).
std::string CellText(const vcl::TcxGridDBColumn& column, std::string text) {
  if (column.Properties().Kind() != vcl::TcxEditKind::PopupMemo) return text;
  return vcl::MemoCellText(std::move(text));
}

// The texts of a view's row: its cells, or a group row's text first.
std::vector<std::string> RowTexts(vcl::TcxCustomGridRecord& record,
                                  const std::vector<vcl::TcxGridDBColumn*>& columns) {
  std::vector<std::string> cells;
  if (record.IsData()) {
    for (vcl::TcxGridDBColumn* col : columns)
      cells.push_back(CellText(*col, record.DisplayTexts(col->Index())));
  } else {
    cells.push_back(std::string(record.Expanded() ? "- " : "+ ") + record.GroupText());
    cells.resize(columns.size());
  }
  return cells;
}

// The cells of a view's row before its indent: the expand button's mark
// when the view has detail levels (a data row's, "+" or "-" when it can
// expand), then its texts.
std::vector<std::string> RowCells(vcl::TcxGridDBTableView& view, vcl::TcxCustomGridRecord& record,
                                  const std::vector<vcl::TcxGridDBColumn*>& columns) {
  std::vector<std::string> cells = RowTexts(record, columns);
  if (HasDetails(view)) {
    const char* mark = !record.IsData() || !record.Expandable() ? ""
                       : record.Expanded()                      ? "-"
                                                                : "+";
    cells.insert(cells.begin(), mark);
  }
  return cells;
}

// What a sync leaves for the table's rows read later. A data record's row
// reads its record's texts and looks when it comes on show (the first rows,
// which the columns are fitted to, those in view and the current one), not
// at each sync; the other rows (captions, group rows and their footers, the
// record being appended, the new-item row) are filled at the sync.
struct RowsOnShow {
  vcl::TcxGridDBTableView* top = nullptr;  // the view the table's cells edit
  std::vector<char> lazy;                  // per row: a data record's, read on show
  std::vector<char> filled;                // per row: a data record's, read since the sync
  std::vector<int> spans;                  // per row: cells a group row's text spans (0: none)
  std::vector<bool> captions;              // per row: a detail level's captions
  int new_row_text = -1;  // the new-item row's while it shows its text over its cells
  int width = 0;          // the table's columns
  // Whether row `r` holds cells of this sync.
  bool HasCells(std::size_t r) const { return r < lazy.size() && (!lazy[r] || filled[r]); }
};

// The texts of data row `r`, read from its record the first time it is
// asked for since the sync; whether it was read now.
bool ReadRow(QTableWidget& table, const GridShown& shown, RowsOnShow& fill, int r) {
  const auto at = static_cast<std::size_t>(r);
  if (at >= fill.lazy.size() || !fill.lazy[at] || fill.filled[at]) return false;
  const GridRow& row = shown.rows[at];
  // (A scroll before the next sync finds the view's rows as they are now.)
  if (row.record >= row.view->RecordCount()) return false;
  fill.filled[at] = 1;
  std::vector<std::string> cells =
      RowCells(*row.view, *row.view->Records(row.record), shown.columns.at(row.view));
  cells.insert(cells.begin(), static_cast<std::size_t>(row.indent), std::string());
  cells.resize(static_cast<std::size_t>(fill.width));
  for (int c = 0; c < fill.width && c < table.columnCount(); ++c)
    SetCellText(table, r, c, Q(cells[static_cast<std::size_t>(c)]));
  return true;
}

// The looks of row `r`'s cells, once they hold their texts: what edits, check
// boxes, buttons, alignment, colours and weight. The model's signals are
// held by the caller.
void StyleRow(QTableWidget& table, const GridShown& shown, const RowsOnShow& fill, int r) {
  vcl::TcxGridDBTableView* v = fill.top;
  const GridRow& row = shown.rows[static_cast<std::size_t>(r)];
  const bool is_new = row.record == -2;
  const bool data = row.view == v && (is_new || row.record == kInsertingRow ||
                                      (row.record >= 0 && v->Records(row.record)->IsData()));
  const bool captions_row = fill.captions[static_cast<std::size_t>(r)];
  for (int c = 0; c < table.columnCount(); ++c) {
    QTableWidgetItem* item = table.item(r, c);
    if (item == nullptr) continue;
    vcl::TcxGridDBColumn* col = shown.ColumnAt(r, c);
    // A memo edits in its pop-up, never in the cell's line editor.
    const vcl::TcxEditKind kind =
        col != nullptr ? col->Properties().Kind() : vcl::TcxEditKind::Text;
    const bool editable = data && col != nullptr && v->OptionsData().editing && col->Editing() &&
                          (!is_new || v->OptionsData().inserting) &&
                          kind != vcl::TcxEditKind::PopupMemo;
    const bool record_row = row.record >= 0 && row.view->Records(row.record)->IsData();
    // A check box's record cells show a box, ticked for ValueChecked, that
    // a click toggles where the cell edits; never a line editor.
    const bool check = kind == vcl::TcxEditKind::CheckBox && record_row;
    Qt::ItemFlags flags = editable && !check ? item->flags() | Qt::ItemIsEditable
                                             : item->flags() & ~Qt::ItemIsEditable;
    flags = editable && check && !col->Properties().ReadOnly() ? flags | Qt::ItemIsUserCheckable
                                                               : flags & ~Qt::ItemIsUserCheckable;
    if (flags != item->flags()) item->setFlags(flags);  // a change would reset an open editor
    const QVariant ticked =
        check ? QVariant(item->text() == Q(col->Properties().ValueChecked()) ? Qt::Checked
                                                                             : Qt::Unchecked)
              : QVariant();
    if (item->data(Qt::CheckStateRole) != ticked) item->setData(Qt::CheckStateRole, ticked);
    if (check && !item->text().isEmpty()) item->setText(QString());
    // A button edit's cells of records (also of the one being appended)
    // have its button, enabled as a click would find it; the cell being
    // edited shows it.
    const bool appended = row.record == kInsertingRow || (is_new && r != fill.new_row_text);
    const QVariant button = (record_row || (appended && row.view == v)) && col != nullptr &&
                                    col->Properties().Kind() == vcl::TcxEditKind::ButtonEdit
                                ? QVariant(row.view->ButtonClickable(*col))
                                : QVariant();
    if (item->data(kCellButton) != button) item->setData(kCellButton, button);
    // The new-item row's text, over its cells.
    const bool info = r == fill.new_row_text && c == row.first;
    if (info && item->text() != Q(v->NewItemRowInfoText()))
      item->setText(Q(v->NewItemRowInfoText()));
    // Numbers stand right-aligned.
    const Qt::Alignment align =
        info ? Qt::AlignCenter
             : (col != nullptr && IsNumber(col->Field()) && !captions_row ? Qt::AlignRight
                                                                          : Qt::AlignLeft) |
                   Qt::AlignVCenter;
    if (item->textAlignment() != static_cast<int>(align)) item->setTextAlignment(align);
    // The colours and the weight of a record's cell are its style's (as the
    // view finds it for the cell) and what its custom drawing left; the
    // selection is the table's own.
    std::optional<QColor> own_ground, own_ink;
    bool bold = captions_row;
    if (record_row && col != nullptr) {
      vcl::TcxCustomGridRecord* record = row.view->Records(row.record);
      const vcl::TCellPaint paint = row.view->PaintCell(row.record, col);
      own_ground = OwnColour(paint.brush == vcl::clHighlight ? row.view->CellColor(record, col)
                                                             : paint.brush);
      own_ink = OwnColour(paint.font == vcl::SystemColor(14) ? row.view->CellTextColor(record, col)
                                                             : paint.font);
      bold = bold || paint.bold;
    }
    // A hyperlink's text reads as a link, the new-item row's text as a hint.
    const bool link = kind == vcl::TcxEditKind::HyperLink && row.record >= 0;
    const QBrush ink = own_ink ? QBrush(*own_ink)
                       : link  ? table.palette().link()
                       : info  ? table.palette().placeholderText()
                               : QBrush();
    if (item->foreground() != ink) item->setForeground(ink);
    // A detail's rows stand on a shade of their own.
    const QBrush ground = own_ground       ? QBrush(*own_ground)
                          : row.indent > 0 ? table.palette().alternateBase()
                                           : QBrush();
    if (item->background() != ground) item->setBackground(ground);
    QFont font = item->font();
    if (font.bold() != bold || font.underline() != link) {
      font.setBold(bold);
      font.setUnderline(link);
      item->setFont(font);
    }
  }
}

// A group row's text spans its view's columns; spans of other rows go.
void SpanRow(QTableWidget& table, const GridRow& row, int r, int spans) {
  const int span = spans > 1 ? spans : 1;
  for (int c : {0, row.indent, row.first}) {
    const int had = table.columnSpan(r, c);
    if (had > 1 && (c != row.first || had != span)) table.setSpan(r, c, 1, 1);
  }
  if (span > 1 && table.columnSpan(r, row.first) != span) table.setSpan(r, row.first, 1, span);
}

// Reads the data rows that came on show since the sync (the first rows,
// which the columns are fitted to, those in view and the current one); the
// rows read, whose looks are still to be set.
std::vector<int> ReadRowsOnShow(QTableWidget& table, const GridShown& shown, RowsOnShow& fill) {
  std::vector<int> read;
  const int count = std::min(table.rowCount(), static_cast<int>(fill.lazy.size()));
  if (count == 0) return read;
  const auto [first, last] = RowsInView(table);
  const QSignalBlocker quiet(table.model());
  auto read_row = [&](int r) {
    if (ReadRow(table, shown, fill, r)) read.push_back(r);
  };
  for (int r = 0; r < std::min(count, kRowsMeasured); ++r) read_row(r);
  for (int r = first; r <= std::min(last, count - 1); ++r) read_row(r);
  if (table.currentRow() >= 0 && table.currentRow() < count) read_row(table.currentRow());
  return read;
}

// The pop-up of `view`'s memo cell in `column` (of its focused record, or
// of the new-item row), as above; nothing for a cell without one.
void ShowMemoPopup(QWidget* table, BuildContext& context, vcl::TcxGrid& grid,
                   vcl::TcxGridDBTableView& view, vcl::TcxGridDBColumn& column, bool new_row,
                   QPoint at) {
  if (std::optional<vcl::TMemoPopup> memo = view.MemoPopup(&column, new_row))
    detail::ShowMemoPopup(table, context, grid, std::move(*memo), at);
}

}  // namespace

// The grid pack's grid: a tab per top level (when there are more than
// one), the top level's view as a table, and under the expanded record of
// a master view (its focused one) the rows of its detail levels (their
// captions, then their rows, one cell in), level under level, then the
// footer. A master view's rows start with their expand button ("+", or
// "-" when expanded): a click on it expands or collapses the row, as Right
// and Left do. Clicks and header clicks go to the view of the row; cells of
// the top view edit through its entry points. A hyperlink cell shows its
// text as a link (the view's click starts it); a pop-up memo cell shows its
// first line and opens its pop-up (ShowMemoPopup) on a click when it
// already has the focus, or on F2. A record being appended to the top
// view's dataset shows as a last row: a click on its cell focuses that
// column (UserFocusCell) and its cells edit as the focused record's.
QWidget* BuildCxGrid(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& grid = static_cast<vcl::TcxGrid&>(control);
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* levels = new QTabBar(box);
  auto* table = NewTable(box);
  table->verticalHeader()->hide();  // grid-pack views number no rows; the footer lines up
  auto pressed = std::make_shared<QPoint>();
  table->viewport()->installEventFilter(new PressedAt(table, pressed));
  // The band captions over the columns, the footer's sums under them.
  auto* bands = new ColumnBar(table, true, box);
  bands->setObjectName("bands");
  bands->hide();
  auto* footer = new ColumnBar(table, false, box);
  footer->setObjectName("footer");
  footer->hide();
  auto* empty = new QLabel(box);
  empty->setAlignment(Qt::AlignCenter);
  layout->addWidget(levels);
  layout->addWidget(bands);
  layout->addWidget(table, 1);
  layout->addWidget(footer);
  layout->addWidget(empty);
  b.SetFocusWidget(table);
  auto shown = std::make_shared<GridShown>();
  auto top_view = [&grid]() { return TopView(grid.FocusedView()); };
  QObject::connect(levels, &QTabBar::tabBarClicked, box, [&grid, &context](int index) {
    if (index < 0 || index >= grid.Levels().Count()) return;
    vcl::TcxGridDBTableView* v = grid.Levels().Items(index).GridView();
    if (v != nullptr) {
      context.post(On<vcl::TcxGrid>(grid, [v](vcl::TcxGrid& g) {
        g.CheckUserCanUse("pick in");
        g.SetFocusedView(v);
      }));
    }
  });
  // A person's click at (row, column) of the table runs `call` with the
  // row's view (which takes the focus), its row and column, in the dispatch.
  using CellCall = std::function<void(vcl::TcxGridDBTableView&, int, vcl::TcxGridDBColumn*)>;
  auto at = [&grid, &context, shown](int row, int column, CellCall call) {
    vcl::TcxGridDBColumn* col = shown->ColumnAt(row, column);
    if (col == nullptr || shown->rows[row].record < 0) return;
    vcl::TcxGridDBTableView* v = shown->rows[row].view;
    const int record = shown->rows[row].record;
    context.post(On<vcl::TcxGrid>(grid, [v, record, col, call](vcl::TcxGrid& g) {
      g.CheckUserCanUse("click");
      if (g.FocusedView() != v) g.SetFocusedView(v);
      call(*v, record, col);
    }));
  };
  auto under = [table](int row, int column) { return UnderCell(*table, row, column); };
  auto is_memo = [](const vcl::TcxGridDBColumn* col) {
    return col != nullptr && col->Properties().Kind() == vcl::TcxEditKind::PopupMemo;
  };
  // The pop-up of a memo cell of the new-item row, in the dispatch.
  auto new_row_memo = [&grid, &context, table, shown, under, is_memo](int row, int column) {
    vcl::TcxGridDBColumn* col = shown->ColumnAt(row, column);
    if (!is_memo(col) || shown->rows[row].record != -2) return false;
    vcl::TcxGridDBTableView* v = shown->rows[row].view;
    const QPoint at = under(row, column);
    context.post(On<vcl::TcxGrid>(grid, [&context, table, v, col, at](vcl::TcxGrid& g) {
      g.CheckUserCanUse("edit in");
      ShowMemoPopup(table, context, g, *v, *col, true, at);
    }));
    return true;
  };
  auto button_hit = std::make_shared<QPersistentModelIndex>();
  table->setItemDelegate(new CellButtonDelegate(table, button_hit));
  // Whether a person clicked into the new-item row, which then shows its
  // cells in place of its text.
  auto new_row_open = std::make_shared<bool>(false);
  QObject::connect(
      table, &QTableWidget::cellClicked, box,
      [&grid, &context, table, shown, at, under, is_memo, new_row_memo, button_hit, new_row_open,
       pressed](int row, int column) {
        const bool on_cell_button =
            button_hit->isValid() && button_hit->row() == row && button_hit->column() == column;
        *button_hit = QPersistentModelIndex();
        const int record =
            row >= 0 && row < static_cast<int>(shown->rows.size()) ? shown->rows[row].record : 0;
        if (record != -2) *new_row_open = false;
        if (record == -2 && table->columnSpan(row, column) > 1) {
          // The row's text gives way to its cells, the one clicked current.
          *new_row_open = true;
          const int under_pointer = table->columnAt(pressed->x());
          const QSignalBlocker quiet(table->model());
          table->setSpan(row, column, 1, 1);
          if (QTableWidgetItem* item = table->item(row, column)) item->setText(QString());
          table->setCurrentCell(row, std::max(column, under_pointer));
          return;
        }
        if (on_cell_button && (record == -2 || record == kInsertingRow)) {
          // The button of the record being appended (or of the new-item row).
          vcl::TcxGridDBTableView* v = shown->rows[row].view;
          vcl::TcxGridDBColumn* col = shown->ColumnAt(row, column);
          context.post(On<vcl::TcxGrid>(grid, [v, col](vcl::TcxGrid&) {
            if (col == nullptr || !v->UserNewItemRowButtonClick(col)) vcl::Application().Beep();
          }));
          return;
        }
        if (on_cell_button) {
          at(row, column, [](vcl::TcxGridDBTableView& v, int r, vcl::TcxGridDBColumn* c) {
            if (!v.UserButtonClick(r, c)) vcl::Application().Beep();
          });
          return;
        }
        if (new_row_memo(row, column)) return;
        if (row >= 0 && row < static_cast<int>(shown->rows.size()) &&
            shown->rows[row].record == -1) {
          // A detail level's captions: the click moves the focus into that
          // level, also when it has no rows (where its first is added).
          vcl::TcxGridDBTableView* v = shown->rows[row].view;
          context.post(On<vcl::TcxGrid>(grid, [v](vcl::TcxGrid& g) {
            g.CheckUserCanUse("click");
            if (g.FocusedView() != v) g.SetFocusedView(v);
          }));
          return;
        }
        // A cell of the record being appended: the click focuses its column.
        if (row >= 0 && row < static_cast<int>(shown->rows.size()) &&
            shown->rows[row].record == kInsertingRow) {
          vcl::TcxGridDBTableView* v = shown->rows[row].view;
          vcl::TcxGridDBColumn* col = shown->ColumnAt(row, column);
          context.post(On<vcl::TcxGrid>(grid, [v, col](vcl::TcxGrid&) {
            if (!v->UserFocusCell(col)) vcl::Application().Beep();
          }));
          return;
        }
        const bool button = row >= 0 && row < static_cast<int>(shown->rows.size()) &&
                            shown->rows[row].record >= 0 &&
                            shown->rows[row].first == shown->rows[row].indent + 1 &&
                            column == shown->rows[row].indent;
        if (button) {
          vcl::TcxGridDBTableView* v = shown->rows[row].view;
          const int record = shown->rows[row].record;
          context.post(On<vcl::TcxGrid>(
              grid, [v, record](vcl::TcxGrid&) { v->UserToggleExpanded(record); }));
          return;
        }
        const QPoint below = under(row, column);
        at(row, column,
           [&context, table, below, is_memo](vcl::TcxGridDBTableView& v, int r,
                                             vcl::TcxGridDBColumn* c) {
             const bool focused = v.FocusedRecordIndex() == r && v.FocusedColumn() == c;
             v.UserCellClick(r, c);
             if (focused && is_memo(c) && v.Grid() != nullptr)
               ShowMemoPopup(table, context, *v.Grid(), v, *c, false, below);
           });
      });
  QObject::connect(table, &QTableWidget::cellDoubleClicked, box, [at](int row, int column) {
    at(row, column, [](vcl::TcxGridDBTableView& v, int r, vcl::TcxGridDBColumn* c) {
      v.UserCellDblClick(r, c);
    });
  });
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, box,
                   [&grid, &context, shown, top_view](int section) {
                     vcl::TcxGridDBTableView* v = top_view();
                     auto it = shown->columns.find(v);
                     const int column = v != nullptr && HasDetails(*v) ? section - 1 : section;
                     if (v == nullptr || it == shown->columns.end() || column < 0 ||
                         column >= static_cast<int>(it->second.size()))
                       return;
                     vcl::TcxGridDBColumn* col = it->second[column];
                     context.post(On<vcl::TcxGrid>(grid, [v, col](vcl::TcxGrid& g) {
                       g.CheckUserCanUse("click");
                       v->UserHeaderClick(col);
                     }));
                   });
  // Cell editing: a key typed on an editable cell opens Qt's editor there;
  // what the person commits is typed into the view's focused record (or the
  // new-item row) through the view's own entry points.
  auto syncing = std::make_shared<bool>(false);
  table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  b.own_keys = [&grid, &context, table, shown, under, is_memo, new_row_memo](QObject* watched,
                                                                             const QKeyEvent& key) {
    if (watched != table && watched != table->viewport()) return true;  // the cell editor
    QTableWidgetItem* item = table->currentItem();
    // F2 on a memo cell opens its pop-up.
    if (item != nullptr && key.key() == Qt::Key_F2 &&
        is_memo(shown->ColumnAt(item->row(), item->column()))) {
      if (key.type() == QEvent::KeyPress && !new_row_memo(item->row(), item->column()) &&
          shown->rows[item->row()].record >= 0) {
        vcl::TcxGridDBTableView* v = shown->rows[item->row()].view;
        vcl::TcxGridDBColumn* col = shown->ColumnAt(item->row(), item->column());
        const int record = shown->rows[item->row()].record;
        const QPoint at = under(item->row(), item->column());
        context.post(On<vcl::TcxGrid>(grid, [&context, table, v, col, record, at](vcl::TcxGrid& g) {
          g.CheckUserCanUse("edit in");
          if (v->FocusedRecordIndex() != record) v->SetFocusedRecordIndex(record);
          v->SetFocusedColumn(col);
          ShowMemoPopup(table, context, g, *v, *col, false, at);
        }));
      }
      return true;
    }
    const bool editable = item != nullptr && (item->flags() & Qt::ItemIsEditable);
    const bool opens =
        key.key() == Qt::Key_F2 || (!key.text().isEmpty() && key.text().at(0).isPrint() &&
                                    !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    return editable && opens;
  };
  QObject::connect(table, &QTableWidget::itemChanged, box,
                   [&grid, &context, shown, syncing](QTableWidgetItem* item) {
                     if (*syncing) return;
                     vcl::TcxGridDBColumn* col = shown->ColumnAt(item->row(), item->column());
                     if (col == nullptr) return;
                     vcl::TcxGridDBTableView* v = shown->rows[item->row()].view;
                     const int record = shown->rows[item->row()].record;
                     if ((item->flags() & Qt::ItemIsUserCheckable) && record >= 0) {
                       // A click on a check box's box.
                       context.post(On<vcl::TcxGrid>(grid, [v, col, record](vcl::TcxGrid& g) {
                         g.CheckUserCanUse("edit in");
                         if (!v->UserToggleCheck(record, col)) vcl::Application().Beep();
                       }));
                       return;
                     }
                     const bool new_row = record == -2;
                     const std::string text = item->text().toStdString();
                     context.post(On<vcl::TcxGrid>(grid, [v, col, new_row, text](vcl::TcxGrid& g) {
                       g.CheckUserCanUse("edit in");
                       const bool taken =
                           new_row ? v->UserEditNewItemRow(col, text) : v->UserEditValue(col, text);
                       if (!taken) vcl::Application().Beep();
                     }));
                   });
  auto shaped = std::make_shared<std::vector<const void*>>();  // what the widths were fitted to
  auto fill = std::make_shared<RowsOnShow>();
  // Rows that come on show by scrolling, or as the table grows, are read
  // then (during a sync, the sync reads them).
  auto read_on_show = [table, shown, fill, syncing] {
    if (*syncing) return;
    const std::vector<int> read = ReadRowsOnShow(*table, *shown, *fill);
    if (!read.empty()) {
      const QSignalBlocker quiet(table->model());
      for (int r : read) StyleRow(*table, *shown, *fill, r);
    }
    // The columns widen to what came on show (a detail level's captions
    // and rows scrolled to).
    FitColumnsToRowsOnShow(*table);
    if (!read.empty()) table->viewport()->update();
  };
  QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, table,
                   [read_on_show](int) { read_on_show(); });
  QObject::connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, table,
                   [read_on_show](int, int) { read_on_show(); });
  b.sync = [&grid, levels, table, bands, footer, empty, shown, top_view, syncing, shaped,
            new_row_open, fill] {
    *syncing = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{*syncing};
    // Levels: a tab per visible top level when there is more than one.
    std::vector<std::string> captions;
    for (int i = 0; i < grid.Levels().Count(); ++i)
      captions.push_back(grid.Levels().Items(i).Caption());
    while (levels->count() > static_cast<int>(captions.size()))
      levels->removeTab(levels->count() - 1);
    for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
      if (i >= levels->count()) levels->addTab(Q(captions[i]));
      if (levels->tabText(i) != Q(captions[i])) levels->setTabText(i, Q(captions[i]));
      levels->setTabVisible(i, grid.Levels().Items(i).Visible());
    }
    levels->setVisible(captions.size() > 1);
    vcl::TcxGridDBTableView* v = top_view();
    shown->rows.clear();
    shown->columns.clear();
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;  // a data record's stays empty: read on show
    // The rows that hold cells of the last sync, whose cells go unless
    // they are filled again.
    std::vector<char> had(fill->lazy.size());
    for (std::size_t r = 0; r < had.size(); ++r) had[r] = fill->HasCells(r);
    *fill = RowsOnShow{};
    fill->top = v;
    std::vector<ColumnBar::Cell> band_cells;
    int& new_row_text = fill->new_row_text;
    int current = -1, current_column = 0;
    if (v != nullptr) {
      for (int i = 0; i < grid.Levels().Count(); ++i) {
        if (grid.Levels().Items(i).GridView() == v) levels->setCurrentIndex(i);
      }
      std::vector<vcl::TcxGridDBColumn*>& columns = shown->columns[v];
      columns = ColumnsOnShow(*v, headers, current_column);
      if (HasDetails(*v)) headers.insert(headers.begin(), "");
      // A banded view's band captions, over their columns.
      if (auto* banded = dynamic_cast<vcl::TcxGridDBBandedTableView*>(v)) {
        const int first = HasDetails(*v) ? 1 : 0;
        for (const BandaNaTela& band : BandsOnShow(*banded, columns))
          band_cells.push_back({Q(band.caption), first + band.first, band.span});
      }
      auto add = [&](GridRow row, std::vector<std::string> cells, int span, bool is_captions) {
        cells.insert(cells.begin(), static_cast<std::size_t>(row.indent), std::string());
        shown->rows.push_back(row);
        rows.push_back(std::move(cells));
        fill->spans.push_back(span);
        fill->captions.push_back(is_captions);
        fill->lazy.push_back(0);
      };
      // The rows of `view` at `depth` (its columns already on show), and
      // under its expanded record those of its detail levels.
      std::function<void(vcl::TcxGridDBTableView&, int, int)> add_view =
          [&](vcl::TcxGridDBTableView& view, int depth, int focused_column) {
            const bool button = HasDetails(view);
            const GridRow at{&view, 0, depth, depth + (button ? 1 : 0)};
            const std::vector<vcl::TcxGridDBColumn*>& columns = shown->columns[&view];
            const int focused = view.FocusedRecordIndex();
            // The expanded groups whose rows are being added, innermost
            // last; each one's footer follows its last row.
            std::vector<vcl::TcxCustomGridRecord*> groups;
            auto close_groups = [&](int level) {
              while (!groups.empty() && groups.back()->Level() >= level) {
                std::vector<std::string> cells(columns.size());
                auto& items = view.GroupFooterSummaryItems();
                for (int i = 0; i < static_cast<int>(items.size()); ++i) {
                  for (std::size_t c = 0; c < columns.size(); ++c) {
                    if (columns[c] != items[i].column) continue;
                    cells[c] += (cells[c].empty() ? "" : " ") +
                                view.GroupFooterSummaryTexts(*groups.back(), i);
                  }
                }
                if (button) cells.insert(cells.begin(), std::string());
                GridRow row = at;
                row.record = kGroupFooterRow;
                add(row, std::move(cells), 0, false);
                groups.pop_back();
              }
            };
            for (int r = 0; r < view.RecordCount(); ++r) {
              vcl::TcxCustomGridRecord* record = view.Records(r);
              close_groups(record->Level());
              if (!record->IsData() && record->Expanded() &&
                  !view.GroupFooterSummaryItems().empty()) {
                groups.push_back(record);
              }
              if (r == focused && grid.FocusedView() == &view) {
                current = static_cast<int>(rows.size());
                current_column = at.first + focused_column;
              }
              GridRow row = at;
              row.record = r;
              if (record->IsData()) {
                // Its texts are read when it comes on show.
                shown->rows.push_back(row);
                rows.emplace_back();
                fill->spans.push_back(0);
                fill->captions.push_back(false);
                fill->lazy.push_back(1);
              } else {
                add(row, RowCells(view, *record, columns), static_cast<int>(columns.size()), false);
              }
              if (!record->IsData() || !record->Expanded()) continue;
              for (int i = 0; i < view.Level()->Count(); ++i) {
                const vcl::TcxGridLevel& level = view.Level()->Items(i);
                vcl::TcxGridDBTableView* detail = level.GridView();
                if (!level.Visible() || detail == nullptr) continue;
                std::vector<std::string> detail_headers;
                int detail_column = 0;
                shown->columns[detail] = ColumnsOnShow(*detail, detail_headers, detail_column);
                const bool detail_button = HasDetails(*detail);
                if (detail_button) detail_headers.insert(detail_headers.begin(), "");
                add({detail, -1, depth + 1, depth + 1 + (detail_button ? 1 : 0)}, detail_headers, 0,
                    true);
                add_view(*detail, depth + 1, detail_column);
              }
            }
            close_groups(0);
          };
      add_view(*v, 0, current_column);
      // The record being appended shows under the rows (the new-item row
      // stands for it when the view has one), the focus on it.
      // Its cells show the values entered so far, the focus on them.
      db::TDataSet* ds = v->DataSet();
      const bool inserting = ds != nullptr && ds->Active() && ds->State() == db::dsInsert;
      const int first = HasDetails(*v) ? 1 : 0;
      auto entered = [&] {
        std::vector<std::string> cells;
        if (first) cells.emplace_back();
        for (std::size_t c = 0; c < columns.size(); ++c) {
          db::TField* field = columns[c]->Field();
          cells.push_back(field != nullptr
                              ? columns[c]->FormatValue(field->Value(), field->DisplayText())
                              : std::string());
          if (columns[c] == v->FocusedColumn()) current_column = first + static_cast<int>(c);
        }
        return cells;
      };
      if (!v->OptionsData().new_item_row && inserting) {
        std::vector<std::string> cells = entered();
        if (grid.FocusedView() == v) current = static_cast<int>(rows.size());
        add({v, kInsertingRow, 0, first}, std::move(cells), 0, false);
      }
      // The new-item row shows its text over its cells until a person
      // clicks into it, then the record it appends.
      if (v->OptionsData().new_item_row) {
        const bool open = inserting || *new_row_open;
        // Open, it is the focused row (at the column clicked, or the one
        // being entered).
        if (open && grid.FocusedView() == v) {
          current = static_cast<int>(rows.size());
          if (!inserting && table->currentRow() == current) current_column = table->currentColumn();
        }
        std::vector<std::string> cells = inserting ? entered() : std::vector<std::string>();
        cells.resize(columns.size() + static_cast<std::size_t>(first));
        // (Its text is set once the columns are fitted: it fits none.)
        if (!open && !columns.empty()) new_row_text = static_cast<int>(rows.size());
        add({v, -2, 0, first}, std::move(cells), open ? 0 : static_cast<int>(columns.size()),
            false);
      }
    }
    std::size_t width = headers.size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const GridRow& row = shown->rows[r];
      width = std::max(width, fill->lazy[r] ? static_cast<std::size_t>(row.first) +
                                                  shown->columns[row.view].size()
                                            : rows[r].size());
    }
    headers.resize(width);
    fill->width = static_cast<int>(width);
    fill->filled.assign(rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (!fill->lazy[r]) rows[r].resize(width);  // no text left over from another row
    }
    FillTable(*table, headers, rows, current, current_column);
    // The data rows on show read their records; the cells of those read
    // before and not on show now go (their rows may be other records now).
    std::vector<int> read = ReadRowsOnShow(*table, *shown, *fill);
    {
      const QSignalBlocker quiet(table->model());
      for (int r = 0; r < static_cast<int>(had.size()) && r < table->rowCount(); ++r) {
        if (!had[static_cast<std::size_t>(r)] || fill->HasCells(static_cast<std::size_t>(r)))
          continue;
        for (int c = 0; c < table->columnCount(); ++c) delete table->takeItem(r, c);
      }
    }
    if (v != nullptr && HasDetails(*v)) {
      // The first column holds only the expand buttons.
      const int narrow = table->fontMetrics().horizontalAdvance("+") * 2 + 12;
      if (table->columnWidth(0) != narrow && !ResizedByPerson(*table, 0))
        table->setColumnWidth(0, narrow);
    }
    // Editable cells: the top view's, where the view, the column and (for
    // the new-item row) inserting allow it. Detail captions stand out. The
    // model's signals are held as in FillTable. The data rows not read
    // keep no cells; their spans go all the same.
    std::optional<QSignalBlocker> quiet(std::in_place, table->model());
    for (int r = 0; r < table->rowCount() && r < static_cast<int>(shown->rows.size()); ++r) {
      const auto at = static_cast<std::size_t>(r);
      if (!fill->lazy[at]) StyleRow(*table, *shown, *fill, r);
      SpanRow(*table, shown->rows[at], r, fill->spans[at]);
    }
    for (int r : read) StyleRow(*table, *shown, *fill, r);
    quiet.reset();
    if (v != nullptr) {
      // The top view's columns take their widths, fitted anew when other
      // columns show, the first rows come or a detail level opens, and
      // widened to the texts on show as their cells are drawn (a detail
      // level's captions bold); their cells were aligned above.
      const std::vector<vcl::TcxGridDBColumn*>& columns = shown->columns[v];
      const int first = HasDetails(*v) ? 1 : 0;
      std::vector<ColumnLook> looks(static_cast<std::size_t>(table->columnCount()));
      if (first) looks[0].width = -1;
      for (std::size_t c = 0; c < columns.size() && first + c < looks.size(); ++c)
        looks[first + c] = {columns[c]->Width(), IsNumber(columns[c]->Field())};
      std::vector<const void*> shape(columns.begin(), columns.end());
      shape.push_back(v->RecordCount() > 0 ? v : nullptr);
      // The detail views on show share the columns: their rows count too.
      for (const auto& [view, on_show] : shown->columns) {
        if (view != v) shape.push_back(view);
      }
      const bool fresh = shape != *shaped;
      *shaped = std::move(shape);
      ShapeColumns(*table, looks, fresh, table->rowCount());
    }
    table->viewport()->update();
    const bool no_data = v != nullptr && v->RecordCount() == 0 &&
                         (shown->rows.empty() || shown->rows.back().record != kInsertingRow);
    empty->setText(no_data ? Q(v->NoDataInfoText()) : QString());
    empty->setVisible(no_data);
    if (bands->isHidden() != band_cells.empty()) bands->setVisible(!band_cells.empty());
    if (!band_cells.empty()) bands->SetCells(std::move(band_cells));
    // Footer: the summaries, each under its column of the top view.
    const bool show_footer = v != nullptr && v->OptionsData().footer;
    if (footer->isHidden() == show_footer) footer->setVisible(show_footer);
    if (show_footer) {
      const std::vector<vcl::TcxGridDBColumn*>& columns = shown->columns[v];
      const int first = HasDetails(*v) ? 1 : 0;  // the column of the buttons
      std::vector<ColumnBar::Cell> cells;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        ColumnBar::Cell cell{QString(), first + static_cast<int>(c), 1,
                             IsNumber(columns[c]->Field()) ? Qt::AlignRight : Qt::AlignLeft};
        auto& items = v->FooterSummaryItems();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
          if (columns[c] != items[i].column) continue;
          if (!cell.text.isEmpty()) cell.text += ' ';
          cell.text += Q(v->FooterSummaryTexts(i));
        }
        cells.push_back(std::move(cell));
      }
      footer->SetCells(std::move(cells));
    }
  };
  return box;
}

}  // namespace view::detail

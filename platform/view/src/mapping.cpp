// The mapping table: one row per control class of the form layer (and the
// report layer's viewer), most specific first. A row makes the widget,
// connects what a person does in it to an action, and fills the binding's
// sync. A class without a row of its own takes the row of its nearest base
// (dynamic_cast), so descendants need nothing here; the fallback shows any
// other windowed control as a container and any other control as its text.
//
// Actions other than keys and typing run as code in the dispatch and call
// the control's own user entry points (UserClick, UserPick, UserCellClick,
// ...), after the check that a user could reach the control; a refusal
// (EUiError) is a beep, as a person's click on nothing is.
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

QString Q(const std::string& text) { return QString::fromStdString(text); }

// An action that runs `code` on the control if it is still alive.
template <class T>
vcl::UiAction On(T& control, std::function<void(T&)> code) {
  vcl::ComponentRef<T> ref(&control);
  return vcl::ui::Run([ref, code](vcl::TCustomForm&) {
    T* target = ref.Get();
    if (target == nullptr) return;
    try {
      code(*target);
    } catch (const vcl::EUiError&) {
      vcl::Application().Beep();
    }
  });
}

vcl::UiAction ClickOf(vcl::TControl& control) {
  return On<vcl::TControl>(control, [](vcl::TControl& c) { c.UserClick(); });
}

vcl::UiAction PickOf(vcl::TControl& control, std::string item) {
  return On<vcl::TControl>(control, [item](vcl::TControl& c) {
    c.CheckUserCanUse("pick in");
    c.UserPick(item);
  });
}

void SetItems(QComboBox& box, const std::vector<std::string>& items) {
  bool same = box.count() == static_cast<int>(items.size());
  for (int i = 0; same && i < box.count(); ++i) same = box.itemText(i) == Q(items[i]);
  if (same) return;
  box.clear();
  for (const std::string& item : items) box.addItem(Q(item));
}

std::vector<std::string> ListOf(const rtl::TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

QPixmap PixmapOf(const vcl::TPicture& picture) {
  const vcl::TGraphic* graphic = picture.Graphic();
  if (graphic == nullptr || graphic->Empty()) return {};
  QImage image(graphic->Pixels().data(), graphic->Width(), graphic->Height(), graphic->Width() * 4,
               QImage::Format_RGBA8888);
  return QPixmap::fromImage(image.copy());
}

// Fills a table widget: headers, rows of texts, the current cell.
void FillTable(QTableWidget& table, const std::vector<std::string>& headers,
               const std::vector<std::vector<std::string>>& rows, int current_row,
               int current_column) {
  if (table.columnCount() != static_cast<int>(headers.size())) {
    table.setColumnCount(static_cast<int>(headers.size()));
  }
  for (int c = 0; c < static_cast<int>(headers.size()); ++c) {
    QTableWidgetItem* head = table.horizontalHeaderItem(c);
    if (head == nullptr || head->text() != Q(headers[c])) {
      table.setHorizontalHeaderItem(c, new QTableWidgetItem(Q(headers[c])));
    }
  }
  if (table.rowCount() != static_cast<int>(rows.size())) {
    table.setRowCount(static_cast<int>(rows.size()));
  }
  {
    // The cells change with the model's signals held (each would reach the
    // view on its own); the viewport is painted anew once, below.
    const QSignalBlocker quiet(table.model());
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      for (int c = 0; c < static_cast<int>(rows[r].size()) && c < table.columnCount(); ++c) {
        const QString text = Q(rows[r][c]);
        QTableWidgetItem* item = table.item(r, c);
        if (item == nullptr) {
          item = new QTableWidgetItem(text);
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
          table.setItem(r, c, item);
        } else if (item->text() != text) {
          item->setText(text);
        }
      }
    }
  }
  table.viewport()->update();
  if (current_row >= 0 && current_row < table.rowCount()) {
    table.setCurrentCell(current_row,
                         std::max(0, std::min(current_column, table.columnCount() - 1)));
  } else {
    table.clearSelection();
  }
}

QTableWidget* NewTable(QWidget* parent) {
  auto* table = new QTableWidget(parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setHighlightSections(false);
  return table;
}

// The cells of a button-edit column: the text, and at the right the
// column's button ("…"), drawn enabled or not as the cell's kCellButton
// data says (no data: no button). A press and release on the button mark
// the cell in `hit`, which the table's click then reads: the click is the
// button's, not the cell's.
constexpr int kCellButton = Qt::UserRole + 1;

class CellButtonDelegate : public QStyledItemDelegate {
 public:
  CellButtonDelegate(QObject* parent, std::shared_ptr<QPersistentModelIndex> hit)
      : QStyledItemDelegate(parent), hit_(std::move(hit)) {}

  static QRect ButtonRect(const QRect& cell) {
    const int width = std::min(cell.width() / 2, cell.height() + 4);
    return QRect(cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QVariant button = index.data(kCellButton);
    if (!button.isValid()) {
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
    if (event->type() == QEvent::MouseButtonRelease && index.data(kCellButton).isValid()) {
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

// --- the rows of the table -------------------------------------------------

using Builder = std::function<QWidget*(vcl::TControl&, BuildContext&, QWidget*, Binding&)>;

struct Mapping {
  const char* class_name;
  std::function<bool(const vcl::TControl&)> matches;
  Builder build;
};

template <class T>
bool Is(const vcl::TControl& c) {
  return dynamic_cast<const T*>(&c) != nullptr;
}

QWidget* BuildReportViewer(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& viewer = static_cast<report::TReportViewer&>(control);
  auto* area = new QScrollArea(parent);
  area->setBackgroundRole(QPalette::Dark);
  area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* page = new QLabel;
  page->setObjectName("page");
  area->setWidget(page);
  area->setWidgetResizable(false);
  auto shown = std::make_shared<std::pair<int, int>>(-1, -1);  // page, zoom shown
  b.sync = [&viewer, area, page, shown] {
    if (!viewer.Generated() || viewer.Report() == nullptr) {
      page->clear();
      *shown = {-1, -1};
      return;
    }
    const int zoom = viewer.ZoomPercentage();
    if (*shown != std::make_pair(viewer.AbsolutePageNo(), zoom)) {
      const report::TPage& current = viewer.CurrentPage();
      const report::TUnits units = viewer.Report()->Units();
      std::string png = report::RenderPng(current, units, 96.0 * zoom / 100.0);
      QPixmap pixmap;
      pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                          "PNG");
      page->setPixmap(pixmap);
      page->resize(pixmap.size());
      *shown = {viewer.AbsolutePageNo(), zoom};
    }
    area->verticalScrollBar()->setValue(viewer.ScrollTop());
    area->horizontalScrollBar()->setValue(viewer.ScrollLeft());
  };
  return area;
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

// Where the pop-up of a table's cell (row, column) opens: under it (global).
QPoint UnderCell(QTableWidget& table, int row, int column) {
  QTableWidgetItem* item = table.item(row, column);
  const QRect cell = item != nullptr ? table.visualItemRect(item) : QRect();
  return table.viewport()->mapToGlobal(cell.bottomLeft());
}

// The pop-up memo of a cell of `grid` (vcl/memo_popup.h), opened in the
// dispatch at `at` (global): the whole text, its height, read-only when the
// pop-up says so, else taking at most its MaxLength characters; OK enters
// the text through the pop-up in the dispatch, Cancel (or a click outside)
// leaves it.
void ShowMemoPopup(QWidget* table, BuildContext& context, vcl::TControl& grid, vcl::TMemoPopup memo,
                   QPoint at) {
  const bool editable = !memo.ReadOnly();
  const int most = memo.MaxLength();
  auto* popup = new QFrame(table, Qt::Popup);
  popup->setObjectName("memo_popup");
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(popup);
  auto* edit = new QPlainTextEdit(Q(memo.Text()), popup);
  edit->setReadOnly(!editable);
  layout->addWidget(edit);
  if (editable && most > 0) {
    // Characters, not UTF-16 units: what is typed or pasted past the
    // maximum is cut.
    QObject::connect(edit, &QPlainTextEdit::textChanged, popup, [edit, most] {
      const QList<uint> chars = edit->toPlainText().toUcs4();
      if (chars.size() <= most) return;
      const QString cut =
          QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), most);
      const QSignalBlocker quiet(edit);
      edit->setPlainText(cut);
      edit->moveCursor(QTextCursor::End);
    });
  }
  auto* buttons = new QDialogButtonBox(
      editable ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close, popup);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, popup, &QWidget::close);
  const int height = memo.Height();
  QObject::connect(buttons, &QDialogButtonBox::accepted, popup,
                   [&context, &grid, memo = std::move(memo), edit, popup] {
                     const std::string typed = edit->toPlainText().toStdString();
                     context.post(On<vcl::TControl>(grid, [memo, typed](vcl::TControl& g) {
                       g.CheckUserCanUse("edit in");
                       if (!memo.UserEnter(typed)) vcl::Application().Beep();
                     }));
                     popup->close();
                   });
  popup->resize(std::max(260, table->width() / 2), height);
  popup->move(at);
  popup->show();
  edit->setFocus();
}

// The pop-up of `view`'s memo cell in `column` (of its focused record, or
// of the new-item row), as above; nothing for a cell without one.
void ShowMemoPopup(QWidget* table, BuildContext& context, vcl::TcxGrid& grid,
                   vcl::TcxGridDBTableView& view, vcl::TcxGridDBColumn& column, bool new_row,
                   QPoint at) {
  if (std::optional<vcl::TMemoPopup> memo = view.MemoPopup(&column, new_row))
    ShowMemoPopup(table, context, grid, std::move(*memo), at);
}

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
  // The footer's table is made when a view first shows one.
  auto footer_table = std::make_shared<QTableWidget*>(nullptr);
  auto* empty = new QLabel(box);
  empty->setAlignment(Qt::AlignCenter);
  layout->addWidget(levels);
  layout->addWidget(table, 1);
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
  QObject::connect(
      table, &QTableWidget::cellClicked, box,
      [&grid, &context, table, shown, at, under, is_memo, new_row_memo, button_hit](int row,
                                                                                    int column) {
        const bool on_cell_button =
            button_hit->isValid() && button_hit->row() == row && button_hit->column() == column;
        *button_hit = QPersistentModelIndex();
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
  b.sync = [&grid, box, layout, levels, table, footer_table, empty, shown, top_view, syncing] {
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
    std::vector<std::vector<std::string>> rows;
    std::vector<int> spans;  // per row: cells a group row's text spans (0: none)
    std::vector<bool> captions_row;
    // The band row's captions: (widget column, columns spanned).
    std::vector<std::pair<int, int>> band_spans;
    int current = -1, current_column = 0;
    if (v != nullptr) {
      for (int i = 0; i < grid.Levels().Count(); ++i) {
        if (grid.Levels().Items(i).GridView() == v) levels->setCurrentIndex(i);
      }
      std::vector<vcl::TcxGridDBColumn*>& columns = shown->columns[v];
      columns = ColumnsOnShow(*v, headers, current_column);
      if (HasDetails(*v)) headers.insert(headers.begin(), "");
      // A banded view's band captions: a first row over their columns.
      if (auto* banded = dynamic_cast<vcl::TcxGridDBBandedTableView*>(v)) {
        const int first = HasDetails(*v) ? 1 : 0;
        std::vector<std::string> cells(columns.size());
        for (const BandaNaTela& band : BandsOnShow(*banded, columns)) {
          cells[static_cast<std::size_t>(band.first)] = band.caption;
          band_spans.emplace_back(first + band.first, band.span);
        }
        shown->rows.push_back({v, -1, 0, first});
        if (first) cells.insert(cells.begin(), std::string());
        rows.push_back(std::move(cells));
        spans.push_back(0);
        captions_row.push_back(true);
      }
      auto add = [&](GridRow row, std::vector<std::string> cells, int span, bool is_captions) {
        cells.insert(cells.begin(), static_cast<std::size_t>(row.indent), std::string());
        shown->rows.push_back(row);
        rows.push_back(std::move(cells));
        spans.push_back(span);
        captions_row.push_back(is_captions);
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
              std::vector<std::string> cells = RowTexts(*record, columns);
              if (button) {
                const char* mark = !record->IsData() || !record->Expandable() ? ""
                                   : record->Expanded()                       ? "-"
                                                                              : "+";
                cells.insert(cells.begin(), mark);
              }
              GridRow row = at;
              row.record = r;
              add(row, std::move(cells), record->IsData() ? 0 : static_cast<int>(columns.size()),
                  false);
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
      db::TDataSet* ds = v->DataSet();
      if (!v->OptionsData().new_item_row && ds != nullptr && ds->Active() &&
          ds->State() == db::dsInsert) {
        std::vector<std::string> cells;
        const int first = HasDetails(*v) ? 1 : 0;
        if (first) cells.emplace_back();
        for (std::size_t c = 0; c < columns.size(); ++c) {
          db::TField* field = columns[c]->Field();
          cells.push_back(field != nullptr
                              ? columns[c]->FormatValue(field->Value(), field->DisplayText())
                              : std::string());
          if (columns[c] == v->FocusedColumn()) current_column = first + static_cast<int>(c);
        }
        if (grid.FocusedView() == v) current = static_cast<int>(rows.size());
        add({v, kInsertingRow, 0, first}, std::move(cells), 0, false);
      }
      if (v->OptionsData().new_item_row)
        add({v, -2, 0, HasDetails(*v) ? 1 : 0},
            std::vector<std::string>(columns.size() + (HasDetails(*v) ? 1 : 0)), 0, false);
    }
    std::size_t width = headers.size();
    for (const auto& row : rows) width = std::max(width, row.size());
    headers.resize(width);
    for (auto& row : rows) row.resize(width);  // no text left over from another row
    FillTable(*table, headers, rows, current, current_column);
    if (v != nullptr && HasDetails(*v)) {
      // The first column holds only the expand buttons.
      const int narrow = table->fontMetrics().horizontalAdvance("+") * 2 + 12;
      if (table->columnWidth(0) != narrow) table->setColumnWidth(0, narrow);
    }
    // Editable cells: the top view's, where the view, the column and (for
    // the new-item row) inserting allow it. Detail captions stand out. The
    // model's signals are held as in FillTable.
    std::optional<QSignalBlocker> quiet(std::in_place, table->model());
    for (int r = 0; r < table->rowCount() && r < static_cast<int>(shown->rows.size()); ++r) {
      const GridRow& row = shown->rows[r];
      const bool is_new = row.record == -2;
      const bool data = row.view == v && (is_new || row.record == kInsertingRow ||
                                          (row.record >= 0 && v->Records(row.record)->IsData()));
      for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem* item = table->item(r, c);
        if (item == nullptr) continue;
        vcl::TcxGridDBColumn* col = shown->ColumnAt(r, c);
        // A memo edits in its pop-up, never in the cell's line editor.
        const vcl::TcxEditKind kind =
            col != nullptr ? col->Properties().Kind() : vcl::TcxEditKind::Text;
        const bool editable = data && col != nullptr && v->OptionsData().editing &&
                              col->Editing() && (!is_new || v->OptionsData().inserting) &&
                              kind != vcl::TcxEditKind::PopupMemo;
        const bool record_row = row.record >= 0 && row.view->Records(row.record)->IsData();
        // A check box's record cells show a box, ticked for ValueChecked,
        // that a click toggles where the cell edits; never a line editor.
        const bool check = kind == vcl::TcxEditKind::CheckBox && record_row;
        Qt::ItemFlags flags = editable && !check ? item->flags() | Qt::ItemIsEditable
                                                 : item->flags() & ~Qt::ItemIsEditable;
        flags = editable && check && !col->Properties().ReadOnly()
                    ? flags | Qt::ItemIsUserCheckable
                    : flags & ~Qt::ItemIsUserCheckable;
        if (flags != item->flags()) item->setFlags(flags);  // a change would reset an open editor
        const QVariant ticked =
            check ? QVariant(item->text() == Q(col->Properties().ValueChecked()) ? Qt::Checked
                                                                                 : Qt::Unchecked)
                  : QVariant();
        if (item->data(Qt::CheckStateRole) != ticked) item->setData(Qt::CheckStateRole, ticked);
        if (check && !item->text().isEmpty()) item->setText(QString());
        // A button edit's data cells show its button, enabled as a click
        // would find it.
        const QVariant button =
            record_row && col != nullptr && col->Properties().Kind() == vcl::TcxEditKind::ButtonEdit
                ? QVariant(row.view->ButtonClickable(*col))
                : QVariant();
        if (item->data(kCellButton) != button) item->setData(kCellButton, button);
        // A hyperlink's text reads as a link.
        const bool link = kind == vcl::TcxEditKind::HyperLink && row.record >= 0;
        const QBrush ink = link ? table->palette().link() : QBrush();
        if (item->foreground() != ink) item->setForeground(ink);
        // A detail's rows stand on a shade of their own.
        const QBrush ground = row.indent > 0 ? table->palette().alternateBase() : QBrush();
        if (item->background() != ground) item->setBackground(ground);
        QFont font = item->font();
        if (font.bold() != captions_row[r] || font.underline() != link) {
          font.setBold(captions_row[r]);
          font.setUnderline(link);
          item->setFont(font);
        }
      }
      // A group row's text spans its view's columns; spans of other rows go.
      const int span = spans[r] > 1 ? spans[r] : 1;
      for (int c : {0, row.indent, row.first}) {
        const int had = table->columnSpan(r, c);
        if (had > 1 && (c != row.first || had != span)) table->setSpan(r, c, 1, 1);
      }
      if (span > 1 && table->columnSpan(r, row.first) != span)
        table->setSpan(r, row.first, 1, span);
    }
    for (const auto& [column, span] : band_spans) {
      if (table->rowCount() > 0 && table->columnSpan(0, column) != span)
        table->setSpan(0, column, 1, span);
    }
    quiet.reset();
    table->viewport()->update();
    const bool no_data = v != nullptr && v->RecordCount() == 0 &&
                         (shown->rows.empty() || shown->rows.back().record != kInsertingRow);
    empty->setText(no_data ? Q(v->NoDataInfoText()) : QString());
    empty->setVisible(no_data);
    // Footer: the summaries under the top view's columns.
    const bool show_footer = v != nullptr && v->OptionsData().footer;
    if (show_footer && *footer_table == nullptr) {
      QTableWidget* made = NewTable(box);
      made->horizontalHeader()->hide();
      made->verticalHeader()->hide();
      made->setRowCount(1);
      made->setFixedHeight(made->verticalHeader()->defaultSectionSize() + 4);
      made->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      layout->addWidget(made);
      *footer_table = made;
    }
    QTableWidget* footer = *footer_table;
    if (footer != nullptr) footer->setVisible(show_footer);
    if (show_footer) {
      const std::vector<vcl::TcxGridDBColumn*>& columns = shown->columns[v];
      std::vector<std::string> cells(columns.size());
      auto& items = v->FooterSummaryItems();
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
          if (columns[c] == items[i].column) {
            cells[c] += (cells[c].empty() ? "" : " ") + v->FooterSummaryTexts(i);
          }
        }
      }
      if (HasDetails(*v)) cells.insert(cells.begin(), std::string());  // under the buttons
      FillTable(*footer, std::vector<std::string>(cells.size()), {cells}, -1, 0);
      for (int c = 0; c < table->columnCount(); ++c)
        footer->setColumnWidth(c, table->columnWidth(c));
    }
  };
  return box;
}

// The data grid: its visible columns under their titles. A click goes to
// the grid's cell; a pop-up memo cell shows its first line and opens its
// pop-up (ShowMemoPopup) on a click when it already has the focus, or on F2.
QWidget* BuildDBGrid(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& grid = static_cast<vcl::TDBGrid&>(control);
  auto* table = NewTable(parent);
  auto captions = std::make_shared<std::vector<std::string>>();
  // Per table column: the grid's column, and whether it is a pop-up memo.
  auto indexes = std::make_shared<std::vector<int>>();
  auto memos = std::make_shared<std::vector<bool>>();
  QObject::connect(
      table, &QTableWidget::cellClicked, table,
      [&grid, &context, table, indexes](int row, int column) {
        if (column >= static_cast<int>(indexes->size())) return;
        const int index = (*indexes)[column];
        const QPoint below = UnderCell(*table, row, column);
        context.post(On<vcl::TDBGrid>(grid, [&context, table, row, index, below](vcl::TDBGrid& g) {
          const bool focused = g.CurrentRow() == row && g.SelectedIndex() == index;
          g.UserCellClick(row, index);
          if (!focused) return;
          if (std::optional<vcl::TMemoPopup> memo = g.MemoPopup())
            ShowMemoPopup(table, context, g, std::move(*memo), below);
        }));
      });
  QObject::connect(table, &QTableWidget::cellDoubleClicked, table, [&grid, &context](int row, int) {
    context.post(PickOf(grid, "dblclick " + std::to_string(row + 1)));
  });
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table,
                   [&grid, &context, captions](int column) {
                     if (column >= static_cast<int>(captions->size())) return;
                     context.post(PickOf(grid, "title " + (*captions)[column]));
                   });
  // F2 on a memo cell opens its pop-up; other keys are the form's.
  b.own_keys = [&grid, &context, table, memos](QObject*, const QKeyEvent& key) {
    QTableWidgetItem* item = table->currentItem();
    if (item == nullptr || key.key() != Qt::Key_F2 ||
        item->column() >= static_cast<int>(memos->size()) || !(*memos)[item->column()]) {
      return false;
    }
    if (key.type() == QEvent::KeyPress) {
      const QPoint below = UnderCell(*table, item->row(), item->column());
      context.post(On<vcl::TDBGrid>(grid, [&context, table, below](vcl::TDBGrid& g) {
        g.CheckUserCanUse("edit in");
        if (std::optional<vcl::TMemoPopup> memo = g.MemoPopup())
          ShowMemoPopup(table, context, g, std::move(*memo), below);
      }));
    }
    return true;
  };
  b.sync = [&grid, table, captions, indexes, memos] {
    captions->clear();
    indexes->clear();
    memos->clear();
    int selected = 0;
    for (int c = 0; c < grid.Columns().Count(); ++c) {
      const vcl::TColumn& column = grid.Columns()[c];
      if (!column.Visible()) continue;
      if (c == grid.SelectedIndex()) selected = static_cast<int>(indexes->size());
      indexes->push_back(c);
      captions->push_back(column.Title().Caption());
      memos->push_back(column.PopupMemo());
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
      std::vector<std::string> cells;
      for (int c : *indexes) cells.push_back(grid.CellText(r, c));
      rows.push_back(std::move(cells));
    }
    FillTable(*table, *captions, rows, grid.CurrentRow(), selected);
    for (int i = 0; i < static_cast<int>(indexes->size()); ++i) {
      const int width = grid.Columns()[(*indexes)[i]].Width();
      if (width > 0 && table->columnWidth(i) < width) table->setColumnWidth(i, width);
    }
    table->setSelectionBehavior(grid.Options().Contains(vcl::TDBGridOption::dgRowSelect)
                                    ? QAbstractItemView::SelectRows
                                    : QAbstractItemView::SelectItems);
  };
  return table;
}

// A cell of a control grid's row that is not the current record: the
// record's text, read-only; a press makes the record current.
class RowCell : public QLineEdit {
 public:
  RowCell(QWidget* parent, std::function<void()> pressed)
      : QLineEdit(parent), pressed_(std::move(pressed)) {
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    // Plain text on the grid's ground: only the current record's row edits.
    setFrame(false);
    QPalette plain = palette();
    plain.setColor(QPalette::Base, plain.color(QPalette::Window));
    setPalette(plain);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (isEnabled() && pressed_) pressed_();
  }

 private:
  std::function<void()> pressed_;
};

// The control grid: its column captions over a row per record on show, a
// column per control of its panel. The panel's own controls stand in the
// current record's row; the other rows show their records' texts in cells
// of their own, and a press on one makes its record current (and focuses
// the control of its column). The scroll bar moves the rows on show.
QWidget* BuildDBCtrlGrid(vcl::TControl& control, BuildContext& context, QWidget* parent,
                         Binding& b) {
  auto& grid = static_cast<vcl::TDBCtrlGrid&>(control);
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);
  auto* cells = new QGridLayout(frame);
  cells->setContentsMargins(4, 2, 4, 4);
  cells->setHorizontalSpacing(8);
  cells->setVerticalSpacing(2);
  std::vector<vcl::TControl*> panel_children;
  for (int i = 0; i < grid.Panel()->ControlCount(); ++i)
    panel_children.push_back(grid.Panel()->Controls(i));
  const std::vector<vcl::TControl*> columns = FlowOrder(panel_children);
  const int column_count = std::max<int>(1, static_cast<int>(columns.size()));
  // Captions: one over each column, the last over the columns left.
  const std::vector<vcl::TLabel*> captions = GridCaptions(grid);
  for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
    const bool last = i + 1 == static_cast<int>(captions.size());
    const int span = last && i < column_count ? column_count - i : 1;
    cells->addWidget(BuildControl(*captions[i], context, frame), 0, i, 1, span);
  }
  // The panel's controls, in the row of the current record.
  std::vector<QWidget*> live;
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    live.push_back(BuildControl(*columns[c], context, frame));
    cells->addWidget(live.back(), 1, c);
  }
  struct State {
    std::vector<std::vector<QWidget*>> ghosts;  // [row on show][column]
    int top = 0;                                // the record in the first row on show
    int live_row = 0;                           // the row on show of the current record
    bool syncing = false;
  };
  auto state = std::make_shared<State>();
  const int rows = grid.RowCount();
  // A press on row `row` on show, column `c`: its record becomes current.
  auto press = [&grid, &context, state, columns](int row, int c) {
    const int record = state->top + row;
    vcl::ComponentRef<vcl::TControl> target(columns[c]);
    context.post(On<vcl::TDBCtrlGrid>(grid, [record, target](vcl::TDBCtrlGrid& g) {
      int pick = record;
      db::TDataSet* ds = g.DataSource() != nullptr ? g.DataSource()->DataSet() : nullptr;
      if (ds != nullptr && ds->Active() && ds->State() == db::dsInsert) {
        // The record being inserted posts, or goes when untouched: the rows
        // after it then move up one.
        const int inserted = ds->CurrentIndex();
        const int records = ds->RecordCount();
        ds->CheckBrowseMode();
        if (ds->RecordCount() == records && pick > inserted) --pick;
      }
      g.UserPick("row " + std::to_string(pick + 1));
      auto* win = dynamic_cast<vcl::TWinControl*>(target.Get());
      if (win != nullptr && win->CanFocus()) win->SetFocus();
    }));
  };
  for (int r = 0; r < rows; ++r) {
    std::vector<QWidget*> row;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      QWidget* ghost = nullptr;
      if (dynamic_cast<vcl::FieldBound*>(columns[c]) != nullptr) {
        ghost = new RowCell(frame, [press, r, c] { press(r, c); });
      } else {
        auto* label = new QLabel(frame);
        label->setText(Q(StripMnemonic(columns[c]->Caption())));
        ghost = label;
      }
      cells->addWidget(ghost, r + 1, c);
      row.push_back(ghost);
    }
    state->ghosts.push_back(std::move(row));
  }
  auto* scroll = new QScrollBar(Qt::Vertical, frame);
  scroll->setFocusPolicy(Qt::NoFocus);
  cells->addWidget(scroll, 1, column_count, rows, 1);
  // A step of the bar moves the current record as far; the rows follow it.
  QObject::connect(scroll, &QScrollBar::valueChanged, frame, [&grid, &context, state](int top) {
    if (state->syncing || top == state->top) return;
    const int by = top - state->top;
    context.post(On<vcl::TDBCtrlGrid>(grid, [by](vcl::TDBCtrlGrid& g) {
      db::TDataSet* ds = g.DataSource() != nullptr ? g.DataSource()->DataSet() : nullptr;
      if (ds == nullptr || !ds->Active() || g.RecordCount() == 0) return;
      const int current = std::max(0, ds->CurrentIndex());
      const int record = std::clamp(current + by, 0, g.RecordCount() - 1);
      g.UserPick("row " + std::to_string(record + 1));
    }));
  });
  b.SetFocusOnClick(true);
  b.sync = [&grid, cells, live, columns, state, scroll] {
    state->syncing = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{state->syncing};
    db::TDataSet* ds = grid.DataSource() != nullptr ? grid.DataSource()->DataSet() : nullptr;
    const bool active = ds != nullptr && ds->Active();
    const bool inserting = active && ds->State() == db::dsInsert;
    // The records, a record being inserted among them, and the current one.
    const int records = active ? ds->RecordCount() + (inserting ? 1 : 0) : 0;
    const int current = active && !ds->IsEmpty() ? ds->CurrentIndex() : -1;
    const int rows_on_show = static_cast<int>(state->ghosts.size());
    if (!inserting) {
      const int panel = grid.PanelIndex();
      state->top = panel >= 0 && current >= 0 ? current - panel : 0;
    } else {
      // The grid does not scroll while a record is inserted: the rows stay,
      // the new record in its place among them.
      state->top = std::max(0, std::clamp(state->top, current - rows_on_show + 1, current));
    }
    state->live_row = current >= 0 ? current - state->top : 0;
    // The other records' texts, read in place (no scrolling, no events).
    struct Back {
      db::TDataSet* ds;
      ~Back() {
        if (ds != nullptr) ds->SetDisplayRecord(-1);
      }
    } back{active ? ds : nullptr};
    for (int row = 0; row < rows_on_show; ++row) {
      const int record = state->top + row;
      const bool has_record = record < records;
      if (has_record && row != state->live_row) ds->SetDisplayRecord(record);
      for (std::size_t c = 0; c < columns.size(); ++c) {
        QWidget* ghost = state->ghosts[row][c];
        const bool shown = row != state->live_row && columns[c]->Visible();
        if (ghost->isHidden() == shown) ghost->setVisible(shown);
        ghost->setEnabled(has_record && grid.Enabled());
        auto* cell = dynamic_cast<RowCell*>(ghost);
        if (cell == nullptr || !shown) continue;
        QString text;
        if (auto* bound = dynamic_cast<vcl::FieldBound*>(columns[c]);
            bound != nullptr && has_record) {
          if (db::TField* field = ds->FindField(bound->DataField())) text = Q(field->DisplayText());
        }
        if (cell->text() != text) cell->setText(text);
      }
    }
    // The panel's controls move to the current record's row.
    for (std::size_t c = 0; c < live.size(); ++c) {
      int at = -1, column = 0, span_rows = 0, span_columns = 0;
      cells->getItemPosition(cells->indexOf(live[c]), &at, &column, &span_rows, &span_columns);
      if (at != state->live_row + 1) {
        cells->removeWidget(live[c]);
        cells->addWidget(live[c], state->live_row + 1, static_cast<int>(c));
      }
    }
    // Wider fields take more of the width.
    for (std::size_t c = 0; c < columns.size(); ++c) {
      auto* bound = dynamic_cast<vcl::FieldBound*>(columns[c]);
      db::TField* field = bound != nullptr ? bound->Field() : nullptr;
      cells->setColumnStretch(static_cast<int>(c),
                              field != nullptr ? std::max(1, field->Size()) : 0);
    }
    const int extra = std::max(0, records - rows_on_show);
    scroll->setRange(0, extra);
    scroll->setPageStep(rows_on_show);
    scroll->setValue(state->top);
    scroll->setEnabled(extra > 0);
  };
  return frame;
}

QWidget* BuildNavigator(vcl::TControl& control, BuildContext& context, QWidget* parent,
                        Binding& b) {
  auto& nav = static_cast<vcl::TDBNavigator&>(control);
  auto* bar = new QWidget(parent);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  static const char* const kGlyphs[] = {"|<", "<", ">",      ">|", "+",
                                        "-",  "^", "\u2713", "x",  "\u21bb"};
  std::vector<std::pair<vcl::TNavigateBtn, QToolButton*>> buttons;
  for (int i = 0; i <= static_cast<int>(vcl::TNavigateBtn::nbRefresh); ++i) {
    auto which = static_cast<vcl::TNavigateBtn>(i);
    auto* button = new QToolButton(bar);
    button->setText(QString::fromUtf8(kGlyphs[i]));
    button->setToolTip(vcl::NavigateBtnName(which));
    button->setObjectName(vcl::NavigateBtnName(which));
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, bar, [&nav, &context, which] {
      context.post(PickOf(nav, vcl::NavigateBtnName(which)));
    });
    buttons.emplace_back(which, button);
  }
  layout->addStretch();
  b.SetFocusOnClick(true);
  b.sync = [&nav, buttons] {
    for (auto& [which, button] : buttons) {
      button->setVisible(nav.VisibleButtons().Contains(which));
      button->setEnabled(nav.ButtonEnabled(which));
    }
  };
  return bar;
}

QWidget* BuildLookupCombo(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& combo = static_cast<vcl::TDBLookupComboBox&>(control);
  auto* box = new QComboBox(parent);
  QObject::connect(box, &QComboBox::activated, box, [&combo, &context, box](int index) {
    context.post(PickOf(combo, box->itemText(index).toStdString()));
  });
  b.sync = [&combo, box] {
    SetItems(*box, combo.ListItems());
    box->setCurrentIndex(box->findText(Q(combo.Text())));
  };
  return box;
}

QWidget* BuildPicture(const vcl::TPicture& picture, bool stretch, QWidget* parent, Binding& b) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setScaledContents(stretch);
  const vcl::TPicture* p = &picture;
  b.sync = [p, label] {
    QPixmap pixmap = PixmapOf(*p);
    if (pixmap.isNull()) {
      label->clear();
    } else if (label->pixmap().cacheKey() != pixmap.cacheKey()) {
      label->setPixmap(pixmap);
    }
  };
  return label;
}

QWidget* BuildMemo(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& memo = static_cast<vcl::TMemo&>(control);
  auto* edit = new QPlainTextEdit(parent);
  edit->setTabChangesFocus(true);
  edit->setMinimumHeight(edit->fontMetrics().height() * 4);
  b.sync = [&memo, edit] {
    const QString text = Q(memo.Text());
    if (edit->toPlainText() != text) edit->setPlainText(text);
    edit->setReadOnly(memo.ReadOnly());
    edit->setLineWrapMode(memo.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(std::min(memo.SelStart(), static_cast<int>(text.size())));
    cursor.setPosition(std::min(memo.SelStart() + memo.SelLength(), static_cast<int>(text.size())),
                       QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
  };
  return edit;
}

QWidget* BuildEdit(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& edit = static_cast<vcl::TCustomEdit&>(control);
  auto* line = new QLineEdit(parent);
  b.sync = [&edit, line] {
    const QString text = Q(edit.DisplayText());
    if (line->text() != text) line->setText(text);
    line->setReadOnly(edit.ReadOnly());
    if (edit.SelLength() > 0) {
      line->setSelection(edit.SelStart(), edit.SelLength());
    } else {
      line->setCursorPosition(edit.SelStart());
    }
  };
  return line;
}

QWidget* BuildDatePicker(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& picker = static_cast<vcl::TDateTimePicker&>(control);
  auto* line = new QLineEdit(parent);
  line->setMaximumWidth(line->fontMetrics().horizontalAdvance("00/00/00000") + 16);
  b.sync = [&picker, line] {
    if (line->text() != Q(picker.Text())) line->setText(Q(picker.Text()));
  };
  return line;
}

QWidget* BuildCombo(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& combo = static_cast<vcl::TComboBox&>(control);
  auto* box = new QComboBox(parent);
  box->setEditable(combo.Style() != vcl::TComboBoxStyle::csDropDownList);
  QObject::connect(box, &QComboBox::activated, box, [&combo, &context](int index) {
    context.post(PickOf(combo, "#" + std::to_string(index)));
  });
  b.sync = [&combo, box] {
    SetItems(*box, ListOf(combo.Items()));
    box->setCurrentIndex(combo.ItemIndex());
    if (box->isEditable() && box->currentText() != Q(combo.Text()))
      box->setEditText(Q(combo.Text()));
  };
  if (box->lineEdit() != nullptr) b.SetFocusWidget(box);
  return box;
}

QWidget* BuildListBox(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& list = static_cast<vcl::TListBox&>(control);
  auto* widget = new QListWidget(parent);
  QObject::connect(widget, &QListWidget::itemClicked, widget,
                   [&list, &context, widget](QListWidgetItem* item) {
                     context.post(PickOf(list, "#" + std::to_string(widget->row(item))));
                   });
  b.sync = [&list, widget] {
    std::vector<std::string> items = ListOf(list.Items());
    bool same = widget->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < widget->count(); ++i) same = widget->item(i)->text() == Q(items[i]);
    if (!same) {
      widget->clear();
      for (const std::string& item : items) widget->addItem(Q(item));
    }
    for (int i = 0; i < widget->count(); ++i) {
      widget->item(i)->setSelected(list.MultiSelect() ? list.Selected(i) : i == list.ItemIndex());
    }
    if (list.ItemIndex() >= 0 && list.ItemIndex() < widget->count())
      widget->setCurrentRow(list.ItemIndex());
  };
  return widget;
}

QWidget* BuildRadioGroup(vcl::TControl& control, BuildContext& context, QWidget* parent,
                         Binding& b) {
  auto& group = static_cast<vcl::TRadioGroup&>(control);
  auto* box = new QGroupBox(parent);
  auto* layout = new QGridLayout(box);
  auto buttons = std::make_shared<std::vector<QRadioButton*>>();
  b.SetFocusOnClick(true);
  b.sync = [&group, &context, box, layout, buttons] {
    box->setTitle(Q(StripMnemonic(group.Caption())));
    std::vector<std::string> items = ListOf(group.Items());
    if (buttons->size() != items.size()) {
      for (QRadioButton* button : *buttons) delete button;
      buttons->clear();
      const int columns = std::max(1, group.Columns());
      const int per_column = (static_cast<int>(items.size()) + columns - 1) / columns;
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* button = new QRadioButton(box);
        button->setAutoExclusive(false);
        layout->addWidget(button, per_column > 0 ? i % per_column : 0,
                          per_column > 0 ? i / per_column : 0);
        QObject::connect(button, &QRadioButton::clicked, box, [&group, &context, i] {
          context.post(PickOf(group, "#" + std::to_string(i)));
        });
        buttons->push_back(button);
      }
    }
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      (*buttons)[i]->setText(Q(StripMnemonic(items[i])));
      (*buttons)[i]->setChecked(i == group.ItemIndex());
    }
  };
  return box;
}

// A button widget whose click is the control's user click.
template <class W>
W* Clicking(W* button, vcl::TControl& control, BuildContext& context, Binding& b) {
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [&control, &context] { context.post(ClickOf(control)); });
  b.SetFocusOnClick(true);
  return button;
}

QWidget* BuildCheckBox(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& check = static_cast<vcl::TCheckBox&>(control);
  auto* box = Clicking(new QCheckBox(parent), control, context, b);
  box->setTristate(true);
  b.sync = [&check, box] {
    box->setText(Q(StripMnemonic(check.Caption())));
    box->setCheckState(check.State() == vcl::TCheckBoxState::cbChecked  ? Qt::Checked
                       : check.State() == vcl::TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                        : Qt::Unchecked);
  };
  return box;
}

QWidget* BuildRadioButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& radio = static_cast<vcl::TRadioButton&>(control);
  auto* button = Clicking(new QRadioButton(parent), control, context, b);
  button->setAutoExclusive(false);
  b.sync = [&radio, button] {
    button->setText(Q(StripMnemonic(radio.Caption())));
    button->setChecked(radio.Checked());
  };
  return button;
}

QWidget* BuildButton(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& model = static_cast<vcl::TButton&>(control);
  auto* button = Clicking(new QPushButton(parent), control, context, b);
  button->setAutoDefault(false);
  b.sync = [&model, button] {
    button->setText(Q(model.Caption()));
    button->setDefault(model.Default());
  };
  return button;
}

// Speed and tool buttons: the caption, else the hint, on a flat button.
QToolButton* NewToolButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                           Binding& b) {
  auto* button = Clicking(new QToolButton(parent), control, context, b);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QString ToolCaption(const vcl::TControl& control) {
  std::string caption = control.Caption();
  if (caption.empty()) caption = control.Hint();
  if (caption.empty()) caption = control.Name();
  return Q(caption);
}

// A speed button's glyph as an icon: the colour of its bottom-left pixel
// is transparent, as on the class library's buttons.
QIcon GlyphIcon(const vcl::TGraphic& glyph) {
  if (glyph.Empty()) return {};
  QImage image(glyph.Pixels().data(), glyph.Width(), glyph.Height(), glyph.Width() * 4,
               QImage::Format_RGBA8888);
  image = image.copy();
  const QRgb clear = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == clear) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

QWidget* BuildSpeedButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& speed = static_cast<vcl::TSpeedButton&>(control);
  QToolButton* button = NewToolButton(control, context, parent, b);
  button->setAutoRaise(speed.Flat());
  auto glyph = std::make_shared<std::vector<std::uint8_t>>();  // the pixels on show
  b.sync = [&speed, button, glyph] {
    // With a glyph, the caption beside it (none: the glyph alone, the hint
    // on its tip); without one, the caption or the hint.
    const vcl::TBitmap& picture = speed.Glyph();
    if (picture.Pixels() != *glyph) {
      *glyph = picture.Pixels();
      button->setIcon(GlyphIcon(picture));
    }
    const Qt::ToolButtonStyle style = picture.Empty()           ? Qt::ToolButtonTextOnly
                                      : speed.Caption().empty() ? Qt::ToolButtonIconOnly
                                                                : Qt::ToolButtonTextBesideIcon;
    if (button->toolButtonStyle() != style) button->setToolButtonStyle(style);
    button->setText(ToolCaption(speed));
    button->setCheckable(speed.GroupIndex() != 0);
    button->setChecked(speed.Down());
  };
  return button;
}

QWidget* BuildToolButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                         Binding& b) {
  auto& tool = static_cast<vcl::TToolButton&>(control);
  if (tool.Style() == vcl::TToolButtonStyle::tbsSeparator ||
      tool.Style() == vcl::TToolButtonStyle::tbsDivider) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    b.sync = [] {};
    return line;
  }
  QToolButton* button = NewToolButton(control, context, parent, b);
  button->setAutoRaise(true);
  b.sync = [&tool, button] {
    button->setText(ToolCaption(tool));
    button->setCheckable(tool.Style() == vcl::TToolButtonStyle::tbsCheck);
    button->setChecked(tool.Down());
  };
  return button;
}

QWidget* BuildLabel(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& model = static_cast<vcl::TLabel&>(control);
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  b.SetClickOnRelease(true);
  b.sync = [&model, label] {
    const QString text = Q(StripMnemonic(model.Caption()));
    if (label->text() != text) label->setText(text);
    label->setWordWrap(model.WordWrap());
    label->setAlignment((model.Alignment() == vcl::TAlignment::taRightJustify ? Qt::AlignRight
                         : model.Alignment() == vcl::TAlignment::taCenter     ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft) |
                        Qt::AlignVCenter);
  };
  return label;
}

QWidget* BuildBevel(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& bevel = static_cast<vcl::TBevel&>(control);
  auto* frame = new QFrame(parent);
  const bool vertical = bevel.Shape() == vcl::TBevelShape::bsLeftLine ||
                        bevel.Shape() == vcl::TBevelShape::bsRightLine;
  frame->setFrameShape(bevel.Shape() == vcl::TBevelShape::bsSpacer ? QFrame::NoFrame
                       : vertical                                  ? QFrame::VLine
                                                                   : QFrame::HLine);
  frame->setFrameShadow(QFrame::Sunken);
  b.sync = [] {};
  return frame;
}

QWidget* BuildPageControl(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& pages = static_cast<vcl::TPageControl&>(control);
  auto* tabs = new QTabWidget(parent);
  for (int i = 0; i < pages.PageCount(); ++i) {
    vcl::TTabSheet* sheet = pages.Pages(i);
    QWidget* page = BuildContainer(*sheet, context, tabs);
    page->setObjectName(Q(sheet->Name()));
    tabs->addTab(page, Q(StripMnemonic(sheet->Caption())));
  }
  // The sheet shown makes its controls.
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [&context](int) {
    if (context.moved) context.moved();
  });
  QObject::connect(tabs->tabBar(), &QTabBar::tabBarClicked, tabs, [&pages, &context](int index) {
    if (index < 0 || index >= pages.PageCount()) return;
    vcl::TTabSheet* sheet = pages.Pages(index);
    context.post(PickOf(pages, sheet->Name().empty() ? sheet->Caption() : sheet->Name()));
  });
  b.sync = [&pages, tabs] {
    for (int i = 0; i < pages.PageCount() && i < tabs->count(); ++i) {
      vcl::TTabSheet* sheet = pages.Pages(i);
      tabs->setTabText(i, Q(StripMnemonic(sheet->Caption())));
      tabs->setTabVisible(i, sheet->TabVisible());
      tabs->setTabEnabled(i, sheet->Enabled());
    }
    if (pages.ActivePageIndex() >= 0) tabs->setCurrentIndex(pages.ActivePageIndex());
  };
  return tabs;
}

QWidget* BuildGroupBox(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& group = static_cast<vcl::TWinControl&>(control);
  auto* box = new QGroupBox(parent);
  LayoutChildren(group, context, box);
  b.sync = [&group, box] { box->setTitle(Q(StripMnemonic(group.Caption()))); };
  return box;
}

QWidget* BuildPanel(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& panel = static_cast<vcl::TPanel&>(control);
  auto* frame = new QFrame(parent);
  if (panel.ControlCount() == 0 && panel.Caption().empty()) {
    // An empty panel is a separator: a line in a tool bar, else a gap.
    if (dynamic_cast<vcl::TToolBar*>(panel.Parent()) != nullptr) {
      frame->setFrameShape(QFrame::VLine);
      frame->setFrameShadow(QFrame::Sunken);
    } else {
      frame->setFixedHeight(panel.Height() > 0 ? std::min(panel.Height(), 8) : 4);
    }
    b.sync = [] {};
    return frame;
  }
  frame->setFrameShape(panel.BevelOuter() == vcl::TBevelCut::bvNone ? QFrame::NoFrame
                                                                    : QFrame::StyledPanel);
  frame->setFrameShadow(panel.BevelOuter() == vcl::TBevelCut::bvLowered ? QFrame::Sunken
                                                                        : QFrame::Raised);
  if (panel.ControlCount() > 0) {
    LayoutChildren(panel, context, frame);
    b.sync = [] {};
  } else {
    // A panel without children shows its caption.
    auto* layout = new QVBoxLayout(frame);
    auto* caption = new QLabel(frame);
    layout->addWidget(caption);
    b.sync = [&panel, caption] {
      caption->setText(Q(StripMnemonic(panel.Caption())));
      caption->setAlignment(panel.Alignment() == vcl::TAlignment::taCenter ? Qt::AlignCenter
                            : panel.Alignment() == vcl::TAlignment::taRightJustify
                                ? Qt::AlignRight | Qt::AlignVCenter
                                : Qt::AlignLeft | Qt::AlignVCenter);
    };
  }
  return frame;
}

QWidget* BuildScrollBox(vcl::TControl& control, BuildContext& context, QWidget* parent,
                        Binding& b) {
  auto& box = static_cast<vcl::TWinControl&>(control);
  auto* area = new QScrollArea(parent);
  area->setWidgetResizable(true);
  area->setWidget(BuildContainer(box, context, nullptr));
  // What scrolls into view makes its controls.
  for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
    QObject::connect(bar, &QScrollBar::valueChanged, area, [&context] {
      if (context.moved) context.moved();
    });
  }
  b.sync = [] {};
  return area;
}

QWidget* BuildContainerControl(vcl::TControl& control, BuildContext& context, QWidget* parent,
                               Binding& b) {
  QWidget* host = BuildContainer(static_cast<vcl::TWinControl&>(control), context, parent);
  b.sync = [] {};
  return host;
}

QWidget* BuildOther(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto* label = new QLabel(parent);
  b.sync = [&control, label] { label->setText(Q(StripMnemonic(control.Text()))); };
  return label;
}

const std::vector<Mapping>& Table() {
  static const std::vector<Mapping> table = {
      {"TReportViewer", Is<report::TReportViewer>, BuildReportViewer},
      {"TcxGrid", Is<vcl::TcxGrid>, BuildCxGrid},
      {"TDBGrid", Is<vcl::TDBGrid>, BuildDBGrid},
      {"TDBCtrlGrid", Is<vcl::TDBCtrlGrid>, BuildDBCtrlGrid},
      {"TDBNavigator", Is<vcl::TDBNavigator>, BuildNavigator},
      {"TDBLookupComboBox", Is<vcl::TDBLookupComboBox>, BuildLookupCombo},
      {"TDBImage", Is<vcl::TDBImage>,
       [](vcl::TControl& c, BuildContext&, QWidget* p, Binding& b) {
         auto& image = static_cast<vcl::TDBImage&>(c);
         return BuildPicture(image.Picture(), image.Stretch(), p, b);
       }},
      {"TImage", Is<vcl::TImage>,
       [](vcl::TControl& c, BuildContext&, QWidget* p, Binding& b) {
         auto& image = static_cast<vcl::TImage&>(c);
         return BuildPicture(image.Picture(), image.Stretch(), p, b);
       }},
      {"TDateTimePicker", Is<vcl::TDateTimePicker>, BuildDatePicker},
      {"TMemo", Is<vcl::TMemo>, BuildMemo},
      {"TCustomEdit", Is<vcl::TCustomEdit>, BuildEdit},
      {"TComboBox", Is<vcl::TComboBox>, BuildCombo},
      {"TListBox", Is<vcl::TListBox>, BuildListBox},
      {"TRadioGroup", Is<vcl::TRadioGroup>, BuildRadioGroup},
      {"TCheckBox", Is<vcl::TCheckBox>, BuildCheckBox},
      {"TRadioButton", Is<vcl::TRadioButton>, BuildRadioButton},
      {"TButton", Is<vcl::TButton>, BuildButton},
      {"TSpeedButton", Is<vcl::TSpeedButton>, BuildSpeedButton},
      {"TToolButton", Is<vcl::TToolButton>, BuildToolButton},
      {"TLabel", Is<vcl::TLabel>, BuildLabel},
      {"TBevel", Is<vcl::TBevel>, BuildBevel},
      {"TPageControl", Is<vcl::TPageControl>, BuildPageControl},
      {"TToolBar", Is<vcl::TToolBar>, BuildContainerControl},
      {"TGroupBox", Is<vcl::TGroupBox>, BuildGroupBox},
      {"TPanel", Is<vcl::TPanel>, BuildPanel},
      {"TScrollBox", Is<vcl::TScrollBox>, BuildScrollBox},
  };
  return table;
}

// The row of a control's class, looked up once per class (the table is
// fixed, so the first match of a class is its match for good).
const Mapping* Find(const vcl::TControl& control) {
  static std::unordered_map<std::type_index, const Mapping*> rows;
  auto [it, added] = rows.try_emplace(std::type_index(typeid(control)), nullptr);
  if (added) {
    for (const Mapping& m : Table()) {
      if (m.matches(control)) {
        it->second = &m;
        break;
      }
    }
  }
  return it->second;
}

}  // namespace

std::vector<std::string> MappedClasses() {
  std::vector<std::string> out;
  for (const Mapping& m : Table()) out.push_back(m.class_name);
  return out;
}

std::string MappingOf(const vcl::TControl& control) {
  const Mapping* m = Find(control);
  return m != nullptr ? m->class_name : "";
}

bool IsButtonLike(const vcl::TControl& control) {
  return Is<vcl::TButton>(control) || Is<vcl::TSpeedButton>(control) ||
         Is<vcl::TToolButton>(control);
}

std::string StripMnemonic(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

void Binding::Sync() {
  vcl::TControl* c = Control();
  if (c == nullptr) return;
  // Tab sheets show through their page control's tabs.
  if (dynamic_cast<vcl::TTabSheet*>(c) == nullptr && widget_->isHidden() == c->Visible()) {
    widget_->setVisible(c->Visible());
  }
  // The widget's own flag, whatever its parents say.
  if (widget_->testAttribute(Qt::WA_ForceDisabled) == c->Enabled())
    widget_->setEnabled(c->Enabled());
  const QString hint = Q(c->Hint());
  if (widget_->toolTip() != hint) widget_->setToolTip(hint);
  // A text colour of its own (0x00BBGGRR); system colours keep the style's.
  const vcl::TColor font = c->FontColor();
  const QColor colour = (font & 0xFF000000) == 0
                            ? QColor(font & 0xFF, (font >> 8) & 0xFF, (font >> 16) & 0xFF)
                            : QApplication::palette(widget_).color(QPalette::WindowText);
  if (widget_->palette().color(QPalette::WindowText) != colour) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget_->setPalette(palette);
  }
  // The control's text styles and its cursor, once it has set them.
  if (c->FontStyle() != shown_style_) {
    shown_style_ = c->FontStyle();
    QFont font = widget_->font();
    font.setBold(vcl::HasStyle(shown_style_, vcl::TFontStyles::fsBold));
    font.setItalic(vcl::HasStyle(shown_style_, vcl::TFontStyles::fsItalic));
    font.setUnderline(vcl::HasStyle(shown_style_, vcl::TFontStyles::fsUnderline));
    font.setStrikeOut(vcl::HasStyle(shown_style_, vcl::TFontStyles::fsStrikeOut));
    widget_->setFont(font);
  }
  if (c->Cursor() != shown_cursor_) {
    shown_cursor_ = c->Cursor();
    const std::pair<vcl::TCursor, Qt::CursorShape> shapes[] = {
        {vcl::crArrow, Qt::ArrowCursor},
        {vcl::crCross, Qt::CrossCursor},
        {vcl::crIBeam, Qt::IBeamCursor},
        {vcl::crHourGlass, Qt::WaitCursor},
        {vcl::crHandPoint, Qt::PointingHandCursor},
        {vcl::crHelp, Qt::WhatsThisCursor}};
    widget_->unsetCursor();
    for (const auto& [cursor, shape] : shapes) {
      if (cursor == shown_cursor_) widget_->setCursor(shape);
    }
  }
  if (sync) sync();
}

QWidget* BuildControl(vcl::TControl& control, BuildContext& context, QWidget* parent) {
  auto binding = std::make_unique<Binding>(control, nullptr);
  const Mapping* m = Find(control);
  Binding& b = *binding;
  QWidget* widget = nullptr;
  if (m != nullptr) {
    widget = m->build(control, context, parent, b);
  } else if (auto* win = dynamic_cast<vcl::TWinControl*>(&control)) {
    widget = BuildContainerControl(*win, context, parent, b);
  } else {
    widget = BuildOther(control, context, parent, b);
  }
  widget->setObjectName(Q(control.Name()));
  auto bound = std::make_unique<Binding>(control, widget);
  bound->sync = std::move(b.sync);
  bound->own_keys = std::move(b.own_keys);
  bound->SetFocusWidget(b.FocusWidget() == nullptr ? nullptr : b.FocusWidget());
  bound->SetFocusOnClick(b.FocusOnClick());
  bound->SetClickOnRelease(b.ClickOnRelease());
  context.bind(std::move(bound));
  return widget;
}

namespace {

// Fills `into` with the sub-items of `item` as they are now (hidden ones
// left out); `chosen` is told which leaf item the person took.
void FillMenu(vcl::TMenuItem& item, QMenu* into, QObject* context,
              const std::function<void(vcl::TMenuItem*)>& chosen) {
  for (int i = 0; i < item.Count(); ++i) {
    vcl::TMenuItem* sub = item.Items(i);
    if (!sub->Visible()) continue;
    if (sub->IsLine()) {
      into->addSeparator();
      continue;
    }
    QString caption = Q(sub->Caption());
    if (sub->ShortCut() != vcl::scNone) caption += "\t" + Q(vcl::ShortCutToText(sub->ShortCut()));
    if (sub->Count() > 0) {
      QMenu* child = into->addMenu(caption);
      child->setEnabled(sub->Enabled());
      FillMenu(*sub, child, context, chosen);
      continue;
    }
    QAction* action = into->addAction(caption);
    action->setEnabled(sub->Enabled());
    action->setCheckable(sub->Checked());
    action->setChecked(sub->Checked());
    action->setObjectName(Q(sub->Name()));
    QObject::connect(action, &QAction::triggered, context, [chosen, sub] { chosen(sub); });
  }
}

}  // namespace

QMenuBar* BuildMenuBar(vcl::TMainMenu& menu, BuildContext& context, QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  // A click on an item runs in the dispatch, if the item is still there and usable.
  auto chosen = [&context](vcl::TMenuItem* item) {
    vcl::ComponentRef<vcl::TMenuItem> ref(item);
    context.post(vcl::ui::Run([ref](vcl::TCustomForm&) {
      vcl::TMenuItem* target = ref.Get();
      if (target != nullptr && target->Enabled() && target->Visible()) target->Click();
    }));
  };
  vcl::TMenuItem& root = menu.Items();
  for (int i = 0; i < root.Count(); ++i) {
    vcl::TMenuItem* top = root.Items(i);
    QMenu* sub = bar->addMenu(Q(top->Caption()));
    sub->menuAction()->setVisible(top->Visible());
    // The items' states are read when the menu opens.
    QObject::connect(sub, &QMenu::aboutToShow, bar, [sub, top, bar, chosen] {
      sub->clear();
      FillMenu(*top, sub, bar, chosen);
    });
  }
  return bar;
}

vcl::TMenuItem* ExecPopup(vcl::TPopupMenu& menu) {
  QMenu popup;
  vcl::TMenuItem* taken = nullptr;
  FillMenu(menu.Items(), &popup, &popup, [&taken](vcl::TMenuItem* item) { taken = item; });
  popup.exec(QCursor::pos());
  return taken;
}

}  // namespace view::detail

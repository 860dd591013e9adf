// The data grid and the control grid, and the tables the grids share.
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
#include <QScreen>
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
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "db/fields.h"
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

QTableWidgetItem* SetCellText(QTableWidget& table, int row, int column, const QString& text) {
  QTableWidgetItem* item = table.item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table.setItem(row, column, item);
  } else if (item->text() != text) {
    item->setText(text);
  }
  return item;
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
    table.updateGeometry();  // it asks for room for its rows
  }
  {
    // The cells change with the model's signals held (each would reach the
    // view on its own); the viewport is painted anew once, below.
    const QSignalBlocker quiet(table.model());
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      for (int c = 0; c < static_cast<int>(rows[r].size()) && c < table.columnCount(); ++c) {
        SetCellText(table, r, c, Q(rows[r][c]));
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

namespace {

// Sees whether a person's mouse is on a table's header (a press or a
// double click not yet let go): what the header resizes then, the person
// resized.
class HeaderPress : public QObject {
 public:
  using QObject::QObject;
  bool pressing = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      pressing = true;
    if (event->type() == QEvent::MouseButtonRelease) pressing = false;
    return false;
  }
};

// Shows a cell's whole text as its tooltip when the cell shows only a part
// of it (the text elided at its end).
class ElidedTips : public QObject {
 public:
  explicit ElidedTips(QTableWidget* table) : QObject(table), table_(table) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    QTableWidgetItem* item = table_->itemAt(at);
    if (item == nullptr || item->text().isEmpty()) {
      QToolTip::hideText();
      return true;
    }
    const QRect cell = table_->visualItemRect(item);
    if (TextWidth(*table_, *item) > cell.width() - TextMargins(*table_)) {
      QToolTip::showText(table_->viewport()->mapToGlobal(at), item->text(), table_->viewport(),
                         cell);
    } else {
      QToolTip::hideText();
    }
    return true;
  }

 private:
  QTableWidget* table_;
};

// A grid's table asks for the room its columns take at the widths they
// were given (the last one's own, not what it stretched to) and for its
// rows, some at least and up to a screenful of them: a window holding a
// grid opens as large as the grid needs, within the screen. It keeps what
// its columns were fitted to (ShapeColumns, FitColumnsToRowsOnShow) and the
// columns a person resized, which keep the width the person gave them.
class GridTable : public QTableWidget {
 public:
  explicit GridTable(QWidget* parent) : QTableWidget(parent), press_(new HeaderPress(this)) {
    horizontalHeader()->viewport()->installEventFilter(press_);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                     [this](int column, int, int) {
                       if (!press_->pressing || fitting) return;
                       // (The last column stretches with the others: not the person's.)
                       if (column == LastShown()) return;
                       if (column >= static_cast<int>(by_person.size()))
                         by_person.resize(static_cast<std::size_t>(column) + 1, 0);
                       by_person[static_cast<std::size_t>(column)] = 1;
                     });
  }
  void SetColumnsWidth(int width) {
    if (width == columns_width_) return;
    columns_width_ = width;
    updateGeometry();
  }
  QSize sizeHint() const override {
    const QSize plain = QTableWidget::sizeHint();
    if (columns_width_ <= 0) return plain;
    constexpr int kFewestRows = 8, kMostRows = 15;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int rows = std::clamp(rowCount(), kFewestRows, kMostRows);
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    return {columns_width_ + 2 * frameWidth() + bar,
            header + rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth() + bar};
  }
  // The last column on show (the one that stretches); -1 when none.
  int LastShown() const {
    const QHeaderView* header = horizontalHeader();
    for (int v = header->count() - 1; v >= 0; --v) {
      const int c = header->logicalIndex(v);
      if (!header->isSectionHidden(c)) return c;
    }
    return -1;
  }
  bool ByPerson(int column) const {
    return column >= 0 && column < static_cast<int>(by_person.size()) &&
           by_person[static_cast<std::size_t>(column)];
  }

  // Per column: whether its width is left as it is (not fitted), and the
  // width it was fitted to (the last column's own, not what it stretched
  // to).
  std::vector<char> keep;
  std::vector<int> own;
  std::vector<char> by_person;  // per column: resized by a person
  std::vector<char> measured;   // per row: its texts measured since the last shaping
  QStringList captions;         // the columns' captions the person's widths belong to
  bool fitting = false;         // the widths are being set by the table itself

 private:
  HeaderPress* press_;
  int columns_width_ = 0;
};

// Widths set by the table itself, not by a person.
struct Fitting {
  explicit Fitting(GridTable& t) : table(t) { table.fitting = true; }
  ~Fitting() { table.fitting = false; }
  GridTable& table;
};

// The padding a column gives its texts beyond their own width.
int Padding(const QTableWidget& table) {
  return 2 * table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 12;
}

// The widest a column is fitted to its texts: a third of the screen.
int Widest(const QTableWidget& table) {
  return table.screen() != nullptr ? table.screen()->availableSize().width() / 3 : 480;
}

// Widens the columns of `table` to the texts of its rows on show not
// measured since it was shaped, each in the font its cell is drawn in (a
// detail level's bold captions), up to the widest; a column kept as it is,
// or resized by a person, stays. Then the room its columns take.
void FitRows(GridTable& table) {
  const Fitting fitting(table);
  const int padding = Padding(table);
  const int widest = Widest(table);
  const int columns = std::min(table.columnCount(), static_cast<int>(table.keep.size()));
  const int last = table.LastShown();
  const auto [first_in_view, last_in_view] = RowsInView(table);
  auto measure = [&](int r) {
    if (r >= static_cast<int>(table.measured.size()) || table.measured[static_cast<std::size_t>(r)])
      return;
    for (int c = 0; c < columns; ++c) {
      const QTableWidgetItem* item = table.item(r, c);
      if (item == nullptr) continue;
      // (A row without cells is not read yet: it is measured once it is.)
      table.measured[static_cast<std::size_t>(r)] = 1;
      const auto at = static_cast<std::size_t>(c);
      if (table.keep[at] || table.ByPerson(c) || table.isColumnHidden(c)) continue;
      if (item->text().isEmpty() || table.columnSpan(r, c) != 1) continue;
      const int has = c == last ? table.own[at] : table.columnWidth(c);
      if (has >= widest) continue;
      const int need = std::min(TextWidth(table, *item) + padding, widest);
      if (need <= has) continue;
      table.own[at] = need;
      if (c != last || table.columnWidth(c) < need) table.setColumnWidth(c, need);
    }
  };
  const int rows = std::min(table.rowCount(), static_cast<int>(table.measured.size()));
  for (int r = 0; r < std::min(rows, kRowsMeasured); ++r) measure(r);
  for (int r = first_in_view; r <= last_in_view; ++r) measure(r);
  if (table.currentRow() >= 0) measure(table.currentRow());
  int all = 0;
  for (int c = 0; c < table.columnCount(); ++c) {
    if (table.isColumnHidden(c)) continue;
    all += c == last && c < static_cast<int>(table.own.size())
               ? table.own[static_cast<std::size_t>(c)]
               : table.columnWidth(c);
  }
  table.SetColumnsWidth(all);
}

}  // namespace

QTableWidget* NewTable(QWidget* parent) {
  auto* table = new GridTable(parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setHighlightSections(false);
  table->viewport()->installEventFilter(new ElidedTips(table));
  return table;
}

bool IsNumber(const db::TField* field) {
  return field != nullptr && field->Alignment() == db::taRightJustify;
}

std::pair<int, int> RowsInView(const QTableWidget& table) {
  const int count = table.rowCount();
  if (count == 0) return {0, -1};
  int first = table.rowAt(0);
  int last = table.rowAt(std::max(0, table.viewport()->height() - 1));
  if (first < 0) first = 0;
  if (last < 0) last = count - 1;
  return {first, std::min(last + 1, count - 1)};
}

int TextMargins(const QTableWidget& table) {
  return 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
}

int TextWidth(const QTableWidget& table, const QTableWidgetItem& item) {
  const QVariant own = item.data(Qt::FontRole);
  if (!own.isValid()) return table.fontMetrics().horizontalAdvance(item.text());
  return QFontMetrics(own.value<QFont>().resolve(table.font())).horizontalAdvance(item.text());
}

bool ResizedByPerson(const QTableWidget& table, int column) {
  const auto* grid = dynamic_cast<const GridTable*>(&table);
  return grid != nullptr && grid->ByPerson(column);
}

void ShapeColumns(QTableWidget& table, const std::vector<ColumnLook>& looks, bool fresh,
                  int first_row) {
  const int columns = std::min(table.columnCount(), static_cast<int>(looks.size()));
  constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
  constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
  for (int c = 0; c < columns; ++c) {
    const Qt::Alignment align = looks[c].number ? kRight : kLeft;
    for (int r = first_row; r < table.rowCount(); ++r) {
      QTableWidgetItem* item = table.item(r, c);
      if (item != nullptr && item->textAlignment() != static_cast<int>(align))
        item->setTextAlignment(align);
    }
    if (QTableWidgetItem* head = table.horizontalHeaderItem(c);
        head != nullptr && head->textAlignment() != static_cast<int>(align))
      head->setTextAlignment(align);
  }
  table.horizontalHeader()->setStretchLastSection(true);
  auto* grid = dynamic_cast<GridTable*>(&table);
  if (grid == nullptr) return;
  // Other columns on show (their captions, those left empty at the right
  // aside): the widths a person gave the columns before go.
  QStringList captions;
  for (int c = 0; c < table.columnCount(); ++c) {
    const QTableWidgetItem* head = table.horizontalHeaderItem(c);
    captions.push_back(head != nullptr ? head->text() : QString());
  }
  while (!captions.isEmpty() && captions.back().isEmpty()) captions.pop_back();
  if (captions != grid->captions) {
    grid->captions = captions;
    grid->by_person.clear();
  }
  const auto count = static_cast<std::size_t>(table.columnCount());
  grid->keep.assign(count, 1);
  grid->own.resize(count, 0);
  for (int c = 0; c < columns; ++c) grid->keep[static_cast<std::size_t>(c)] = looks[c].width < 0;
  for (std::size_t c = 0; c < count; ++c) {
    if (grid->keep[c] || grid->ByPerson(static_cast<int>(c)))
      grid->own[c] = table.columnWidth(static_cast<int>(c));
  }
  grid->measured.assign(static_cast<std::size_t>(table.rowCount()), 0);
  if (fresh) {
    // Each column as wide as its own width and its caption, up to the widest.
    const Fitting fitting(*grid);
    const QFontMetrics header(table.horizontalHeader()->font());
    const int padding = Padding(table) + 8;
    const int widest = Widest(table);
    for (int c = 0; c < columns; ++c) {
      const auto at = static_cast<std::size_t>(c);
      if (grid->keep[at] || grid->ByPerson(c) || table.isColumnHidden(c)) continue;
      int width = looks[c].width;
      if (const QTableWidgetItem* head = table.horizontalHeaderItem(c))
        width = std::max(width, header.horizontalAdvance(head->text()) + padding);
      grid->own[at] = std::min(width, widest);
      table.setColumnWidth(c, grid->own[at]);
    }
  }
  // Then wider where the texts on show need it.
  FitRows(*grid);
}

void FitColumnsToRowsOnShow(QTableWidget& table) {
  if (auto* grid = dynamic_cast<GridTable*>(&table)) FitRows(*grid);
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

namespace {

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

}  // namespace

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
  auto shaped = std::make_shared<std::vector<std::string>>();  // what the widths were fitted to
  // The rows whose cells hold their record's texts since the last sync: a
  // grid's rows are read when they come on show (the first ones, which the
  // widths are fitted to, and those the table scrolls to), not all of them.
  auto filled = std::make_shared<std::vector<char>>();
  auto looks_on_show = std::make_shared<std::vector<ColumnLook>>();
  auto fill_on_show = [&grid, table, indexes, filled, looks_on_show] {
    const int count = std::min(table->rowCount(), static_cast<int>(filled->size()));
    if (count == 0) return;
    const auto [first, last] = RowsInView(*table);
    constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const QSignalBlocker quiet(table->model());
    bool changed = false;
    auto fill = [&](int r) {
      if ((*filled)[static_cast<std::size_t>(r)]) return;
      (*filled)[static_cast<std::size_t>(r)] = 1;
      for (int c = 0; c < static_cast<int>(indexes->size()) && c < table->columnCount(); ++c) {
        const bool number =
            c < static_cast<int>(looks_on_show->size()) && (*looks_on_show)[c].number;
        SetCellText(*table, r, c, Q(grid.CellText(r, (*indexes)[c])))
            ->setTextAlignment(number ? kRight : kLeft);
      }
      changed = true;
    };
    for (int r = 0; r < std::min(count, kRowsMeasured); ++r) fill(r);
    for (int r = first; r <= std::min(last, count - 1); ++r) fill(r);
    if (changed) table->viewport()->update();
  };
  QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, table,
                   [fill_on_show, table](int) {
                     fill_on_show();
                     FitColumnsToRowsOnShow(*table);
                   });
  b.sync = [&grid, table, captions, indexes, memos, shaped, filled, looks_on_show, fill_on_show] {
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
    std::vector<ColumnLook> looks;
    for (int c : *indexes) {
      const vcl::TColumn& column = grid.Columns()[c];
      looks.push_back({std::max(0, column.Width()), IsNumber(column.Field())});
    }
    *looks_on_show = looks;
    // The rows filled before are emptied; those on show are read again.
    const int count = grid.RowCount();
    for (int r = 0; r < static_cast<int>(filled->size()) && r < table->rowCount(); ++r) {
      if (!(*filled)[static_cast<std::size_t>(r)]) continue;
      for (int c = 0; c < table->columnCount(); ++c) delete table->takeItem(r, c);
    }
    filled->assign(static_cast<std::size_t>(count), 0);
    FillTable(*table, *captions, std::vector<std::vector<std::string>>(count), -1, selected);
    fill_on_show();
    const int current = grid.CurrentRow();
    if (current >= 0 && current < table->rowCount()) {
      table->setCurrentCell(current, std::max(0, std::min(selected, table->columnCount() - 1)));
      fill_on_show();
    }
    // The widths are fitted anew when other columns show, or the first rows.
    std::vector<std::string> shape = *captions;
    shape.push_back(count == 0 ? "" : "rows");
    const bool fresh = shape != *shaped;
    *shaped = std::move(shape);
    // The cells were aligned when they were made.
    ShapeColumns(*table, looks, fresh, table->rowCount());
    table->setSelectionBehavior(grid.Options().Contains(vcl::TDBGridOption::dgRowSelect)
                                    ? QAbstractItemView::SelectRows
                                    : QAbstractItemView::SelectItems);
  };
  return table;
}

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

}  // namespace view::detail

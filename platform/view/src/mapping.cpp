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
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "report/vcl_report.h"
#include "vcl/comctrls.h"
#include "vcl/cxgrid.h"
#include "vcl/dbcgrids.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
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
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()) && c < table.columnCount(); ++c) {
      QTableWidgetItem* item = table.item(r, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table.setItem(r, c, item);
      }
      if (item->text() != Q(rows[r][c])) item->setText(Q(rows[r][c]));
    }
  }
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

QWidget* BuildCxGrid(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& grid = static_cast<vcl::TcxGrid&>(control);
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* levels = new QTabBar(box);
  auto* table = NewTable(box);
  table->verticalHeader()->hide();  // grid-pack views number no rows; the footer lines up
  auto* footer = NewTable(box);
  footer->horizontalHeader()->hide();
  footer->verticalHeader()->hide();
  footer->setRowCount(1);
  footer->setFixedHeight(footer->verticalHeader()->defaultSectionSize() + 4);
  footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* empty = new QLabel(box);
  empty->setAlignment(Qt::AlignCenter);
  layout->addWidget(levels);
  layout->addWidget(table, 1);
  layout->addWidget(empty);
  layout->addWidget(footer);
  b.SetFocusWidget(table);
  // The columns on show of the focused view.
  auto columns = std::make_shared<std::vector<vcl::TcxGridDBColumn*>>();
  auto view_of = [&grid]() -> vcl::TcxGridDBTableView* { return grid.FocusedView(); };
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
  // A person's click at (row, column of the columns on show) runs `call`
  // with the focused view and the column, in the dispatch.
  using CellCall = std::function<void(vcl::TcxGridDBTableView&, int, vcl::TcxGridDBColumn*)>;
  auto at = [&grid, &context, columns, view_of](int row, int column, CellCall call) {
    vcl::TcxGridDBTableView* v = view_of();
    if (v == nullptr || column < 0 || column >= static_cast<int>(columns->size())) return;
    vcl::TcxGridDBColumn* col = (*columns)[column];
    context.post(On<vcl::TcxGrid>(grid, [v, row, col, call](vcl::TcxGrid& g) {
      g.CheckUserCanUse("click");
      call(*v, row, col);
    }));
  };
  QObject::connect(table, &QTableWidget::cellClicked, box, [at](int row, int column) {
    at(row, column,
       [](vcl::TcxGridDBTableView& v, int r, vcl::TcxGridDBColumn* c) { v.UserCellClick(r, c); });
  });
  QObject::connect(table, &QTableWidget::cellDoubleClicked, box, [at](int row, int column) {
    at(row, column, [](vcl::TcxGridDBTableView& v, int r, vcl::TcxGridDBColumn* c) {
      v.UserCellDblClick(r, c);
    });
  });
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, box, [at](int column) {
    at(0, column,
       [](vcl::TcxGridDBTableView& v, int, vcl::TcxGridDBColumn* c) { v.UserHeaderClick(c); });
  });
  // Cell editing: a key typed on an editable cell opens Qt's editor there;
  // what the person commits is typed into the view's focused record (or the
  // new-item row) through the view's own entry points.
  auto syncing = std::make_shared<bool>(false);
  table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  b.own_keys = [table](QObject* watched, const QKeyEvent& key) {
    if (watched != table && watched != table->viewport()) return true;  // the cell editor
    QTableWidgetItem* item = table->currentItem();
    const bool editable = item != nullptr && (item->flags() & Qt::ItemIsEditable);
    const bool opens =
        key.key() == Qt::Key_F2 || (!key.text().isEmpty() && key.text().at(0).isPrint() &&
                                    !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    return editable && opens;
  };
  QObject::connect(table, &QTableWidget::itemChanged, box,
                   [&grid, &context, columns, view_of, syncing](QTableWidgetItem* item) {
                     if (*syncing) return;
                     vcl::TcxGridDBTableView* v = view_of();
                     const int column = item->column();
                     if (v == nullptr || column >= static_cast<int>(columns->size())) return;
                     vcl::TcxGridDBColumn* col = (*columns)[column];
                     const bool new_row = item->row() >= v->RecordCount();
                     const std::string text = item->text().toStdString();
                     context.post(On<vcl::TcxGrid>(grid, [v, col, new_row, text](vcl::TcxGrid& g) {
                       g.CheckUserCanUse("edit in");
                       const bool taken =
                           new_row ? v->UserEditNewItemRow(col, text) : v->UserEditValue(col, text);
                       if (!taken) vcl::Application().Beep();
                     }));
                   });
  b.sync = [&grid, levels, table, footer, empty, columns, view_of, syncing] {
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
    vcl::TcxGridDBTableView* v = view_of();
    columns->clear();
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    int current = -1, current_column = 0;
    if (v != nullptr) {
      for (int i = 0; i < grid.Levels().Count(); ++i) {
        if (grid.Levels().Items(i).GridView() == v) levels->setCurrentIndex(i);
      }
      for (int c = 0; c < v->ColumnCount(); ++c) {
        vcl::TcxGridDBColumn* col = v->Columns(c);
        if (!col->Visible()) continue;
        if (col == v->FocusedColumn()) current_column = static_cast<int>(columns->size());
        columns->push_back(col);
        headers.push_back(col->Caption());
      }
      for (int r = 0; r < v->RecordCount(); ++r) {
        vcl::TcxCustomGridRecord* record = v->Records(r);
        std::vector<std::string> cells;
        if (record->IsData()) {
          for (vcl::TcxGridDBColumn* col : *columns)
            cells.push_back(record->DisplayTexts(col->Index()));
        } else {
          cells.push_back(std::string(record->Expanded() ? "- " : "+ ") + record->GroupText());
          cells.resize(columns->size());
        }
        rows.push_back(std::move(cells));
      }
      current = v->FocusedRecordIndex();
    }
    const bool new_item_row = v != nullptr && v->OptionsData().new_item_row;
    if (new_item_row) rows.emplace_back(columns->size());
    FillTable(*table, headers, rows, current, current_column);
    // Editable cells: the view, the column and (for the new-item row) inserting allow it.
    for (int r = 0; v != nullptr && r < table->rowCount(); ++r) {
      const bool is_new = new_item_row && r == table->rowCount() - 1;
      const bool data = is_new || v->Records(r)->IsData();
      for (int c = 0; c < static_cast<int>(columns->size()); ++c) {
        QTableWidgetItem* item = table->item(r, c);
        if (item == nullptr) continue;
        const bool editable = data && v->OptionsData().editing && (*columns)[c]->Editing() &&
                              (!is_new || v->OptionsData().inserting);
        const Qt::ItemFlags flags =
            editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable;
        if (flags != item->flags()) item->setFlags(flags);  // a change would reset an open editor
      }
    }
    for (int r = 0; v != nullptr && r < v->RecordCount(); ++r) {
      if (!v->Records(r)->IsData() && !headers.empty()) {
        table->setSpan(r, 0, 1, static_cast<int>(headers.size()));
      } else if (table->columnSpan(r, 0) > 1) {
        table->setSpan(r, 0, 1, 1);
      }
    }
    const bool no_data = v != nullptr && v->RecordCount() == 0;
    empty->setText(no_data ? Q(v->NoDataInfoText()) : QString());
    empty->setVisible(no_data);
    // Footer: the summaries under their columns.
    const bool show_footer = v != nullptr && v->OptionsData().footer;
    footer->setVisible(show_footer);
    if (show_footer) {
      std::vector<std::string> cells(columns->size());
      auto& items = v->FooterSummaryItems();
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        for (std::size_t c = 0; c < columns->size(); ++c) {
          if ((*columns)[c] == items[i].column) {
            cells[c] += (cells[c].empty() ? "" : " ") + v->FooterSummaryTexts(i);
          }
        }
      }
      FillTable(*footer, std::vector<std::string>(columns->size()), {cells}, -1, 0);
      for (int c = 0; c < table->columnCount(); ++c)
        footer->setColumnWidth(c, table->columnWidth(c));
    }
  };
  return box;
}

QWidget* BuildDBGrid(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& grid = static_cast<vcl::TDBGrid&>(control);
  auto* table = NewTable(parent);
  auto captions = std::make_shared<std::vector<std::string>>();
  QObject::connect(
      table, &QTableWidget::cellClicked, table, [&grid, &context, captions](int row, int column) {
        if (column >= static_cast<int>(captions->size())) return;
        context.post(PickOf(grid, "cell " + std::to_string(row + 1) + " " + (*captions)[column]));
      });
  QObject::connect(table, &QTableWidget::cellDoubleClicked, table, [&grid, &context](int row, int) {
    context.post(PickOf(grid, "dblclick " + std::to_string(row + 1)));
  });
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table,
                   [&grid, &context, captions](int column) {
                     if (column >= static_cast<int>(captions->size())) return;
                     context.post(PickOf(grid, "title " + (*captions)[column]));
                   });
  b.sync = [&grid, table, captions] {
    captions->clear();
    std::vector<int> indexes;
    int selected = 0;
    for (int c = 0; c < grid.Columns().Count(); ++c) {
      const vcl::TColumn& column = grid.Columns()[c];
      if (!column.Visible()) continue;
      if (c == grid.SelectedIndex()) selected = static_cast<int>(indexes.size());
      indexes.push_back(c);
      captions->push_back(column.Title().Caption());
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
      std::vector<std::string> cells;
      for (int c : indexes) cells.push_back(grid.CellText(r, c));
      rows.push_back(std::move(cells));
    }
    FillTable(*table, *captions, rows, grid.CurrentRow(), selected);
    for (int i = 0; i < static_cast<int>(indexes.size()); ++i) {
      const int width = grid.Columns()[indexes[i]].Width();
      if (width > 0 && table->columnWidth(i) < width) table->setColumnWidth(i, width);
    }
    table->setSelectionBehavior(grid.Options().Contains(vcl::TDBGridOption::dgRowSelect)
                                    ? QAbstractItemView::SelectRows
                                    : QAbstractItemView::SelectItems);
  };
  return table;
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

QWidget* BuildSpeedButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& speed = static_cast<vcl::TSpeedButton&>(control);
  QToolButton* button = NewToolButton(control, context, parent, b);
  button->setAutoRaise(speed.Flat());
  b.sync = [&speed, button] {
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
      {"TDBCtrlGrid", Is<vcl::TDBCtrlGrid>, BuildContainerControl},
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

const Mapping* Find(const vcl::TControl& control) {
  for (const Mapping& m : Table()) {
    if (m.matches(control)) return &m;
  }
  return nullptr;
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

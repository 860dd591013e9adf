// The order detail (order 3401 of the demo database, opened for change as a
// clerk opens it) in its window through the desktop view, against a plain Qt
// program that builds the same widget tree directly. BM_OpenWindow makes the
// form's window, shows it and waits for its first paint. BM_OpenWindowPlainQt
// makes, by plain Qt calls, the widgets the view had made once its window was
// open (the same classes, or the Qt class a widget of the view derives from;
// the same nesting, names, texts, icons, sizes, palettes, hidden and disabled
// ones, and the same layouts), shows them and waits for their first paint;
// BM_OpenWindowPlainQtPlaced puts each widget where the view's layouts had
// put it, without layouts: the least the toolkit needs for that screen. All
// open in a window kept from the last time (the view keeps a closed form's
// window for the next form); the New variants make the top-level window
// anew each time. With OSTRIVEL_VIEW_SHOTS set, pictures of the view's
// window and of the plain program's two go to that folder (bench_view.png,
// bench_plain.png, bench_plain_placed.png) for a person to compare.
// Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "ambiente.h"
#include "paint_watch.h"
#include "vcl/script_driver.h"
#include "view/view.h"

namespace {

using view::bench::PaintWatch;

// A layout of the view's window as the plain program makes it again: its
// kind, margins and spacing, and its items (a child widget by its place
// among the node's children, a layout within it, a spacer or a stretch), in
// their cells for a form or a grid.
struct LayoutNode {
  enum Kind { kHBox, kVBox, kForm, kGrid } kind = kVBox;
  QMargins margins;
  int spacing = -1, vertical_spacing = -1;
  struct Item {
    int widget = -1;  // among the node's children
    std::unique_ptr<LayoutNode> layout;
    QSize spacer;  // with `policy`: a spacer
    QSizePolicy policy;
    bool is_spacer = false;
    int stretch = 0;
    Qt::Alignment alignment;
    int row = 0, column = 0, row_span = 1, column_span = 1;  // a grid's cell
    QFormLayout::ItemRole role = QFormLayout::FieldRole;     // a form's
  };
  std::vector<Item> items;
};

// One widget of the view's window as the plain program makes it again.
struct Node {
  enum Kind {
    kWidget,
    kFrame,
    kLabel,
    kLineEdit,
    kPushButton,
    kToolButton,
    kCheckBox,
    kRadioButton,
    kGroupBox,
    kComboBox,
    kSpinBox,
    kPlainText,
    kScrollArea,
    kTabWidget,
    kTable,
    kList,
    kTabBar,
    kScrollBar,
    kMenuBar,
  } kind = kWidget;
  QString name, text;
  QRect geometry;
  bool hidden = false, enabled = true, read_only = false, checked = false, resizable = false;
  QIcon icon;
  QSize minimum, maximum;
  std::optional<QPalette> palette;  // set on the widget itself
  std::optional<QFont> font;
  QString style_sheet;
  std::vector<bool> tabs_visible;
  QStringList items;  // a combo's items, a tab widget's or tab bar's tabs, a table's headers
  int rows = 0;
  std::vector<QString> cells;
  std::vector<Qt::Alignment> alignments;
  std::vector<Node> children;  // a tab widget's pages, a scroll area's widget, else the children
  std::shared_ptr<LayoutNode> layout;  // the layout of its children, if any
};

LayoutNode RecordLayout(QLayout* layout, const std::vector<QWidget*>& children) {
  LayoutNode n;
  n.margins = layout->contentsMargins();
  n.spacing = layout->spacing();
  auto item_of = [&](QLayoutItem* item) {
    LayoutNode::Item out;
    out.alignment = item->alignment();
    if (QWidget* w = item->widget()) {
      auto at = std::find(children.begin(), children.end(), w);
      out.widget = at == children.end() ? -1 : static_cast<int>(at - children.begin());
    } else if (QLayout* inner = item->layout()) {
      out.layout = std::make_unique<LayoutNode>(RecordLayout(inner, children));
    } else if (QSpacerItem* spacer = item->spacerItem()) {
      out.is_spacer = true;
      out.spacer = spacer->sizeHint();
      out.policy = spacer->sizePolicy();
    }
    return out;
  };
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    n.kind = LayoutNode::kForm;
    n.spacing = form->horizontalSpacing();
    n.vertical_spacing = form->verticalSpacing();
    for (int r = 0; r < form->rowCount(); ++r) {
      const bool spans = form->itemAt(r, QFormLayout::SpanningRole) != nullptr;
      for (auto role :
           {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
        if (spans != (role == QFormLayout::SpanningRole)) continue;
        if (QLayoutItem* item = form->itemAt(r, role)) {
          n.items.push_back(item_of(item));
          n.items.back().row = r;
          n.items.back().role = role;
        }
      }
    }
  } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    n.kind = LayoutNode::kGrid;
    n.spacing = grid->horizontalSpacing();
    n.vertical_spacing = grid->verticalSpacing();
    for (int i = 0; i < grid->count(); ++i) {
      n.items.push_back(item_of(grid->itemAt(i)));
      LayoutNode::Item& item = n.items.back();
      grid->getItemPosition(i, &item.row, &item.column, &item.row_span, &item.column_span);
    }
  } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
    n.kind = box->direction() == QBoxLayout::LeftToRight ? LayoutNode::kHBox : LayoutNode::kVBox;
    for (int i = 0; i < box->count(); ++i) {
      n.items.push_back(item_of(box->itemAt(i)));
      n.items.back().stretch = box->stretch(i);
    }
  }
  return n;
}

// Makes the layout `n` describes over `made`, the widgets of its node.
QLayout* BuildLayout(const LayoutNode& n, const std::vector<QWidget*>& made) {
  QLayout* layout = nullptr;
  auto widget = [&](const LayoutNode::Item& item) -> QWidget* {
    return item.widget >= 0 ? made[static_cast<std::size_t>(item.widget)] : nullptr;
  };
  if (n.kind == LayoutNode::kForm) {
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(n.spacing);
    form->setVerticalSpacing(n.vertical_spacing);
    for (const LayoutNode::Item& item : n.items) {
      if (QWidget* w = widget(item)) {
        form->setWidget(item.row, item.role, w);
      } else if (item.layout) {
        form->setLayout(item.row, item.role, BuildLayout(*item.layout, made));
      }
    }
    layout = form;
  } else if (n.kind == LayoutNode::kGrid) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(n.spacing);
    grid->setVerticalSpacing(n.vertical_spacing);
    for (const LayoutNode::Item& item : n.items) {
      if (QWidget* w = widget(item)) {
        grid->addWidget(w, item.row, item.column, item.row_span, item.column_span, item.alignment);
      } else if (item.layout) {
        grid->addLayout(BuildLayout(*item.layout, made), item.row, item.column, item.row_span,
                        item.column_span, item.alignment);
      }
    }
    layout = grid;
  } else {
    auto* box = new QBoxLayout(n.kind == LayoutNode::kHBox ? QBoxLayout::LeftToRight
                                                           : QBoxLayout::TopToBottom);
    box->setSpacing(n.spacing);
    for (const LayoutNode::Item& item : n.items) {
      if (QWidget* w = widget(item)) {
        box->addWidget(w, item.stretch, item.alignment);
      } else if (item.layout) {
        box->addLayout(BuildLayout(*item.layout, made), item.stretch);
      } else if (item.is_spacer) {
        box->addSpacerItem(new QSpacerItem(item.spacer.width(), item.spacer.height(),
                                           item.policy.horizontalPolicy(),
                                           item.policy.verticalPolicy()));
        if (item.stretch != 0) box->setStretch(box->count() - 1, item.stretch);
      }
    }
    layout = box;
  }
  layout->setContentsMargins(n.margins);
  return layout;
}

// The widgets Qt makes inside a widget of its own (a scroll area's viewport,
// a table's headers, a tab widget's bar and stack) are not recorded: the
// plain program's widgets make them the same way.
Node Record(QWidget* w) {
  Node n;
  n.name = w->objectName();
  n.geometry = w->geometry();
  n.hidden = w->isHidden();
  n.enabled = !w->testAttribute(Qt::WA_ForceDisabled);
  n.minimum = w->minimumSize();
  n.maximum = w->maximumSize();
  if (w->testAttribute(Qt::WA_SetPalette)) n.palette = w->palette();
  if (w->testAttribute(Qt::WA_SetFont)) n.font = w->font();
  n.style_sheet = w->styleSheet();
  std::vector<QWidget*> children;
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    n.kind = Node::kTabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
      n.items << tabs->tabText(i);
      n.tabs_visible.push_back(tabs->isTabVisible(i));
      children.push_back(tabs->widget(i));
    }
  } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
    n.kind = Node::kTable;
    n.rows = table->rowCount();
    for (int c = 0; c < table->columnCount(); ++c) {
      QTableWidgetItem* head = table->horizontalHeaderItem(c);
      n.items << (head != nullptr ? head->text() : QString());
    }
    for (int r = 0; r < table->rowCount(); ++r) {
      for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem* item = table->item(r, c);
        n.cells.push_back(item != nullptr ? item->text() : QString());
        n.alignments.push_back(item != nullptr ? Qt::Alignment(item->textAlignment())
                                               : Qt::Alignment());
      }
    }
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    n.kind = Node::kList;
    for (int i = 0; i < list->count(); ++i) n.items << list->item(i)->text();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    n.kind = Node::kPlainText;
    n.text = plain->toPlainText();
    n.read_only = plain->isReadOnly();
  } else if (auto* area = qobject_cast<QScrollArea*>(w)) {
    n.kind = Node::kScrollArea;
    n.resizable = area->widgetResizable();
    if (area->widget() != nullptr) children.push_back(area->widget());
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    n.kind = Node::kComboBox;
    for (int i = 0; i < combo->count(); ++i) n.items << combo->itemText(i);
    n.text = combo->currentText();
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    n.kind = Node::kSpinBox;
    n.rows = spin->value();
  } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
    n.kind = Node::kTabBar;
    for (int i = 0; i < bar->count(); ++i) n.items << bar->tabText(i);
  } else if (qobject_cast<QScrollBar*>(w) != nullptr) {
    n.kind = Node::kScrollBar;
  } else if (qobject_cast<QMenuBar*>(w) != nullptr) {
    n.kind = Node::kMenuBar;
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    n.kind = Node::kLineEdit;
    n.text = line->text();
    n.read_only = line->isReadOnly();
  } else {
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
      n.kind = Node::kGroupBox;
      n.text = box->title();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      n.kind = qobject_cast<QCheckBox*>(w)      ? Node::kCheckBox
               : qobject_cast<QRadioButton*>(w) ? Node::kRadioButton
               : qobject_cast<QToolButton*>(w)  ? Node::kToolButton
                                                : Node::kPushButton;
      n.text = button->text();
      n.icon = button->icon();
      n.checked = button->isChecked();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      n.kind = Node::kLabel;
      n.text = label->text();
    } else if (qobject_cast<QFrame*>(w) != nullptr) {
      n.kind = Node::kFrame;
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!child->isWindow()) children.push_back(child);
    }
  }
  for (QWidget* child : children) n.children.push_back(Record(child));
  if (w->layout() != nullptr && n.kind != Node::kScrollArea && n.kind != Node::kTabWidget)
    n.layout = std::make_shared<LayoutNode>(RecordLayout(w->layout(), children));
  return n;
}

// Whether the plain program lays its widgets out with the view's layouts
// (else each stands where they had put it).
bool laid_out = true;

void BuildChildren(const Node& n, QWidget* w);

// Makes `n`'s widget under `parent` by plain Qt calls, and its children.
QWidget* Build(const Node& n, QWidget* parent) {
  QWidget* w = nullptr;
  switch (n.kind) {
    case Node::kWidget:
      w = new QWidget(parent);
      break;
    case Node::kFrame:
      w = new QFrame(parent);
      break;
    case Node::kLabel:
      w = new QLabel(n.text, parent);
      break;
    case Node::kLineEdit: {
      auto* line = new QLineEdit(n.text, parent);
      line->setReadOnly(n.read_only);
      w = line;
      break;
    }
    case Node::kPushButton:
    case Node::kToolButton:
    case Node::kCheckBox:
    case Node::kRadioButton: {
      QAbstractButton* button =
          n.kind == Node::kPushButton   ? new QPushButton(parent)
          : n.kind == Node::kToolButton ? static_cast<QAbstractButton*>(new QToolButton(parent))
          : n.kind == Node::kCheckBox   ? static_cast<QAbstractButton*>(new QCheckBox(parent))
                                        : new QRadioButton(parent);
      button->setText(n.text);
      button->setIcon(n.icon);
      if (n.checked) {
        button->setCheckable(true);
        button->setChecked(true);
      }
      w = button;
      break;
    }
    case Node::kGroupBox:
      w = new QGroupBox(n.text, parent);
      break;
    case Node::kComboBox: {
      auto* combo = new QComboBox(parent);
      combo->addItems(n.items);
      combo->setCurrentText(n.text);
      w = combo;
      break;
    }
    case Node::kSpinBox: {
      auto* spin = new QSpinBox(parent);
      spin->setRange(0, 999);
      spin->setValue(n.rows);
      w = spin;
      break;
    }
    case Node::kPlainText: {
      auto* plain = new QPlainTextEdit(n.text, parent);
      plain->setReadOnly(n.read_only);
      w = plain;
      break;
    }
    case Node::kScrollArea: {
      auto* area = new QScrollArea(parent);
      area->setWidgetResizable(n.resizable);
      if (!n.children.empty()) area->setWidget(Build(n.children.front(), nullptr));
      w = area;
      break;
    }
    case Node::kTabWidget: {
      auto* tabs = new QTabWidget(parent);
      for (size_t i = 0; i < n.children.size(); ++i)
        tabs->addTab(Build(n.children[i], nullptr), n.items.value(static_cast<int>(i)));
      for (size_t i = 0; i < n.tabs_visible.size(); ++i)
        if (!n.tabs_visible[i]) tabs->setTabVisible(static_cast<int>(i), false);
      w = tabs;
      break;
    }
    case Node::kTable: {
      auto* table = new QTableWidget(n.rows, static_cast<int>(n.items.size()), parent);
      table->setHorizontalHeaderLabels(n.items);
      const int columns = static_cast<int>(n.items.size());
      for (size_t i = 0; i < n.cells.size(); ++i) {
        auto* item = new QTableWidgetItem(n.cells[i]);
        item->setTextAlignment(n.alignments[i]);
        table->setItem(static_cast<int>(i) / columns, static_cast<int>(i) % columns, item);
      }
      w = table;
      break;
    }
    case Node::kList: {
      auto* list = new QListWidget(parent);
      list->addItems(n.items);
      w = list;
      break;
    }
    case Node::kTabBar: {
      auto* bar = new QTabBar(parent);
      for (const QString& tab : n.items) bar->addTab(tab);
      w = bar;
      break;
    }
    case Node::kScrollBar:
      w = new QScrollBar(parent);
      break;
    case Node::kMenuBar:
      w = new QMenuBar(parent);
      break;
  }
  w->setObjectName(n.name);
  w->setGeometry(n.geometry);
  if (!n.enabled) w->setEnabled(false);
  if (n.minimum != QSize(0, 0)) w->setMinimumSize(n.minimum);
  if (n.maximum != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) w->setMaximumSize(n.maximum);
  if (n.palette) w->setPalette(*n.palette);
  if (n.font) w->setFont(*n.font);
  if (!n.style_sheet.isEmpty()) w->setStyleSheet(n.style_sheet);
  if (n.hidden) w->hide();
  if (n.kind != Node::kScrollArea && n.kind != Node::kTabWidget) BuildChildren(n, w);
  return w;
}

void BuildChildren(const Node& n, QWidget* w) {
  std::vector<QWidget*> made;
  made.reserve(n.children.size());
  for (const Node& child : n.children) made.push_back(Build(child, w));
  if (n.layout && laid_out) w->setLayout(BuildLayout(*n.layout, made));
}

int WidgetCount(QWidget* window) {
  return static_cast<int>(window->findChildren<QWidget*>().size()) + 1;
}

// The order detail open for change, the library's session around it.
struct Detalhe {
  std::unique_ptr<orders::bench::Ambiente> ambiente;
  TF_OrdemVendaExportacaoDetalhe* form = nullptr;
  db::TQuery* ordens = nullptr;  // the list's orders, the detail's record among them
  Node tree;                     // the view's widgets once the window is open
  QSize size;
  int widgets = 0;
} detalhe;

void Open(benchmark::State& state, bool fresh) {
  int widgets = 0;
  for (auto _ : state) {
    auto window = std::make_unique<view::FormWindow>(*detalhe.form, [](vcl::UiAction) {});
    PaintWatch watch(window->Window());
    window->Show();
    const bool painted = watch.WaitForPaint();
    state.PauseTiming();
    widgets = WidgetCount(window->Window());
    if (!painted) state.SkipWithError("the window was not painted");
    window.reset();
    if (fresh) view::ReleaseSpareWindows();
    QApplication::processEvents();
    if (painted) state.ResumeTiming();
  }
  state.counters["widgets"] = widgets;
}
void BM_OpenWindow(benchmark::State& state) { Open(state, false); }
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
void BM_OpenNewWindow(benchmark::State& state) { Open(state, true); }
BENCHMARK(BM_OpenNewWindow)->Unit(benchmark::kMillisecond);

void OpenPlain(benchmark::State& state, bool fresh, bool layouts) {
  std::unique_ptr<QWidget> window;
  int widgets = 0;
  laid_out = layouts;
  for (auto _ : state) {
    if (window == nullptr) window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(detalhe.tree.text);
    BuildChildren(detalhe.tree, window.get());
    window->resize(detalhe.size);
    PaintWatch watch(window.get());
    window->show();
    const bool painted = watch.WaitForPaint();
    state.PauseTiming();
    widgets = WidgetCount(window.get());
    if (!painted) state.SkipWithError("the window was not painted");
    if (widgets != detalhe.widgets) state.SkipWithError("not the view's count of widgets");
    window->hide();
    delete window->layout();
    qDeleteAll(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    if (fresh) window.reset();
    QApplication::processEvents();
    if (painted) state.ResumeTiming();
  }
  state.counters["widgets"] = widgets;
}
void BM_OpenWindowPlainQt(benchmark::State& state) { OpenPlain(state, false, true); }
BENCHMARK(BM_OpenWindowPlainQt)->Unit(benchmark::kMillisecond);
void BM_OpenNewWindowPlainQt(benchmark::State& state) { OpenPlain(state, true, true); }
BENCHMARK(BM_OpenNewWindowPlainQt)->Unit(benchmark::kMillisecond);
// The same widgets each at the place the view's layouts had given it.
void BM_OpenWindowPlainQtPlaced(benchmark::State& state) { OpenPlain(state, false, false); }
BENCHMARK(BM_OpenWindowPlainQtPlaced)->Unit(benchmark::kMillisecond);

// Saves a picture of `window` as NAME.png in the folder OSTRIVEL_VIEW_SHOTS
// names; nothing without it.
void Picture(QWidget* window, const char* name) {
  const char* dir = std::getenv("OSTRIVEL_VIEW_SHOTS");
  if (dir != nullptr && *dir != '\0')
    window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  detalhe.ambiente = std::make_unique<orders::bench::Ambiente>([](engine::Connection&) {});
  TF_OrdemVendaExportacao& lista = *detalhe.ambiente->lista;
  detalhe.ordens = lista.MainTable.get();
  vcl::ScriptedDriver driver;
  vcl::Application().SetDriver(&driver);
  // The list searched for the order's company and category, open or closed.
  auto ordem = detalhe.ambiente->host->Query(
      "SELECT CODIGO_EMPRESA, CATEGORIA FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 3401");
  if (ordem->Next()) {
    const engine::NlsSettings& nls = detalhe.ambiente->host->Nls();
    lista.DBLookupComboBox1->SetKeyValue(
        rtl::Variant(std::stod(engine::ValueToText(ordem->Get(0), nls))));
    (engine::ValueToText(ordem->Get(1), nls) == "C" ? lista.rbComContrato : lista.rbSemContrato)
        ->SetChecked(true);
  }
  lista.RdBtnAmbas->SetChecked(true);
  lista.B_LocalizaClick(nullptr);
  int status = 0;
  if (!lista.MainTable->Locate("ID_ORDEM_VENDA", db::Variant(3401.0))) {
    fprintf(stderr, "order 3401 is not in the list\n");
    status = 1;
  } else {
    // The benchmarks run while the detail is open for change, as a clerk has it.
    driver.ExpectForm("F_OrdemVendaExportacaoDetalhe")
        .Run([](vcl::TCustomForm& form) {
          detalhe.form = dynamic_cast<TF_OrdemVendaExportacaoDetalhe*>(&form);
          {
            view::FormWindow window(form, [](vcl::UiAction) {});
            PaintWatch watch(window.Window());
            window.Show();
            watch.WaitForPaint();
            detalhe.tree = Record(window.Window());
            detalhe.tree.text = window.Window()->windowTitle();
            detalhe.size = window.Window()->size();
            detalhe.widgets = WidgetCount(window.Window());
            Picture(window.Window(), "bench_view");
          }
          // The plain program's windows beside it, for a person to compare.
          for (bool layouts : {true, false}) {
            laid_out = layouts;
            QWidget plain(nullptr, Qt::Window);
            BuildChildren(detalhe.tree, &plain);
            plain.resize(detalhe.size);
            PaintWatch watch(&plain);
            plain.show();
            watch.WaitForPaint();
            Picture(&plain, layouts ? "bench_plain" : "bench_plain_placed");
          }
          QApplication::processEvents();
          benchmark::RunSpecifiedBenchmarks();
          if (detalhe.ordens->State() == db::dsEdit) detalhe.ordens->Cancel();
        })
        .Click("B_Sair");
    vcl::Application().Perform(lista, vcl::ui::Click("B_Altera"));
    const std::string faults = driver.Verify();
    if (!faults.empty()) {
      fprintf(stderr, "%s\n", faults.c_str());
      status = 1;
    }
  }
  vcl::Application().SetDriver(nullptr);
  detalhe.ambiente.reset();
  benchmark::Shutdown();
  return status;
}

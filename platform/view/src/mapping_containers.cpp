// Page controls, group boxes, panels, scroll boxes, plain containers,
// the fallback of other controls, and the report layer's viewer.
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
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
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

// Calls `resized` with the new size each time the watched widget's size changes.
class ResizeWatch : public QObject {
 public:
  ResizeWatch(QObject* parent, std::function<void(QSize)> resized)
      : QObject(parent), resized_(std::move(resized)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) resized_(static_cast<QResizeEvent*>(event)->size());
    return false;
  }

 private:
  std::function<void(QSize)> resized_;
};

// The room of a report viewer: it asks for the size of the page shown at
// its natural size (its window opens as large as the page, within the
// screen), once a page is shown.
class PageArea : public QScrollArea {
 public:
  explicit PageArea(QWidget* parent) : QScrollArea(parent) {}
  void SetPageSize(QSize size) {
    if (size == page_) return;
    page_ = size;
    updateGeometry();
  }
  QSize sizeHint() const override {
    if (!page_.isValid()) return QScrollArea::sizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return page_ + QSize(bar + 2 * frameWidth(), 2 * frameWidth());
  }

 private:
  QSize page_;
};

}  // namespace

// The report viewer: the page shown as a picture with the viewer's dead
// space around it, its zoom and scroll the viewer's. The viewer is as large
// as the room its widget has, so that "page width" and "whole page" fit the
// page to the window, and its scroll limits are then the bars' own: a bar
// moved (its track clicked, its thumb dragged, the wheel turned) scrolls the
// viewer to it, and the viewer's scroll position sets the bars.
QWidget* BuildReportViewer(vcl::TControl& control, BuildContext& context, QWidget* parent,
                           Binding& b) {
  auto& viewer = static_cast<report::TReportViewer&>(control);
  auto* area = new PageArea(parent);
  // The viewer takes the size of the room, told once the view's own work
  // (a sync, a layout) is over.
  auto tell_size = [&viewer, &context, area] {
    QTimer::singleShot(0, area, [&viewer, &context, area] {
      const QSize size = area->viewport()->size();
      if (viewer.Width() == size.width() && viewer.Height() == size.height()) return;
      context.post(On<report::TReportViewer>(viewer, [size](report::TReportViewer& v) {
        v.SetWidth(size.width());
        v.SetHeight(size.height());
      }));
    });
  };
  area->viewport()->installEventFilter(new ResizeWatch(area, [tell_size](QSize) { tell_size(); }));
  area->setBackgroundRole(QPalette::Dark);
  area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* page = new QLabel;
  page->setObjectName("page");
  page->setAlignment(Qt::AlignCenter);
  area->setWidget(page);
  area->setWidgetResizable(false);
  QScrollBar* down = area->verticalScrollBar();
  QScrollBar* across = area->horizontalScrollBar();
  for (QScrollBar* bar : {down, across}) {
    QObject::connect(bar, &QScrollBar::valueChanged, area, [&viewer, &context, down, across] {
      const int left = across->value(), top = down->value();
      if (left == viewer.ScrollLeft() && top == viewer.ScrollTop()) return;
      context.post(On<report::TReportViewer>(
          viewer, [left, top](report::TReportViewer& v) { v.ScrollTo(left, top); }));
    });
  }
  auto shown = std::make_shared<std::pair<int, int>>(-1, -1);  // page, zoom shown
  b.sync = [&viewer, area, page, shown, tell_size, down, across] {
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
      const int dead = viewer.DeadSpace();
      page->resize(pixmap.size() + QSize(2 * dead, 2 * dead));
      // The page at its natural size, with the viewer's margin around it.
      area->SetPageSize(QSize(pixmap.width() * 100 / std::max(1, zoom) + 2 * dead,
                              pixmap.height() * 100 / std::max(1, zoom) + 2 * dead));
      *shown = {viewer.AbsolutePageNo(), zoom};
    }
    // A thumb held by the mouse stays where the mouse has it.
    if (!down->isSliderDown()) down->setValue(viewer.ScrollTop());
    if (!across->isSliderDown()) across->setValue(viewer.ScrollLeft());
    const QSize room = area->viewport()->size();
    if (viewer.Width() != room.width() || viewer.Height() != room.height()) tell_size();
  };
  return area;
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
  // The tab control is as tall as the sheet on show (not as its tallest
  // sheet): a grid on a short sheet then stands in the window's view with
  // its own scrollbars, while a long sheet makes the form scroll.
  auto fit = [tabs](int current) {
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      const QSizePolicy::Policy vertical =
          i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
      if (page->sizePolicy().verticalPolicy() != vertical)
        page->setSizePolicy(page->sizePolicy().horizontalPolicy(), vertical);
    }
    tabs->updateGeometry();
  };
  fit(tabs->currentIndex());
  // The sheet shown makes its controls.
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [&context, fit](int index) {
    fit(index);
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

}  // namespace view::detail

// Buttons, check boxes, radio buttons, speed and tool buttons, labels,
// bevels and the data navigator.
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

// A button widget whose click is the control's user click.
template <class W>
W* Clicking(W* button, vcl::TControl& control, BuildContext& context, Binding& b) {
  // The signal handler posts the click instead of running it, so UserClick happens in the
  // dispatch. Qt emits clicked for a person's press but not for setChecked, so the syncs below can
  // set a button's state without posting an action. The lambda holds the control by reference, so
  // the control must outlive the button.
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [&control, &context] { context.post(ClickOf(control)); });
  b.SetFocusOnClick(true);
  return button;
}

// Speed and tool buttons: the caption, else the hint, on a flat button.
QToolButton* NewToolButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                           Binding& b) {
  auto* button = Clicking(new QToolButton(parent), control, context, b);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Neither a click nor Tab moves Qt's keyboard focus onto these buttons, so it stays with the
  // widget that had it.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// The caption, else the hint; never the component's name, which is no
// text for people.
QString ToolCaption(const vcl::TControl& control) {
  // With both texts empty the result is empty; BuildSpeedButton then shows the search picture if
  // there is no glyph either.
  return Q(control.Caption().empty() ? control.Hint() : control.Caption());
}

// A magnifying glass in the palette's text colour: the picture of a search
// button (made once).
QIcon SearchIcon() {
  // Drawn at the first call, not at program start, because a QPixmap and the palette need a
  // running QApplication.
  static const QIcon icon = [] {
    const int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 2));
    // The lens has its centre at (6, 6) and radius 4; with the 2-wide pen its rim reaches about
    // 9.5 on the diagonal. The handle starts at (10, 10) with a round cap of radius 1.5, so the
    // two join, and it ends near 15.5, inside the 16 pixels.
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.setPen(
        QPen(QApplication::palette().color(QPalette::WindowText), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
  }();
  return icon;
}

// A speed button's glyph as an icon: the colour of its bottom-left pixel
// is transparent, as on the class library's buttons.
QIcon GlyphIcon(const vcl::TGraphic& glyph) {
  // An empty glyph gives a null icon, which also clears an earlier picture from the button. Past
  // this point there is a bottom row to read.
  if (glyph.Empty()) return {};
  QImage image(glyph.Pixels().data(), glyph.Width(), glyph.Height(), glyph.Width() * 4,
               QImage::Format_RGBA8888);
  // The constructor above only wraps the glyph's buffer; the copy gives the image pixels of its
  // own, which the loop may change without touching the control's picture.
  image = image.copy();
  // Read before the loop, which overwrites this very pixel. In a 16 by 16 glyph it is (0, 15). The
  // comparison includes alpha, so a pixel of the same colour but another opacity stays.
  const QRgb clear = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == clear) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

QWidget* BuildNavigator(vcl::TControl& control, BuildContext& context, QWidget* parent,
                        Binding& b) {
  // The cast relies on the mapping table: this builder runs only for a control that its row has
  // matched as a TDBNavigator. The other builders here rely on their rows in the same way.
  auto& nav = static_cast<vcl::TDBNavigator&>(control);
  auto* bar = new QWidget(parent);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  // Indexed by the value of TNavigateBtn, so the order must follow that enum, and nbRefresh, the
  // last one used, must stay within these ten texts.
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
    // The button's name is the item that UserPick receives, after PickOf has checked that the
    // control can be used. The loop's value is captured by copy, so each button keeps its own.
    QObject::connect(button, &QToolButton::clicked, bar, [&nav, &context, which] {
      context.post(PickOf(nav, vcl::NavigateBtnName(which)));
    });
    buttons.emplace_back(which, button);
  }
  // Takes up the spare width, so the buttons stay packed to the left when some are hidden.
  layout->addStretch();
  b.SetFocusOnClick(true);
  // The closure owns its copy of the list; the buttons in it are children of the bar and live as
  // long as it does.
  b.sync = [&nav, buttons] {
    for (auto& [which, button] : buttons) {
      button->setVisible(nav.VisibleButtons().Contains(which));
      button->setEnabled(nav.ButtonEnabled(which));
    }
  };
  return bar;
}

QWidget* BuildCheckBox(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& check = static_cast<vcl::TCheckBox&>(control);
  auto* box = Clicking(new QCheckBox(parent), control, context, b);
  // With three states Qt moves a clicked box on by itself, for example from unchecked to partly
  // checked, before the posted click has run. The next sync puts it back to the control's State,
  // which decides.
  box->setTristate(true);
  // The closure captures the control and the widget, not b: BuildControl moves sync into a new
  // binding and drops this one.
  b.sync = [&check, box] {
    box->setText(Q(check.Caption()));  // its mnemonic underlined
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
  // Otherwise Qt would uncheck sibling buttons by itself and refuse to uncheck the chosen one, so
  // setChecked(false) in the sync would have no effect. Which button is on comes from the control
  // alone.
  button->setAutoExclusive(false);
  b.sync = [&radio, button] {
    button->setText(Q(radio.Caption()));  // its mnemonic underlined
    button->setChecked(radio.Checked());
  };
  return button;
}

QWidget* BuildButton(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& model = static_cast<vcl::TButton&>(control);
  auto* button = Clicking(new QPushButton(parent), control, context, b);
  // In a dialog Qt makes push buttons auto-default, and the default mark then follows the focus.
  // Switched off, the mark depends on the control's Default, set in the sync.
  button->setAutoDefault(false);
  b.sync = [&model, button] {
    button->setText(Q(model.Caption()));
    button->setDefault(model.Default());
  };
  return button;
}

QWidget* BuildSpeedButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& speed = static_cast<vcl::TSpeedButton&>(control);
  QToolButton* button = NewToolButton(control, context, parent, b);
  // Both memories are shared pointers because sync is a copyable function: its copies share one
  // state, and a non-mutable lambda can still change what they point to.
  auto glyph = std::make_shared<std::vector<std::uint8_t>>();  // the pixels on show
  auto search = std::make_shared<bool>(false);                 // the search picture on show
  b.sync = [&speed, button, glyph, search] {
    // With a glyph, the caption beside it (none: the glyph alone, the hint
    // on its tip); without one, the caption, or the hint; with neither, or
    // beside a field with no caption, the picture of a search (the hint on
    // its tip).
    const vcl::TBitmap& picture = speed.Glyph();
    // For example, a button with only the hint "Find" shows that word when Beside() is null, but
    // the search picture when it stands beside a field.
    const bool searches = picture.Empty() && speed.Caption().empty() &&
                          (speed.Beside() != nullptr || speed.Hint().empty());
    // Rebuilding an icon walks through the whole glyph, so it is done only when the pixels or the
    // choice of picture differ from those on show. Both memories start out as no picture, which
    // matches a new button.
    if (picture.Pixels() != *glyph || searches != *search) {
      *glyph = picture.Pixels();
      *search = searches;
      button->setIcon(searches ? SearchIcon() : GlyphIcon(picture));
    }
    // The order of the cases matters: a search button has an empty glyph too, and would get the
    // text style if that were tested first.
    const Qt::ToolButtonStyle style = searches                  ? Qt::ToolButtonIconOnly
                                      : picture.Empty()         ? Qt::ToolButtonTextOnly
                                      : speed.Caption().empty() ? Qt::ToolButtonIconOnly
                                                                : Qt::ToolButtonTextBesideIcon;
    if (button->toolButtonStyle() != style) button->setToolButtonStyle(style);
    // A flat button keeps its frame while it shows a text: without one it
    // would read as a label.
    const bool flat = speed.Flat() && style == Qt::ToolButtonIconOnly;
    if (button->autoRaise() != flat) button->setAutoRaise(flat);
    button->setText(ToolCaption(speed));
    // Must come before setChecked, which Qt ignores on a button that is not checkable. With
    // GroupIndex 0 the button therefore never shows as down.
    button->setCheckable(speed.GroupIndex() != 0);
    button->setChecked(speed.Down());
  };
  return button;
}

QWidget* BuildToolButton(vcl::TControl& control, BuildContext& context, QWidget* parent,
                         Binding& b) {
  auto& tool = static_cast<vcl::TToolButton&>(control);
  // The style is read once, while building: a separator or divider becomes a plain line with no
  // click, and a later change of Style does not turn it into a button.
  if (tool.Style() == vcl::TToolButtonStyle::tbsSeparator ||
      tool.Style() == vcl::TToolButtonStyle::tbsDivider) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Nothing of its own to refresh; visibility, enabled state and hint are handled by
    // Binding::Sync before it calls this.
    b.sync = [] {};
    return line;
  }
  QToolButton* button = NewToolButton(control, context, parent, b);
  b.sync = [&tool, button] {
    // Flat when it shows a picture alone; a text keeps its frame.
    const bool flat = button->toolButtonStyle() == Qt::ToolButtonIconOnly;
    if (button->autoRaise() != flat) button->setAutoRaise(flat);
    button->setText(ToolCaption(tool));
    // Only a check-style button can stay down, and this has to be set before the next line for
    // Down to show.
    button->setCheckable(tool.Style() == vcl::TToolButtonStyle::tbsCheck);
    button->setChecked(tool.Down());
  };
  return button;
}

QWidget* BuildLabel(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& model = static_cast<vcl::TLabel&>(control);
  auto* label = new QLabel(parent);
  // Qt's default guesses the format, so a caption that looks like markup would be rendered as rich
  // text instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  // A QLabel has no clicked signal to connect, so the click is left to the binding through this
  // flag.
  b.SetClickOnRelease(true);
  b.sync = [&model, label] {
    // A QLabel without a buddy would show the ampersand itself, so "&Name" becomes "Name" and "A
    // && B" becomes "A & B".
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
  // A spacer draws nothing but still has a widget; left and right lines stand upright, and the
  // remaining shapes all become a horizontal line. The shape is read once, at building.
  frame->setFrameShape(bevel.Shape() == vcl::TBevelShape::bsSpacer ? QFrame::NoFrame
                       : vertical                                  ? QFrame::VLine
                                                                   : QFrame::HLine);
  frame->setFrameShadow(QFrame::Sunken);
  b.sync = [] {};
  return frame;
}

}  // namespace view::detail

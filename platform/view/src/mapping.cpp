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

namespace {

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

// FormWindow: the widgets of one form. Build walks the control tree once and
// makes a widget per control through the mapping table (mapping.cpp), laid
// out by the layout rule (layout.cpp); Sync walks the bindings and copies
// the model's state into them. A container's children are made only when
// the container comes into view (shown, scrolled to, its tab picked), when
// the focus moves into it, or when its widget is asked for by name: until
// then it holds about their height, so that a large form opens as fast as
// what fits on the screen. What a person does arrives in the event
// filter (keys, mouse presses that move the focus, the window's close
// button) or in the widgets' signals (mapping_*.cpp) and leaves as a UiAction
// through the sink; nothing here changes the model.
#include <QAbstractItemView>
#include <QApplication>
#include <QBasicTimer>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#if QT_CONFIG(xcb) && defined(OST_HAVE_XCB)
#include <xcb/xcb.h>
#endif

#include "vcl/comctrls.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "view/view.h"
#include "view_detail.h"

namespace view {

namespace detail {

// The virtual key of a Qt key, or 0 for keys the form layer has no code for.
vcl::Word VirtualKey(int qt_key) {
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
    return static_cast<vcl::Word>('A' + qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
    return static_cast<vcl::Word>('0' + qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) {
    return static_cast<vcl::Word>(vcl::VK_F1 + qt_key - Qt::Key_F1);
  }
  switch (qt_key) {
    case Qt::Key_Backspace:
      return vcl::VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vcl::VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vcl::VK_RETURN;
    case Qt::Key_Escape:
      return vcl::VK_ESCAPE;
    case Qt::Key_Space:
      return vcl::VK_SPACE;
    case Qt::Key_PageUp:
      return vcl::VK_PRIOR;
    case Qt::Key_PageDown:
      return vcl::VK_NEXT;
    case Qt::Key_End:
      return vcl::VK_END;
    case Qt::Key_Home:
      return vcl::VK_HOME;
    case Qt::Key_Left:
      return vcl::VK_LEFT;
    case Qt::Key_Up:
      return vcl::VK_UP;
    case Qt::Key_Right:
      return vcl::VK_RIGHT;
    case Qt::Key_Down:
      return vcl::VK_DOWN;
    case Qt::Key_Insert:
      return vcl::VK_INSERT;
    case Qt::Key_Delete:
      return vcl::VK_DELETE;
    default:
      return 0;
  }
}

std::optional<vcl::UiAction> KeyAction(const QKeyEvent& event) {
  Qt::KeyboardModifiers mods = event.modifiers();
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  vcl::Word key = VirtualKey(event.key());
  // A printable character typed without Ctrl or Alt is typing.
  const QString text = event.text();
  if (!ctrl && !alt && !text.isEmpty() && text.at(0).isPrint()) {
    return vcl::ui::Type(text.toStdString());
  }
  if (key == 0) return std::nullopt;
  vcl::TShiftState shift = vcl::TShiftState::None;
  if (mods & Qt::ShiftModifier || event.key() == Qt::Key_Backtab)
    shift = shift | vcl::TShiftState::Shift;
  if (ctrl) shift = shift | vcl::TShiftState::Ctrl;
  if (alt) shift = shift | vcl::TShiftState::Alt;
  return vcl::ui::Key(vcl::ShortCutToText(vcl::ShortCut(key, shift)));
}

namespace {

// Whether `caption` marks `letter` (upper case) as its mnemonic: "&G" in
// "&Grava" ("&&" is a literal '&').
bool MarksLetter(const std::string& caption, char letter) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const char c = caption[i + 1];
    return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == letter;
  }
  return false;
}

// The first control on show and enabled under `control`, in child order,
// whose caption marks `letter`.
vcl::TControl* MnemonicOf(vcl::TControl& control, char letter) {
  auto* win = dynamic_cast<vcl::TWinControl*>(&control);
  for (int i = 0; win != nullptr && i < win->ControlCount(); ++i) {
    vcl::TControl* child = win->Controls(i);
    if (!child->Showing() || !child->Enabled()) continue;
    if (MarksLetter(child->Caption(), letter)) return child;
    if (vcl::TControl* found = MnemonicOf(*child, letter)) return found;
  }
  return nullptr;
}

// Whether a pop-up menu of the focused control (or of a parent) or the
// form's menu has `shortcut`: the form's shortcuts come before mnemonics.
bool IsFormShortCut(vcl::TCustomForm& form, vcl::TShortCut shortcut) {
  vcl::TControl* from = form.ActiveControl() != nullptr
                            ? static_cast<vcl::TControl*>(form.ActiveControl())
                            : static_cast<vcl::TControl*>(&form);
  for (vcl::TControl* c = from; c != nullptr; c = c->Parent()) {
    if (c->PopupMenu() != nullptr && c->PopupMenu()->Items().FindShortCut(shortcut) != nullptr)
      return true;
  }
  return form.Menu() != nullptr && form.Menu()->Items().FindShortCut(shortcut) != nullptr;
}

}  // namespace

bool PressMnemonic(vcl::TCustomForm& form, char letter) {
  if (IsFormShortCut(form, vcl::ShortCut(static_cast<vcl::Word>(letter), vcl::TShiftState::Alt)))
    return false;
  vcl::TControl* target = MnemonicOf(form, letter);
  if (target == nullptr) return false;
  // A label focuses the field it names; a group box its first field.
  auto focus = [](vcl::TWinControl* field) {
    if (field != nullptr && field->CanFocus()) field->SetFocus();
  };
  if (auto* label = dynamic_cast<vcl::TLabel*>(target)) {
    focus(label->FocusControl());
  } else if (auto* group = dynamic_cast<vcl::TGroupBox*>(target)) {
    focus(group->FindNextControl(nullptr, true, true, false));
  } else {
    // A button is pressed; a check box or radio button takes the focus and
    // the click, as a person's click.
    if (auto* button = dynamic_cast<vcl::TButtonControl*>(target);
        button != nullptr && dynamic_cast<vcl::TButton*>(target) == nullptr)
      focus(button);
    try {
      target->UserClick();
    } catch (const vcl::EUiError&) {
      vcl::Application().Beep();
    }
  }
  return true;
}

}  // namespace detail

namespace {

// The form layer's button for a Qt one.
vcl::TMouseButton MouseButtonOf(Qt::MouseButton button) {
  return button == Qt::RightButton    ? vcl::TMouseButton::mbRight
         : button == Qt::MiddleButton ? vcl::TMouseButton::mbMiddle
                                      : vcl::TMouseButton::mbLeft;
}

// Intercepts what a person does before the widgets act on it themselves.
class InputFilter : public QObject {
 public:
  explicit InputFilter(FormWindow::Impl& impl) : impl_(impl) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FormWindow::Impl& impl_;
};

}  // namespace

namespace {
QMargins FrameOf(const QWidget& window);
QRect OnScreen(const QWidget& window, QRect inner);

// Whether a window manager runs on the X server: the root window names its
// check window (_NET_SUPPORTING_WM_CHECK), which names itself (a name left
// behind by one that ended names a window gone). None on a platform other
// than X's.
bool ManagerRuns();

// What the X server has of a window now, past the requests on their way.
struct ServerWindow {
  bool framed = false;  // a window manager has taken it into a frame of its own
  QRect geometry;       // its place on the screen and its size
};
// None for a window not made yet, or on a platform other than X's.
std::optional<ServerWindow> ServerWindowOf(const QWidget& window);
}  // namespace

struct FormWindow::Impl {
  vcl::ComponentRef<vcl::TCustomForm> form;
  ActionSink sink;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<InputFilter> filter;
  std::vector<std::unique_ptr<detail::Binding>> bindings;
  std::vector<const void*> shape;  // the control tree the window was built from
  bool syncing = false;
  // What the widgets' signal handlers post through; lives as long as they do.
  detail::BuildContext context;
  QWidget* content = nullptr;  // the form's controls, inside the window's scroll area
  QScrollArea* scroll = nullptr;
  QMenuBar* menu_bar = nullptr;
  std::vector<QWidget*> bars;  // the form's bars, outside the scroll area
  std::unordered_map<const QObject*, detail::Binding*> by_widget;
  // Containers whose children wait to come into view, and what their hosts
  // held before they took the waiting children's place.
  struct Waiting {
    vcl::ComponentRef<vcl::TWinControl> container;
    QPointer<QWidget> host;
    QSize minimum;
  };
  std::vector<Waiting> waiting;
  bool building = false;  // widgets being made: what is in view is looked at after
  // The view's clock for the form's timers: a tick fires the timer in the
  // dispatch, one tick at a time.
  struct Clock {
    vcl::ComponentRef<vcl::TTimer> timer;
    std::unique_ptr<QTimer> qt;
    std::shared_ptr<bool> pending = std::make_shared<bool>(false);
  };
  std::vector<Clock> clocks;
  void SyncClocks();
  // Gives the keyboard focus to the widget of the form's active control.
  void SyncFocus();
  // Scrolls the widget the focus moved to into view.
  void ScrollToFocus();
  QPointer<QWidget> scroll_to;

  void Post(vcl::UiAction action) {
    if (!syncing && sink) sink(std::move(action));
  }
  void Build();
  // Makes the children of the waiting container held by `host`.
  void Fill(QWidget* host);
  // Makes the children of the containers from the form down to `control`;
  // whether any were made.
  bool FillPath(const vcl::TControl& control);
  // Makes the children of the containers in view, and of those that come
  // into view as they do, until none is left in view.
  void FillInView();
  // What is on screen may have changed (a scroll, a tab picked).
  void Moved();
  // The size the window's content asks for (its form's bars and menu, a
  // vertical scroll bar's room, the form's own size when larger), before
  // the screen bounds it.
  QSize Wanted() const;
  // What the content asked for when the window last took its size: a
  // window on show grows as far as its content asks for more since (a
  // container filled, a grid's columns fitted to rows that came), within
  // the screen; it never shrinks on its own.
  QSize asked;
  bool grow_pending = false;
  void GrowLater();
  void Grow();
  // The place and size the window opened or grew at, held until the window
  // manager has answered for them: it may answer a request with the place
  // and size the window had before (its own placing of the window, crossing
  // the request), which would undo it, and a request made from those would
  // keep them. A window manager busy elsewhere answers late; one that never
  // does leaves the hold after a few seconds. Without a window manager the
  // X server answers each request in turn, and a moment's hold does.
  QRect held;
  int hold_looks = 0;
  bool hold_managed = false;  // a window manager runs on the window's screen
  // Looks since the X server had the window framed at the geometry held
  // (0 before): once the window still has it a few looks on (the window
  // manager's answers sent before the server's reply taken in since, by
  // the thread that reads them too), the hold ends.
  int hold_answered = 0;
  // The timer of those looks, the window's own: a single-shot timer of Qt's
  // would free its call after the window, maybe once this module is gone.
  std::unique_ptr<QTimer> hold_timer;
  void Hold(QRect geometry);
  void HoldLater();
  // Gives the window `geometry` (its place too, when that differs).
  void Place(QRect geometry);
  detail::Binding* BindingOf(const vcl::TControl* control) const;
  std::vector<const void*> CurrentShape() const;
  detail::Binding* BindingOfWidget(QObject* object) const;
};

namespace {

void CollectShape(const vcl::TControl& control, std::vector<const void*>& out) {
  out.push_back(&control);
  if (const auto* win = dynamic_cast<const vcl::TWinControl*>(&control)) {
    out.push_back(reinterpret_cast<const void*>(static_cast<std::intptr_t>(win->ControlCount())));
    for (int i = 0; i < win->ControlCount(); ++i) CollectShape(*win->Controls(i), out);
  }
}

bool InputFilter::eventFilter(QObject* watched, QEvent* event) {
  // Every event of the application passes here: the kinds this filter
  // leaves alone go on before the widget's window is looked for.
  switch (event->type()) {
    case QEvent::LayoutRequest:
      // The content's layout is redone: what it asks for may have grown (a
      // sheet filled, a grid's columns fitted to rows read on show).
      if (watched == impl_.content) impl_.GrowLater();
      return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ContextMenu:
    case QEvent::Close:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != impl_.window.get()) return false;
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Keys with Ctrl or Alt belong to the form's shortcuts, not to Qt's.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) event->accept();
      return false;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // A key is the form's at the widget it is sent to (the focus widget);
      // on its way up to the parents it is left alone.
      QWidget* focus = impl_.window->focusWidget();
      if (widget != (focus != nullptr ? focus : impl_.window.get())) return false;
      if (detail::Binding* binding = impl_.BindingOfWidget(watched);
          binding != nullptr && binding->own_keys && binding->own_keys(watched, *key)) {
        return false;
      }
      // Alt with a letter or digit presses the control whose caption marks
      // it, unless a shortcut of the form takes the key.
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
      const vcl::Word letter = detail::VirtualKey(key->key());
      if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && letter != 0 &&
          ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9'))) {
        const vcl::TShiftState shift = mods & Qt::ShiftModifier
                                           ? vcl::TShiftState::Alt | vcl::TShiftState::Shift
                                           : vcl::TShiftState::Alt;
        impl_.Post(vcl::ui::Run([letter, shift](vcl::TCustomForm& form) {
          if (!detail::PressMnemonic(form, static_cast<char>(letter))) form.PressKey(letter, shift);
        }));
        return true;
      }
      if (std::optional<vcl::UiAction> action = detail::KeyAction(*key)) {
        impl_.Post(std::move(*action));
      }
      return true;
    }
    case QEvent::KeyRelease: {
      QWidget* focus = impl_.window->focusWidget();
      if (widget != (focus != nullptr ? focus : impl_.window.get())) return false;
      detail::Binding* binding = impl_.BindingOfWidget(watched);
      return binding == nullptr || !binding->own_keys ||
             !binding->own_keys(watched, *static_cast<QKeyEvent*>(event));
    }
    case QEvent::Enter:
    case QEvent::Leave: {
      // The pointer over a control's own widget and off it.
      if (detail::Binding* binding = impl_.BindingOfWidget(watched);
          binding != nullptr && binding->Widget() == watched && binding->Control() != nullptr) {
        vcl::ComponentRef<vcl::TControl> ref(binding->Control());
        const bool enter = event->type() == QEvent::Enter;
        impl_.Post(vcl::ui::Run([ref, enter](vcl::TCustomForm&) {
          vcl::TControl* target = ref.Get();
          if (target == nullptr || !target->Showing()) return;
          if (enter) {
            target->MouseEnter();
          } else {
            target->MouseLeave();
          }
        }));
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      // The button goes up on the control; over a label, that is its click.
      auto* mouse = static_cast<QMouseEvent*>(event);
      detail::Binding* binding = impl_.BindingOfWidget(watched);
      if (binding == nullptr || binding->Widget() != watched || binding->Control() == nullptr)
        return false;
      vcl::ComponentRef<vcl::TControl> ref(binding->Control());
      const vcl::TMouseButton button = MouseButtonOf(mouse->button());
      const QPoint at = mouse->position().toPoint();
      const bool click = binding->ClickOnRelease() && mouse->button() == Qt::LeftButton &&
                         binding->Widget()->rect().contains(at);
      impl_.Post(vcl::ui::Run([ref, button, at, click](vcl::TCustomForm&) {
        vcl::TControl* target = ref.Get();
        if (target == nullptr || !target->Showing() || !target->Enabled()) return;
        target->MouseUp(button, vcl::TShiftState::None, at.x(), at.y());
        if (click && ref.Get() != nullptr) {
          try {
            target->UserClick();
          } catch (const vcl::EUiError&) {
            vcl::Application().Beep();
          }
        }
      }));
      return false;
    }
    case QEvent::MouseButtonPress: {
      // A press on a control that takes the focus moves the model's focus
      // there; the widget's own signal (a click, a pick) follows.
      detail::Binding* binding = impl_.BindingOfWidget(watched);
      if (binding != nullptr && binding->Widget() == watched && binding->Control() != nullptr) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        vcl::ComponentRef<vcl::TControl> ref(binding->Control());
        const vcl::TMouseButton button = MouseButtonOf(mouse->button());
        const QPoint at = mouse->position().toPoint();
        impl_.Post(vcl::ui::Run([ref, button, at](vcl::TCustomForm&) {
          vcl::TControl* target = ref.Get();
          if (target != nullptr && target->Showing() && target->Enabled())
            target->MouseDown(button, vcl::TShiftState::None, at.x(), at.y());
        }));
      }
      if (binding != nullptr) {
        auto* win = dynamic_cast<vcl::TWinControl*>(binding->Control());
        vcl::TCustomForm* form = impl_.form.Get();
        // A field out of the tab order (a read-only one, say) takes the
        // focus on a click all the same, as on any desktop.
        const bool takes_click =
            win != nullptr && (win->TabStop() || (binding->FocusWidget()->focusPolicy() &
                                                  Qt::ClickFocus) == Qt::ClickFocus);
        if (win != nullptr && form != nullptr && win != form && !binding->FocusOnClick() &&
            takes_click && form->ActiveControl() != win && win->CanFocus()) {
          vcl::ComponentRef<vcl::TWinControl> ref(win);
          impl_.Post(vcl::ui::Run([ref](vcl::TCustomForm&) {
            vcl::TWinControl* target = ref.Get();
            if (target != nullptr && target->CanFocus()) target->SetFocus();
          }));
        }
      }
      return false;
    }
    case QEvent::ContextMenu: {
      // The pop-up menu of the control (or of its nearest parent that has
      // one) opens inside the dispatch: OnPopup first, then the chosen item.
      detail::Binding* binding = impl_.BindingOfWidget(watched);
      vcl::TControl* control = binding != nullptr ? binding->Control() : nullptr;
      while (control != nullptr && control->PopupMenu() == nullptr) control = control->Parent();
      if (control == nullptr) return false;
      vcl::ComponentRef<vcl::TPopupMenu> menu(control->PopupMenu());
      impl_.Post(vcl::ui::Run([menu](vcl::TCustomForm&) {
        vcl::TPopupMenu* popup = menu.Get();
        if (popup == nullptr || !popup->AutoPopup()) return;
        const QPoint at = QCursor::pos();
        popup->Popup(at.x(), at.y());
        vcl::ComponentRef<vcl::TMenuItem> item(detail::ExecPopup(*popup));
        if (vcl::TMenuItem* chosen = item.Get(); chosen != nullptr && chosen->Enabled())
          chosen->Click();
      }));
      return true;
    }
    case QEvent::Close:
      if (watched == impl_.window.get()) {
        event->ignore();
        impl_.Post(vcl::ui::CloseWindow());
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

detail::Binding* FormWindow::Impl::BindingOfWidget(QObject* object) const {
  for (QObject* o = object; o != nullptr; o = o->parent()) {
    if (auto it = by_widget.find(o); it != by_widget.end()) return it->second;
  }
  return nullptr;
}

std::vector<const void*> FormWindow::Impl::CurrentShape() const {
  std::vector<const void*> out;
  if (vcl::TCustomForm* f = form.Get()) {
    CollectShape(*f, out);
    out.push_back(f->Menu());
    for (int i = 0; i < f->ComponentCount(); ++i) {
      if (auto* timer = dynamic_cast<vcl::TTimer*>(f->Components(i))) out.push_back(timer);
    }
  }
  return out;
}

void FormWindow::Impl::Build() {
  vcl::TCustomForm* f = form.Get();
  building = true;
  bindings.clear();
  by_widget.clear();
  waiting.clear();
  // The window stays (its size, modality, place); what it holds is made anew.
  delete menu_bar;
  delete scroll;
  menu_bar = nullptr;
  delete window->layout();
  auto* outer = new QVBoxLayout(window.get());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  context =
      detail::BuildContext{[this](vcl::UiAction action) { Post(std::move(action)); },
                           [this](std::unique_ptr<detail::Binding> binding) {
                             by_widget[binding->Widget()] = binding.get();
                             bindings.push_back(std::move(binding));
                           },
                           [this](vcl::TWinControl& container, QWidget* host) {
                             // The form's own children are laid out at once: the window's size
                             // is asked from them.
                             if (&container == form.Get()) return false;
                             waiting.push_back({&container, host, host->minimumSize()});
                             // (A tab sheet holds no height: one not on show takes none, and
                             // the one on show is filled at once.)
                             if (dynamic_cast<vcl::TTabSheet*>(&container) == nullptr)
                               host->setMinimumHeight(std::max(host->minimumHeight(),
                                                               detail::EstimatedHeight(container)));
                             // Some width too: a container at the side of one that takes all
                             // the room (a panel of buttons beside a grid) would be none wide,
                             // never in view, and so never made.
                             host->setMinimumWidth(std::max(host->minimumWidth(), 1));
                             return true;
                           },
                           [this] { Moved(); },
                           {}};
  if (vcl::TMainMenu* menu = f->Menu()) {
    menu_bar = detail::BuildMenuBar(*menu, context, window.get());
    outer->setMenuBar(menu_bar);
  }
  // The form's bars stay in place; the rest of its controls scroll when
  // they do not fit on the screen.
  for (QWidget* bar : bars) delete bar;
  bars.clear();
  const std::vector<vcl::TControl*> tops = detail::FixedBars(*f, vcl::TAlign::alTop);
  const std::vector<vcl::TControl*> bottoms = detail::FixedBars(*f, vcl::TAlign::alBottom);
  context.outside.assign(tops.begin(), tops.end());
  context.outside.insert(context.outside.end(), bottoms.begin(), bottoms.end());
  for (vcl::TControl* bar : tops) {
    bars.push_back(detail::BuildControl(*bar, context, window.get()));
    outer->addWidget(bars.back());
  }
  scroll = new QScrollArea(window.get());
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  content = detail::BuildContainer(*f, context, nullptr);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it) {
    bars.push_back(detail::BuildControl(**it, context, window.get()));
    outer->addWidget(bars.back());
  }
  for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()}) {
    QObject::connect(bar, &QScrollBar::valueChanged, scroll, [this] { Moved(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, scroll, [this] { Moved(); });
  }
  clocks.clear();
  for (int i = 0; i < f->ComponentCount(); ++i) {
    auto* timer = dynamic_cast<vcl::TTimer*>(f->Components(i));
    if (timer == nullptr) continue;
    Clock clock{timer, std::make_unique<QTimer>(), std::make_shared<bool>(false)};
    vcl::ComponentRef<vcl::TTimer> ref(timer);
    std::shared_ptr<bool> pending = clock.pending;
    QObject::connect(clock.qt.get(), &QTimer::timeout, window.get(), [this, ref, pending] {
      if (*pending) return;
      *pending = true;
      Post(vcl::ui::Run([ref, pending](vcl::TCustomForm&) {
        *pending = false;
        if (vcl::TTimer* t = ref.Get()) t->Fire();
      }));
    });
    clocks.push_back(std::move(clock));
  }
  shape = CurrentShape();
  building = false;
}

namespace {

// The window's own property that leads back to its FormWindow.
const char* const kWindowProperty = "ostrivel_form_window";

// Whether some of `widget` lies inside every one of its parents up to its
// window: whether it is on screen, but for other windows over it.
bool InView(const QWidget& widget) {
  if (!widget.isVisible()) return false;
  QRect rect = widget.rect();
  QPoint offset;
  for (const QWidget* w = &widget; !w->isWindow() && w->parentWidget() != nullptr;
       w = w->parentWidget()) {
    offset -= w->pos();
    rect &= QRect(offset, w->parentWidget()->size());
    if (rect.isEmpty()) return false;
  }
  return true;
}

// Lets the layouts asked to redo themselves do it now, so that the
// widgets' places are those the person will see (a layout redone may ask
// its parent's to follow: a few passes).
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

void FormWindow::Impl::Fill(QWidget* held_by) {
  auto it = std::find_if(waiting.begin(), waiting.end(),
                         [held_by](const Waiting& w) { return w.host == held_by; });
  if (it == waiting.end()) return;
  Waiting entry = std::move(*it);
  waiting.erase(it);
  vcl::TWinControl* container = entry.container.Get();
  if (container == nullptr || entry.host == nullptr) return;
  const bool was_building = building, was_syncing = syncing;
  building = true;
  syncing = true;  // the new widgets take the model's state: no actions from them
  QWidget* host = entry.host;
  // A widget shown in a widget on show lays out its window anew: the host
  // is hidden while its children are made and shown, so that happens once.
  const bool shown = host->isVisible();
  if (shown) host->hide();
  host->setMinimumSize(entry.minimum);
  const std::size_t first = bindings.size();
  detail::FillChildren(*container, context, host);
  // The widgets of controls show as their controls say (Sync), the
  // layout's own at once.
  for (QObject* child : host->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow() && !by_widget.count(widget) &&
        !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
      widget->show();
  }
  for (std::size_t i = first; i < bindings.size(); ++i) {
    if (bindings[i]->Control() != nullptr) bindings[i]->Sync();
  }
  if (shown) host->show();
  syncing = was_syncing;
  building = was_building;
  GrowLater();
}

// How far apart a window's held place and size are looked at again, and
// how many times at most: without a window manager, and with one (whose
// answer ends the hold sooner).
constexpr int kHoldLookMs = 50;
constexpr int kHoldLooks = 12;
constexpr int kHoldLooksManaged = 80;
constexpr int kHoldAnsweredLooks = 3;

void FormWindow::Impl::GrowLater() {
  if (grow_pending || !window->isVisible()) return;
  grow_pending = true;
  // Once the layouts took in what changed.
  QTimer::singleShot(0, filter.get(), [this] {
    grow_pending = false;
    Grow();
  });
}

namespace {

// Whether `window` is on show at a size of its own (not maximised, full
// screen or minimised).
bool SizedOnShow(const QWidget& window) {
  return window.isVisible() &&
         !(window.windowState() &
           (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

}  // namespace

void FormWindow::Impl::Grow() {
  if (content == nullptr || asked.isEmpty() || !SizedOnShow(*window)) return;
  Settle();
  const QSize need = Wanted();
  // While a place is held, the window's own may be the window manager's
  // answer with one it had before: the one held is what it grows from.
  const QRect from = hold_looks > 0 ? held : window->geometry();
  QSize size = from.size();
  if (need.width() > asked.width()) size.setWidth(std::max(size.width(), need.width()));
  if (need.height() > asked.height()) size.setHeight(std::max(size.height(), need.height()));
  asked = asked.expandedTo(need);
  // Within the screen, its frame moved back inside it if need be.
  const QRect grown = OnScreen(*window, QRect(from.topLeft(), size));
  if (grown == window->geometry()) return;
  Place(grown);
  Hold(grown);
}

void FormWindow::Impl::Place(QRect geometry) {
  if (geometry.topLeft() == window->geometry().topLeft()) {
    window->resize(geometry.size());
  } else {
    window->setGeometry(geometry);
  }
}

void FormWindow::Impl::Hold(QRect geometry) {
  held = geometry;
  hold_answered = 0;
  const bool holding = hold_looks > 0;
  if (!holding) hold_managed = ManagerRuns();
  hold_looks = hold_managed ? kHoldLooksManaged : kHoldLooks;
  if (!holding) HoldLater();
}

void FormWindow::Impl::HoldLater() {
  if (hold_timer == nullptr) {
    hold_timer = std::make_unique<QTimer>();
    hold_timer->setSingleShot(true);
    hold_timer->setInterval(kHoldLookMs);
    QObject::connect(hold_timer.get(), &QTimer::timeout, [this] {
      if (--hold_looks < 0 || !SizedOnShow(*window)) {
        hold_looks = 0;
        return;
      }
      // On the screen with the frame it has now, as the screen keeper has it.
      const QRect geometry = OnScreen(*window, held);
      if (geometry != window->geometry()) {
        Place(geometry);
        hold_answered = 0;
      } else if (hold_managed) {
        // The window manager's answers come in the order of the requests,
        // and the X server's reply after the events sent before it: the
        // window framed on the server at the geometry held, and kept by the
        // events taken in over the next looks, has been answered for.
        if (hold_answered > 0) {
          if (++hold_answered >= kHoldAnsweredLooks) hold_looks = 0;
        } else {
          const std::optional<ServerWindow> on_server = ServerWindowOf(*window);
          if (on_server.has_value() && on_server->framed && on_server->geometry == geometry)
            hold_answered = 1;
        }
      }
      if (hold_looks > 0) HoldLater();
    });
  }
  hold_timer->start();
}

bool FormWindow::Impl::FillPath(const vcl::TControl& control) {
  std::vector<const vcl::TWinControl*> path;
  for (const vcl::TWinControl* c = control.Parent(); c != nullptr; c = c->Parent())
    path.push_back(c);
  bool made = false;
  for (auto c = path.rbegin(); c != path.rend(); ++c) {
    for (const Waiting& w : waiting) {
      if (w.container.Get() == *c) {
        Fill(w.host);
        made = true;
        break;
      }
    }
  }
  return made;
}

void FormWindow::Impl::Moved() {
  // While widgets are made or synced, what is in view is looked at after.
  if (!building && !syncing) FillInView();
}

void FormWindow::Impl::FillInView() {
  if (building || syncing || !window->isVisible()) return;
  // Each round fills what is in view now; what it made moves the rest.
  for (;;) {
    building = true;
    Settle();
    std::vector<QWidget*> due;
    for (const Waiting& w : waiting) {
      if (w.host != nullptr && InView(*w.host)) due.push_back(w.host);
    }
    std::erase_if(waiting, [](const Waiting& w) { return w.host == nullptr; });
    building = false;
    if (due.empty()) break;
    for (QWidget* host : due) Fill(host);
  }
}

detail::Binding* FormWindow::Impl::BindingOf(const vcl::TControl* control) const {
  for (const auto& b : bindings) {
    if (b->Control() == control) return b.get();
  }
  return nullptr;
}

void FormWindow::Impl::SyncClocks() {
  for (Clock& clock : clocks) {
    vcl::TTimer* timer = clock.timer.Get();
    const bool run = timer != nullptr && timer->Enabled() && timer->Interval() > 0;
    if (!run) {
      clock.qt->stop();
    } else if (!clock.qt->isActive() || clock.qt->interval() != timer->Interval()) {
      clock.qt->start(timer->Interval());
    }
  }
}

namespace {

// The margins of a window's frame as the window manager last drew one (none
// before it framed any, or without a window manager).
QMargins& KnownFrame() {
  static QMargins frame;
  return frame;
}

// The margins of the frame a window manager drew round `handle`, none while
// it has none. Without a window manager the window system works the margins
// out from the window alone: its left and top are nothing, and its right and
// bottom, while a resize is on its way to the X server, the difference
// between the size asked for and the size the server still has (either way
// round): no frame.
QMargins ManagersFrame(const QWindow* handle) {
  if (handle == nullptr) return {};
  const QMargins m = handle->frameMargins();
  const bool drawn = m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 &&
                     (m.left() > 0 || m.top() > 0);
  return drawn ? m : QMargins();
}

#if QT_CONFIG(xcb) && defined(OST_HAVE_XCB)
// The application's connection to its X server, none on another platform.
xcb_connection_t* XConnection() {
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The X window of `window`, none before it is made.
xcb_window_t XWindowOf(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr || handle->handle() == nullptr) return XCB_WINDOW_NONE;
  return static_cast<xcb_window_t>(handle->winId());
}

// The reply to a request, freed with it; an error (a window gone) is no
// reply, and is not left for the application's own handling of errors.
template <class Reply>
struct XReply {
  Reply* reply = nullptr;
  XReply(Reply* r, xcb_generic_error_t* error) : reply(r) { std::free(error); }
  ~XReply() { std::free(reply); }
  XReply(const XReply&) = delete;
  XReply& operator=(const XReply&) = delete;
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};
#endif

bool ManagerRuns() {
#if QT_CONFIG(xcb) && defined(OST_HAVE_XCB)
  xcb_connection_t* c = XConnection();
  if (c == nullptr) return false;
  // The property's atom, asked for once a connection (none while no
  // window manager has made it).
  static xcb_connection_t* asked_of = nullptr;
  static xcb_atom_t check = XCB_ATOM_NONE;
  if (asked_of != c || check == XCB_ATOM_NONE) {
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_generic_error_t* error = nullptr;
    const XReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kCheck - 1, kCheck), &error), error);
    asked_of = c;
    check = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }
  if (check == XCB_ATOM_NONE) return false;
  // The window a window's check property names, none without one.
  auto named_by = [c](xcb_window_t of) {
    xcb_generic_error_t* e = nullptr;
    const XReply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, of, check, XCB_ATOM_WINDOW, 0, 1), &e), e);
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32 ||
        xcb_get_property_value_length(property.reply) < 4)
      return static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.reply));
  };
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (screens.rem == 0) return false;
  const xcb_window_t named = named_by(screens.data->root);
  return named != XCB_WINDOW_NONE && named_by(named) == named;
#else
  return false;
#endif
}

std::optional<ServerWindow> ServerWindowOf(const QWidget& window) {
#if QT_CONFIG(xcb) && defined(OST_HAVE_XCB)
  xcb_connection_t* c = XConnection();
  const xcb_window_t id = XWindowOf(window);
  if (c == nullptr || id == XCB_WINDOW_NONE) return std::nullopt;
  xcb_generic_error_t* error = nullptr;
  const XReply<xcb_get_geometry_reply_t> size(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error), error);
  if (!size) return std::nullopt;
  const xcb_query_tree_cookie_t tree_asked = xcb_query_tree(c, id);
  const xcb_translate_coordinates_cookie_t place_asked =
      xcb_translate_coordinates(c, id, size->root, 0, 0);
  const XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, tree_asked, &error), error);
  error = nullptr;
  const XReply<xcb_translate_coordinates_reply_t> place(
      xcb_translate_coordinates_reply(c, place_asked, &error), error);
  if (!tree || !place) return std::nullopt;
  return ServerWindow{tree->parent != tree->root,
                      QRect(place->dst_x, place->dst_y, size->width, size->height)};
#else
  (void)window;
  return std::nullopt;
#endif
}

// The margins of `window`'s frame: as its window manager drew it (asked of
// the window system each time: a window manager frames a window some time
// after it is mapped, and says so only in a property of the window), else
// the last frame seen on another window, else none.
QMargins FrameOf(const QWidget& window) {
  if (window.isVisible()) {
    const QMargins own = ManagersFrame(window.windowHandle());
    if (!own.isNull()) {
      KnownFrame() = own;
      return own;
    }
  }
  return KnownFrame();
}

// How often, and how far apart, a window just shown is looked at again:
// its window manager frames it some time after it is mapped, and may draw
// the frame anew once it has placed it.
constexpr int kFrameLooks = 40;
constexpr int kFrameLookMs = 25;
constexpr const char* kActivated = "ostrivel_activated";

// Keeps a window's frame on its screen, its title bar reachable: a window
// larger than the screen's room (with its frame) takes that room, one
// standing out of it is moved in. For a while after it is shown (`looks`
// times more) it is looked at again: its place was chosen with the frame
// another window had, or none. Once framed, a window just shown is made
// active unless a modal window it is not stands over it: the program's
// request came before the window was on screen, and a window manager may
// not have given it the focus on its own.
void LookAgain(QWidget& window, int looks);

// A window hidden and shown again at once (a window kept for the next form)
// may hold the window system's focus throughout: the window system lets a
// focus that comes back within a moment go unsaid, and the widgets then know
// no active window (no shortcut or mnemonic works) until the focus moves.
// The window with the focus is made the active one.
void KeepActive(QWidget& window) {
  if (!window.isVisible() || window.isActiveWindow() ||
      QApplication::activePopupWidget() != nullptr ||
      QGuiApplication::focusWindow() != window.windowHandle())
    return;
  QApplication::setActiveWindow(&window);
}

void KeepOnScreen(QWidget& window, int looks) {
  if (looks > 0) KeepActive(window);
  QScreen* screen = window.screen();
  if (screen == nullptr || !window.isVisible() ||
      (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
    return;
  // (The keeper looks again, on its own timer: it goes with the module,
  // and the looks to come with it.)
  if (looks > 0) LookAgain(window, looks - 1);
  const QWindow* handle = window.windowHandle();
  const bool framed = !ManagersFrame(handle).isNull();
  if (framed && looks > 0 && !window.property(kActivated).toBool()) {
    window.setProperty(kActivated, true);
    const QWidget* modal = QApplication::activeModalWidget();
    if (!window.isActiveWindow() && (modal == nullptr || modal == &window)) window.activateWindow();
  }
  const QRect inner = window.geometry(), wanted = OnScreen(window, inner);
  if (wanted != inner) window.setGeometry(wanted);
}

// The client area `inner` of `window`, its frame moved inside its screen's
// room; larger than the room (with the frame), it takes the room.
QRect OnScreen(const QWidget& window, QRect inner) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return inner;
  const QRect room = screen->availableGeometry();
  const QMargins margins = FrameOf(window);
  const QRect frame = inner.marginsAdded(margins);
  if (room.contains(frame)) return inner;
  const QSize edges(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QSize size = inner.size().boundedTo(room.size() - edges).expandedTo(window.minimumSize());
  const QSize outer = size + edges;
  QPoint at = frame.topLeft();
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
  // The client area's place, from the frame's: the window manager keeps
  // the frame round it.
  return QRect(at + QPoint(margins.left(), margins.top()), size);
}

// Sees every window of the process shown, moved or sized (by the program or
// by the window manager framing it) and keeps it on its screen, once the
// event is over. Menus and tooltips place themselves.
class ScreenKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show) ||
        !watched->isWidgetType())
      return false;
    auto* window = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = window->windowType();
    if (!window->isWindow() || kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::SplashScreen)
      return false;
    // A window shown is looked at until it is framed; one moved or sized
    // once, after the event (several events of one change, once).
    if (type == QEvent::Show) {
      window->setProperty(kActivated, QVariant());
      QTimer::singleShot(0, this, [w = QPointer<QWidget>(window)] {
        if (w != nullptr) KeepOnScreen(*w, kFrameLooks);
      });
      return false;
    }
    if (window->property(kPending).toBool()) return false;
    window->setProperty(kPending, true);
    QTimer::singleShot(0, this, [w = QPointer<QWidget>(window)] {
      if (w == nullptr) return;
      w->setProperty(kPending, QVariant());
      KeepOnScreen(*w, 0);
    });
    return false;
  }

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != timer_.timerId()) return;
    std::vector<std::pair<QPointer<QWidget>, int>> due;
    due.swap(looking_);
    timer_.stop();
    for (auto& [window, looks] : due) {
      if (window != nullptr) KeepOnScreen(*window, looks);
    }
  }

 public:
  void Look(QWidget& window, int looks) {
    looking_.emplace_back(&window, looks);
    if (!timer_.isActive()) timer_.start(kFrameLookMs, this);
  }

 private:
  static constexpr const char* kPending = "ostrivel_keep_on_screen";
  QBasicTimer timer_;
  std::vector<std::pair<QPointer<QWidget>, int>> looking_;
};

// The keeper this module installed. It goes with the module's spare windows
// (ReleaseSpareWindows): a filter left in the application after its module
// is unloaded would be called into code that is no longer there.
QPointer<ScreenKeeper>& Keeper() {
  static QPointer<ScreenKeeper> keeper;
  return keeper;
}

void LookAgain(QWidget& window, int looks) {
  if (ScreenKeeper* keeper = Keeper().data()) keeper->Look(window, looks);
}

void KeepWindowsOnScreen() {
  QPointer<ScreenKeeper>& keeper = Keeper();
  if (keeper != nullptr || QApplication::instance() == nullptr) return;
  keeper = new ScreenKeeper(QApplication::instance());
  QApplication::instance()->installEventFilter(keeper);
}

// The windows of forms closed, hidden and emptied, for the next forms to
// open in: a window made anew costs its native window and the memory of
// its pixels, which its first paint spends most of its time taking in.
// Never freed at exit (the QApplication may be gone by then); a library
// going frees its own (ReleaseSpareWindows).
std::vector<QWidget*>& SpareWindows() {
  static auto* spare = new std::vector<QWidget*>;
  return *spare;
}
constexpr std::size_t kSpareWindows = 2;

}  // namespace

void ReleaseSpareWindows() {
  std::vector<QWidget*>& spare = SpareWindows();
  for (QWidget* window : spare) delete window;
  spare.clear();
  delete Keeper().data();
}

FormWindow::FormWindow(vcl::TCustomForm& form, ActionSink sink) : impl_(std::make_unique<Impl>()) {
  impl_->form = &form;
  impl_->sink = std::move(sink);
  impl_->filter = std::make_unique<InputFilter>(*impl_);
  KeepWindowsOnScreen();
  if (std::vector<QWidget*>& spare = SpareWindows(); !spare.empty()) {
    impl_->window.reset(spare.back());
    spare.pop_back();
  } else {
    impl_->window = std::make_unique<QWidget>(nullptr, Qt::Window);
  }
  impl_->window->setObjectName(QString::fromStdString(form.Name()));
  impl_->window->setProperty(kWindowProperty, QVariant::fromValue(static_cast<void*>(this)));
  // One filter for the whole window: it sees the events of every widget in
  // it before the widget does.
  QApplication::instance()->installEventFilter(impl_->filter.get());
  impl_->Build();
}

FormWindow::~FormWindow() {
  QApplication::instance()->removeEventFilter(impl_->filter.get());
  impl_->clocks.clear();
  impl_->by_widget.clear();
  impl_->bindings.clear();
  std::unique_ptr<QWidget> window = std::move(impl_->window);
  std::vector<QWidget*>& spare = SpareWindows();
  if (spare.size() >= kSpareWindows || QApplication::closingDown()) return;
  // Under a window manager a window is not kept: a busy one answers the
  // requests of a window's last showing late, and would answer them on the
  // next form's (openbox, letting go of a window, erases the states it was
  // shown with: a list shown maximised in a dialog's window opened not
  // maximised).
  if (impl_->hold_managed || ManagerRuns()) return;
  // Kept for the next form: hidden, emptied, as a new window is.
  window->hide();
  delete window->layout();
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  window->setWindowModality(Qt::NonModal);
  window->setWindowState(Qt::WindowNoState);
  window->setEnabled(true);
  window->setWindowTitle(QString());
  window->setObjectName(QString());
  window->setProperty(kWindowProperty, QVariant());
  spare.push_back(window.release());
}

vcl::TCustomForm* FormWindow::Form() const { return impl_->form.Get(); }

void FormWindow::Show() {
  vcl::TCustomForm* f = impl_->form.Get();
  QWidget* window = impl_->window.get();
  // The window it opens over: the one active until now.
  QWidget* owner = QApplication::activeWindow();
  if (owner == window || (owner != nullptr && !owner->isVisible())) owner = nullptr;
  Sync();
  // The style polishes every widget before the sizes are asked for: a
  // widget polished later would drop the size hints computed before.
  window->ensurePolished();
  // The controls' own size (or the form's, when larger), within the screen
  // (less the window's frame, once it has one); what does not fit scrolls,
  // the form's bars staying in place.
  QScreen* screen = owner != nullptr ? owner->screen() : QApplication::primaryScreen();
  // The frame round the window: its own once framed, else the last one seen.
  auto frame = [window] {
    const QMargins margins = FrameOf(*window);
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  };
  auto wanted = [&] {
    QSize size = impl_->Wanted();
    if (screen != nullptr) size = size.boundedTo(screen->availableSize() - frame());
    return size;
  };
  // Centred on its owner (else on the screen), within the screen.
  auto place = [&] {
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    const QRect over = owner != nullptr ? owner->frameGeometry() : room;
    const QSize outer = window->size() + frame();
    QPoint at = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
    at.setX(
        std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    at.setY(
        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    if (window->pos() != at) window->move(at);
  };
  window->resize(wanted());
  const bool maximized = f != nullptr && f->WindowState() == vcl::TWindowState::wsMaximized;
  if (maximized) {
    // The screen's room first, for a desktop without a window manager to
    // maximise it.
    if (screen != nullptr) window->setGeometry(screen->availableGeometry());
    window->showMaximized();
  } else {
    place();
    window->show();
  }
  window->raise();
  window->activateWindow();
  // What is in view is made before the first paint; the window then takes
  // the size of what it holds (which may bring more into view).
  for (int round = 0; round < 4; ++round) {
    impl_->FillInView();
    if (maximized) break;
    const QSize size = wanted();
    if (size == window->size()) break;
    window->resize(size);
    place();
  }
  impl_->asked = impl_->Wanted();
  if (!maximized) impl_->Hold(window->geometry());
  // The widgets show the model since the Sync above; only the focus waited
  // for the window to be visible.
  impl_->SyncFocus();
  impl_->ScrollToFocus();
}

QSize FormWindow::Impl::Wanted() const {
  // (What the content needs at least, when more than what it asks for:
  // less would scroll it sideways.)
  QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
  if (QLayout* layout = window->layout(); layout != nullptr && layout->menuBar() != nullptr) {
    size.rheight() += layout->menuBar()->sizeHint().height();
  }
  for (QWidget* bar : bars) {
    const QSize hint = bar->sizeHint();
    size = QSize(std::max(size.width(), hint.width()), size.height() + hint.height());
  }
  size += QSize(window->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
  size = size.expandedTo(QSize(480, 300));
  if (const vcl::TCustomForm* f = form.Get(); f != nullptr && f->Width() > 0 && f->Height() > 0)
    size = size.expandedTo(QSize(f->Width(), f->Height()));
  return size;
}

QWidget* FormWindow::Window() const { return impl_->window.get(); }

int FormWindow::MappedCount() const { return static_cast<int>(impl_->bindings.size()) + 1; }

namespace {

vcl::TControl* ControlNamed(vcl::TControl& control, std::string_view name) {
  if (control.Name() == name) return &control;
  if (auto* win = dynamic_cast<vcl::TWinControl*>(&control)) {
    for (int i = 0; i < win->ControlCount(); ++i) {
      if (vcl::TControl* found = ControlNamed(*win->Controls(i), name)) return found;
    }
  }
  return nullptr;
}

}  // namespace

QWidget* FormWindow::WidgetNamed(std::string_view name) const {
  auto find = [&]() -> QWidget* {
    for (const auto& b : impl_->bindings) {
      if (b->Control() != nullptr && b->Control()->Name() == name) return b->Widget();
    }
    return nullptr;
  };
  if (QWidget* widget = find()) return widget;
  // Not made yet: the containers down to the control make their children.
  vcl::TCustomForm* f = impl_->form.Get();
  vcl::TControl* control = f != nullptr ? ControlNamed(*f, name) : nullptr;
  if (control == nullptr || !impl_->FillPath(*control)) return nullptr;
  impl_->FillInView();
  return find();
}

void FormWindow::Sync() {
  vcl::TCustomForm* f = impl_->form.Get();
  if (f == nullptr) return;
  if (impl_->CurrentShape() != impl_->shape) impl_->Build();
  impl_->syncing = true;
  impl_->window->setWindowTitle(QString::fromStdString(f->Caption()));
  impl_->window->setEnabled(f->Enabled());
  for (std::size_t i = 0; i < impl_->bindings.size(); ++i) {
    detail::Binding& b = *impl_->bindings[i];
    if (b.Control() != nullptr) b.Sync();  // else freed since the last build
  }
  impl_->SyncFocus();
  impl_->SyncClocks();
  impl_->syncing = false;
  // Controls shown since the last sync may have come into view.
  impl_->FillInView();
  impl_->ScrollToFocus();
}

void FormWindow::Impl::SyncFocus() {
  vcl::TCustomForm* f = form.Get();
  vcl::TWinControl* active = f != nullptr ? f->ActiveControl() : nullptr;
  if (active == nullptr) return;
  detail::Binding* binding = BindingOf(active);
  // The focus moved to a control not made yet: it is made now.
  if (binding == nullptr && FillPath(*active)) binding = BindingOf(active);
  if (binding == nullptr) return;
  QWidget* focus = binding->FocusWidget();
  // A grid's cell editor holds the focus for its grid: a sync while a
  // person types in a cell leaves the editor open.
  QWidget* has = window->focusWidget();
  auto* cells = qobject_cast<QAbstractItemView*>(focus);
  const bool editing = cells != nullptr && has != nullptr && cells->viewport()->isAncestorOf(has);
  if (focus->isVisible() && has != focus && !editing) {
    focus->setFocus(Qt::OtherFocusReason);
    // What the person sees take the focus: the widget itself, or the part
    // of it that took it (a tab widget's tab bar).
    QWidget* taken = window->focusWidget();
    if (taken == nullptr || (taken != focus && !focus->isAncestorOf(taken))) taken = focus;
    if (content->isAncestorOf(taken)) scroll_to = taken;
  }
}

void FormWindow::Impl::ScrollToFocus() {
  // The person sees where the focus went: the whole widget, or the start
  // of one larger than the view (a third of the view from its top left,
  // where a grid's first rows are; when out of sight, as much of it as the
  // view holds), never its middle. What comes into view on the way is made,
  // and may move it again.
  for (int round = 0; scroll_to != nullptr && round < 8; ++round) {
    Settle();
    QWidget* viewport = scroll->viewport();
    const QSize room = viewport->size(), size = scroll_to->size();
    const bool larger = size.width() > room.width() || size.height() > room.height();
    const QPoint corner = scroll_to->mapTo(viewport, QPoint(0, 0));
    if (viewport->rect().contains(QRect(corner, larger ? size.boundedTo(room / 3) : size))) break;
    if (!larger) {
      scroll->ensureWidgetVisible(scroll_to);
    } else {
      const QPoint start = scroll_to->mapTo(scroll->widget(), QPoint(0, 0));
      const QSize part = size.boundedTo(room);
      const int half_width = part.width() / 2, half_height = part.height() / 2;
      scroll->ensureVisible(start.x() + half_width, start.y() + half_height, half_width,
                            half_height);
    }
    FillInView();
  }
  scroll_to = nullptr;
}

QWidget* ControlWidget(QWidget* window, std::string_view name) {
  if (window == nullptr) return nullptr;
  auto* form_window = static_cast<FormWindow*>(window->property(kWindowProperty).value<void*>());
  return form_window != nullptr ? form_window->WidgetNamed(name) : nullptr;
}

}  // namespace view

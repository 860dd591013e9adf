// A person at the screen, for the view's tests: steps run one by one while
// the view waits for input (the driver's OnWaiting), each doing what a
// person does to the widgets (keys, clicks) and reading their state. A step
// returns false to be asked again at the next wait (a window not there yet).
// Steps left over, or a wait with no step, fail the test and close the
// window so that nothing hangs. A real click that did not reach its widget
// is given again while the step after it waits (see XClick).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "view/view.h"

namespace view::testing {

class Person {
 public:
  using Step = std::function<bool(QWidget* waiting)>;

  explicit Person(PeopleDriver& driver) : driver_(driver) {
    driver_.OnWaiting = [this](QWidget* waiting) { OnWaiting(waiting); };
    QApplication::instance()->installEventFilter(&click_);
    Current() = this;
  }
  ~Person() {
    Current() = nullptr;
    QApplication::instance()->removeEventFilter(&click_);
    driver_.OnWaiting = nullptr;
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps of the person were not done";
  }

  Person& Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // A step that always acts at once.
  Person& Do(std::function<void(QWidget*)> step) {
    return Then([step](QWidget* w) {
      step(w);
      return true;
    });
  }

  // Keys to the window's focus widget (else to `waiting` itself: a widget
  // given on purpose, or a window without a focus).
  static void Key(QWidget* waiting, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  const QString& text = QString()) {
    QWidget* target =
        waiting->isWindow() && waiting->focusWidget() != nullptr ? waiting->focusWidget() : waiting;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
  }
  static void Type(QWidget* waiting, const QString& text) {
    for (QChar ch : text) Key(waiting, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
  }
  // The widget of that name; in a form's window, the control's widget is
  // made if it has not come into view yet, as a person would scroll to it.
  template <class W = QWidget>
  static W* Find(QWidget* waiting, const char* name) {
    W* found = waiting->findChild<W*>(name);
    if (found == nullptr) found = qobject_cast<W*>(ControlWidget(waiting, name));
    if (found == nullptr)
      ADD_FAILURE() << "no widget " << name << " in " << waiting->objectName().toStdString();
    return found;
  }
  // Saves a picture of the window as NAME.png in the folder named by
  // OSTRIVEL_VIEW_SHOTS, for a person to look at; nothing without it.
  static void Shot(QWidget* window, const char* name) {
    const char* dir = std::getenv("OSTRIVEL_VIEW_SHOTS");
    if (dir == nullptr || *dir == '\0') return;
    window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  }
  // A left click at `at` of `widget` (a press and a release), as a mouse
  // gives it.
  static void ClickAt(QWidget* widget, QPoint at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  // Whether the X server has a window manager (the tests run under
  // with_window_manager.sh): windows get frames, and the focus is its.
  static bool WindowManager() {
    const char* wm = std::getenv("OSTRIVEL_WINDOW_MANAGER");
    return wm != nullptr && *wm != '\0';
  }
  // Holds the window manager (`busy`) or lets it go on: a window manager
  // busy elsewhere takes in a window's requests late. Without one, nothing.
  static void WindowManagerBusy(bool busy) {
    const char* pid = std::getenv("OSTRIVEL_WINDOW_MANAGER_PID");
    if (pid == nullptr || *pid == '\0') return;
    ::kill(static_cast<pid_t>(std::atol(pid)), busy ? SIGSTOP : SIGCONT);
  }
  // Waits, as a person looks before acting, until `window` stands where
  // it will stay: framed by the window manager (when there is one) and,
  // when `active`, active, its view's own corrections done.
  static void Settle(QWidget* window, bool active = true) {
    if (!WindowManager()) return;  // nothing moves a window but the view
    QElapsedTimer clock;
    clock.start();
    auto framed = [window] {
      const QWindow* handle = window->windowHandle();
      return handle != nullptr && !handle->frameMargins().isNull();
    };
    while (clock.elapsed() < 3000 && (!framed() || (active && !window->isActiveWindow()))) Wait(20);
    // The view's last look at a window just framed.
    Wait(100);
  }
  // Events handled for `ms` milliseconds.
  static void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // What a person does with the real mouse and keyboard: xdotool sends the
  // events to the X server (XTest), which gives them to the window as a
  // mouse and a keyboard would. `Real` says whether there is an X server.
  static bool Real() { return QGuiApplication::platformName() == "xcb"; }
  // Bounded: a command that waits (--sync) for an answer the X server never
  // gives fails the test instead of hanging it.
  static void X(const std::string& args) {
    const std::string command = "timeout 10 xdotool " + args;
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
  }
  static std::string At(QWidget* widget, QPoint at) {
    const QPoint global = widget->mapToGlobal(at);
    return std::to_string(global.x()) + " " + std::to_string(global.y());
  }
  // xdotool's words that take the real pointer to `at` of `widget` and wait
  // until the X server has moved it; none where the pointer stands there
  // already, as --sync would wait for a move that never comes (a second
  // error form's OK button in the place of the first's).
  static std::string XMoveTo(QWidget* widget, QPoint at) {
    if (QCursor::pos() == widget->mapToGlobal(at)) return "";
    return "mousemove --sync " + At(widget, at) + " ";
  }
  // A real click (or `count` of them, a double click) at `at` of `widget`.
  // A person sees whether the click went where it was aimed: when its
  // press has not reached `widget` (or a widget inside it) while the step
  // after it waits for a while, it is given again, the window settled anew,
  // up to twice. On a loaded desktop a window manager may move a window
  // after it framed it and the view learn of it late, so that the pointer
  // went where the widget no longer stood. (Not when a popup was open: its
  // grab takes the press on purpose.)
  static void XClick(QWidget* widget, QPoint at, int count = 1) {
    Settle(widget->window(), false);
    if (Person* person = Current()) person->Aimed(widget, at, count);
    X(XMoveTo(widget, at) + "click --repeat " + std::to_string(count) + " --delay 40 1");
  }
  // A real drag with the left button from `from` to `to` of `widget`.
  static void XDrag(QWidget* widget, QPoint from, QPoint to) {
    Settle(widget->window(), false);
    X(XMoveTo(widget, from) + "mousedown 1 mousemove --sync " + At(widget, (from + to) / 2) +
      " mousemove --sync " + At(widget, to) + " mouseup 1");
  }
  // Settles `window` and makes it the active one, as a person clicks on a
  // window before typing into it: a window manager may not have given it
  // the focus (the X server's own answer is waited for); whether it is.
  static bool XActivate(QWidget* window) {
    Settle(window);
    if (WindowManager() && !window->isActiveWindow()) {
      // (Bounded: a window manager may refuse it.)
      const std::string command =
          "timeout 3 xdotool windowactivate --sync " + std::to_string(window->winId());
      if (std::system(command.c_str()) != 0) return false;
      for (int i = 0; i < 50 && !window->isActiveWindow(); ++i) Wait(20);
    } else if (!WindowManager() && !window->isActiveWindow()) {
      // Without a window manager nothing but the program gives a window
      // the focus: its request may have come before the window was mapped,
      // or with an older time than the last change of focus, and the X
      // server then keeps the focus where it was. Asked again, once mapped
      // (without waiting here: a person's step is asked again while the view
      // waits, and a wait inside it would ask it inside itself).
      if (window->isVisible()) window->activateWindow();
    }
    return window->isActiveWindow();
  }
  // Real keys ("shift+Left ctrl+a") and real typing.
  static void XKeys(const std::string& keys) { X("key --delay 20 " + keys); }
  // Real keys, for a step whose keys end the view's wait (a form they
  // close): waits (up to two seconds) until the program has taken in the
  // release of `last` (the key xdotool lets go last: the modifier of
  // "alt+g"), so that the view is not asked for the next step while the
  // keys are still on their way to it.
  static void XKeysTaken(const std::string& keys, int last) {
    class Seen : public QObject {
     public:
      explicit Seen(int key) : key_(key) {}
      bool seen = false;

     protected:
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key_)
          seen = true;
        return false;
      }

     private:
      int key_;
    } seen(last);
    QApplication::instance()->installEventFilter(&seen);
    XKeys(keys);
    for (int waited = 0; waited < 2000 && !seen.seen; waited += 10) Wait(10);
    QApplication::instance()->removeEventFilter(&seen);
    if (!seen.seen) ADD_FAILURE() << "the keys " << keys << " never reached the program";
  }
  static void XType(const std::string& text) { X("type --delay 20 '" + text + "'"); }
  // The middle of the caret's place before character `at` of a line edit's
  // text: where a click puts the caret there.
  static QPoint CaretPlace(QLineEdit* line, int at) {
    const int y = line->height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < line->width(); ++x) {
      if (line->cursorPositionAt(QPoint(x, y)) != at) continue;
      if (first < 0) first = x;
      last = x;
    }
    return QPoint((first + last) / 2, y);
  }
  static void Click(QWidget* waiting, const char* name) {
    if (auto* button = Find<QAbstractButton>(waiting, name)) button->click();
  }
  // Whether the text of `table`'s cell (row, column) reads whole: in the
  // font it is drawn in, inside the item view's margins.
  static bool ReadsWhole(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) return false;
    const QVariant own = item->data(Qt::FontRole);
    const QFont font = own.isValid() ? own.value<QFont>().resolve(table->font()) : table->font();
    const int margins =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    return QFontMetrics(font).horizontalAdvance(item->text()) <=
           table->columnWidth(column) - margins;
  }
  // The texts of `table`'s cells that read cut (a bold one says so), in
  // the columns on show narrower than the widest the view fits a column to
  // (a third of the screen; past it a text is elided, its tooltip whole).
  static std::vector<std::string> CutTexts(const QTableWidget* table) {
    std::vector<std::string> out;
    const int widest = table->screen()->availableSize().width() / 3;
    for (int r = 0; r < table->rowCount(); ++r) {
      for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem* item = table->item(r, c);
        if (item == nullptr || item->text().isEmpty() || table->columnSpan(r, c) != 1 ||
            table->isColumnHidden(c) || table->columnWidth(c) >= widest || ReadsWhole(table, r, c))
          continue;
        const QVariant own = item->data(Qt::FontRole);
        const bool bold = own.isValid() && own.value<QFont>().bold();
        out.push_back(item->text().toStdString() + (bold ? " (bold)" : ""));
      }
    }
    return out;
  }

 private:
  void OnWaiting(QWidget* waiting) {
    if (steps_.empty()) {
      ADD_FAILURE() << "the view waits in " << waiting->objectName().toStdString()
                    << " and the person has nothing left to do";
      waiting->close();
      if (auto* dialog = qobject_cast<QDialog*>(waiting)) dialog->reject();
      return;
    }
    Step step = steps_.front();
    // (A step may open a form, whose wait asks for the next steps before
    // this one returns: this step is done then, and not taken off twice.)
    const std::size_t done = done_;
    if (step(waiting)) {
      if (done_ == done) {
        steps_.pop_front();
        ++done_;
      }
      asked_ = 0;
    } else if (click_.Missed(done_)) {
      click_.Again();
    } else if (++asked_ > 2000) {  // about ten seconds of a step that never acts
      const QWidget* active = QApplication::activeWindow();
      const QWindow* focus = QGuiApplication::focusWindow();
      ADD_FAILURE() << "a step of the person never happened in "
                    << waiting->objectName().toStdString() << " (the active window: "
                    << (active != nullptr ? active->objectName().toStdString() : "none")
                    << ", the focus window: "
                    << (focus != nullptr ? focus->objectName().toStdString() : "none")
                    << ", popup: "
                    << (QApplication::activePopupWidget() != nullptr
                            ? QApplication::activePopupWidget()->metaObject()->className()
                            : "none")
                    << ", modal: "
                    << (QApplication::activeModalWidget() != nullptr
                            ? QApplication::activeModalWidget()->objectName().toStdString()
                            : "none")
                    << ")";
      steps_.clear();
      waiting->close();
    }
  }

  // The last real click given, and whether its press reached its widget.
  class AimedClick : public QObject {
   public:
    void Aim(QWidget* widget, QPoint at, int count, std::size_t step) {
      widget_ = widget;
      at_ = at;
      count_ = count;
      step_ = step;
      taken_ = false;
      again_ = 0;
      popup_ = QApplication::activePopupWidget() != nullptr;
      since_.start();
    }
    // Whether the click has not reached its widget though the step after
    // the one that gave it has been waiting for a while.
    bool Missed(std::size_t done) const {
      return widget_ != nullptr && !taken_ && !popup_ && done == step_ + 1 && again_ < 2 &&
             since_.elapsed() > 1500;
    }
    void Again() {
      ++again_;
      QPointer<QWidget> widget = widget_;
      Settle(widget->window(), false);
      // (Settling, the click may have come, or a form opened meanwhile aimed
      // another.)
      if (widget == nullptr || widget != widget_ || taken_) return;
      std::cout << "(a click on " << widget->objectName().toStdString() << " in "
                << widget->window()->objectName().toStdString()
                << " did not reach it: given again)\n";
      X(XMoveTo(widget, at_) + "click --repeat " + std::to_string(count_) + " --delay 40 1");
      since_.start();
    }

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (widget_ == nullptr || taken_) return false;
      const QEvent::Type type = event->type();
      if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
      auto* receiver = qobject_cast<QWidget*>(watched);
      if (receiver != nullptr && (receiver == widget_ || widget_->isAncestorOf(receiver)))
        taken_ = true;
      return false;
    }

   private:
    QPointer<QWidget> widget_;
    QPoint at_;
    int count_ = 1;
    std::size_t step_ = 0;
    bool taken_ = true;
    bool popup_ = false;
    int again_ = 0;
    QElapsedTimer since_;
  };

  static Person*& Current() {
    static Person* current = nullptr;
    return current;
  }
  void Aimed(QWidget* widget, QPoint at, int count) { click_.Aim(widget, at, count, done_); }

  PeopleDriver& driver_;
  std::deque<Step> steps_;
  std::size_t done_ = 0;  // steps taken off, in order
  int asked_ = 0;
  AimedClick click_;
};

}  // namespace view::testing

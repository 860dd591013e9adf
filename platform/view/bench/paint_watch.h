// The benchmarks' wait for a window's first paint.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace view::bench {

// Counts the paint events of the widgets of one window.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* window) : window_(window) {
    QApplication::instance()->installEventFilter(this);
  }
  ~PaintWatch() override { QApplication::instance()->removeEventFilter(this); }
  // Runs the event loop until the window has been painted (false after a
  // second without).
  bool WaitForPaint() {
    QElapsedTimer clock;
    clock.start();
    while (paints_ == 0 && clock.elapsed() < 1000) QApplication::processEvents();
    return paints_ > 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == window_) ++paints_;
    }
    return false;
  }

 private:
  QWidget* window_;
  int paints_ = 0;
};

}  // namespace view::bench

// The host's view module: the Qt application and the host's uses of it.
#include "view_module.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "display.h"
#include "engine/lock_wait.h"
#include "view/view.h"

namespace {

// Held by pointer so that Stop can destroy it at a chosen moment, not during static destruction.
std::unique_ptr<QApplication> application;

void Start(int* argc, char** argv) {
  application = std::make_unique<QApplication>(*argc, argv);
  // Qt stacks override cursors, so each call with true needs one with false to bring the old
  // cursor back.
  engine::SetLockWaitObserver([](bool waiting) {
    if (waiting) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
}

void WaitForWindows() {
  auto showing = [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) return true;
    }
    return false;
  };
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!showing()) loop.quit();
  });
  // Visibility is polled every 100 ms; the loop is entered only if a window shows now, otherwise
  // the wait ends at once.
  check.start(100);
  if (showing()) loop.exec();
}

void Stop() {
  // The observer uses QApplication, so it goes first.
  engine::SetLockWaitObserver(nullptr);
  application.reset();
}

const host::ViewModule kModule = {host::DisplayUnavailable, Start, WaitForWindows,
                                  view::ShowTextPages, Stop};

}  // namespace

extern "C" __attribute__((visibility("default"))) const host::ViewModule* OstHostViewModule() {
  return &kModule;
}

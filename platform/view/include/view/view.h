// platform/view: a desktop view of the headless form layer, in Qt 6 Widgets.
// Rendering stays out of the form layer: a FormWindow mirrors one form's
// control tree in widgets (one mapping per control class, no code per form),
// shows the model's state after every action, and turns what a person does
// (keys, typing, clicks, picks, closing the window) into the same UI actions
// the test driver performs, so they run in the application's dispatch.
//
// PeopleDriver is the UI driver for people: modal forms open as modal
// windows and wait for the person's next action; message boxes, message
// dialogs and the file and print dialogs open as Qt dialogs. A program with
// its own copy of the form layer links this layer with it (the host, the
// tests); a library's copy is reached through the library's view module
// (lib_view.so, src/module.cpp), which holds this layer bound to the
// library's form layer and which the host loads for --view. The process has
// one QApplication, made by the host. AttachIfRequested installs the driver
// in the application of the form layer it is bound to when OSTRIVEL_VIEW is
// set (the host's --view sets it).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/forms.h"
#include "vcl/ui_driver.h"

class QObject;
class QWidget;

namespace textprint {
struct PageStore;
}

namespace view {

// The environment variable that asks each library for the view.
inline constexpr const char* kViewVariable = "OSTRIVEL_VIEW";

// What a person did in a window, for the form's modal loop.
using ActionSink = std::function<void(vcl::UiAction action)>;

// One form on screen. The window is built from the form's controls and
// rebuilt when the control tree changes; Sync shows the model's state.
class FormWindow {
 public:
  FormWindow(vcl::TCustomForm& form, ActionSink sink);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  vcl::TCustomForm* Form() const;
  QWidget* Window() const;
  // Sizes the window to its controls (within the screen; maximized when the
  // form says so), shows and activates it.
  void Show();
  // Shows the model's state in the widgets: text, checked, enabled,
  // visible, read-only, items, grid rows, captions, focus.
  void Sync();
  // The widget that shows the control named `name` (made now when its
  // control has not come into view yet), or nullptr.
  QWidget* WidgetNamed(std::string_view name) const;
  // Number of widgets made for controls so far (the form's own included):
  // the children of a container are made once it comes into view.
  int MappedCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Frees the windows kept for the next forms to open in (a form's window,
// closed, is kept hidden for the next one: a new window costs more to
// show). Detach calls it.
void ReleaseSpareWindows();

// The UI driver for people.
class PeopleDriver : public vcl::UiDriver {
 public:
  PeopleDriver();
  ~PeopleDriver() override;

  void BeginModal(vcl::TCustomForm& form) override;
  std::optional<vcl::UiAction> NextAction(vcl::TCustomForm& form) override;
  void EndModal(vcl::TCustomForm& form, bool completed) override;
  vcl::DialogAnswer ShowDialog(const vcl::DialogRequest& request) override;
  // A form shown without ShowModal gets a window of its own; what a person
  // does there runs as soon as the widget's own handling is over.
  void FormShown(vcl::TCustomForm& form) override;
  void FormHidden(vcl::TCustomForm& form) override;

  // A background thread queued a hand-over (TApplication::Synchronize): the
  // innermost modal loop wakes and runs it, or it runs now when none is.
  void HandOverQueued();

  // The window of the innermost modal form, or nullptr.
  FormWindow* Current() const;
  // The window of a form shown without ShowModal, or nullptr.
  FormWindow* WindowOf(const vcl::TCustomForm& form) const;
  // Called (from the event loop) each time the view waits for a person:
  // with the window of the modal form, or with the dialog being shown.
  // Tests drive the widgets from here.
  std::function<void(QWidget* waiting)> OnWaiting;

 private:
  struct Frame {
    vcl::ComponentRef<vcl::TCustomForm> form;
    std::unique_ptr<FormWindow> window;
    std::deque<vcl::UiAction> actions;
    std::function<void()> wake;  // ends the wait for the person's next action
  };
  Frame* FrameOf(vcl::TCustomForm& form);
  // Shows the model's state in every window (modal and modeless).
  void SyncAll();
  std::vector<std::unique_ptr<Frame>> frames_;
  std::vector<std::unique_ptr<Frame>> modeless_;
  std::vector<std::unique_ptr<FormWindow>> hidden_;  // freed after the event that hid them
  // The owner of the driver's queued calls: going, it cancels them.
  std::unique_ptr<QObject> queue_;
};

// The widget of the control named `name` in `window`, when `window` is a
// form's window (FormWindow::WidgetNamed), else nullptr.
QWidget* ControlWidget(QWidget* window, std::string_view name);

// The text of a dialog's button as shown: the platform's "&Yes" as "&Yes".
// Captions with '&' keep it as the mnemonic; "&&" is a literal '&'.
std::string PlainCaption(const std::string& caption);

// Whether OSTRIVEL_VIEW asks for the view.
bool Requested();
// Installs a PeopleDriver in the form layer's application when the view is
// requested. Raises rtl::Exception when it is requested but the process has
// no QApplication (the host makes it for --view).
void AttachIfRequested();
// Takes the driver out again and closes its windows (before the library is
// unloaded).
void Detach();

// Shows the pages of a text-mode report in a modal preview window: each page
// in a fixed-width font with its font sets, page buttons and a page field.
void ShowTextPages(const textprint::PageStore& pages, const std::string& title);

}  // namespace view

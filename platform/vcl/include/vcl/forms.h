// Forms, the application object and the screen. A form is a windowed
// control with a life cycle (OnCreate, OnShow, OnActivate, OnDeactivate,
// OnCloseQuery, OnClose, OnHide, OnDestroy, in that order), a modal loop run
// by the UI driver, focus (ActiveControl), key routing and modal results.
//
// The application object (one per library: each shared module links its own
// copy of this layer) owns the forms created with it as owner, routes every
// user action through Dispatch, where an escaping exception goes to
// OnException (none set: an error box) and the silent abort is dropped, and
// sends modal forms, message boxes and dialogs to the UI driver.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rtl/exceptions.h"
#include "vcl/controls.h"

namespace vcl {

class TMainMenu;
class TButton;
class UiDriver;
struct UiAction;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& can_close)>;

class TCustomForm : public TWinControl {
 public:
  TCustomForm();
  ~TCustomForm() override;
  const char* ClassName() const override { return "TCustomForm"; }

  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Showing and hiding. Show makes the form visible (OnShow) and active.
  void Show();
  void Hide();
  void SetVisible(bool visible) override;
  // Shows the form modally through the UI driver and returns its modal
  // result. Raises EInvalidOperation for a visible form, EUiError without a
  // driver or when the driver did not expect this form.
  TModalResult ShowModal();
  // Closes the form: a modal form gets mrCancel; otherwise OnCloseQuery and
  // OnClose decide (hide, free, minimize or nothing).
  void Close();
  // Frees the form after the current event (never under a running handler).
  void Release();
  virtual bool CloseQuery();
  // What the form tells its user beyond its caption, for the log of a UI
  // script that meets the form unasked (an error form: its message and its
  // technical text); "" when nothing.
  virtual std::string ShownText() const { return ""; }

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result);
  bool Modal() const { return modal_; }
  bool Active() const { return active_; }

  TWinControl* ActiveControl() const { return active_control_; }
  // Moves the focus; runs OnExit of the control losing it (its exception
  // propagates and the focus stays) and OnEnter of the one gaining it.
  // nullptr clears the focus, running the pending OnExit.
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control);

  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool value) { key_preview_ = value; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TWindowState WindowState() const { return window_state_; }
  void SetWindowState(TWindowState state) { window_state_ = state; }
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style) { border_style_ = style; }
  int BorderIcons() const { return border_icons_; }
  void SetBorderIcons(int icons) { border_icons_ = icons; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }

  // One key pressed by the user: shortcuts of the focused control's pop-up
  // menus and its parents', the form's menu, OnKeyDown (the form first when
  // KeyPreview), Tab, OnKeyPress (the form first), then the default button
  // (Enter) or the cancel button (Esc). Each step may consume the key.
  void PressKey(Word key, TShiftState shift = TShiftState::None);
  // One typed character: the same steps with the character's key.
  void TypeChar(char32_t ch);

  // Clears the form's pointers to a control being freed (no events run).
  void ControlRemoved(TControl* control);

  // Number of handlers of this form running now (Release waits for 0).
  int BusyCount() const { return busy_; }

  void DumpProperties(DumpWriter& out) const override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnHide;
  TNotifyEvent OnDestroy;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TApplication;
  friend class TScreen;
  friend class BusyGuard;
  void KeyStroke(Word key, TShiftState shift, char32_t ch);
  void ClickDialogButton(bool want_default);
  void SetFocusedControl(TWinControl* control);
  void EnterActiveControl();
  void Activate();
  void Deactivate();
  void DoClose(TCloseAction& action);
  void CloseModal();
  void HideQuietly();

  TModalResult modal_result_ = mrNone;
  bool modal_ = false;
  bool active_ = false;
  bool key_preview_ = false;
  bool release_after_modal_ = false;
  TWinControl* active_control_ = nullptr;
  bool control_entered_ = false;
  bool changing_focus_ = false;
  bool focus_redirected_ = false;
  TWinControl* redirect_target_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TWindowState window_state_ = TWindowState::wsNormal;
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  int border_icons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = TPosition::poDesigned;
  int busy_ = 0;
};

class TForm : public TCustomForm {
 public:
  const char* ClassName() const override { return "TForm"; }
};

// Marks a form busy while one of its handlers runs, so Release waits.
class BusyGuard {
 public:
  explicit BusyGuard(TCustomForm* form);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  ComponentRef<TCustomForm> form_;
};

using TExceptionEvent = std::function<void(TObject* sender, const rtl::Exception& error)>;

// Message-box flags and answers (the platform's numbers).
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
              MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
              MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
              MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100,
              MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The application's window handle, created on demand (0 until then).
  std::intptr_t Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != 0; }
  void CreateHandle();

  // Runs a user action: an escaping exception goes to HandleException, the
  // silent abort is dropped, EUiError passes through. Afterwards posted
  // messages run and released forms are freed.
  void Dispatch(TObject* sender, const std::function<void()>& action);
  // Inside a catch block: routes the current exception as Dispatch does.
  void HandleException(TObject* sender);
  // The error box of an exception nobody handled (OnException not set).
  void ShowException(const rtl::Exception& error);
  TExceptionEvent OnException;

  // Runs posted messages (each in Dispatch, the application as sender) and
  // frees released forms whose handlers have returned.
  void ProcessMessages();
  void PostMessage(std::function<void()> message);

  // The application's message box through the UI driver; returns IDOK, IDYES, ...
  int MessageBox(const std::string& text, const std::string& caption, int flags = MB_OK);
  void Beep() { ++beep_count_; }
  int BeepCount() const { return beep_count_; }

  // The UI driver: the one set here, else the script named by
  // OSTRIVEL_UI_SCRIPT (loaded on first use), else none.
  UiDriver* Driver();
  void SetDriver(UiDriver* driver) { driver_ = driver; }
  // The driver set with SetDriver (no script is loaded), or nullptr.
  UiDriver* InstalledDriver() const { return driver_; }
  // Forgets the script driver loaded from OSTRIVEL_UI_SCRIPT (writing its
  // closing log lines), so the next use reads the variable again.
  void ResetScriptDriver();

  // Performs one user action on `form` in Dispatch.
  void Perform(TCustomForm& form, const UiAction& action);

  // Runs `call` on the UI thread for `sender` and returns once it ran. From
  // the UI thread it runs at once (in Dispatch); from any other thread it is
  // queued and the caller waits until ProcessMessages (the modal loop runs it
  // after every action) ran it in Dispatch, so an escaping error goes to the
  // exception handler as any user action's does. False when the call was
  // dropped before it ran: CancelSynchronize for `sender`, or `*cancel`
  // turned true (checked when queuing and while waiting).
  bool Synchronize(TComponent* sender, std::function<void()> call,
                   const std::atomic<bool>* cancel = nullptr);
  // Drops the queued calls of `sender` and wakes their callers, never
  // waiting for the UI thread. A caller whose `cancel` flag was set before
  // this call stops waiting too, even when its call is running.
  void CancelSynchronize(TComponent* sender);
  // Runs the queued calls, oldest first, each in Dispatch.
  void CheckSynchronize();
  // Takes one call of `sender` that ran and was not taken yet; else waits up
  // to `timeout` for one to be queued and runs the queue. False when none came.
  bool WaitForSynchronize(TComponent* sender, std::chrono::milliseconds timeout);
  // Whether a call of `sender` is queued now.
  bool SynchronizePending(TComponent* sender);
  // Called on the queuing thread after a call is queued (a view wakes its
  // event loop with it); set from the UI thread.
  void SetSynchronizeSignal(std::function<void()> signal);

 private:
  struct SyncCall {
    TComponent* sender = nullptr;
    std::function<void()> call;
    bool done = false;
    bool dropped = false;
  };
  friend class TCustomForm;
  void QueueRelease(TCustomForm* form);
  void FreeReleasedForms();

  std::string title_;
  std::intptr_t handle_ = 0;
  int beep_count_ = 0;
  UiDriver* driver_ = nullptr;
  std::unique_ptr<UiDriver> script_driver_;
  bool script_checked_ = false;
  std::deque<std::function<void()>> posted_;
  std::vector<ComponentRef<TCustomForm>> released_;
  std::thread::id ui_thread_ = std::this_thread::get_id();
  std::mutex sync_mutex_;
  std::condition_variable sync_changed_;
  std::deque<std::shared_ptr<SyncCall>> sync_queue_;
  // Calls run per sender, not yet taken by WaitForSynchronize.
  std::map<TComponent*, int> sync_ran_;
  std::function<void()> sync_signal_;
};

// The screen: the cursor and the forms showing, the active one on top.
class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  // Forms showing, bottom first.
  const std::vector<TCustomForm*>& ShowingForms() const { return showing_; }

 private:
  friend class TCustomForm;
  void FormShown(TCustomForm* form);
  void FormHidden(TCustomForm* form);

  TCursor cursor_ = crDefault;
  std::vector<TCustomForm*> showing_;
};

// Sets the screen cursor for a scope and puts the previous one back.
class ScopedCursor {
 public:
  explicit ScopedCursor(TCursor cursor);
  ~ScopedCursor();
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;

 private:
  TCursor previous_;
};

// The library's application object and screen.
TApplication& Application();
TScreen& Screen();

}  // namespace vcl

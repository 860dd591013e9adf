// The application object: dispatch of user actions, exception routing,
// posted messages, deferred release of forms and the way to the UI driver.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rtl/utf8.h"
#include "vcl/dialogs.h"
#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/script_driver.h"

namespace vcl {
namespace {

std::intptr_t next_handle = 0x1000;

// The form a sender belongs to: itself, its parent form, or its owner's.
TCustomForm* SenderForm(TObject* sender) {
  for (TComponent* c = sender; c != nullptr; c = c->Owner()) {
    if (auto* control = dynamic_cast<TControl*>(c)) {
      if (TCustomForm* form = GetParentForm(control)) return form;
    }
  }
  return nullptr;
}

TComponent& FindTarget(TCustomForm& form, const std::string& name) {
  TComponent* found = form.FindComponent(name);
  if (found == nullptr) {
    throw EUiError(text::NoComponentNamed(form.Name(), form.ClassName(), name));
  }
  return *found;
}

template <class T>
T& TargetAs(TCustomForm& form, const std::string& name, const char* what) {
  TComponent& target = FindTarget(form, name);
  auto* typed = dynamic_cast<T*>(&target);
  if (typed == nullptr) {
    throw EUiError(text::NotOfKind(name, target.ClassName(), what));
  }
  return *typed;
}

// How long the script's wait gives a background thread to hand over.
constexpr int kWaitSeconds = 5;

// A timer of `form`, or of another showing form when named "Form.Timer".
TTimer& TimerTarget(TCustomForm& form, const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return TargetAs<TTimer>(form, name, "a timer");
  const std::string form_name = name.substr(0, dot);
  for (TCustomForm* shown : Screen().ShowingForms()) {
    if (shown->Name() == form_name)
      return TargetAs<TTimer>(*shown, name.substr(dot + 1), "a timer");
  }
  throw EUiError(text::NoShowingForm(form_name));
}

void FocusByUser(TCustomForm& form, const std::string& name) {
  auto& control = TargetAs<TWinControl>(form, name, "a control that takes the focus");
  control.CheckUserCanUse("focus");
  control.SetFocus();
}

void DoAction(TCustomForm& form, const UiAction& action) {
  switch (action.kind) {
    case UiAction::Kind::Type:
      if (!action.target.empty()) FocusByUser(form, action.target);
      for (char32_t ch : rtl::Utf8Decode(action.text)) form.TypeChar(ch);
      break;
    case UiAction::Kind::Key: {
      Word key = 0;
      TShiftState shift = TShiftState::None;
      ShortCutToKey(TextToShortCut(action.text), key, shift);
      form.PressKey(key, shift);
      break;
    }
    case UiAction::Kind::Click: {
      TComponent& target = FindTarget(form, action.target);
      if (auto* control = dynamic_cast<TControl*>(&target)) {
        control->UserPress();
      } else if (auto* item = dynamic_cast<TMenuItem*>(&target)) {
        if (!item->Enabled() || !item->Visible()) {
          throw EUiError(text::MenuItemNotClickable(item->Name(), item->Enabled()));
        }
        item->Click();
      } else {
        throw EUiError(text::CannotClick(target.Name(), target.ClassName()));
      }
      break;
    }
    case UiAction::Kind::Focus:
      FocusByUser(form, action.target);
      break;
    case UiAction::Kind::Pick: {
      auto& control = TargetAs<TControl>(form, action.target, "a control");
      control.CheckUserCanUse("pick in");
      control.UserPick(action.text);
      break;
    }
    case UiAction::Kind::Timer:
      TimerTarget(form, action.target).Fire();
      break;
    case UiAction::Kind::Wait: {
      TComponent& target = FindTarget(form, action.target);
      if (!Application().WaitForSynchronize(&target, std::chrono::seconds(kWaitSeconds))) {
        throw EUiError(text::NoHandOver(target.Name(), target.ClassName(), kWaitSeconds));
      }
      break;
    }
    case UiAction::Kind::Close:
      if (form.Modal()) {
        form.SetModalResult(action.result);
      } else {
        form.Close();
      }
      break;
    case UiAction::Kind::CloseWindow:
      form.Close();
      break;
    case UiAction::Kind::Run:
      if (action.code) action.code(form);
      break;
    case UiAction::Kind::Hover:
      TargetAs<TControl>(form, action.target, "a control").UserHover();
      break;
    case UiAction::Kind::Leave:
      TargetAs<TControl>(form, action.target, "a control").UserLeave();
      break;
  }
}

}  // namespace

TApplication::TApplication() {
  Screen();  // constructed first, so it outlives the application's forms
}

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::CreateHandle() {
  if (handle_ == 0) handle_ = next_handle++;
}

void TApplication::Dispatch(TObject* sender, const std::function<void()>& action) {
  {
    BusyGuard busy(SenderForm(sender));
    try {
      action();
    } catch (...) {
      HandleException(sender);
    }
  }
  FreeReleasedForms();
}

void TApplication::HandleException(TObject* sender) {
  try {
    throw;
  } catch (const EUiError&) {
    throw;
  } catch (const rtl::EAbort&) {
    // The silent abort ends the action without a word.
  } catch (const rtl::Exception& e) {
    if (OnException) {
      OnException(sender, e);
    } else {
      ShowException(e);
    }
  } catch (const std::exception& e) {
    rtl::Exception wrapped(e.what());
    if (OnException) {
      OnException(sender, wrapped);
    } else {
      ShowException(wrapped);
    }
  }
}

void TApplication::ShowException(const rtl::Exception& error) {
  std::string message = error.Message();
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::PostMessage(std::function<void()> message) {
  posted_.push_back(std::move(message));
}

void TApplication::ProcessMessages() {
  CheckSynchronize();
  while (!posted_.empty()) {
    std::function<void()> message = std::move(posted_.front());
    posted_.pop_front();
    Dispatch(this, message);
  }
  FreeReleasedForms();
}

void TApplication::QueueRelease(TCustomForm* form) {
  for (const auto& ref : released_) {
    if (ref.Get() == form) return;
  }
  released_.emplace_back(form);
}

void TApplication::FreeReleasedForms() {
  for (bool freed = true; freed;) {
    freed = false;
    for (auto it = released_.begin(); it != released_.end(); ++it) {
      TCustomForm* form = it->Get();
      if (form != nullptr && (form->BusyCount() > 0 || form->Modal())) continue;
      released_.erase(it);
      if (form != nullptr) {
        form->Free();
        freed = true;
      } else {
        freed = true;  // an expired entry: look again from the start
      }
      break;
    }
  }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  DialogRequest request = MessageBoxRequest(text, caption, flags);
  UiDriver* driver = Driver();
  if (driver == nullptr) {
    throw EUiError(text::NoDriver("the message box \"" + caption + "\" \"" + text + "\""));
  }
  return driver->ShowDialog(request).result;
}

UiDriver* TApplication::Driver() {
  if (driver_ != nullptr) return driver_;
  if (!script_checked_) {
    script_checked_ = true;
    std::string path = UiScriptPath();
    if (!path.empty()) {
      auto driver = LoadScriptFile(path);
      driver->SetLogFile(UiLogPath(path));
      script_driver_ = std::move(driver);
    }
  }
  return script_driver_.get();
}

void TApplication::ResetScriptDriver() {
  script_driver_.reset();
  script_checked_ = false;
}

void TApplication::Perform(TCustomForm& form, const UiAction& action) {
  Dispatch(&form, [&] { DoAction(form, action); });
  ProcessMessages();
}

bool TApplication::Synchronize(TComponent* sender, std::function<void()> call,
                               const std::atomic<bool>* cancel) {
  if (std::this_thread::get_id() == ui_thread_) {
    if (cancel != nullptr && *cancel) return false;
    Dispatch(sender, call);
    return true;
  }
  auto entry = std::make_shared<SyncCall>();
  entry->sender = sender;
  entry->call = std::move(call);
  std::unique_lock lock(sync_mutex_);
  if (cancel != nullptr && *cancel) return false;
  sync_queue_.push_back(entry);
  sync_changed_.notify_all();
  if (sync_signal_) sync_signal_();
  sync_changed_.wait(
      lock, [&] { return entry->done || entry->dropped || (cancel != nullptr && *cancel); });
  return entry->done;
}

void TApplication::CancelSynchronize(TComponent* sender) {
  std::lock_guard lock(sync_mutex_);
  sync_ran_.erase(sender);
  for (auto it = sync_queue_.begin(); it != sync_queue_.end();) {
    if ((*it)->sender == sender) {
      (*it)->dropped = true;
      it = sync_queue_.erase(it);
    } else {
      ++it;
    }
  }
  sync_changed_.notify_all();
}

void TApplication::CheckSynchronize() {
  while (true) {
    std::shared_ptr<SyncCall> entry;
    {
      std::lock_guard lock(sync_mutex_);
      if (sync_queue_.empty()) return;
      entry = std::move(sync_queue_.front());
      sync_queue_.pop_front();
    }
    struct Finish {
      TApplication& app;
      SyncCall& entry;
      ~Finish() {
        std::lock_guard lock(app.sync_mutex_);
        entry.done = true;
        ++app.sync_ran_[entry.sender];
        app.sync_changed_.notify_all();
      }
    } finish{*this, *entry};
    Dispatch(entry->sender, entry->call);
  }
}

bool TApplication::SynchronizePending(TComponent* sender) {
  std::lock_guard lock(sync_mutex_);
  for (const auto& entry : sync_queue_) {
    if (entry->sender == sender) return true;
  }
  return false;
}

bool TApplication::WaitForSynchronize(TComponent* sender, std::chrono::milliseconds timeout) {
  auto take = [&] {
    auto it = sync_ran_.find(sender);
    if (it == sync_ran_.end() || it->second == 0) return false;
    if (--it->second == 0) sync_ran_.erase(it);
    return true;
  };
  {
    std::unique_lock lock(sync_mutex_);
    if (take()) return true;
    const bool queued = sync_changed_.wait_for(lock, timeout, [&] {
      for (const auto& entry : sync_queue_) {
        if (entry->sender == sender) return true;
      }
      return false;
    });
    if (!queued) return false;
  }
  CheckSynchronize();
  std::lock_guard lock(sync_mutex_);
  return take();
}

void TApplication::SetSynchronizeSignal(std::function<void()> signal) {
  std::lock_guard lock(sync_mutex_);
  sync_signal_ = std::move(signal);
}

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace vcl

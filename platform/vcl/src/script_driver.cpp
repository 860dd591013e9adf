// The scripted driver: expectations, the modal frames, dialog answers, the
// script-file reader and the log.
#include "vcl/script_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {
namespace {

// Plays a script against the user interface: a queue of expected forms and dialogs, built by calls
// or read from text by LoadScript. BeginModal moves the front expectation into a frame, NextAction
// hands out its actions one at a time, and EndModal removes the frame. ShowDialog uses up its
// expectation in a single call and returns the answer. Only the front of the queue is compared, so
// order matters, and a mismatch goes through Fail, which records, logs and throws. Verify reports
// the failures together with whatever is still queued.
std::string FormLabel(const TCustomForm& form) {
  return "form " + form.Name() + " (" + form.ClassName() + ") " + QuoteText(form.Caption());
}

std::string DialogLabel(const DialogRequest& request) {
  return DialogKindName(request.kind) + " dialog " + QuoteText(request.caption) + " " +
         QuoteText(request.text);
}

// Splits a script line into words and quoted texts (escapes \" \\ \n \t \r).
std::vector<std::string> Tokenize(std::string_view line, bool& ok) {
  std::vector<std::string> tokens;
  ok = true;
  std::size_t i = 0;
  while (i < line.size()) {
    // The cast is needed because isspace is undefined for negative char values, such as UTF-8
    // bytes where char is signed.
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
          text += c;
        }
      }
      // The unfinished text is still added as a token, so the caller must look at ok before using
      // the result.
      if (!closed) ok = false;
      tokens.push_back(std::move(text));
    } else {
      std::size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      // A quote opens a quoted text only at the start of a token; inside a word it is an ordinary
      // character.
      tokens.emplace_back(line.substr(start, i - start));
    }
  }
  return tokens;
}

}  // namespace

// The kind "form" selects the short layout; every other kind is logged as a dialog. Buttons Yes
// and No appear as [Yes|No], and nothing follows the arrow when the dialog was not expected.
std::string ShownRecord::LogLine() const {
  if (kind == "form") return "form " + name + " " + class_name + " " + QuoteText(caption);
  std::string line = "dialog " + kind + " " + QuoteText(caption) + " " + QuoteText(text) + " [";
  for (std::size_t i = 0; i < buttons.size(); ++i) line += (i ? "|" : "") + buttons[i];
  return line + "] -> " + answer;
}

// ---- expectations ----

using Ex = ScriptedDriver::Expectation;
// Actions are played in the order they were added. Returning the expectation lets calls be
// chained.
Ex& Ex::Do(UiAction action) {
  actions.push_back(std::move(action));
  return *this;
}
Ex& Ex::Type(std::string t) { return Do(ui::Type(std::move(t))); }
Ex& Ex::Type(std::string target, std::string t) {
  return Do(ui::TypeInto(std::move(target), std::move(t)));
}
Ex& Ex::Key(std::string key_text) { return Do(ui::Key(std::move(key_text))); }
Ex& Ex::Click(std::string target) { return Do(ui::Click(std::move(target))); }
Ex& Ex::Focus(std::string target) { return Do(ui::Focus(std::move(target))); }
Ex& Ex::Hover(std::string target) { return Do(ui::Hover(std::move(target))); }
Ex& Ex::Leave(std::string target) { return Do(ui::Leave(std::move(target))); }
Ex& Ex::Pick(std::string target, std::string item) {
  return Do(ui::Pick(std::move(target), std::move(item)));
}
Ex& Ex::Timer(std::string target) { return Do(ui::Timer(std::move(target))); }
Ex& Ex::Wait(std::string target) { return Do(ui::Wait(std::move(target))); }
Ex& Ex::Close(TModalResult result) { return Do(ui::Close(result)); }
Ex& Ex::CloseWindow() { return Do(ui::CloseWindow()); }
Ex& Ex::Run(std::function<void(TCustomForm&)> code) { return Do(ui::Run(std::move(code))); }
Ex& Ex::Answer(TModalResult result) {
  answer = DialogAnswer{result, ""};
  return *this;
}
// Shares one answer with Answer, so the later call wins. A file name implies mrOk.
Ex& Ex::AnswerFile(std::string file_name) {
  answer = DialogAnswer{mrOk, std::move(file_name)};
  return *this;
}

// ---- driver ----

ScriptedDriver::~ScriptedDriver() {
  if (log_) {
    for (const auto& e : queue_) Log("unused " + Describe(*e));
  }
}

// The queue holds pointers, so the returned reference stays valid while more expectations are
// added, and until this one has been used up.
Ex& ScriptedDriver::ExpectForm(std::string name_or_class) {
  auto e = std::make_unique<Expectation>();
  e->is_form = true;
  e->form_name = std::move(name_or_class);
  queue_.push_back(std::move(e));
  return *queue_.back();
}

Ex& ScriptedDriver::ExpectDialog(DialogKind kind, std::string text) {
  auto e = std::make_unique<Expectation>();
  e->is_form = false;
  e->kind = kind;
  e->text = std::move(text);
  queue_.push_back(std::move(e));
  return *queue_.back();
}

std::string ScriptedDriver::Describe(const Expectation& e) const {
  std::string where = e.line > 0 ? " (line " + std::to_string(e.line) + ")" : "";
  if (e.is_form) return "form " + e.form_name + where;
  return DialogKindName(e.kind) + " dialog " + QuoteText(e.text) + where;
}

void ScriptedDriver::Fail(std::string message) {
  // Recorded before the throw, so Verify still reports the failure when the application catches
  // the exception.
  failures_.push_back(message);
  Log("fail " + message);
  throw EUiError(message);
}

void ScriptedDriver::Log(const std::string& line) {
  if (log_) {
    *log_ << line << '\n';
    // Flushed line by line, so the log is current even if the process ends abruptly.
    log_->flush();
  }
}

void ScriptedDriver::SetLogFile(const std::string& path) {
  // Opened for appending: successive runs add to the same file.
  log_ = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!*log_) {
    log_.reset();
    throw EUiError(text::CannotWriteLog(path));
  }
}

std::vector<std::string> ScriptedDriver::PendingSteps() const {
  std::vector<std::string> steps;
  for (const auto& e : queue_) steps.push_back(Describe(*e));
  return steps;
}

std::string UiScriptPath() {
  const char* path = std::getenv("OSTRIVEL_UI_SCRIPT");
  return path != nullptr ? path : "";
}

std::string UiLogPath(const std::string& script_path) {
  const char* log = std::getenv("OSTRIVEL_UI_LOG");
  // A variable that is set but empty counts as unset; the script "a.txt" then logs to "a.txt.log".
  return log != nullptr && *log != '\0' ? std::string(log) : script_path + ".log";
}

std::unique_ptr<ScriptedDriver> LoadScriptFile(const std::string& path) {
  // A folder opens as a stream that reads nothing: it would pass as an
  // empty script.
  std::error_code error;
  // This overload does not throw; if the check itself fails it returns false and the open below
  // reports the problem.
  if (std::filesystem::is_directory(path, error)) {
    throw EUiError(text::CannotReadScript(path, "it is a folder"));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EUiError(text::CannotReadScript(path));
  // Read whole or not at all: a script cut short (out of memory, a read
  // error) would lose its last lines without a word.
  std::string script;
  try {
    char block[65536];
    // The last block usually comes up short, which makes read fail although bytes arrived, hence
    // the gcount test. A file of 70000 bytes arrives as 65536 and then 4464.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
      script.append(block, static_cast<std::size_t>(in.gcount()));
    }
  } catch (const std::bad_alloc&) {
    throw EUiError(text::CannotReadScript(path, "it does not fit in memory"));
  }
  // Tests bad and not fail, because reaching the end of the file sets the fail bit as well.
  if (in.bad()) throw EUiError(text::CannotReadScript(path));
  auto driver = std::make_unique<ScriptedDriver>();
  driver->LoadScript(script, path);
  return driver;
}

// An empty report means that nothing failed and every expectation was met.
std::string ScriptedDriver::Verify() const {
  std::string report;
  for (const std::string& f : failures_) report += f + "\n";
  for (const auto& e : queue_) report += text::NeverCame(Describe(*e)) + "\n";
  return report;
}

void ScriptedDriver::BeginModal(TCustomForm& form) {
  ShownRecord record{"form", form.Name(), form.ClassName(), form.Caption(), "", {}, ""};
  shown_.push_back(record);
  // What the form tells its user (the error form its message) stands in the
  // log, whether the script expected the form or not.
  const std::string says = form.ShownText();
  Log(record.LogLine() + (says.empty() ? "" : " " + says));
  // The script may name a form by its name or by its class.
  bool match =
      !queue_.empty() && queue_.front()->is_form &&
      (queue_.front()->form_name == form.Name() || queue_.front()->form_name == form.ClassName());
  // Fail throws, so the code below runs only with a matching front entry. On a mismatch that entry
  // stays queued, and Verify lists it as well.
  if (!match) {
    Fail(text::Unexpected(FormLabel(form) + (says.empty() ? "" : " " + says),
                          queue_.empty() ? "" : Describe(*queue_.front())));
  }
  // Modal forms can nest; the last frame belongs to the innermost one, and NextAction serves no
  // other.
  frames_.push_back(Frame{&form, std::move(queue_.front())});
  queue_.pop_front();
}

std::optional<UiAction> ScriptedDriver::NextAction(TCustomForm& form) {
  if (frames_.empty() || frames_.back().form != &form) {
    Fail(text::NotInnermostModal(FormLabel(form)));
  }
  auto& actions = frames_.back().expectation->actions;
  // With no action left nothing would close the form, so this counts as a failure.
  if (actions.empty()) Fail(text::StillOpen(FormLabel(form)));
  UiAction action = std::move(actions.front());
  actions.pop_front();
  return action;
}

void ScriptedDriver::ReportFailure(const std::string& message) {
  // Does not throw, unlike Fail. A message that Fail has already recorded is not listed twice.
  if (std::find(failures_.begin(), failures_.end(), message) != failures_.end()) return;
  failures_.push_back(message);
  Log("fail " + message);
}

void ScriptedDriver::EndModal(TCustomForm& form, bool completed) {
  // A form that BeginModal refused has no frame, so there is nothing to take off.
  if (frames_.empty() || frames_.back().form != &form) return;
  Frame frame = std::move(frames_.back());
  // The frame is removed before the check below can throw, which leaves the enclosing form
  // innermost again.
  frames_.pop_back();
  const auto& left = frame.expectation->actions;
  if (completed && !left.empty()) {
    Fail(text::ClosedWithActionsLeft(FormLabel(form), left.size(), left.front().Describe()));
  }
}

DialogAnswer ScriptedDriver::ShowDialog(const DialogRequest& request) {
  ShownRecord record{DialogKindName(request.kind), "", "", request.caption, request.text, {}, ""};
  for (const DialogButton& b : request.buttons) record.buttons.push_back(b.caption);
  bool match = !queue_.empty() && !queue_.front()->is_form &&
               queue_.front()->kind == request.kind && queue_.front()->text == request.text;
  if (!match) {
    shown_.push_back(record);
    Log(record.LogLine());
    Fail(text::Unexpected(DialogLabel(request), queue_.empty() ? "" : Describe(*queue_.front())));
  }
  std::unique_ptr<Expectation> e = std::move(queue_.front());
  queue_.pop_front();
  // Without a scripted answer the dialog's default result is used.
  DialogAnswer answer = e->answer.value_or(DialogAnswer{request.default_result, ""});
  bool offered = false;
  // The answer must belong to one of the dialog's buttons. This holds for the default result and
  // for the mrOk of a file answer too.
  for (const DialogButton& b : request.buttons) offered = offered || b.result == answer.result;
  record.answer = ModalResultName(answer.result);
  if (!answer.file_name.empty()) record.answer += " " + QuoteText(answer.file_name);
  shown_.push_back(record);
  // Logged before the button check, so the log also shows an answer that no button offers.
  Log(record.LogLine());
  if (!offered) {
    Fail(text::NoButtonForAnswer(DialogLabel(request), ModalResultName(answer.result)));
  }
  return answer;
}

void ScriptedDriver::LoadScript(std::string_view script, const std::string& origin) {
  int line_number = 0;
  Expectation* current = nullptr;
  std::size_t pos = 0;
  // The last line needs no newline: for "a\nb" pos goes 0, 2, 4 and stops. A script ending in a
  // newline yields one extra empty line, which is skipped.
  while (pos <= script.size()) {
    std::size_t end = script.find('\n', pos);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    // Lines are split at \n only, so files with Windows line ends leave a \r here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool ok = true;
    std::vector<std::string> t = Tokenize(line, ok);
    auto bad = [&](const std::string& why) {
      throw EUiError(text::ScriptLineError(origin, line_number, why));
    };
    if (!ok) bad("unterminated quoted text");
    // An empty quoted first word is neither a comment nor skipped: t[0][0] reads the terminating
    // null, and the word is reported as unknown below.
    if (t.empty() || t[0][0] == '#') continue;
    const std::string& word = t[0];
    auto need = [&](std::size_t count, const char* usage) {
      // The count includes the command word. Because bad throws, the t[1] and t[2] that follow a
      // passed check exist.
      if (t.size() != count) bad(std::string("expected: ") + usage);
    };
    auto form_only = [&]() -> Expectation& {
      if (current == nullptr || !current->is_form) bad(word + " outside a form block");
      return *current;
    };
    try {
      if (word == "form") {
        need(2, "form <name or class>");
        current = &ExpectForm(t[1]);
      } else if (word == "dialog") {
        if (t.size() != 2 && t.size() != 3) bad("expected: dialog <kind> \"<text>\"");
        current = &ExpectDialog(DialogKindFromName(t[1]), t.size() == 3 ? t[2] : "");
      } else if (word == "answer" || word == "file") {
        if (current == nullptr || current->is_form) bad(word + " outside a dialog block");
        need(2, word == "answer" ? "answer <result>" : "file \"<path>\"");
        if (word == "answer") {
          current->Answer(ModalResultFromText(t[1]));
        } else {
          current->AnswerFile(t[1]);
        }
      } else if (word == "type") {
        // A single argument is the text to type; with two, the first names the component.
        if (t.size() == 2) {
          form_only().Type(t[1]);
        } else {
          need(3, "type [<component>] \"<text>\"");
          form_only().Type(t[1], t[2]);
        }
      } else if (word == "key") {
        need(2, "key <key>");
        TextToShortCut(t[1]);  // checked now, not when the form is open
        form_only().Key(t[1]);
      } else if (word == "click" || word == "focus" || word == "timer" || word == "hover" ||
                 word == "leave" || word == "wait") {
        need(2, (word + " <component>").c_str());
        Expectation& e = form_only();
        if (word == "hover") e.Hover(t[1]);
        if (word == "leave") e.Leave(t[1]);
        if (word == "click") e.Click(t[1]);
        if (word == "focus") e.Focus(t[1]);
        if (word == "timer") e.Timer(t[1]);
        if (word == "wait") e.Wait(t[1]);
      } else if (word == "pick") {
        need(3, "pick <component> \"<item>\"");
        form_only().Pick(t[1], t[2]);
      } else if (word == "close") {
        need(2, "close <modal result>");
        form_only().Close(ModalResultFromText(t[1]));
      } else if (word == "closewindow") {
        need(1, "closewindow");
        form_only().CloseWindow();
      } else {
        bad("unknown word \"" + word + "\"");
      }
    } catch (const rtl::EConvertError& e) {
      // Conversion errors, such as one from a wrong name or number, are thrown again with the
      // script's name and line.
      bad(e.Message());
    }
    if (current != nullptr && current->line == 0) current->line = line_number;
  }
}

}  // namespace vcl

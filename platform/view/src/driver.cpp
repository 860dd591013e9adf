// PeopleDriver: modal forms as modal windows that wait for a person, the
// standard dialogs as Qt dialogs; and the attachment of the driver to a
// library's application object.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "rtl/exceptions.h"
#include "vcl/errors.h"
#include "view/view.h"
#include "view_detail.h"

namespace view {

namespace {

// "Text files|*.txt|All|*.*" as Qt writes it: "Text files (*.txt);;All (*.*)".
QString QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  }
  return out.join(";;");
}

QMessageBox::Icon IconOf(const vcl::DialogRequest& request) {
  switch (request.kind) {
    case vcl::DialogKind::Error:
      return QMessageBox::Critical;
    case vcl::DialogKind::Warning:
      return QMessageBox::Warning;
    case vcl::DialogKind::Information:
      return QMessageBox::Information;
    case vcl::DialogKind::Confirmation:
      return QMessageBox::Question;
    default:
      break;
  }
  switch (request.icon) {
    case vcl::MessageIcon::Error:
      return QMessageBox::Critical;
    case vcl::MessageIcon::Question:
      return QMessageBox::Question;
    case vcl::MessageIcon::Warning:
      return QMessageBox::Warning;
    case vcl::MessageIcon::Information:
      return QMessageBox::Information;
    case vcl::MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

using WaitFlag = std::shared_ptr<bool>;

// The print dialog: the number of copies and, when the request proposes a
// file, printing to that file instead; the request's buttons.
vcl::DialogAnswer ShowPrintDialog(const vcl::DialogRequest& request,
                                  const std::function<void(QWidget*)>& watch, WaitFlag& waiting) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("print");
  dialog.setWindowTitle(request.caption.empty() ? QString::fromUtf8("Imprimir")
                                                : QString::fromStdString(request.caption));
  auto* form = new QFormLayout(&dialog);
  auto* copies = new QSpinBox(&dialog);
  copies->setObjectName("Copies");
  copies->setRange(1, 999);
  copies->setValue(std::max(1, request.copies));
  auto* copies_label = new QLabel(QString::fromUtf8("Número de &cópias:"), &dialog);
  copies_label->setBuddy(copies);
  form->addRow(copies_label, copies);
  QCheckBox* to_file = nullptr;
  QLineEdit* file = nullptr;
  if (!request.file_name.empty()) {
    to_file = new QCheckBox("Imprimir em &arquivo", &dialog);
    to_file->setObjectName("PrintToFile");
    // The file's path, wide enough to read, and a button to choose it.
    auto* path = new QHBoxLayout;
    file = new QLineEdit(QString::fromStdString(request.file_name), &dialog);
    file->setObjectName("FileName");
    file->setMinimumWidth(file->fontMetrics().averageCharWidth() * 48);
    file->setEnabled(false);
    auto* browse = new QPushButton(QString::fromUtf8("&Procurar…"), &dialog);
    browse->setObjectName("Browse");
    browse->setEnabled(false);
    QObject::connect(to_file, &QCheckBox::toggled, file, &QLineEdit::setEnabled);
    QObject::connect(to_file, &QCheckBox::toggled, browse, &QPushButton::setEnabled);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, file] {
      QFileDialog choose(&dialog, QString::fromUtf8("Imprimir em arquivo"), file->text());
      choose.setOption(QFileDialog::DontUseNativeDialog);
      choose.setAcceptMode(QFileDialog::AcceptSave);
      choose.selectFile(file->text());
      if (choose.exec() == QDialog::Accepted && !choose.selectedFiles().isEmpty())
        file->setText(choose.selectedFiles().front());
    });
    path->addWidget(file, 1);
    path->addWidget(browse);
    form->addRow(to_file, path);
  }
  auto* buttons = new QDialogButtonBox(&dialog);
  std::vector<std::pair<QAbstractButton*, vcl::TModalResult>> made;
  for (const vcl::DialogButton& b : request.buttons) {
    const bool rejects = b.result == vcl::mrCancel || b.result == vcl::mrNo;
    // The dialog is the desktop's, in its language as its other texts.
    const QString caption = b.result == vcl::mrCancel ? QString::fromUtf8("Cancelar")
                                                      : QString::fromStdString(b.caption);
    QPushButton* button = buttons->addButton(
        caption, rejects ? QDialogButtonBox::RejectRole : QDialogButtonBox::AcceptRole);
    button->setObjectName(QString::fromStdString(vcl::ModalResultName(b.result)));
    button->setDefault(b.result == request.default_result);
    made.emplace_back(button, b.result);
  }
  vcl::TModalResult chosen = vcl::mrCancel;
  QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog,
                   [&dialog, &made, &chosen](QAbstractButton* clicked) {
                     for (auto& [button, result] : made) {
                       if (button == clicked) chosen = result;
                     }
                     dialog.done(0);
                   });
  form->addRow(buttons);
  watch(&dialog);
  dialog.exec();  // Esc and the window's close answer Cancel
  *waiting = false;
  vcl::DialogAnswer answer;
  answer.result = chosen;
  if (chosen != vcl::mrOk) return answer;
  answer.copies = copies->value();
  if (to_file != nullptr && to_file->isChecked()) answer.file_name = file->text().toStdString();
  return answer;
}

PeopleDriver* attached = nullptr;

}  // namespace

std::string PlainCaption(const std::string& caption) { return detail::StripMnemonic(caption); }

std::shared_ptr<bool> detail::CallWhileWaiting(PeopleDriver& driver, QWidget* waiting,
                                               std::function<bool()> still_idle) {
  auto flag = std::make_shared<bool>(true);
  if (!driver.OnWaiting) return flag;
  auto call = std::make_shared<std::function<void()>>();
  // The timer holds the only strong reference to `call` between rounds.
  *call = [&driver, flag, waiting, still_idle, weak = std::weak_ptr<std::function<void()>>(call)] {
    if (!*flag) return;
    if (driver.OnWaiting) driver.OnWaiting(waiting);
    if (*flag && still_idle()) {
      if (auto next = weak.lock()) QTimer::singleShot(5, [next] { (*next)(); });
    }
  };
  QTimer::singleShot(0, [call] { (*call)(); });
  return flag;
}

namespace {

// Qt's own texts (the file chooser's "Look in:", "File name:", its buttons)
// in the forms' language: Qt's Brazilian Portuguese translation, installed
// once in the process's application. A missing translation leaves Qt's own
// texts in English and says so.
void InstallQtTranslation() {
  QCoreApplication* app = QCoreApplication::instance();
  constexpr const char* kInstalled = "ost_qt_translation";
  if (app == nullptr || app->property(kInstalled).toBool()) return;
  app->setProperty(kInstalled, true);
  auto* translator = new QTranslator(app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load("qtbase_pt_BR", folder)) {
    qWarning(
        "view: Qt's Portuguese translation (qtbase_pt_BR.qm) is not in %s; Qt's own "
        "dialogs stay in English (install qt6-translations-l10n)",
        qPrintable(folder));
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
}

}  // namespace

PeopleDriver::PeopleDriver() { InstallQtTranslation(); }

PeopleDriver::~PeopleDriver() {
  queue_.reset();
  frames_.clear();
  modeless_.clear();
  hidden_.clear();
}

PeopleDriver::Frame* PeopleDriver::FrameOf(vcl::TCustomForm& form) {
  for (auto& f : frames_) {
    if (f->form.Get() == &form) return f.get();
  }
  return nullptr;
}

FormWindow* PeopleDriver::Current() const {
  return frames_.empty() ? nullptr : frames_.back()->window.get();
}

FormWindow* PeopleDriver::WindowOf(const vcl::TCustomForm& form) const {
  for (const auto& f : modeless_) {
    if (f->form.Get() == &form) return f->window.get();
  }
  return nullptr;
}

void PeopleDriver::SyncAll() {
  for (auto& f : modeless_) f->window->Sync();
  for (auto& f : frames_) f->window->Sync();
}

void PeopleDriver::HandOverQueued() {
  if (!frames_.empty()) {
    Frame* frame = frames_.back().get();
    // An action that does nothing: the loop performs it, and the hand-over
    // runs in the messages processed after every action.
    frame->actions.push_back(vcl::ui::Run(nullptr));
    if (frame->wake) frame->wake();
    return;
  }
  try {
    vcl::Application().ProcessMessages();
  } catch (const vcl::EUiError&) {
    vcl::Application().Beep();
  }
  SyncAll();
}

void PeopleDriver::FormShown(vcl::TCustomForm& form) {
  if (QApplication::instance() == nullptr || WindowOf(form) != nullptr) return;
  if (!queue_) queue_ = std::make_unique<QObject>();
  auto frame = std::make_unique<Frame>();
  frame->form = &form;
  vcl::ComponentRef<vcl::TCustomForm> ref(&form);
  frame->window = std::make_unique<FormWindow>(form, [this, ref](vcl::UiAction action) {
    // Not inside the widget's handler: the action may close the form and
    // free the window whose widget is telling us.
    QTimer::singleShot(0, queue_.get(), [this, ref, action = std::move(action)] {
      vcl::TCustomForm* target = ref.Get();
      if (target == nullptr) return;
      try {
        vcl::Application().Perform(*target, action);
      } catch (const vcl::EUiError&) {
        vcl::Application().Beep();  // nothing a person could reach
      }
      SyncAll();
    });
  });
  FormWindow* window = frame->window.get();
  modeless_.push_back(std::move(frame));
  window->Show();
}

void PeopleDriver::FormHidden(vcl::TCustomForm& form) {
  for (auto it = modeless_.begin(); it != modeless_.end(); ++it) {
    if ((*it)->form.Get() != &form) continue;
    // Hidden now, freed once the event that hid it is over.
    (*it)->window->Window()->hide();
    hidden_.push_back(std::move((*it)->window));
    modeless_.erase(it);
    QTimer::singleShot(0, queue_.get(), [this] { hidden_.clear(); });
    return;
  }
}

void PeopleDriver::BeginModal(vcl::TCustomForm& form) {
  if (QApplication::instance() == nullptr) {
    throw vcl::EUiError("the view has no QApplication to show " + form.Name());
  }
  auto frame = std::make_unique<Frame>();
  frame->form = &form;
  Frame* raw = frame.get();
  frame->window = std::make_unique<FormWindow>(form, [raw](vcl::UiAction action) {
    raw->actions.push_back(std::move(action));
    if (raw->wake) raw->wake();
  });
  frames_.push_back(std::move(frame));
  raw->window->Window()->setWindowModality(Qt::ApplicationModal);
  raw->window->Show();
}

std::optional<vcl::UiAction> PeopleDriver::NextAction(vcl::TCustomForm& form) {
  Frame* frame = FrameOf(form);
  if (frame == nullptr) throw vcl::EUiError("the view has no window for " + form.Name());
  SyncAll();
  if (frame->actions.empty()) {
    QEventLoop loop;
    frame->wake = [&loop] { loop.quit(); };
    WaitFlag waiting = detail::CallWhileWaiting(*this, frame->window->Window(),
                                                [frame] { return frame->actions.empty(); });
    if (frame->actions.empty()) loop.exec();
    *waiting = false;
    frame->wake = nullptr;
  }
  vcl::UiAction action = std::move(frame->actions.front());
  frame->actions.pop_front();
  return action;
}

void PeopleDriver::EndModal(vcl::TCustomForm& form, bool) {
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    if ((*it)->form.Get() == &form) {
      frames_.erase(it);
      break;
    }
  }
  if (FormWindow* below = Current()) below->Sync();
}

vcl::DialogAnswer PeopleDriver::ShowDialog(const vcl::DialogRequest& request) {
  if (QApplication::instance() == nullptr) {
    throw vcl::EUiError("the view has no QApplication to show the dialog \"" + request.text + "\"");
  }
  vcl::DialogAnswer answer;
  WaitFlag waiting;
  auto watch = [this, &waiting](QWidget* dialog) {
    waiting = detail::CallWhileWaiting(*this, dialog, [] { return true; });
  };
  if (request.kind == vcl::DialogKind::OpenFile || request.kind == vcl::DialogKind::SaveFile) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.caption),
                       QString::fromStdString(request.initial_dir), QtFilter(request.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.kind == vcl::DialogKind::SaveFile ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    if (!request.default_ext.empty())
      dialog.setDefaultSuffix(QString::fromStdString(request.default_ext));
    if (!request.file_name.empty()) dialog.selectFile(QString::fromStdString(request.file_name));
    watch(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    *waiting = false;
    answer.result = accepted ? vcl::mrOk : vcl::mrCancel;
    if (accepted) answer.file_name = dialog.selectedFiles().front().toStdString();
    return answer;
  }
  if (request.kind == vcl::DialogKind::Print) return ShowPrintDialog(request, watch, waiting);
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setText(QString::fromStdString(request.text));
  box.setIcon(IconOf(request));
  box.setObjectName(QString::fromStdString(vcl::DialogKindName(request.kind)));
  std::vector<vcl::DialogButton> buttons = request.buttons;
  if (buttons.empty()) buttons.push_back({"OK", vcl::mrOk});
  std::vector<std::pair<QAbstractButton*, vcl::TModalResult>> made;
  for (const vcl::DialogButton& b : buttons) {
    const QMessageBox::ButtonRole role = b.result == vcl::mrCancel || b.result == vcl::mrNo
                                             ? QMessageBox::RejectRole
                                             : QMessageBox::AcceptRole;
    QPushButton* button = box.addButton(QString::fromStdString(b.caption), role);
    button->setObjectName(QString::fromStdString(vcl::ModalResultName(b.result)));
    made.emplace_back(button, b.result);
    if (b.result == request.default_result) box.setDefaultButton(button);
  }
  // Esc answers Cancel, else No, else the only button.
  for (vcl::TModalResult escape : {vcl::mrCancel, vcl::mrNo}) {
    for (auto& [button, result] : made) {
      if (result == escape && box.escapeButton() == nullptr) box.setEscapeButton(button);
    }
  }
  if (box.escapeButton() == nullptr && made.size() == 1) box.setEscapeButton(made.front().first);
  watch(&box);
  box.exec();
  *waiting = false;
  answer.result = vcl::mrCancel;
  for (auto& [button, result] : made) {
    if (box.clickedButton() == button) answer.result = result;
  }
  return answer;
}

bool Requested() {
  const char* value = std::getenv(kViewVariable);
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

void AttachIfRequested() {
  if (!Requested() || attached != nullptr) return;
  if (QApplication::instance() == nullptr) {
    throw rtl::Exception(std::string(kViewVariable) +
                         " asks for the view, but the process has no Qt application (start it "
                         "with ostrivel-host --view)");
  }
  attached = new PeopleDriver;
  vcl::Application().SetDriver(attached);
  // Called on the thread that queued the hand-over: only a queued call to
  // the event loop's thread is made there.
  vcl::Application().SetSynchronizeSignal([] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
          if (attached != nullptr) attached->HandOverQueued();
        },
        Qt::QueuedConnection);
  });
}

void Detach() {
  if (attached == nullptr) return;
  vcl::Application().SetSynchronizeSignal(nullptr);
  if (vcl::Application().InstalledDriver() == attached) vcl::Application().SetDriver(nullptr);
  delete attached;
  attached = nullptr;
  ReleaseSpareWindows();
}

}  // namespace view

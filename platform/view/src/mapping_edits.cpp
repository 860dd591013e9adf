// Edits, memos, date pickers, combo and list boxes, radio groups, pictures.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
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

#include "db/fields.h"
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
#include "vcl/text_alignment.h"
#include "view_detail.h"

namespace view::detail {

QWidget* BuildLookupCombo(vcl::TControl& control, BuildContext& context, QWidget* parent,
                          Binding& b) {
  auto& combo = static_cast<vcl::TDBLookupComboBox&>(control);
  auto* box = new QComboBox(parent);
  QObject::connect(box, &QComboBox::activated, box, [&combo, &context, box](int index) {
    context.post(PickOf(combo, box->itemText(index).toStdString()));
  });
  b.sync = [&combo, box] {
    SetItems(*box, combo.ListItems());
    box->setCurrentIndex(box->findText(Q(combo.Text())));
  };
  return box;
}

QWidget* BuildPicture(const vcl::TPicture& picture, bool stretch, QWidget* parent, Binding& b) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setScaledContents(stretch);
  const vcl::TPicture* p = &picture;
  b.sync = [p, label] {
    QPixmap pixmap = PixmapOf(*p);
    if (pixmap.isNull()) {
      label->clear();
    } else if (label->pixmap().cacheKey() != pixmap.cacheKey()) {
      label->setPixmap(pixmap);
    }
  };
  return label;
}

namespace {

// A field a person cannot type in shows so: on the window's colour (a
// disabled one too, its text greyed by the style; a read-only one's still
// in the text's colour).
void ShowReadOnly(QWidget& field, bool read_only) {
  const QColor ground =
      QApplication::palette(&field).color(read_only ? QPalette::Window : QPalette::Base);
  if (field.palette().color(QPalette::Base) == ground) return;
  QPalette palette = field.palette();
  palette.setColor(QPalette::Base, ground);
  field.setPalette(palette);
}

}  // namespace

QWidget* BuildMemo(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& memo = static_cast<vcl::TMemo&>(control);
  auto* edit = new QPlainTextEdit(parent);
  edit->setTabChangesFocus(true);
  edit->setMinimumHeight(edit->fontMetrics().height() * 4);
  b.sync = [&memo, edit] {
    const QString text = Q(memo.Text());
    if (edit->toPlainText() != text) edit->setPlainText(text);
    ShowReadOnly(*edit, memo.ReadOnly());
    edit->setReadOnly(memo.ReadOnly());
    edit->setLineWrapMode(memo.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(std::min(memo.SelStart(), static_cast<int>(text.size())));
    cursor.setPosition(std::min(memo.SelStart() + memo.SelLength(), static_cast<int>(text.size())),
                       QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
  };
  return edit;
}

namespace {

// The characters of `text` before its UTF-16 position `at` (the model counts
// characters, Qt UTF-16 units), and back.
int CharsBefore(const QString& text, int at) {
  return static_cast<int>(QStringView(text).left(at).toUcs4().size());
}
int UnitsBefore(const QString& text, int chars) {
  int at = 0;
  for (int n = 0; n < chars && at < text.size(); ++n) at += text.at(at).isHighSurrogate() ? 2 : 1;
  return std::min(at, static_cast<int>(text.size()));
}

// Whether a key moves the caret or the selection only, which the line edit
// does itself as a toolkit's does (Shift with the arrows, Home and End, the
// word moves with Ctrl, Ctrl+A), or copies (Ctrl+C, Ctrl+Insert).
bool SelectionKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  const bool moves = key.key() == Qt::Key_Left || key.key() == Qt::Key_Right ||
                     key.key() == Qt::Key_Home || key.key() == Qt::Key_End;
  if (moves && (mods & (Qt::ShiftModifier | Qt::ControlModifier)) && !(mods & Qt::AltModifier))
    return true;
  return key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Copy);
}

// Tells a line edit's owner while the left button is held on it (a drag
// selecting), when the model's selection must not replace the person's.
class PressWatch : public QObject {
 public:
  PressWatch(QObject* parent, std::shared_ptr<bool> pressed)
      : QObject(parent), pressed_(std::move(pressed)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) *pressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) *pressed_ = false;
    }
    return false;
  }

 private:
  std::shared_ptr<bool> pressed_;
};

}  // namespace

// A line edit that edits as a toolkit's: the caret and the selection are
// the widget's own (a click places the caret, a drag or a double click
// selects, and so do Shift with the arrows and Ctrl+A; Ctrl+C copies), and
// every change of them a person makes goes to the model's SelStart and
// SelLength. The text changes through the model only: typed keys,
// Backspace and Delete go to the form; a paste types the clipboard's text
// (its first line) as keys would, a cut copies the selection and deletes it.
QWidget* BuildEdit(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& edit = static_cast<vcl::TCustomEdit&>(control);
  auto* line = new QLineEdit(parent);
  line->setDragEnabled(false);
  auto pressed = std::make_shared<bool>(false);
  line->installEventFilter(new PressWatch(line, pressed));
  auto selection = [&edit, &context, line] {
    const QString text = line->text();
    const int from = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int start = CharsBefore(text, from);
    const int length =
        line->hasSelectedText() ? CharsBefore(text, from + line->selectionLength()) - start : 0;
    context.post(On<vcl::TCustomEdit>(edit, [start, length](vcl::TCustomEdit& e) {
      e.SetSelStart(start);
      e.SetSelLength(length);
    }));
  };
  QObject::connect(line, &QLineEdit::selectionChanged, line, selection);
  QObject::connect(line, &QLineEdit::cursorPositionChanged, line, selection);
  b.own_keys = [&edit, &context, line](QObject*, const QKeyEvent& key) {
    if (SelectionKey(key)) return true;
    if (key.type() != QEvent::KeyPress || edit.ReadOnly()) return false;
    // The key itself goes to the form after the text it stands for.
    if (key.matches(QKeySequence::Paste)) {
      const QString pasted = QApplication::clipboard()->text().section('\n', 0, 0).remove('\r');
      if (!pasted.isEmpty()) context.post(vcl::ui::Type(pasted.toStdString()));
    } else if (key.matches(QKeySequence::Cut) && line->hasSelectedText() &&
               line->echoMode() == QLineEdit::Normal) {
      QApplication::clipboard()->setText(line->selectedText());
      context.post(vcl::ui::Key("Del"));
    }
    return false;
  };
  b.sync = [&edit, line, pressed] {
    const QString text = Q(edit.DisplayText());
    if (line->text() != text) line->setText(text);
    // It looks read-only too over a field that takes no typing, or in the
    // colour the form gives read-only fields.
    const auto* bound = dynamic_cast<const vcl::FieldBound*>(&edit);
    const db::TField* field = bound != nullptr ? bound->Field() : nullptr;
    ShowReadOnly(*line, edit.ReadOnly() || (field != nullptr && field->ReadOnly()) ||
                            edit.Color() == vcl::clBtnFace || !edit.Enabled());
    line->setReadOnly(edit.ReadOnly());
    // The text stands where the control places it, also while edited.
    const vcl::TAlignment placed = vcl::TextAlignment(edit);
    const Qt::Alignment align = (placed == vcl::TAlignment::taRightJustify ? Qt::AlignRight
                                 : placed == vcl::TAlignment::taCenter     ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft) |
                                Qt::AlignVCenter;
    if (line->alignment() != align) line->setAlignment(align);
    // The person is selecting with the mouse (a press whose release went
    // elsewhere ends when the button is up).
    if (*pressed && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) *pressed = false;
    if (*pressed) return;
    const int start = UnitsBefore(text, edit.SelStart());
    const int length = UnitsBefore(text, edit.SelStart() + edit.SelLength()) - start;
    // The same selection stays as it is (its caret at either end).
    if (line->hasSelectedText()
            ? line->selectionStart() == start && line->selectionLength() == length
            : length == 0 && line->cursorPosition() == start)
      return;
    if (length > 0) {
      line->setSelection(start, length);
    } else {
      line->setCursorPosition(start);
    }
  };
  return line;
}

QWidget* BuildDatePicker(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& picker = static_cast<vcl::TDateTimePicker&>(control);
  auto* line = new QLineEdit(parent);
  line->setMaximumWidth(line->fontMetrics().horizontalAdvance("00/00/00000") + 16);
  b.sync = [&picker, line] {
    if (line->text() != Q(picker.Text())) line->setText(Q(picker.Text()));
  };
  return line;
}

QWidget* BuildCombo(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& combo = static_cast<vcl::TComboBox&>(control);
  auto* box = new QComboBox(parent);
  box->setEditable(combo.Style() != vcl::TComboBoxStyle::csDropDownList);
  QObject::connect(box, &QComboBox::activated, box, [&combo, &context](int index) {
    context.post(PickOf(combo, "#" + std::to_string(index)));
  });
  b.sync = [&combo, box] {
    SetItems(*box, ListOf(combo.Items()));
    box->setCurrentIndex(combo.ItemIndex());
    if (box->isEditable() && box->currentText() != Q(combo.Text()))
      box->setEditText(Q(combo.Text()));
  };
  if (box->lineEdit() != nullptr) b.SetFocusWidget(box);
  return box;
}

QWidget* BuildListBox(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b) {
  auto& list = static_cast<vcl::TListBox&>(control);
  auto* widget = new QListWidget(parent);
  QObject::connect(widget, &QListWidget::itemClicked, widget,
                   [&list, &context, widget](QListWidgetItem* item) {
                     context.post(PickOf(list, "#" + std::to_string(widget->row(item))));
                   });
  b.sync = [&list, widget] {
    std::vector<std::string> items = ListOf(list.Items());
    bool same = widget->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < widget->count(); ++i) same = widget->item(i)->text() == Q(items[i]);
    if (!same) {
      widget->clear();
      for (const std::string& item : items) widget->addItem(Q(item));
    }
    for (int i = 0; i < widget->count(); ++i) {
      widget->item(i)->setSelected(list.MultiSelect() ? list.Selected(i) : i == list.ItemIndex());
    }
    if (list.ItemIndex() >= 0 && list.ItemIndex() < widget->count())
      widget->setCurrentRow(list.ItemIndex());
  };
  return widget;
}

QWidget* BuildRadioGroup(vcl::TControl& control, BuildContext& context, QWidget* parent,
                         Binding& b) {
  auto& group = static_cast<vcl::TRadioGroup&>(control);
  auto* box = new QGroupBox(parent);
  auto* layout = new QGridLayout(box);
  auto buttons = std::make_shared<std::vector<QRadioButton*>>();
  b.SetFocusOnClick(true);
  b.sync = [&group, &context, box, layout, buttons] {
    box->setTitle(Q(StripMnemonic(group.Caption())));
    std::vector<std::string> items = ListOf(group.Items());
    if (buttons->size() != items.size()) {
      for (QRadioButton* button : *buttons) delete button;
      buttons->clear();
      const int columns = std::max(1, group.Columns());
      const int per_column = (static_cast<int>(items.size()) + columns - 1) / columns;
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* button = new QRadioButton(box);
        button->setAutoExclusive(false);
        layout->addWidget(button, per_column > 0 ? i % per_column : 0,
                          per_column > 0 ? i / per_column : 0);
        QObject::connect(button, &QRadioButton::clicked, box, [&group, &context, i] {
          context.post(PickOf(group, "#" + std::to_string(i)));
        });
        buttons->push_back(button);
      }
    }
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      (*buttons)[i]->setText(Q(StripMnemonic(items[i])));
      (*buttons)[i]->setChecked(i == group.ItemIndex());
    }
  };
  return box;
}

}  // namespace view::detail

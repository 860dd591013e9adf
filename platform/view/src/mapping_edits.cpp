// Edits, memos, date pickers, combo and list boxes, radio groups, pictures.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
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
#include "mapping_rows.h"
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

QWidget* BuildMemo(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& memo = static_cast<vcl::TMemo&>(control);
  auto* edit = new QPlainTextEdit(parent);
  edit->setTabChangesFocus(true);
  edit->setMinimumHeight(edit->fontMetrics().height() * 4);
  b.sync = [&memo, edit] {
    const QString text = Q(memo.Text());
    if (edit->toPlainText() != text) edit->setPlainText(text);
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

QWidget* BuildEdit(vcl::TControl& control, BuildContext&, QWidget* parent, Binding& b) {
  auto& edit = static_cast<vcl::TCustomEdit&>(control);
  auto* line = new QLineEdit(parent);
  b.sync = [&edit, line] {
    const QString text = Q(edit.DisplayText());
    if (line->text() != text) line->setText(text);
    line->setReadOnly(edit.ReadOnly());
    if (edit.SelLength() > 0) {
      line->setSelection(edit.SelStart(), edit.SelLength());
    } else {
      line->setCursorPosition(edit.SelStart());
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

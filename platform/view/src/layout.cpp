// The layout rule (docs/decisions.md). The forms give no coordinates, so a
// container's children are placed by Align and by their order:
//  - alTop children stack at the top in child order, alBottom ones at the
//    bottom (the first lowest), alLeft / alRight ones at the sides (the
//    first outermost), and an alClient child fills what is left;
//  - children with no Align that have a position of their own (Left or Top
//    set) keep it, on a canvas at the top of the free area;
//  - the other children with no Align flow down the free area in tab order
//    (windowed controls by TabOrder, the others where they stand in child
//    order), as a column of captioned fields: each label stands beside the
//    control it names (FocusControl, else the field that follows it: a
//    windowed control that is neither a button nor a container, or a data
//    text), and after the field on its row stand the buttons set beside it
//    (Beside) and the search button (a speed button without caption) and
//    the description (a data text no label names) that follow it; runs of
//    buttons share one row, and so do runs of labels that name nothing;
//    anything else takes a row of its own;
//  - consecutive rows of short fields (dates, codes, small numbers, check
//    boxes: by the control's width, else by its class, else by its field)
//    share a row, two to a row where the screen has room, still in
//    columns: a short row's caption in the column of captions, the next
//    ones' at one place in every row of the run;
//  - a tool bar, or a panel holding only buttons, lays its children out in
//    one row, as a tool bar; one at a side (alLeft, alRight) in a column;
//  - a control grid lays out its panel itself (a row per record, a column
//    per control), with the labels that stand right before it as the
//    captions of its columns.
// A container's children may wait until the container comes into view (the
// window's BuildContext says which); it then holds about their height.
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "db/fields.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbcgrids.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/spin.h"
#include "vcl/stdctrls.h"
#include "vcl/text_alignment.h"
#include "view_detail.h"

namespace view::detail {

namespace {

bool HasPosition(const vcl::TControl& c) { return c.Left() != 0 || c.Top() != 0; }

// Keeps the captions placed on a canvas at least as wide as their text:
// a caption's text and font come with the sync, after it was placed, and
// each change asks the canvas (which has no layout) to lay it out anew.
// A change made while the canvas is hidden (on a tab sheet not on show, in
// a container filled before it is shown) asks nothing: the canvas looks
// again when it is shown.
class CanvasCaptions : public QObject {
 public:
  explicit CanvasCaptions(QWidget* canvas) : QObject(canvas), canvas_(canvas) {
    canvas->installEventFilter(this);
  }
  void Add(QWidget* label, int width) { captions_.emplace_back(label, width); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::LayoutRequest && event->type() != QEvent::Show) return false;
    int right = canvas_->minimumWidth();
    for (auto& [label, width] : captions_) {
      if (label == nullptr) continue;
      const int wanted = std::max(width, label->sizeHint().width());
      if (label->width() != wanted) label->resize(wanted, label->height());
      right = std::max(right, label->geometry().right() + 5);
    }
    if (right > canvas_->minimumWidth()) canvas_->setMinimumWidth(right);
    return false;
  }

 private:
  QWidget* canvas_;
  std::vector<std::pair<QPointer<QWidget>, int>> captions_;
};

}  // namespace

std::vector<vcl::TControl*> FlowOrder(const std::vector<vcl::TControl*>& children) {
  // Each windowed control takes along the label right before it (unless
  // that label names another control) and the data texts and speed
  // buttons without caption right after it: its caption, its description
  // and its search button stay with it wherever its tab order puts it.
  const std::size_t n = children.size();
  std::vector<int> lead(n, -1), trail_end(n, 0);
  std::vector<bool> attached(n, false);
  std::vector<std::size_t> windowed;
  for (std::size_t i = 0; i < n; ++i) {
    auto* w = dynamic_cast<vcl::TWinControl*>(children[i]);
    if (w == nullptr) continue;
    windowed.push_back(i);
    if (i > 0 && !attached[i - 1]) {
      auto* label = dynamic_cast<vcl::TLabel*>(children[i - 1]);
      if (label != nullptr && dynamic_cast<vcl::TDBText*>(label) == nullptr &&
          (label->FocusControl() == nullptr || label->FocusControl() == w)) {
        lead[i] = static_cast<int>(i - 1);
        attached[i - 1] = true;
      }
    }
    std::size_t j = i + 1;
    while (j < n && (dynamic_cast<vcl::TDBText*>(children[j]) != nullptr ||
                     (dynamic_cast<vcl::TSpeedButton*>(children[j]) != nullptr &&
                      children[j]->Caption().empty()))) {
      attached[j++] = true;
    }
    trail_end[i] = static_cast<int>(j);
  }
  std::vector<std::size_t> sorted = windowed;
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    return static_cast<vcl::TWinControl*>(children[a])->TabOrder() <
           static_cast<vcl::TWinControl*>(children[b])->TabOrder();
  });
  std::vector<vcl::TControl*> out;
  out.reserve(n);
  std::size_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (dynamic_cast<vcl::TWinControl*>(children[i]) == nullptr) {
      if (!attached[i]) out.push_back(children[i]);
      continue;
    }
    const std::size_t w = sorted[next++];
    if (lead[w] >= 0) out.push_back(children[static_cast<std::size_t>(lead[w])]);
    for (std::size_t j = w; j < static_cast<std::size_t>(trail_end[w]); ++j)
      out.push_back(children[j]);
  }
  return out;
}

std::vector<vcl::TLabel*> GridCaptions(const vcl::TDBCtrlGrid& grid) {
  std::vector<vcl::TLabel*> out;
  vcl::TWinControl* parent = grid.Parent();
  if (parent == nullptr) return out;
  int at = parent->ControlCount();
  while (at > 0 && parent->Controls(at - 1) != &grid) --at;
  for (int i = at - 2; i >= 0; --i) {
    auto* label = dynamic_cast<vcl::TLabel*>(parent->Controls(i));
    if (label == nullptr || label->FocusControl() != nullptr ||
        label->Align() != vcl::TAlign::alNone || dynamic_cast<vcl::FieldBound*>(label) != nullptr)
      break;
    out.insert(out.begin(), label);
  }
  return out;
}

namespace {

// A control a label can name: windowed, not a button, not a container; or
// a field's value shown as a text (a data text).
bool IsValueText(const vcl::TControl* c) { return dynamic_cast<const vcl::TDBText*>(c) != nullptr; }
bool IsField(const vcl::TControl* c) {
  const auto* w = dynamic_cast<const vcl::TWinControl*>(c);
  return (w != nullptr && !IsButtonLike(*c) && w->ControlCount() == 0) || IsValueText(c);
}

// A button that stands beside a field: one set beside it, or a speed
// button without a caption that follows it (a search button).
bool IsFieldButton(const vcl::TControl* c) {
  return dynamic_cast<const vcl::TSpeedButton*>(c) != nullptr && c->Caption().empty();
}

// Rows that several controls share: runs of buttons, runs of labels that
// name nothing (column captions, say).
enum class RunKind { None, Buttons, Labels };
RunKind RunOf(const vcl::TControl& c) {
  if (IsButtonLike(c)) return RunKind::Buttons;
  if (dynamic_cast<const vcl::TLabel*>(&c) != nullptr) return RunKind::Labels;
  return RunKind::None;
}

// The width of a field that a description follows on its row (a code):
// about twelve characters.
int CodeWidth(const QWidget& field) { return field.fontMetrics().averageCharWidth() * 12 + 16; }

// The width in pixels of a field that is short enough to share a row with
// others (a date, a code, a small number, a check box), or nothing for one
// that wants a row of its own: by the control's own width when it has one,
// else by its class, else by the field it shows.
constexpr int kShortChars = 14;
constexpr int kShortPixels = 160;
std::optional<int> ShortWidth(const vcl::TControl& c, const QFontMetrics& metrics) {
  // An edit as wide as `chars` digits and its frame.
  auto digits = [&](int chars) { return metrics.horizontalAdvance(QString(chars, '0')) + 16; };
  if (c.Width() > 0) {
    if (c.Width() > kShortPixels) return std::nullopt;
    return c.Width();
  }
  if (dynamic_cast<const vcl::TCheckBox*>(&c) != nullptr) {
    // Its box and its caption.
    return metrics.horizontalAdvance(QString::fromStdString(StripMnemonic(c.Caption()))) + 32;
  }
  if (dynamic_cast<const vcl::TDateTimePicker*>(&c) != nullptr ||
      dynamic_cast<const vcl::TcxDBDateEdit*>(&c) != nullptr) {
    return digits(12);
  }
  if (dynamic_cast<const vcl::TSpinEdit*>(&c) != nullptr ||
      dynamic_cast<const vcl::TcxDBSpinEdit*>(&c) != nullptr) {
    return digits(8) + 16;  // and its arrows
  }
  const bool one_line = dynamic_cast<const vcl::TDBEdit*>(&c) != nullptr || IsValueText(&c);
  const auto* bound = dynamic_cast<const vcl::FieldBound*>(&c);
  const db::TField* field = bound != nullptr ? bound->Field() : nullptr;
  if (!one_line || field == nullptr) return std::nullopt;
  switch (field->DataType()) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftShortint:
    case db::ftLargeint:
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
    case db::ftTimeStamp:
      return digits(12);
    case db::ftString:
      if (field->DisplayWidth() <= kShortChars) return digits(std::max(4, field->DisplayWidth()));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Whether `c` is a number typed with no field behind it and no width of its
// own (a page to go to): an edit of no data field whose text stands at the
// right, as a number's does. Alone on its row it is as wide as a number's
// digits, not as the form.
bool IsLoneNumber(const vcl::TControl& c) {
  if (c.Width() > 0 || dynamic_cast<const vcl::TCustomEdit*>(&c) == nullptr ||
      dynamic_cast<const vcl::FieldBound*>(&c) != nullptr)
    return false;
  return vcl::TextAlignment(c) == vcl::TAlignment::taRightJustify;
}

// The widest a run of short rows may make the form: a share of the screen
// (a window opens at its content's size, up to the screen).
int RoomForShortRows() {
  const QScreen* screen = QApplication::primaryScreen();
  return screen != nullptr ? screen->availableSize().width() * 3 / 5 : 760;
}

// A row of a short field: its caption (or none, for a check box), its field
// and the buttons beside it.
struct ShortRow {
  vcl::TLabel* lead;  // a heading before the caption, or none
  vcl::TLabel* caption;
  vcl::TControl* field;
  std::vector<vcl::TControl*> buttons;
  int width;  // of the field
};

// The columns every run of short rows of one flow shares, so that the runs
// stand in the same columns: a cell as wide as the widest field with its
// buttons, the second caption as wide as the widest caption; two to a row
// when that fits in the room for short rows.
struct ShortColumns {
  int cell = 0;
  int caption = 0;
  std::size_t per_row = 1;
};

constexpr int kShortGap = 24;
constexpr int kLeadGap = 6;

// The caption of a field's row: its label, after the heading that stands
// right before it when there is one (a total's heading and its sign,
// "Valor Frete" "(+)").
QWidget* BuildCaption(vcl::TLabel* lead, vcl::TLabel* label, BuildContext& context, QWidget* host) {
  if (label == nullptr) return nullptr;
  if (lead == nullptr) return BuildControl(*label, context, host);
  auto* pair = new QWidget(host);
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kLeadGap);
  row->addWidget(BuildControl(*lead, context, pair));
  row->addWidget(BuildControl(*label, context, pair));
  row->addStretch();
  return pair;
}

// The field a caption built by BuildCaption names (its last label's buddy).
void SetBuddy(QWidget* caption, QWidget* field) {
  auto* label = qobject_cast<QLabel*>(caption);
  if (label == nullptr && caption != nullptr) {
    const auto labels = caption->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    if (!labels.isEmpty()) label = labels.back();
  }
  if (label != nullptr) label->setBuddy(field);
}

ShortColumns ColumnsOf(const std::vector<ShortRow>& rows, const QFontMetrics& metrics) {
  constexpr int kButton = 30;
  ShortColumns columns;
  for (const ShortRow& r : rows) {
    columns.cell = std::max(columns.cell, r.width + static_cast<int>(r.buttons.size()) * kButton);
    if (r.caption != nullptr) {
      QString text = QString::fromStdString(StripMnemonic(r.caption->Caption()));
      int width = metrics.horizontalAdvance(text) + 8;
      if (r.lead != nullptr)
        width += metrics.horizontalAdvance(QString::fromStdString(r.lead->Caption())) + kLeadGap;
      columns.caption = std::max(columns.caption, width);
    }
  }
  // The column of captions, two cells, the gap and the second caption.
  const int two = columns.caption + 16 + 2 * columns.cell + kShortGap + columns.caption;
  columns.per_row = two <= RoomForShortRows() ? 2 : 1;
  return columns;
}

// A run of consecutive short rows of the flow, laid out in the flow's short
// columns.
void FlowShortRows(const std::vector<ShortRow>& rows, const ShortColumns& columns,
                   BuildContext& context, QWidget* host, QFormLayout* form) {
  const std::size_t per_row = columns.per_row;
  for (std::size_t first = 0; first < rows.size(); first += per_row) {
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    QWidget* lead = nullptr;
    for (std::size_t k = 0; k < per_row && first + k < rows.size(); ++k) {
      const ShortRow& r = rows[first + k];
      QWidget* caption = BuildCaption(r.lead, r.caption, context, host);
      if (k == 0) {
        lead = caption != nullptr ? caption : new QLabel(host);
      } else {
        line->addSpacing(kShortGap);
        if (caption == nullptr) caption = new QLabel(host);
        caption->setFixedWidth(columns.caption);
        line->addWidget(caption);
      }
      if (per_row == 1) {
        // Alone on its row: as a row of the column, at its own width.
        QWidget* widget = BuildControl(*r.field, context, host);
        SetBuddy(caption, widget);
        line->addWidget(widget, 1);
        for (vcl::TControl* b : r.buttons) line->addWidget(BuildControl(*b, context, host));
        continue;
      }
      auto* cell = new QWidget(host);
      auto* in_cell = new QHBoxLayout(cell);
      in_cell->setContentsMargins(0, 0, 0, 0);
      in_cell->setSpacing(4);
      QWidget* widget = BuildControl(*r.field, context, cell);
      SetBuddy(caption, widget);
      in_cell->addWidget(widget, 1);
      for (vcl::TControl* b : r.buttons) in_cell->addWidget(BuildControl(*b, context, cell));
      cell->setFixedWidth(columns.cell);
      line->addWidget(cell);
    }
    if (per_row > 1) line->addStretch(1);
    form->addRow(lead, line);
  }
}

void Flow(const std::vector<vcl::TControl*>& items, BuildContext& context, QWidget* host,
          QFormLayout* form) {
  std::vector<vcl::TControl*> order = FlowOrder(items);
  std::vector<bool> used(order.size(), false);
  auto index_of = [&](const vcl::TControl* c) {
    auto it = std::find(order.begin(), order.end(), c);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
  };
  // Labels that name a control of this flow stand beside it.
  std::vector<vcl::TLabel*> label_of(order.size(), nullptr);
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto* label = dynamic_cast<vcl::TLabel*>(order[i]);
    if (label == nullptr || IsValueText(label)) continue;
    int target = label->FocusControl() != nullptr ? index_of(label->FocusControl()) : -1;
    if (target < 0 && i + 1 < order.size() && IsField(order[i + 1]) && label_of[i + 1] == nullptr &&
        (IsValueText(order[i + 1]) || dynamic_cast<vcl::TLabel*>(order[i + 1]) == nullptr)) {
      target = static_cast<int>(i + 1);
    }
    if (target >= 0 && label_of[target] == nullptr) {
      label_of[target] = label;
      used[i] = true;
    }
  }
  // A heading that names nothing, right before the caption of the field
  // that follows it, stands on that field's row before its caption.
  std::vector<vcl::TLabel*> lead_of(order.size(), nullptr);
  for (std::size_t i = 0; i + 2 < order.size(); ++i) {
    auto* heading = dynamic_cast<vcl::TLabel*>(order[i]);
    if (heading == nullptr || used[i] || IsValueText(heading) || label_of[i + 2] != order[i + 1] ||
        lead_of[i + 2] != nullptr)
      continue;
    lead_of[i + 2] = heading;
    used[i] = true;
  }
  // What stands on a field's row after it: the buttons set beside it, and
  // the search button and the description (a data text no label names)
  // that follow it.
  std::vector<std::vector<int>> beside(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int field = order[i]->Beside() != nullptr ? index_of(order[i]->Beside()) : -1;
    if (field >= 0 && !used[i]) {
      beside[field].push_back(static_cast<int>(i));
      used[i] = true;
    }
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (used[i] || !IsField(order[i]) || IsValueText(order[i])) continue;
    bool button = !beside[i].empty(), description = false;
    for (std::size_t j = i + 1; j < order.size() && !used[j] && label_of[j] == nullptr; ++j) {
      if (!button && order[j]->Beside() == nullptr && IsFieldButton(order[j])) {
        button = true;
      } else if (!description && IsValueText(order[j])) {
        description = true;
      } else {
        break;
      }
      beside[i].push_back(static_cast<int>(j));
      used[j] = true;
    }
  }
  // The row of item `i` when it is a short one: a field that is short and
  // shown, its caption, the buttons beside it and no description, under no
  // heading; a check box may go without a caption.
  auto short_row = [&](std::size_t i) -> std::optional<ShortRow> {
    vcl::TControl* c = order[i];
    // A field hidden now (shown only for some records) keeps a row of its
    // own: in a shared row it would leave a hole beside its neighbour.
    if (!IsField(c) || !c->Visible()) return std::nullopt;
    const bool check = dynamic_cast<vcl::TCheckBox*>(c) != nullptr;
    if (label_of[i] == nullptr && !check) return std::nullopt;
    // A row under a label of its own (a heading that stands over it rather
    // than on its row) keeps its row, under its heading.
    const int first = label_of[i] != nullptr ? index_of(label_of[i]) : static_cast<int>(i);
    if (first > 0) {
      const vcl::TControl* above = order[static_cast<std::size_t>(first - 1)];
      if (!used[static_cast<std::size_t>(first - 1)] &&
          dynamic_cast<const vcl::TLabel*>(above) != nullptr && !IsValueText(above))
        return std::nullopt;
    }
    std::optional<int> width = ShortWidth(*c, host->fontMetrics());
    if (!width) return std::nullopt;
    ShortRow row{lead_of[i], label_of[i], c, {}, *width};
    for (int j : beside[i]) {
      if (IsValueText(order[j])) return std::nullopt;
      row.buttons.push_back(order[j]);
    }
    return row;
  };
  // The run of short rows from item `i` on (a row of another kind ends it),
  // and the index of its last row.
  auto run_from = [&](std::size_t i) {
    std::pair<std::vector<ShortRow>, std::size_t> run{{}, i};
    for (std::size_t j = i; j < order.size(); ++j) {
      if (used[j]) continue;
      std::optional<ShortRow> row = short_row(j);
      if (!row) break;
      run.first.push_back(*row);
      run.second = j;
    }
    return run;
  };
  // The rows of the runs of two or more, which share rows.
  std::vector<ShortRow> all_short;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (used[i]) continue;
    auto [run, last] = run_from(i);
    if (run.size() < 2) continue;
    all_short.insert(all_short.end(), run.begin(), run.end());
    i = last;
  }
  const ShortColumns columns = ColumnsOf(all_short, host->fontMetrics());
  QHBoxLayout* run = nullptr;
  RunKind run_kind = RunKind::None;
  auto end_run = [&] {
    if (run != nullptr) run->addStretch();
    run = nullptr;
    run_kind = RunKind::None;
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (used[i]) continue;
    vcl::TControl* c = order[i];
    const RunKind kind = label_of[i] == nullptr && beside[i].empty() ? RunOf(*c) : RunKind::None;
    if (kind != RunKind::None) {
      if (kind != run_kind) {
        end_run();
        auto* row = new QWidget(host);
        run = new QHBoxLayout(row);
        run->setContentsMargins(0, 0, 0, 0);
        run->setSpacing(kind == RunKind::Labels ? 24 : 6);
        run_kind = kind;
        form->addRow(row);
      }
      run->addWidget(BuildControl(*c, context, run->parentWidget()));
      continue;
    }
    end_run();
    // A run of two or more short rows shares rows.
    if (auto [run, last] = run_from(i); run.size() >= 2) {
      FlowShortRows(run, columns, context, host, form);
      i = last;
      continue;
    }
    QWidget* caption = BuildCaption(lead_of[i], label_of[i], context, host);
    QWidget* widget = BuildControl(*c, context, host);
    SetBuddy(caption, widget);
    if (beside[i].empty()) {
      if (IsLoneNumber(*c))
        widget->setMaximumWidth(widget->fontMetrics().horizontalAdvance(QString(12, '0')) + 16);
      if (caption != nullptr) {
        form->addRow(caption, widget);
      } else {
        form->addRow(widget);
      }
      continue;
    }
    // The field, its buttons and its description on one row: the field as
    // wide as a code when a description takes the rest.
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(widget);
    bool described = false;
    for (int j : beside[i]) {
      const bool description = IsValueText(order[j]);
      described = described || description;
      line->addWidget(BuildControl(*order[j], context, host), description ? 1 : 0);
    }
    if (described) {
      widget->setMaximumWidth(CodeWidth(*widget));
    } else {
      line->setStretch(0, 1);
    }
    if (caption != nullptr) {
      form->addRow(caption, line);
    } else {
      form->addRow(line);
    }
  }
  end_run();
}

bool OneRow(const vcl::TWinControl& container, const std::vector<vcl::TControl*>& children) {
  if (dynamic_cast<const vcl::TToolBar*>(&container) != nullptr) return true;
  if (dynamic_cast<const vcl::TCustomForm*>(&container) != nullptr || children.empty())
    return false;
  return std::all_of(children.begin(), children.end(),
                     [](vcl::TControl* c) {
                       return IsButtonLike(*c) || dynamic_cast<vcl::TLabel*>(c) != nullptr;
                     }) &&
         std::any_of(children.begin(), children.end(),
                     [](vcl::TControl* c) { return IsButtonLike(*c); });
}

}  // namespace

namespace {

// A tool bar, or a panel that holds only buttons, labels, lines and bars
// (a tool bar in panels, with a line under it), one at least a button or
// a bar.
bool IsBar(const vcl::TControl& control) {
  if (dynamic_cast<const vcl::TToolBar*>(&control) != nullptr) return true;
  const auto* panel = dynamic_cast<const vcl::TPanel*>(&control);
  if (panel == nullptr || panel->ControlCount() == 0) return false;
  bool acts = false;
  for (int i = 0; i < panel->ControlCount(); ++i) {
    const vcl::TControl& c = *panel->Controls(i);
    if (IsButtonLike(c) || IsBar(c)) {
      acts = true;
    } else if (dynamic_cast<const vcl::TLabel*>(&c) == nullptr &&
               dynamic_cast<const vcl::TBevel*>(&c) == nullptr) {
      return false;
    }
  }
  return acts;
}

}  // namespace

std::vector<vcl::TControl*> FixedBars(const vcl::TWinControl& form, vcl::TAlign side) {
  std::vector<vcl::TControl*> out;
  for (int i = 0; i < form.ControlCount(); ++i) {
    vcl::TControl* c = form.Controls(i);
    if (c->Align() != side) continue;
    if (!IsBar(*c)) break;
    out.push_back(c);
  }
  return out;
}

void LayoutChildren(vcl::TWinControl& container, BuildContext& context, QWidget* host) {
  // A container placed at a position of its own is sized from its layout at
  // once (the canvas asks), so its children are made with it.
  const bool placed = container.Align() == vcl::TAlign::alNone && HasPosition(container);
  if (container.ControlCount() > 0 && !placed && context.defer && context.defer(container, host))
    return;
  FillChildren(container, context, host);
}

namespace {

// The height of a row of the column of captioned fields: a line edit and
// the spacing under it, measured once.
int RowHeight() {
  static const int row = [] {
    QLineEdit probe;
    return probe.sizeHint().height() + 6;
  }();
  return row;
}

// What the estimate needs to know of a control's class, found once per
// class (the estimate runs over every container that waits).
enum class Shape { Line, Windowed, Tall, Button, Label, Pages };
Shape ShapeOf(const vcl::TControl& control) {
  static std::unordered_map<std::type_index, Shape> shapes;
  auto [it, added] = shapes.try_emplace(std::type_index(typeid(control)), Shape::Line);
  if (added) {
    if (dynamic_cast<const vcl::TPageControl*>(&control) != nullptr) {
      it->second = Shape::Pages;
    } else if (dynamic_cast<const vcl::TMemo*>(&control) != nullptr ||
               dynamic_cast<const vcl::TListBox*>(&control) != nullptr ||
               dynamic_cast<const vcl::TDBGrid*>(&control) != nullptr ||
               dynamic_cast<const vcl::TcxGrid*>(&control) != nullptr ||
               dynamic_cast<const vcl::TDBCtrlGrid*>(&control) != nullptr) {
      it->second = Shape::Tall;
    } else if (IsButtonLike(control)) {
      it->second = Shape::Button;
    } else if (dynamic_cast<const vcl::TLabel*>(&control) != nullptr) {
      it->second = Shape::Label;
    } else if (dynamic_cast<const vcl::TWinControl*>(&control) != nullptr) {
      it->second = Shape::Windowed;
    }
  }
  return it->second;
}

int EstimatedControlHeight(const vcl::TControl& control, Shape shape) {
  const int row = RowHeight();
  switch (shape) {
    case Shape::Pages: {
      const auto& pages = static_cast<const vcl::TPageControl&>(control);
      int tallest = 0;
      for (int i = 0; i < pages.PageCount(); ++i)
        tallest = std::max(tallest, EstimatedHeight(*pages.Pages(i)));
      return tallest + row;  // and its tabs
    }
    case Shape::Tall:
      return std::max(control.Height(), 6 * row);
    case Shape::Windowed: {
      const auto& win = static_cast<const vcl::TWinControl&>(control);
      return win.ControlCount() > 0 ? EstimatedHeight(win) + row : row;  // and its frame
    }
    default:
      return row;
  }
}

}  // namespace

int EstimatedHeight(const vcl::TWinControl& container) {
  const int row = RowHeight();
  int stacked = 0, sides = 0, placed = 0, rows = 0;
  bool in_buttons = false;
  for (int i = 0; i < container.ControlCount(); ++i) {
    const vcl::TControl& c = *container.Controls(i);
    if (!c.Visible()) continue;
    const Shape shape = ShapeOf(c);
    const bool buttons = shape == Shape::Button;
    switch (c.Align()) {
      case vcl::TAlign::alTop:
      case vcl::TAlign::alBottom:
      case vcl::TAlign::alClient:
        stacked += EstimatedControlHeight(c, shape);
        break;
      case vcl::TAlign::alLeft:
      case vcl::TAlign::alRight:
        sides = std::max(sides, EstimatedControlHeight(c, shape));
        break;
      case vcl::TAlign::alNone:
        if (HasPosition(c)) {
          placed = std::max(placed, c.Top() + std::max(c.Height(), row));
        } else if (shape != Shape::Label && !(buttons && in_buttons)) {
          // Labels stand beside their fields; a run of buttons shares a row.
          const int height = EstimatedControlHeight(c, shape);
          rows += height > row ? 0 : 1;
          stacked += height > row ? height : 0;
        }
        break;
    }
    in_buttons = buttons && c.Align() == vcl::TAlign::alNone;
  }
  return stacked + std::max(sides, placed + rows * row) + 12;  // the flow's margins
}

void FillChildren(vcl::TWinControl& container, BuildContext& context, QWidget* host) {
  std::vector<vcl::TControl*> children;
  for (int i = 0; i < container.ControlCount(); ++i) children.push_back(container.Controls(i));
  // A control grid shows its column captions itself.
  std::vector<vcl::TLabel*> captions;
  for (vcl::TControl* c : children) {
    if (auto* grid = dynamic_cast<vcl::TDBCtrlGrid*>(c)) {
      for (vcl::TLabel* label : GridCaptions(*grid)) captions.push_back(label);
    }
  }
  std::erase_if(children, [&](vcl::TControl* c) {
    return std::find(captions.begin(), captions.end(), c) != captions.end() ||
           std::find(context.outside.begin(), context.outside.end(), c) != context.outside.end();
  });
  if (OneRow(container, children)) {
    // A bar at a side (a panel of buttons beside a grid) stacks them, as
    // narrow as its widest button.
    const bool side =
        container.Align() == vcl::TAlign::alLeft || container.Align() == vcl::TAlign::alRight;
    QBoxLayout* row = side ? static_cast<QBoxLayout*>(new QVBoxLayout(host))
                           : static_cast<QBoxLayout*>(new QHBoxLayout(host));
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (vcl::TControl* c : children) row->addWidget(BuildControl(*c, context, host));
    row->addStretch();
    return;
  }
  std::vector<vcl::TControl*> tops, bottoms, lefts, rights, clients, placed, free;
  for (vcl::TControl* c : children) {
    switch (c->Align()) {
      case vcl::TAlign::alTop:
        tops.push_back(c);
        break;
      case vcl::TAlign::alBottom:
        bottoms.push_back(c);
        break;
      case vcl::TAlign::alLeft:
        lefts.push_back(c);
        break;
      case vcl::TAlign::alRight:
        rights.push_back(c);
        break;
      case vcl::TAlign::alClient:
        clients.push_back(c);
        break;
      case vcl::TAlign::alNone:
        (HasPosition(*c) ? placed : free).push_back(c);
        break;
    }
  }
  // The column of captioned fields on a form layout of its own.
  auto flow = [&](QWidget* area) {
    auto* form = new QFormLayout(area);
    form->setContentsMargins(8, 6, 8, 6);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    Flow(free, context, area, form);
  };
  // Only flowing children (most group boxes and record forms): the host
  // holds the column itself, with no frame of layouts around it.
  if (!free.empty() && tops.empty() && bottoms.empty() && lefts.empty() && rights.empty() &&
      clients.empty() && placed.empty()) {
    flow(host);
    return;
  }
  auto* outer = new QVBoxLayout(host);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // A caption along an edge (a status line) keeps off the window's edge as
  // the flow's captions do.
  auto edge = [&](vcl::TControl* c) {
    QWidget* widget = BuildControl(*c, context, host);
    if (dynamic_cast<vcl::TLabel*>(c) != nullptr) widget->setContentsMargins(8, 2, 8, 2);
    outer->addWidget(widget);
  };
  for (vcl::TControl* c : tops) edge(c);
  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  outer->addLayout(middle, 1);
  for (vcl::TControl* c : lefts) middle->addWidget(BuildControl(*c, context, host));
  auto* center = new QVBoxLayout;
  center->setContentsMargins(0, 0, 0, 0);
  middle->addLayout(center, 1);
  for (auto it = rights.rbegin(); it != rights.rend(); ++it) {
    middle->addWidget(BuildControl(**it, context, host));
  }
  if (!placed.empty()) {
    auto* canvas = new QWidget(host);
    auto* captions = new CanvasCaptions(canvas);
    int right = 0, bottom = 0;
    std::vector<std::pair<vcl::TControl*, QWidget*>> made;
    for (vcl::TControl* c : placed) {
      QWidget* w = BuildControl(*c, context, canvas);
      QSize size = w->sizeHint();
      // A caption is never narrower than its text.
      const int own = dynamic_cast<vcl::TLabel*>(c) != nullptr ? std::max(c->Width(), size.width())
                                                               : c->Width();
      const int width = own > 0 ? own : size.width();
      const int height = c->Height() > 0 ? c->Height() : size.height();
      w->setGeometry(c->Left(), c->Top(), width, height);
      if (dynamic_cast<vcl::TLabel*>(c) != nullptr && !IsValueText(c))
        captions->Add(w, c->Width() > 0 ? c->Width() : 0);
      right = std::max(right, c->Left() + width);
      bottom = std::max(bottom, c->Top() + height);
      made.emplace_back(c, w);
    }
    // A caption stands at the middle of the field on its line (the one it
    // names, else the first that its middle falls within): the widgets are
    // taller than the form's own, which set the caption a few pixels down.
    for (auto& [c, w] : made) {
      auto* label = dynamic_cast<vcl::TLabel*>(c);
      if (label == nullptr || IsValueText(label) || c->Height() > 0) continue;
      const int middle = w->geometry().center().y();
      QWidget* field = nullptr;
      for (auto& [other, ow] : made) {
        const bool named = other == label->FocusControl();
        if (dynamic_cast<vcl::TLabel*>(other) != nullptr || !IsField(other)) continue;
        if (named || (field == nullptr && middle >= ow->y() && middle <= ow->geometry().bottom() &&
                      ow->x() > w->x())) {
          field = ow;
          if (named) break;
        }
      }
      if (field != nullptr) w->move(w->x(), field->y() + (field->height() - w->height()) / 2);
    }
    canvas->setMinimumSize(right + 4, bottom + 4);
    center->addWidget(canvas);
  }
  if (!free.empty()) {
    auto* area = new QWidget(host);
    flow(area);
    center->addWidget(area);
  }
  for (vcl::TControl* c : clients) center->addWidget(BuildControl(*c, context, host), 1);
  if (clients.empty()) center->addStretch(1);
  for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it) edge(*it);
}

QWidget* BuildContainer(vcl::TWinControl& container, BuildContext& context, QWidget* parent) {
  auto* host = new QWidget(parent);
  LayoutChildren(container, context, host);
  return host;
}

}  // namespace view::detail

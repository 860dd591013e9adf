// Inside the mapping: what the rows of the mapping table share (the
// actions a widget posts, the table helpers of the grids), and the builder
// of each row, one file per control family:
//  mapping.cpp            the table itself, the binding's common sync, menus
//  mapping_edits.cpp      edits, memos, combo and list boxes, radio groups, pictures
//  mapping_buttons.cpp    buttons, check boxes, speed and tool buttons, labels, bevels, navigators
//  mapping_containers.cpp page controls, group boxes, panels, scroll boxes, the report viewer
//  mapping_grids.cpp      the data grid and the control grid, and the tables they share
//  mapping_cxgrid.cpp     the grid pack's grid
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vcl/errors.h"
#include "vcl/forms.h"
#include "view_detail.h"

class QComboBox;
class QPixmap;
class QTableWidget;
class QTableWidgetItem;

namespace db {
class TField;
}
namespace rtl {
class TStringList;
}
namespace vcl {
class TPicture;
class TMemoPopup;
}  // namespace vcl

namespace view::detail {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// An action that runs `code` on the control if it is still alive.
template <class T>
vcl::UiAction On(T& control, std::function<void(T&)> code) {
  vcl::ComponentRef<T> ref(&control);
  return vcl::ui::Run([ref, code](vcl::TCustomForm&) {
    T* target = ref.Get();
    if (target == nullptr) return;
    try {
      code(*target);
    } catch (const vcl::EUiError&) {
      vcl::Application().Beep();
    }
  });
}

vcl::UiAction ClickOf(vcl::TControl& control);
vcl::UiAction PickOf(vcl::TControl& control, std::string item);
void SetItems(QComboBox& box, const std::vector<std::string>& items);
std::vector<std::string> ListOf(const rtl::TStringList& list);
QPixmap PixmapOf(const vcl::TPicture& picture);

// The grids' tables (mapping_grids.cpp).
// Fills a table widget: headers, rows of texts, the current cell.
void FillTable(QTableWidget& table, const std::vector<std::string>& headers,
               const std::vector<std::vector<std::string>>& rows, int current_row,
               int current_column);
QTableWidget* NewTable(QWidget* parent);
// The cell (row, column) of a table showing `text`, made when missing.
QTableWidgetItem* SetCellText(QTableWidget& table, int row, int column, const QString& text);
// What the table shows of a grid's column: its width (0: none of its own,
// -1: the table keeps it as it is) and whether it holds numbers.
struct ColumnLook {
  int width = 0;
  bool number = false;
};
// Whether `field` holds numbers: it stands right-aligned, as the numeric
// fields do.
bool IsNumber(const db::TField* field);
// Gives the table's columns their looks: when `fresh` (another set of
// columns on show, or other rows: a detail level opened), each column its
// own width, or wider so that its caption shows whole; then, fresh or not,
// wider so that the texts of its rows on show (its first rows, those in
// view) show whole, in the font each is drawn in, up to a third of the
// screen (a text wider is elided, its whole text its tooltip). The last
// column takes what the window has left. A column a person resized keeps
// the width the person gave it while the same columns show. Numbers stand
// right-aligned in their cells (rows from `first_row` on). Called once the
// cells hold their texts and fonts.
void ShapeColumns(QTableWidget& table, const std::vector<ColumnLook>& looks, bool fresh,
                  int first_row = 0);
// Widens the columns, as ShapeColumns does, to the rows that came on show
// since (scrolled to, or read later), once they hold their texts.
void FitColumnsToRowsOnShow(QTableWidget& table);
// Whether a person resized the table's column (with the mouse on its header).
bool ResizedByPerson(const QTableWidget& table, int column);
// How many of a table's first rows its columns are fitted to.
constexpr int kRowsMeasured = 50;
// The rows of the table in its view, and the one after: [first, last]
// (last < first when it has none).
std::pair<int, int> RowsInView(const QTableWidget& table);
// The room a cell's text leaves at its sides, as the item views draw it.
int TextMargins(const QTableWidget& table);
// The width of a cell's text in the font it is drawn in.
int TextWidth(const QTableWidget& table, const QTableWidgetItem& item);
// Where the pop-up of a table's cell (row, column) opens: under it (global).
QPoint UnderCell(QTableWidget& table, int row, int column);
// The pop-up memo of a cell of `grid` (vcl/memo_popup.h), opened in the
// dispatch at `at` (global): the whole text, its height, read-only when the
// pop-up says so, else taking at most its MaxLength characters; OK enters
// the text through the pop-up in the dispatch, Cancel (or a click outside)
// leaves it.
void ShowMemoPopup(QWidget* table, BuildContext& context, vcl::TControl& grid, vcl::TMemoPopup memo,
                   QPoint at);

// The builders of the rows: the widget of the control, with the binding's
// sync (and its keys, focus and click rules) filled in.
#define OST_VIEW_BUILDER(name) \
  QWidget* name(vcl::TControl& control, BuildContext& context, QWidget* parent, Binding& b)
OST_VIEW_BUILDER(BuildReportViewer);
OST_VIEW_BUILDER(BuildCxGrid);
OST_VIEW_BUILDER(BuildDBGrid);
OST_VIEW_BUILDER(BuildDBCtrlGrid);
OST_VIEW_BUILDER(BuildNavigator);
OST_VIEW_BUILDER(BuildLookupCombo);
OST_VIEW_BUILDER(BuildMemo);
OST_VIEW_BUILDER(BuildEdit);
OST_VIEW_BUILDER(BuildDatePicker);
OST_VIEW_BUILDER(BuildCombo);
OST_VIEW_BUILDER(BuildListBox);
OST_VIEW_BUILDER(BuildRadioGroup);
OST_VIEW_BUILDER(BuildCheckBox);
OST_VIEW_BUILDER(BuildRadioButton);
OST_VIEW_BUILDER(BuildButton);
OST_VIEW_BUILDER(BuildSpeedButton);
OST_VIEW_BUILDER(BuildToolButton);
OST_VIEW_BUILDER(BuildLabel);
OST_VIEW_BUILDER(BuildBevel);
OST_VIEW_BUILDER(BuildPageControl);
OST_VIEW_BUILDER(BuildGroupBox);
OST_VIEW_BUILDER(BuildPanel);
OST_VIEW_BUILDER(BuildScrollBox);
OST_VIEW_BUILDER(BuildContainerControl);
OST_VIEW_BUILDER(BuildOther);
#undef OST_VIEW_BUILDER
QWidget* BuildPicture(const vcl::TPicture& picture, bool stretch, QWidget* parent, Binding& b);

}  // namespace view::detail

// The grid pack's columns and their editors: captions, formats, lookups,
// best fit, and the values a user enters in a cell.
#include <algorithm>

#include "cxgrid_detail.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "text_detail.h"
#include "vcl/comctrls.h"
#include "vcl/cxgrid.h"
#include "vcl/errors.h"

namespace vcl {

using detail::IsDate;
using detail::IsNumber;

// ---- column ----

TcxGridDBColumn::TcxGridDBColumn(TcxGridDBTableView& view, std::string name)
    : view_(view), name_(std::move(name)) {
  properties_.list_link_.changed = [this] { view_.Invalidate(); };
}

int TcxGridDBColumn::Index() const {
  for (int i = 0; i < view_.ColumnCount(); ++i) {
    if (view_.Columns(i) == this) return i;
  }
  return -1;
}

std::string TcxGridDBColumn::Caption() const {
  if (caption_set_) return caption_;
  if (db::TField* field = Field()) return field->DisplayLabel();
  return field_name_;
}

void TcxGridDBColumn::SetFieldName(std::string name) {
  field_name_ = std::move(name);
  view_.Invalidate();
}

db::TField* TcxGridDBColumn::Field() const {
  db::TDataSet* ds = view_.DataSet();
  if (ds == nullptr || !ds->Active() || field_name_.empty()) return nullptr;
  return ds->FindField(field_name_);
}

void TcxGridDBColumn::SetSortOrder(TcxDataSortOrder order) {
  sort_order_ = order;
  sort_serial_ = ++view_.sort_serial_;
  view_.Invalidate();
}

void TcxGridDBColumn::SetGroupIndex(int index) {
  group_index_ = index;
  view_.Invalidate();
}

std::string TcxColumnProperties::ListFieldName() const {
  return list_field_names_.substr(0, list_field_names_.find(';'));
}

std::vector<std::string> TcxColumnProperties::LookupItems() const {
  return detail::ReadListTexts(list_link_, ListFieldName());
}

std::vector<std::string> TcxColumnProperties::ComboItems() const {
  if (ListSource() != nullptr) return LookupItems();
  std::vector<std::string> out;
  for (int i = 0; i < items_.Count(); ++i) out.push_back(items_[i]);
  return out;
}

std::string TcxColumnProperties::LookupText(const TcxVariant& key) const {
  db::TDataSet* list = list_link_.DataSet();
  if (list == nullptr || !list_link_.Active() || key.IsNullOrEmpty()) return "";
  return list->Lookup(key_field_names_, {key}, ListFieldName()).ToText();
}

std::optional<TcxVariant> TcxColumnProperties::LookupKey(const std::string& text) const {
  db::TDataSet* list = list_link_.DataSet();
  if (list == nullptr || !list_link_.Active()) return std::nullopt;
  for (const detail::DataRow& row :
       detail::ReadListRows(*list, {ListFieldName(), key_field_names_})) {
    if (row.texts[0] == text) return row.values[1];
  }
  return std::nullopt;
}

std::string TcxGridDBColumn::FormatValue(const TcxVariant& value,
                                         const std::string& field_text) const {
  if (properties_.Kind() == TcxEditKind::Lookup) return properties_.LookupText(value);
  const std::string& format = properties_.DisplayFormat();
  if (format.empty() || value.IsNullOrEmpty()) return field_text;
  if (IsDate(value)) return rtl::FormatDateTime(format, value.AsDateTime());
  if (IsNumber(value)) return rtl::FormatFloat(format, value.AsDouble());
  return field_text;
}

void TcxGridDBTableView::ApplyBestFit() {
  EnsureRows();
  Data& data = *data_;
  // Each visible column's widest text in characters, from its caption on.
  struct Fit {
    TcxGridDBColumn* column;
    std::size_t slot;
    bool texto;  // the text is the field's: no display format, no lookup
    std::size_t chars;
    // The last number or date measured in the dataset (an equal one has
    // the same text), and the text of the cell being measured.
    TcxVariant last;
    std::string text;
  };
  std::vector<Fit> fits;
  for (const auto& column : columns_) {
    if (!column->Visible()) continue;
    const std::size_t chars = rtl::Utf8Length(column->Caption());
    // The texts DataDisplayText gives, the column's field looked up once.
    const int slot = FieldSlot(column->FieldName());
    if (slot < 0) {
      column->SetWidth(static_cast<int>(chars) * kCharWidth + kCellPadding);
      continue;
    }
    const bool texto = column->Properties().DisplayFormat().empty() &&
                       column->Properties().Kind() != TcxEditKind::Lookup;
    fits.push_back(
        {column.get(), static_cast<std::size_t>(slot), texto, chars, TcxVariant::Null(), {}});
  }
  // A text has no more characters than bytes: one no longer than the widest
  // so far cannot widen its column and is not counted.
  const auto widen = [](std::size_t& chars, const std::string& text) {
    if (text.size() > chars) chars = std::max(chars, rtl::Utf8Length(text));
  };
  const auto measure = [&](Fit& fit, const TcxVariant& value, const std::string& text) {
    if (fit.texto) {
      widen(fit.chars, text);
    } else {
      widen(fit.chars, fit.column->FormatValue(value, text));
    }
  };
  // The rows read already (their values may have been set) give their texts;
  // the others are measured in the dataset, its records walked once in
  // dataset order, each record's cells together, nothing kept.
  std::vector<char> pending(data.all.size(), 0);
  bool any_pending = false;
  for (const auto record : data.records) {
    const Data::Record& listed = data.all[static_cast<std::size_t>(record)];
    if (!listed.read) {
      pending[static_cast<std::size_t>(record)] = 1;
      any_pending = true;
      continue;
    }
    for (Fit& fit : fits) measure(fit, listed.row.values[fit.slot], listed.row.texts[fit.slot]);
  }
  db::TDataSet* ds = data.Listed();
  if (any_pending && ds != nullptr && ds->Active() && ds->State() == db::dsBrowse) {
    // The fields as the dataset has them now (it may have been opened again
    // with its controls disabled, its records then none of those listed).
    std::vector<const db::TField*> fields;
    for (const Fit& fit : fits) fields.push_back(ds->FindField(data.fields[fit.slot]));
    db::TDataSet::FieldReader reader(*ds, fields);
    // A field with an OnGetText handler may show a text for a Null: with
    // one, every cell is read; without, only the values that are not Null,
    // and of those neither a number or date repeated from the record read
    // before it (whose text was measured) nor a text shown as it is that
    // is no longer in bytes than its column's widest in characters.
    const bool null_texts = std::any_of(fields.begin(), fields.end(), [](const db::TField* field) {
      return field != nullptr && field->OnGetText;
    });
    std::vector<char> own_texts(fits.size(), 0);
    std::vector<TcxVariant> values;
    std::vector<std::size_t> cells;
    for (std::size_t f = 0; f < fits.size(); ++f) {
      if (null_texts) {
        cells.push_back(f);
      } else if (fields[f] != nullptr) {
        reader.SkipRepeats(f);
        if (fits[f].texto && fields[f]->ShowsTextItself()) {
          own_texts[f] = 1;
          reader.SkipTextsUpTo(f, fits[f].chars);
        }
      }
    }
    std::size_t at = 0;
    ds->ForEachRecord([&] {
      const std::size_t i = at++;
      if (i >= pending.size() || pending[i] == 0 || ds->GetBookmark() != data.Mark(i)) return;
      pending[i] = 0;
      if (null_texts) {
        reader.Read(values);
      } else {
        reader.ReadPresent(values, cells);
      }
      for (const std::size_t f : cells) {
        const db::TField* field = fields[f];
        const TcxVariant& value = values[f];
        // No field or a Null shows nothing; a value equal to the last one
        // measured shows the same text (compared here after Read;
        // ReadPresent leaves a packed one out itself).
        if (field == nullptr || (value.IsNull() && !field->OnGetText)) continue;
        Fit& fit = fits[f];
        if (own_texts[f] != 0 && value.Type() == rtl::varUString) {
          widen(fit.chars, value.RawText());
          reader.SkipTextsUpTo(f, fit.chars);
          continue;
        }
        if (null_texts && detail::SameText(*field, value, fit.last)) continue;
        field->GetDisplayText(value, fit.text);
        measure(fit, value, fit.text);
        if (null_texts && !value.IsText()) fit.last = value;
      }
    });
  }
  // Records the walk did not find where they were listed (or a dataset not
  // browsing) are read one by one.
  for (std::size_t i = 0; any_pending && i < pending.size(); ++i) {
    if (pending[i] == 0) continue;
    const detail::DataRow& row = data.Row(i);
    for (Fit& fit : fits) measure(fit, row.values[fit.slot], row.texts[fit.slot]);
  }
  for (const Fit& fit : fits) {
    fit.column->SetWidth(static_cast<int>(fit.chars) * kCharWidth + kCellPadding);
  }
}

bool TcxGridDBTableView::UserToggleCheck(int row, TcxGridDBColumn* column) {
  CheckRow(row);
  SetFocusedRecordIndex(row);
  const TcxColumnProperties& p = column->Properties();
  const bool ticked =
      DataDisplayText(Records(row)->RecordIndex(), column->Index()) == p.ValueChecked();
  if (!UserEditValue(column, ticked ? p.ValueUnchecked() : p.ValueChecked())) return false;
  if (DataSet()->State() != db::dsBrowse) DataSet()->Post();
  return true;
}

bool TcxGridDBTableView::UserButtonClick(int row, TcxGridDBColumn* column) {
  CheckRow(row);
  SetFocusedRecordIndex(row);
  if (FocusedRecord() == nullptr || !FocusedRecord()->IsData()) return false;
  SetFocusedColumn(column);
  TcxColumnProperties& p = column->Properties();
  if (!ButtonClickable(*column) || !p.OnButtonClick) return false;
  p.OnButtonClick(this, 0);
  return true;
}

bool TcxGridDBTableView::ButtonClickable(const TcxGridDBColumn& column) const {
  const TcxColumnProperties& p = column.Properties();
  return p.Kind() == TcxEditKind::ButtonEdit && p.ButtonEnabled() && column.Editing() &&
         options_.editing;
}

bool TcxGridDBTableView::UserNewItemRowButtonClick(TcxGridDBColumn* column) {
  // Also the record the dataset appends without a new-item row (a
  // toolbar's "add"), which the view shows as its last row.
  TcxColumnProperties& p = column->Properties();
  db::TDataSet* ds = DataSet();
  if (!ButtonClickable(*column) || (!options_.new_item_row && !Inserting()) ||
      !options_.inserting || !p.OnButtonClick || ds == nullptr || !link_.Active() ||
      !ds->CanModify()) {
    return false;
  }
  if (TcxGrid* grid = Grid()) {
    grid->CheckUserCanUse("click");
    if (!grid->TakeUserFocus()) return false;
    grid->SetFocusedView(this);
  }
  SetFocusedColumn(column);
  if (ds->State() != db::dsInsert) ds->Append();
  p.OnButtonClick(this, 0);
  return true;
}

bool TcxGridDBTableView::CanEdit(TcxGridDBColumn* column, bool new_item) {
  db::TDataSet* ds = DataSet();
  db::TField* field = column != nullptr ? column->Field() : nullptr;
  if (ds == nullptr || field == nullptr || !column->Editing() || column->Properties().ReadOnly() ||
      field->ReadOnly() || !ds->CanModify()) {
    return false;
  }
  if (new_item ? !options_.new_item_row || !options_.inserting
               : !options_.editing || (ds->State() != db::dsInsert && FocusedRecord() == nullptr)) {
    return false;
  }
  bool allow = true;
  if (OnEditing) OnEditing(this, column, allow);
  return allow;
}

std::optional<TMemoPopup> TcxGridDBTableView::MemoPopup(TcxGridDBColumn* column,
                                                        bool new_item_row) {
  if (column == nullptr || column->Properties().Kind() != TcxEditKind::PopupMemo) {
    return std::nullopt;
  }
  const TcxColumnProperties& p = column->Properties();
  TMemoPopup::Entry entry;
  if (new_item_row) {
    if (CanEdit(column, true)) {
      entry = [this, column](const std::string& text) { return UserEditNewItemRow(column, text); };
    }
    return TMemoPopup(std::string(), p.PopupHeight(), p.MemoMaxLength(), std::move(entry));
  }
  TcxCustomGridRecord* record = FocusedRecord();
  if (record == nullptr || !record->IsData()) return std::nullopt;
  if (CanEdit(column, false)) {
    entry = [this, column](const std::string& text) { return UserEditValue(column, text); };
  }
  return TMemoPopup(record->DisplayTexts(column->Index()), p.PopupHeight(), p.MemoMaxLength(),
                    std::move(entry));
}

std::optional<TcxVariant> TcxGridDBTableView::EditKey(TcxGridDBColumn* column,
                                                      const std::string& text) const {
  const TcxColumnProperties& p = column->Properties();
  if (p.Kind() == TcxEditKind::Combo &&
      p.DropDownListStyle() == TcxDropDownListStyle::lsFixedList) {
    const std::vector<std::string> items = p.ComboItems();
    if (std::find(items.begin(), items.end(), text) == items.end()) {
      throw EUiError(text::HasNo(Name() + "." + column->Name(), ClassName(), "item", text));
    }
  }
  if (p.Kind() != TcxEditKind::Lookup) return std::nullopt;
  std::optional<TcxVariant> key = column->Properties().LookupKey(text);
  if (!key) throw EUiError(text::HasNo(Name() + "." + column->Name(), ClassName(), "item", text));
  return key;
}

void TcxGridDBTableView::StoreEdit(TcxGridDBColumn* column, const std::string& text,
                                   const std::optional<TcxVariant>& key) {
  if (key) {
    column->Field()->SetValue(*key);
  } else {
    column->Field()->SetText(text);
  }
  if (column->Properties().OnChange) column->Properties().OnChange(this);
}

std::string TcxGridDBTableView::ValidateEdit(TcxGridDBColumn* column, const std::string& entered) {
  const TcxColumnProperties& p = column->Properties();
  std::string text =
      p.Kind() == TcxEditKind::PopupMemo ? MemoCut(entered, p.MemoMaxLength()) : entered;
  if (p.CharCase() == TEditCharCase::ecUpperCase) text = rtl::UpperCase(text);
  if (p.CharCase() == TEditCharCase::ecLowerCase) text = rtl::LowerCase(text);
  if (p.Kind() == TcxEditKind::DateEdit && !rtl::Trim(text).empty()) {
    double date = 0;
    if (!TextToDayCount(text, date)) throw EcxEditValidationError(text::InvalidDate(text));
  }
  const auto& validate = p.OnValidate;
  if (!validate) return text;
  TcxVariant value(text);
  std::string error_text;
  bool error = false;
  validate(this, value, error_text, error);
  if (error) {
    throw EcxEditValidationError(error_text.empty() ? "Invalid input value" : error_text);
  }
  return value.IsNull() ? std::string() : value.ToText();
}

bool TcxGridDBTableView::UserEditValue(TcxGridDBColumn* column, const std::string& entered) {
  if (!CanEdit(column, false)) return false;
  SetFocusedColumn(column);
  const std::string text = ValidateEdit(column, entered);
  const std::optional<TcxVariant> key = EditKey(column, text);
  db::TDataSet* ds = DataSet();
  if (ds->State() == db::dsBrowse) ds->Edit();
  StoreEdit(column, text, key);
  if (column->Properties().ImmediatePost()) ds->Post();
  return true;
}

bool TcxGridDBTableView::UserEditNewItemRow(TcxGridDBColumn* column, const std::string& entered) {
  if (!CanEdit(column, true)) return false;
  const std::string text = ValidateEdit(column, entered);
  const std::optional<TcxVariant> key = EditKey(column, text);
  if (DataSet()->State() != db::dsInsert) DataSet()->Append();
  StoreEdit(column, text, key);
  return true;
}

}  // namespace vcl

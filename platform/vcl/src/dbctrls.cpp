// The data-aware controls.
#include "vcl/dbctrls.h"

#include <algorithm>

#include "data_rows.h"
#include "rtl/text.h"
#include "text_detail.h"
#include "vcl/dialogs.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {

using rtl::Variant;

namespace {

// Marks a binding as being filled from its field for a scope.
class LoadScope {
 public:
  explicit LoadScope(int& counter) : counter_(counter) { ++counter_; }
  ~LoadScope() { --counter_; }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  int& counter_;
};

// Writes a pending content at exit; on an error the control keeps the focus
// and the error goes on.
void UpdateRecordAtExit(TWinControl& control, FieldBinding& binding) {
  try {
    binding.UpdateRecord();
  } catch (...) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(&control)) edit->SelectAll();
    if (control.CanFocus()) control.SetFocus();
    throw;
  }
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return rtl::SameText(a, b);
}

// The ';'-separated values of a check box's value list.
std::vector<std::string> SplitValues(const std::string& list) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (true) {
    std::size_t end = list.find(';', start);
    values.push_back(list.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

}  // namespace

// ---- binding ----

FieldBinding::FieldBinding() {
  link_.OnDataChange = [this] {
    LoadScope scope(loading_);
    if (on_data_change) on_data_change();
  };
  link_.OnUpdateData = [this] {
    if (on_update_data) on_update_data();
  };
  link_.OnFocusControl = [this] {
    if (on_focus_control) on_focus_control();
  };
}

void FieldBinding::Refresh() {
  LoadScope scope(loading_);
  if (on_data_change) on_data_change();
}

bool FieldBinding::Edit() {
  if (!link_.CanModify()) return false;
  return link_.Edit();
}

bool FieldBinding::ResetOnEscape(char32_t& key) {
  if (key != 0x1B || !IsModified()) return false;
  Reset();
  key = 0;
  return true;
}

void FieldBinding::Modified() {
  if (!Loading()) link_.Modified();
}

// ---- edit ----

TDBEdit::TDBEdit() {
  binding_.on_data_change = [this] { DataChange(); };
  binding_.on_update_data = [this] { UpdateData(); };
  binding_.on_focus_control = [this] {
    if (CanFocus()) SetFocus();
  };
}

void TDBEdit::SetReadOnly(bool value) {
  binding_.SetReadOnly(value);
  TCustomEdit::SetReadOnly(value);
}

std::string TDBEdit::FieldText(const db::TField& field, bool editing) const {
  return editing ? field.Text() : field.DisplayText();
}

void TDBEdit::StoreFieldText(db::TField& field, const std::string& text) { field.SetText(text); }

void TDBEdit::DataChange() {
  db::TField* field = binding_.Field();
  if (field == nullptr) {
    SetMask("");
    SetText("");
    return;
  }
  if (field->DataType() == db::ftString && MaxLength() == 0) SetMaxLength(field->Size());
  bool editing = has_focus_ && binding_.CanModify();
  std::string mask = editing ? FieldEditMask(*field) : std::string();
  std::string text = FieldText(*field, editing);
  // The same content keeps the caret and selection (the dataset entering
  // edit state under the user's first key shows the same value again).
  if (mask == Mask() && text == Text()) return;
  SetMask(mask);
  SetText(text);
  if (has_focus_ && AutoSelect()) SelectAll();
}

void TDBEdit::UpdateData() {
  ValidateEdit();
  if (db::TField* field = binding_.Field()) StoreFieldText(*field, Text());
}

void TDBEdit::Change() {
  binding_.Modified();
  TCustomMaskEdit::Change();
}

bool TDBEdit::EditCanModify() { return !TCustomEdit::ReadOnly() && binding_.Edit(); }

void TDBEdit::KeyPress(char32_t& key) {
  if (binding_.ResetOnEscape(key)) {
    SelectAll();
    return;
  }
  TCustomMaskEdit::KeyPress(key);
}

void TDBEdit::DoEnter() {
  // Focused now: show the edit text with the mask.
  has_focus_ = true;
  if (!binding_.IsModified()) binding_.Refresh();
  TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
  UpdateRecordAtExit(*this, binding_);
  TCustomMaskEdit::DoExit();
  has_focus_ = false;
  binding_.Refresh();
}

// ---- memo ----

TDBMemo::TDBMemo() {
  binding_.on_data_change = [this] { DataChange(); };
  binding_.on_update_data = [this] {
    if (db::TField* field = binding_.Field()) field->SetAsString(Text());
  };
  binding_.on_focus_control = [this] {
    if (CanFocus()) SetFocus();
  };
}

void TDBMemo::SetReadOnly(bool value) {
  binding_.SetReadOnly(value);
  TCustomEdit::SetReadOnly(value);
}

void TDBMemo::DataChange() {
  db::TField* field = binding_.Field();
  SetText(field != nullptr ? field->AsString() : std::string());
}

void TDBMemo::Change() {
  binding_.Modified();
  TMemo::Change();
}

bool TDBMemo::EditCanModify() { return !TCustomEdit::ReadOnly() && binding_.Edit(); }

void TDBMemo::KeyPress(char32_t& key) {
  if (!binding_.ResetOnEscape(key)) TMemo::KeyPress(key);
}

void TDBMemo::DoExit() {
  UpdateRecordAtExit(*this, binding_);
  TMemo::DoExit();
}

// ---- check box ----

TDBCheckBox::TDBCheckBox() {
  SetState(TCheckBoxState::cbGrayed);
  binding_.on_data_change = [this] { DataChange(); };
  binding_.on_update_data = [this] { UpdateData(); };
}

void TDBCheckBox::SetValueChecked(std::string value) {
  value_checked_ = std::move(value);
  DataChange();
}

void TDBCheckBox::SetValueUnchecked(std::string value) {
  value_unchecked_ = std::move(value);
  DataChange();
}

void TDBCheckBox::DataChange() {
  db::TField* field = binding_.Field();
  TCheckBoxState state = TCheckBoxState::cbGrayed;
  if (field != nullptr && !field->IsNull()) {
    if (field->DataType() == db::ftBoolean) {
      state = field->AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    } else {
      std::string text = field->Text();
      auto in = [&](const std::string& list) {
        auto values = SplitValues(list);
        return std::any_of(values.begin(), values.end(),
                           [&](const std::string& v) { return SameTextIgnoringCase(v, text); });
      };
      if (in(value_checked_))
        state = TCheckBoxState::cbChecked;
      else if (in(value_unchecked_))
        state = TCheckBoxState::cbUnchecked;
    }
  }
  SetState(state);
}

void TDBCheckBox::UpdateData() {
  db::TField* field = binding_.Field();
  if (field == nullptr) return;
  if (State() == TCheckBoxState::cbGrayed) {
    field->Clear();
  } else if (field->DataType() == db::ftBoolean) {
    field->SetAsBoolean(Checked());
  } else {
    field->SetText(SplitValues(Checked() ? value_checked_ : value_unchecked_).front());
  }
}

void TDBCheckBox::Toggle() {
  if (!binding_.Edit()) return;
  TCheckBox::Toggle();
  binding_.Modified();
}

void TDBCheckBox::DoExit() {
  UpdateRecordAtExit(*this, binding_);
  TCheckBox::DoExit();
}

// ---- combo box ----

TDBComboBox::TDBComboBox() {
  binding_.on_data_change = [this] { DataChange(); };
  binding_.on_update_data = [this] {
    if (db::TField* field = binding_.Field()) field->SetText(Text());
  };
}

void TDBComboBox::DataChange() {
  db::TField* field = binding_.Field();
  std::string text = field != nullptr ? field->Text() : std::string();
  if (Style() == TComboBoxStyle::csDropDownList)
    SetItemIndex(Items().IndexOf(text));
  else
    SetText(text);
}

void TDBComboBox::Change() {
  binding_.Modified();
  TComboBox::Change();
}

void TDBComboBox::UserPick(const std::string& item) {
  CheckUserCanUse("pick");
  if (!TakeUserFocus() || !binding_.Edit()) return;
  TComboBox::UserPick(item);
}

void TDBComboBox::KeyPress(char32_t& key) {
  bool typing = key >= U' ' || key == 8;
  if (typing && !binding_.Edit()) {
    TWinControl::KeyPress(key);
    if (key != 0) Application().Beep();
    return;
  }
  TComboBox::KeyPress(key);
}

void TDBComboBox::DoExit() {
  UpdateRecordAtExit(*this, binding_);
  TComboBox::DoExit();
}

// ---- radio group ----

TDBRadioGroup::TDBRadioGroup() {
  binding_.on_data_change = [this] { DataChange(); };
  binding_.on_update_data = [this] {
    if (db::TField* field = binding_.Field()) field->SetText(Value());
  };
}

std::string TDBRadioGroup::ItemValue(int index) const {
  if (index < 0) return "";
  return index < values_.Count() ? values_[index] : Items()[index];
}

std::string TDBRadioGroup::Value() const { return ItemValue(ItemIndex()); }

void TDBRadioGroup::SetValue(const std::string& value) {
  int found = -1;
  for (int i = 0; i < Items().Count(); ++i) {
    if (ItemValue(i) == value) {
      found = i;
      break;
    }
  }
  SetItemIndex(found);
}

void TDBRadioGroup::DataChange() {
  db::TField* field = binding_.Field();
  SetValue(field != nullptr ? field->Text() : std::string());
}

void TDBRadioGroup::UserPick(const std::string& item) {
  CheckUserCanUse("pick");
  if (FindUserItem(item) < 0) {
    throw EUiError(text::HasNo(Name(), ClassName(), "item", item));
  }
  if (!TakeUserFocus() || !binding_.Edit()) return;
  TRadioGroup::UserPick(item);
  binding_.Modified();
}

void TDBRadioGroup::DoExit() {
  UpdateRecordAtExit(*this, binding_);
  TRadioGroup::DoExit();
}

// ---- lookup combo box ----

TDBLookupComboBox::TDBLookupComboBox() {
  SetTabStop(true);
  SetColor(clWindow);
  binding_.on_data_change = [this] { DataChange(); };
}

void TDBLookupComboBox::ListLink::ActiveChanged() { owner_.DataChange(); }
void TDBLookupComboBox::ListLink::DataSetChanged() {}

std::string TDBLookupComboBox::ListFieldName() const {
  std::string name = list_field_.substr(0, list_field_.find(';'));
  return name.empty() ? key_field_ : name;
}

void TDBLookupComboBox::DataChange() {
  if (db::TField* field = binding_.Field()) key_value_ = field->Value();
}

void TDBLookupComboBox::SetKeyValue(const Variant& value) { key_value_ = value; }

std::string TDBLookupComboBox::Text() const {
  db::TDataSet* list = list_link_.DataSet();
  if (list == nullptr || !list_link_.Active() || key_value_.IsNullOrEmpty() || key_field_.empty()) {
    return "";
  }
  return list->Lookup(key_field_, {key_value_}, ListFieldName()).ToText();
}

std::vector<std::string> TDBLookupComboBox::ListItems() const {
  return detail::ReadListTexts(list_link_, ListFieldName());
}

void TDBLookupComboBox::UserPick(const std::string& item) {
  CheckUserCanUse("pick");
  std::vector<std::string> items = ListItems();
  int index = -1;
  auto found = std::find(items.begin(), items.end(), item);
  if (found != items.end()) {
    index = static_cast<int>(found - items.begin());
  } else if (item.size() > 1 && item[0] == '#') {
    index = std::atoi(item.c_str() + 1);
    if (index < 0 || index >= static_cast<int>(items.size())) index = -1;
  }
  if (index < 0) throw EUiError(text::HasNo(Name(), ClassName(), "item", item));
  if (!TakeUserFocus()) return;
  db::TDataSet* list = list_link_.DataSet();
  list->SetRecNo(index + 1);
  Variant key = list->FieldByName(key_field_).Value();
  if (!binding_.DataField().empty()) {
    if (!binding_.Edit()) return;
    binding_.Field()->SetValue(key);
  }
  key_value_ = key;
  Click();
  if (OnCloseUp) OnCloseUp(this);
}

void TDBLookupComboBox::DoExit() {
  UpdateRecordAtExit(*this, binding_);
  TWinControl::DoExit();
}

void TDBLookupComboBox::DumpProperties(DumpWriter& out) const { out.Value("text", Text()); }

// ---- label ----

TDBText::TDBText() {
  binding_.on_data_change = [this] {
    db::TField* field = binding_.Field();
    SetCaption(field != nullptr ? field->DisplayText() : std::string());
  };
}

// ---- image ----

TDBImage::TDBImage() {
  SetTabStop(true);
  binding_.on_data_change = [this] { DataChange(); };
}

void TDBImage::DataChange() {
  db::TField* field = binding_.Field();
  if (field == nullptr || field->IsNull()) {
    picture_.Clear();
    return;
  }
  std::string bytes = field->AsString();
  picture_.Clear();
  picture_.LoadFromBytes(bytes);
}

void TDBImage::DumpProperties(DumpWriter& out) const {
  if (TGraphic* graphic = picture_.Graphic()) {
    out.Value("picture", std::string(graphic->ClassName()) + " " +
                             std::to_string(graphic->Width()) + "x" +
                             std::to_string(graphic->Height()));
  }
}

// ---- navigator ----

namespace {
constexpr TNavigateBtn kAllButtons[] = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
    TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh};
}  // namespace

const char* NavigateBtnName(TNavigateBtn button) {
  static const char* const kNames[] = {"First",  "Prior", "Next", "Last",   "Insert",
                                       "Delete", "Edit",  "Post", "Cancel", "Refresh"};
  return kNames[static_cast<int>(button)];
}

TDBNavigator::TDBNavigator() {
  for (TNavigateBtn b : kAllButtons) visible_buttons_.Include(b);
}

TDBNavigator::~TDBNavigator() = default;

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
  if (!visible_buttons_.Contains(button) || !Enabled()) return false;
  db::TDataSet* ds = link_.DataSet();
  if (ds == nullptr || !link_.Active()) return false;
  bool editing = ds->State() == db::dsEdit || ds->State() == db::dsInsert;
  bool can_modify = ds->CanModify();
  switch (button) {
    case TNavigateBtn::nbFirst:
    case TNavigateBtn::nbPrior:
      return !ds->Bof() || editing;
    case TNavigateBtn::nbNext:
    case TNavigateBtn::nbLast:
      return !ds->Eof() || editing;
    case TNavigateBtn::nbInsert:
      return can_modify;
    case TNavigateBtn::nbDelete:
      return can_modify && !ds->IsEmpty();
    case TNavigateBtn::nbEdit:
      return can_modify && !editing && !ds->IsEmpty();
    case TNavigateBtn::nbPost:
    case TNavigateBtn::nbCancel:
      return editing;
    case TNavigateBtn::nbRefresh:
      return !editing;
  }
  return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  if (!ButtonEnabled(button)) return;
  if (BeforeAction) BeforeAction(this, button);
  db::TDataSet& ds = *link_.DataSet();
  switch (button) {
    case TNavigateBtn::nbFirst:
      ds.First();
      break;
    case TNavigateBtn::nbPrior:
      ds.Prior();
      break;
    case TNavigateBtn::nbNext:
      ds.Next();
      break;
    case TNavigateBtn::nbLast:
      ds.Last();
      break;
    case TNavigateBtn::nbInsert:
      ds.Insert();
      break;
    case TNavigateBtn::nbDelete:
      if (confirm_delete_ && MessageDlg(text::DeleteRecordQuestion(), TMsgDlgType::mtConfirmation,
                                        mbOKCancel) == mrCancel) {
        return;
      }
      ds.Delete();
      break;
    case TNavigateBtn::nbEdit:
      ds.Edit();
      break;
    case TNavigateBtn::nbPost:
      ds.Post();
      break;
    case TNavigateBtn::nbCancel:
      ds.Cancel();
      break;
    case TNavigateBtn::nbRefresh:
      ds.Refresh();
      break;
  }
  if (OnNavClick) OnNavClick(this, button);
}

void TDBNavigator::UserPick(const std::string& item) {
  CheckUserCanUse("pick");
  std::string name = item.size() > 2 && item.compare(0, 2, "nb") == 0 ? item.substr(2) : item;
  for (TNavigateBtn b : kAllButtons) {
    if (SameTextIgnoringCase(name, NavigateBtnName(b))) {
      if (!visible_buttons_.Contains(b)) break;
      if (!TakeUserFocus()) return;
      BtnClick(b);
      return;
    }
  }
  throw EUiError(text::HasNo(Name(), ClassName(), "button", item));
}

void TDBNavigator::DumpProperties(DumpWriter& out) const {
  std::string enabled;
  for (TNavigateBtn b : kAllButtons) {
    if (!ButtonEnabled(b)) continue;
    if (!enabled.empty()) enabled += ' ';
    enabled += NavigateBtnName(b);
  }
  out.Value("buttons", enabled);
}

}  // namespace vcl

// The data-aware controls: edit, memo, check box, combo box, radio group,
// lookup combo box, label, image and navigator over a data source. Each
// control follows one field (DataSource + DataField) through a field data
// link: a change of the field or of the current record shows the new value,
// typing asks the data source to put its dataset into edit (when AutoEdit
// allows), and the typed value reaches the field when the control is left or
// when the dataset posts (the dataset asks its links for pending contents
// first). Edits show the field's display text while unfocused and its edit
// text while focused, with the field's edit mask.
//
// The controls name their data source; they do not own it. The link is
// undone when either side goes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/data_source.h"
#include "db/dataset.h"
#include "db/fields.h"
#include "rtl/string_list.h"
#include "vcl/extctrls.h"
#include "vcl/graphics.h"
#include "vcl/mask.h"
#include "vcl/stdctrls.h"

namespace vcl {

// The binding of one control to one field. Controls hold one and route
// its callbacks to their own steps.
class FieldBinding {
 public:
  FieldBinding();
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
  // The field, or nullptr while the dataset is closed or lacks it.
  db::TField* Field() const { return link_.Field(); }
  bool ReadOnly() const { return link_.ReadOnly(); }
  void SetReadOnly(bool value) { link_.SetReadOnly(value); }
  // The field can take a value now: the dataset edits, or it browses and
  // the data source's AutoEdit put it into edit.
  bool Edit();
  bool Editing() const { return link_.Editing(); }
  bool CanModify() const { return link_.CanModify(); }
  // The control's content differs from the field (written at exit or post).
  void Modified();
  bool IsModified() const { return link_.IsModified(); }
  // Writes a pending content to the field now.
  void UpdateRecord() { link_.UpdateRecord(); }
  // Forgets the control's change and shows the field again.
  void Reset() { link_.Reset(); }
  // Esc on a changed control: Reset, and the key is taken (0); true when so.
  bool ResetOnEscape(char32_t& key);
  // Shows the field's value again (on_data_change, as a load).
  void Refresh();
  // True while the control is being filled from the field (its change
  // events then are not the user's).
  bool Loading() const { return loading_ > 0; }

  // Set by the control: show the field's value, write the content.
  std::function<void()> on_data_change;
  std::function<void()> on_update_data;
  std::function<void()> on_focus_control;

 private:
  db::TFieldDataLink link_;
  int loading_ = 0;
};

// DataSource, DataField, Field and ReadOnly of a control that follows one
// field, and the binding that does it.
class FieldBound {
 public:
  db::TDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(db::TDataSource* source) { binding_.SetDataSource(source); }
  const std::string& DataField() const { return binding_.DataField(); }
  void SetDataField(std::string name) { binding_.SetDataField(std::move(name)); }
  db::TField* Field() const { return binding_.Field(); }
  bool ReadOnly() const { return binding_.ReadOnly(); }
  void SetReadOnly(bool value) { binding_.SetReadOnly(value); }

 protected:
  FieldBinding binding_;
};

// An edit box over a field: edit mask and max length from the field; Esc
// gives the field's value back.
class TDBEdit : public TCustomMaskEdit, public FieldBound {
 public:
  TDBEdit();
  const char* ClassName() const override { return "TDBEdit"; }
  bool ReadOnly() const { return binding_.ReadOnly(); }
  void SetReadOnly(bool value);

  void KeyPress(char32_t& key) override;
  void DoEnter() override;
  // Writes the content to the field first; on an error the focus stays.
  void DoExit() override;

 protected:
  void Change() override;
  bool EditCanModify() override;
  // The text shown for the field: edit text while focused, display text
  // otherwise. The date edit of the grid pack changes it.
  virtual std::string FieldText(const db::TField& field, bool editing) const;
  virtual void StoreFieldText(db::TField& field, const std::string& text);
  // The mask typed through while focused: the field's edit mask.
  virtual std::string FieldEditMask(const db::TField& field) const { return field.EditMask(); }
  void DataChange();

 private:
  void UpdateData();
  bool has_focus_ = false;
};

class TDBMemo : public TMemo, public FieldBound {
 public:
  TDBMemo();
  const char* ClassName() const override { return "TDBMemo"; }
  bool ReadOnly() const { return binding_.ReadOnly(); }
  void SetReadOnly(bool value);
  void KeyPress(char32_t& key) override;
  void DoExit() override;

 protected:
  void Change() override;
  bool EditCanModify() override;

 private:
  void DataChange();
};

// A check box over a field. A Boolean field is checked when true; any other
// field when its text equals one of ValueChecked's ';'-separated values
// (case ignored), unchecked for ValueUnchecked's, grayed otherwise (Null
// included). Writing stores the first value of the list.
class TDBCheckBox : public TCheckBox, public FieldBound {
 public:
  TDBCheckBox();
  const char* ClassName() const override { return "TDBCheckBox"; }
  const std::string& ValueChecked() const { return value_checked_; }
  void SetValueChecked(std::string value);
  const std::string& ValueUnchecked() const { return value_unchecked_; }
  void SetValueUnchecked(std::string value);
  // The user's toggle: only when the field can take a value.
  void Toggle() override;
  void DoExit() override;

 private:
  void DataChange();
  void UpdateData();
  std::string value_checked_ = "True";
  std::string value_unchecked_ = "False";
};

// A combo box whose text is the field's text.
class TDBComboBox : public TComboBox, public FieldBound {
 public:
  TDBComboBox();
  const char* ClassName() const override { return "TDBComboBox"; }
  void UserPick(const std::string& item) override;
  void KeyPress(char32_t& key) override;
  void DoExit() override;

 protected:
  void Change() override;

 private:
  void DataChange();
};

// A radio group over a field: item i stands for Values[i] (or for its own
// caption when Values has no line i).
class TDBRadioGroup : public TRadioGroup, public FieldBound {
 public:
  TDBRadioGroup();
  const char* ClassName() const override { return "TDBRadioGroup"; }
  rtl::TStringList& Values() { return values_; }
  const rtl::TStringList& Values() const { return values_; }
  // The value of the chosen item ("" when none).
  std::string Value() const;
  // Chooses the item of `value` (none when no item has it), from code.
  void SetValue(const std::string& value);
  void UserPick(const std::string& item) override;
  void DoExit() override;

 private:
  std::string ItemValue(int index) const;
  void DataChange();
  rtl::TStringList values_;
};

// A lookup combo box: its items are the rows of ListSource's dataset, shown
// by ListField and identified by KeyField. KeyValue is the chosen key; bound
// to a data field, choosing an item writes the key to the field at once.
class TDBLookupComboBox : public TWinControl, public FieldBound {
 public:
  TDBLookupComboBox();
  const char* ClassName() const override { return "TDBLookupComboBox"; }
  db::TDataSource* ListSource() const { return list_link_.DataSource(); }
  void SetListSource(db::TDataSource* source) { list_link_.SetDataSource(source); }
  const std::string& KeyField() const { return key_field_; }
  void SetKeyField(std::string name) { key_field_ = std::move(name); }
  // "A;B": the first field is shown.
  const std::string& ListField() const { return list_field_; }
  void SetListField(std::string names) { list_field_ = std::move(names); }

  const rtl::Variant& KeyValue() const { return key_value_; }
  // Chooses the row with that key from code (no events).
  void SetKeyValue(const rtl::Variant& value);
  // The shown text of the chosen row ("" when no row has the key).
  std::string Text() const override;
  // The shown texts of the list's rows, in order.
  std::vector<std::string> ListItems() const;

  // The user picks a row by its shown text (or "#n"): the key is chosen
  // (and written to the field when it can take it), then OnClick and
  // OnCloseUp fire.
  void UserPick(const std::string& item) override;
  void DoExit() override;
  void DumpProperties(DumpWriter& out) const override;

  TNotifyEvent OnCloseUp;

 private:
  class ListLink : public db::TDataLink {
   public:
    explicit ListLink(TDBLookupComboBox& owner) : owner_(owner) {}

   protected:
    void ActiveChanged() override;
    void DataSetChanged() override;

   private:
    TDBLookupComboBox& owner_;
  };
  void DataChange();
  std::string ListFieldName() const;
  ListLink list_link_{*this};
  std::string key_field_;
  std::string list_field_;
  rtl::Variant key_value_;
};

// A label that shows a field's display text.
class TDBText : public TLabel, public FieldBound {
 public:
  TDBText();
  const char* ClassName() const override { return "TDBText"; }
};

// An image that shows a blob field's picture; an empty field shows none.
// A value that is no picture raises EInvalidGraphic where it is shown.
class TDBImage : public TWinControl, public FieldBound {
 public:
  TDBImage();
  const char* ClassName() const override { return "TDBImage"; }
  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { stretch_ = value; }
  void DumpProperties(DumpWriter& out) const override;

 private:
  void DataChange();
  TPicture picture_;
  bool stretch_ = false;
};

enum class TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};
// "First", "Prior", ... as the scripts name the buttons (an "nb" prefix is
// accepted).
const char* NavigateBtnName(TNavigateBtn button);

using TNavButtonSet = db::TSet<TNavigateBtn>;
using TNavClickEvent = std::function<void(TObject* sender, TNavigateBtn button)>;

// The navigator: buttons that move, insert, delete, edit, post, cancel and
// refresh the data source's dataset. A button acts only while visible and
// enabled; delete asks first when ConfirmDelete is set.
class TDBNavigator : public TWinControl {
 public:
  TDBNavigator();
  ~TDBNavigator() override;
  const char* ClassName() const override { return "TDBNavigator"; }
  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
  TNavButtonSet VisibleButtons() const { return visible_buttons_; }
  void SetVisibleButtons(TNavButtonSet buttons) { visible_buttons_ = buttons; }
  bool ConfirmDelete() const { return confirm_delete_; }
  void SetConfirmDelete(bool value) { confirm_delete_ = value; }
  // Whether the button would act now (visible, dataset state allows it).
  bool ButtonEnabled(TNavigateBtn button) const;
  // Presses a button: BeforeAction, the action, then OnClick.
  void BtnClick(TNavigateBtn button);
  // The user presses the button named `item` ("Insert", "nbDelete").
  void UserPick(const std::string& item) override;
  void DumpProperties(DumpWriter& out) const override;

  TNavClickEvent BeforeAction;
  std::function<void(TObject* sender, TNavigateBtn button)> OnNavClick;

 private:
  db::TDataLink link_;
  TNavButtonSet visible_buttons_;
  bool confirm_delete_ = true;
};

// A data control owned by `owner`, placed in `parent` and bound to `field`
// of `source`.
template <class T>
T* CreateBound(TComponent& owner, std::string_view name, TWinControl* parent,
               db::TDataSource* source, std::string field) {
  T* control = Create<T>(owner, name);
  control->SetParent(parent);
  control->SetDataSource(source);
  control->SetDataField(std::move(field));
  return control;
}

}  // namespace vcl

// Data sources and data links: how data-aware controls and detail datasets
// follow a dataset. A TDataSource names one dataset and passes its data
// events to the links attached to it; a TDataLink turns them into
// ActiveChanged, DataSetChanged, RecordChanged, EditingChanged, UpdateData
// and the other notifications; TFieldDataLink follows one field, as a
// data-aware edit does. Nothing here owns anything: a source unregisters
// from its dataset and detaches its links when it goes, and a dataset that
// goes first clears its sources' pointer to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/types.h"

namespace db {

class TDataSet;
class TField;
class TDataLink;

class TDataSource {
 public:
  TDataSource() = default;
  explicit TDataSource(TDataSet* dataset) { SetDataSet(dataset); }
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TDataSet* DataSet() const { return dataset_; }
  void SetDataSet(TDataSet* dataset);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Whether a control's edit puts the dataset into edit state by itself.
  bool AutoEdit() const { return auto_edit_; }
  void SetAutoEdit(bool v) { auto_edit_ = v; }
  // The dataset's state; dsInactive without an enabled, open dataset.
  TDataSetState State() const;
  // Puts the dataset into edit state when AutoEdit is set and it browses.
  void Edit();

  // Field is the changed field, or nullptr when the record or the dataset
  // changed as a whole.
  std::function<void(TDataSource&, TField*)> OnDataChange;
  std::function<void(TDataSource&)> OnStateChange;
  std::function<void(TDataSource&)> OnUpdateData;

  // Called by the dataset.
  void DataEvent(TDataEvent event, const TField* field, int info);
  void DetachFromDataSet() {
    dataset_ = nullptr;
    NotifyState();
  }

 private:
  friend class TDataLink;
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);
  void NotifyState();

  std::string name_;
  TDataSet* dataset_ = nullptr;
  bool enabled_ = true;
  bool auto_edit_ = true;
  TDataSetState last_state_ = dsInactive;
  std::vector<TDataLink*> links_;
};

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  // The source's dataset is open and the source enabled.
  bool Active() const { return active_; }
  // The dataset is in edit or insert state (and the link not read-only).
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v);
  // Asks for edit state through the source's AutoEdit; true when editing.
  bool Edit();
  // Writes the control's content to its field now.
  void UpdateRecord();
  // The records a grid shows: how many there are, and which one the fields
  // read (-1: the current one); see TDataSet::SetDisplayRecord.
  int RecordCount() const;
  int ActiveRecord() const;
  void SetActiveRecord(int index);

  void DetachFromSource() {
    source_ = nullptr;
    UpdateState();
  }
  // Called by the data source.
  void Dispatch(TDataEvent event, const TField* field, int info);
  void UpdateState();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(const TField*) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(const TField*) {}
  virtual void UpdateData() {}

 private:
  TDataSource* source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool read_only_ = false;
  bool updating_ = false;
};

// A link that follows one field of the source's dataset by name.
class TFieldDataLink : public TDataLink {
 public:
  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string name);
  // The field, or nullptr while the dataset is closed or lacks it.
  TField* Field() const { return field_; }
  bool CanModify() const;
  // Marks the control's content as changed (written by UpdateRecord).
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Forgets the control's change and shows the field again.
  void Reset();

  std::function<void()> OnDataChange;
  std::function<void()> OnEditingChange;
  std::function<void()> OnUpdateData;
  std::function<void()> OnActiveChange;
  // The control asked to take the focus for its field.
  std::function<void()> OnFocusControl;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(const TField* field) override;
  void LayoutChanged() override;
  void RecordChanged(const TField* field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  std::string field_name_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

}  // namespace db

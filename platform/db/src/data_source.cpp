// Data sources and data links.
#include "db/data_source.h"

#include <algorithm>

#include "db/dataset.h"
#include "text_util.h"

namespace db {

TDataSource::~TDataSource() {
  if (dataset_ != nullptr) dataset_->RemoveDataSource(this);
  std::vector<TDataLink*> links = links_;
  links_.clear();
  for (TDataLink* link : links) link->DetachFromSource();
}

void TDataSource::SetDataSet(TDataSet* dataset) {
  if (dataset == dataset_) return;
  if (dataset_ != nullptr) dataset_->RemoveDataSource(this);
  dataset_ = dataset;
  if (dataset_ != nullptr) dataset_->AddDataSource(this);
  NotifyState();
  // Another dataset in the same state: the links look up their fields again.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    link->Dispatch(deLayoutChange, nullptr, 0);
  }
}

void TDataSource::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  NotifyState();
}

TDataSetState TDataSource::State() const {
  if (dataset_ == nullptr || !enabled_) return dsInactive;
  return dataset_->State();
}

void TDataSource::Edit() {
  if (auto_edit_ && State() == dsBrowse) dataset_->Edit();
}

void TDataSource::NotifyState() {
  TDataSetState now = State();
  if (now == last_state_) return;
  last_state_ = now;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->UpdateState();
  if (OnStateChange) OnStateChange(*this);
}

void TDataSource::DataEvent(TDataEvent event, const TField* field, int info) {
  if (event == deUpdateState) {
    NotifyState();
    return;
  }
  if (!enabled_) return;
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
      link->Dispatch(event, field, info);
    }
  }
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) {
        OnDataChange(*this, event == deFieldChange || event == deRecordChange
                                ? const_cast<TField*>(field)
                                : nullptr);
      }
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default:
      break;
  }
}

void TDataSource::AddLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link) { std::erase(links_, link); }

// ---------------------------------------------------------------------------

TDataLink::~TDataLink() {
  if (source_ != nullptr) source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_ != nullptr) source_->RemoveLink(this);
  source_ = source;
  if (source_ != nullptr) source_->AddLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return source_ != nullptr ? source_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool v) {
  read_only_ = v;
  UpdateState();
}

void TDataLink::UpdateState() {
  TDataSetState state = source_ != nullptr ? source_->State() : dsInactive;
  bool active = state != dsInactive;
  if (active != active_) {
    active_ = active;
    ActiveChanged();
  }
  bool editing = !read_only_ && (state == dsEdit || state == dsInsert);
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

bool TDataLink::Edit() {
  if (!read_only_ && source_ != nullptr) source_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  if (updating_) return;
  updating_ = true;
  detail::ScopeExit reset([this] { updating_ = false; });
  UpdateData();
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  return active_ && ds != nullptr && !ds->IsEmpty() ? ds->RecordCount() : 0;
}

int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  if (!active_ || ds == nullptr) return -1;
  return ds->DisplayRecord() >= 0 ? ds->DisplayRecord() : ds->CurrentIndex();
}

void TDataLink::SetActiveRecord(int index) {
  if (TDataSet* ds = DataSet(); active_ && ds != nullptr) ds->SetDisplayRecord(index);
}

void TDataLink::Dispatch(TDataEvent event, const TField* field, int info) {
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(field);
      break;
    case deDataSetChange:
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(info);
      break;
    case deLayoutChange:
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(field);
      break;
    case deUpdateState:
      break;
  }
}

// ---------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(std::string name) {
  field_name_ = std::move(name);
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TField* field = nullptr;
  if (Active() && !field_name_.empty()) field = DataSet()->FindField(field_name_);
  field_ = field;
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && field_ != nullptr && !field_->ReadOnly() && DataSet() != nullptr &&
         DataSet()->CanModify();
}

void TFieldDataLink::Reset() {
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::FocusControl(const TField* field) {
  if (field != nullptr && field == field_ && OnFocusControl) OnFocusControl();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(const TField* field) {
  if (field == nullptr || field == field_) {
    modified_ = false;
    if (OnDataChange) OnDataChange();
  }
}

void TFieldDataLink::UpdateData() {
  if (modified_) {
    if (field_ != nullptr && OnUpdateData) OnUpdateData();
    modified_ = false;
  }
}

}  // namespace db

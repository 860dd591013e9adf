// Pipelines: the base's links and error texts, the in-memory pipeline and
// the named list of pipelines.
#include "report/pipeline.h"

#include <algorithm>

#include "report/errors.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace report {

TPipeline::TPipeline(std::string name, std::string user_name)
    : name_(std::move(name)), user_name_(std::move(user_name)) {}

TPipeline::~TPipeline() = default;

void TPipeline::SetMaster(TPipeline* master, std::vector<TFieldLink> links) {
  for (TPipeline* p = master; p != nullptr; p = p->master_) {
    if (p == this) throw rtl::Exception(text::PipelineOwnMaster(name_));
  }
  master_ = master;
  links_ = master ? std::move(links) : std::vector<TFieldLink>{};
}

void TPipeline::FieldNotFound(std::string_view field) const {
  throw rtl::Exception(text::FieldNotInPipeline(field, name_));
}

void TPipeline::NotOpen() const { throw rtl::Exception(text::PipelineNotOpen(name_)); }

TMemoryPipeline::TMemoryPipeline(std::string name, std::string user_name,
                                 std::vector<std::string> fields)
    : TPipeline(std::move(name), std::move(user_name)), fields_(std::move(fields)) {}

void TMemoryPipeline::AddRow(std::vector<rtl::Variant> values) {
  if (values.size() != fields_.size()) {
    throw rtl::Exception(text::PipelineRowSize(Name(), fields_.size()));
  }
  rows_.push_back(std::move(values));
}

void TMemoryPipeline::ClearRows() {
  rows_.clear();
  cursor_ = 0;
  eof_ = true;
}

void TMemoryPipeline::Open() {
  active_ = true;
  ++open_count_;
  First();
}

void TMemoryPipeline::Close() { active_ = false; }

void TMemoryPipeline::First() {
  if (!active_) NotOpen();
  cursor_ = 0;
  eof_ = rows_.empty();
}

void TMemoryPipeline::Next() {
  if (!active_) NotOpen();
  if (cursor_ + 1 < RowCount()) {
    ++cursor_;
  } else {
    eof_ = true;
  }
}

void TMemoryPipeline::Prior() {
  if (!active_) NotOpen();
  if (cursor_ > 0) --cursor_;
  eof_ = rows_.empty();
}

bool TMemoryPipeline::Eof() const { return !active_ || eof_; }

int TMemoryPipeline::FieldIndex(std::string_view field) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (rtl::SameText(fields_[i], field)) return static_cast<int>(i);
  }
  return -1;
}

bool TMemoryPipeline::HasField(std::string_view field) const { return FieldIndex(field) >= 0; }

rtl::Variant TMemoryPipeline::FieldValue(std::string_view field) const {
  if (!active_) NotOpen();
  int index = FieldIndex(field);
  if (index < 0) FieldNotFound(field);
  if (rows_.empty()) return rtl::Variant::Null();
  return rows_[cursor_][index];
}

TPipelineList::TPipelineList() = default;
TPipelineList::~TPipelineList() = default;

TPipeline& TPipelineList::Add(std::unique_ptr<TPipeline> pipeline) {
  TPipeline& ref = *pipeline;
  AddReference(&ref);
  owned_.push_back(std::move(pipeline));
  return ref;
}

void TPipelineList::AddReference(TPipeline* pipeline) {
  if (FindPipeline(pipeline->Name()) != nullptr) {
    throw rtl::Exception(text::PipelineExists(pipeline->Name()));
  }
  all_.push_back(pipeline);
}

bool TPipelineList::Remove(std::string_view name) {
  auto it = std::find_if(all_.begin(), all_.end(),
                         [&](TPipeline* p) { return rtl::SameText(p->Name(), name); });
  if (it == all_.end()) return false;
  TPipeline* gone = *it;
  all_.erase(it);
  for (TPipeline* p : all_) {
    if (p->Master() == gone) p->SetMaster(nullptr, {});
  }
  std::erase_if(owned_, [&](const std::unique_ptr<TPipeline>& p) { return p.get() == gone; });
  return true;
}

TPipeline* TPipelineList::FindPipeline(std::string_view name) const {
  for (TPipeline* p : all_) {
    if (rtl::SameText(p->UserName(), name)) return p;
  }
  for (TPipeline* p : all_) {
    if (rtl::SameText(p->Name(), name)) return p;
  }
  return nullptr;
}

}  // namespace report

// Data pipelines: the report's only view of data. A pipeline walks the records
// of one source (First, Next, Prior, Eof) and gives field values by name as
// rtl::Variant while the report is generated; nothing is read in advance.
// A pipeline may open its source itself when the report starts (and close it
// at the end), and may be the detail of a master pipeline through field links.
// Reports find pipelines by name among an owner's named objects
// (TPipelineOwner); a pipeline answers to its component name ("rbpl_" + n) and
// to its user name (n), the name report definitions use.
//
// TMemoryPipeline keeps rows in memory (data built in code); the dataset
// layer's datasets get an adapter deriving from TPipeline. What the engine
// relies on, and so what an adapter must give: Open/Close/Active map to the
// dataset's; First, Next and Prior move its cursor (Prior is needed because a
// group footer is laid out on the group's last record after the engine has
// looked at the next one); Next at the last record sets Eof and stays there;
// IsEmpty for an open dataset without records; FieldValue by field name
// (case ignored) as the field's Variant: Null for a null field, varDate for
// dates, numbers as numbers, BLOB fields as their bytes in a string.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/variant.h"

namespace report {

// A master-detail link: the detail's field equals the master's field.
struct TFieldLink {
  std::string master_field;
  std::string detail_field;
};

class TPipeline {
 public:
  TPipeline(std::string name, std::string user_name);
  virtual ~TPipeline();
  TPipeline(const TPipeline&) = delete;
  TPipeline& operator=(const TPipeline&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& UserName() const { return user_name_; }
  void SetUserName(std::string user_name) { user_name_ = std::move(user_name); }

  // Whether the report opens the source when it starts and closes it at the
  // end; otherwise the caller opens it and the report refuses a closed one.
  bool OpensItself() const { return opens_itself_; }
  void SetOpensItself(bool value) { opens_itself_ = value; }

  // The detail reads only the master's current block: records whose linked
  // fields equal the master's, expected together in the detail's order.
  TPipeline* Master() const { return master_; }
  const std::vector<TFieldLink>& MasterLinks() const { return links_; }
  void SetMaster(TPipeline* master, std::vector<TFieldLink> links);

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Active() const = 0;
  virtual void First() = 0;
  // At the last record Next sets Eof and stays on that record, as datasets do.
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual bool Eof() const = 0;
  // No record at all (an open, empty source).
  virtual bool IsEmpty() const = 0;
  virtual bool HasField(std::string_view field) const = 0;
  // Raises rtl::Exception "Field '<f>' not found in pipeline '<n>'" for an
  // unknown field and "Pipeline '<n>' is not open" when closed.
  virtual rtl::Variant FieldValue(std::string_view field) const = 0;

 protected:
  [[noreturn]] void FieldNotFound(std::string_view field) const;
  [[noreturn]] void NotOpen() const;

 private:
  std::string name_;
  std::string user_name_;
  bool opens_itself_ = false;
  TPipeline* master_ = nullptr;
  std::vector<TFieldLink> links_;
};

// Rows kept in memory. Open and Close keep the rows; Open goes to the first.
class TMemoryPipeline : public TPipeline {
 public:
  TMemoryPipeline(std::string name, std::string user_name, std::vector<std::string> fields);

  void AddRow(std::vector<rtl::Variant> values);
  void ClearRows();
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int RecNo() const { return cursor_ + 1; }
  // How often Open ran (tests check that data is read during generation).
  int OpenCount() const { return open_count_; }

  void Open() override;
  void Close() override;
  bool Active() const override { return active_; }
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() const override;
  bool IsEmpty() const override { return rows_.empty(); }
  bool HasField(std::string_view field) const override;
  rtl::Variant FieldValue(std::string_view field) const override;

 private:
  int FieldIndex(std::string_view field) const;

  std::vector<std::string> fields_;
  std::vector<std::vector<rtl::Variant>> rows_;
  bool active_ = false;
  bool eof_ = true;
  int cursor_ = 0;
  int open_count_ = 0;
};

// Named objects a report searches for its pipelines.
class TPipelineOwner {
 public:
  virtual ~TPipelineOwner() = default;
  // The pipeline whose user name or component name is `name` (ASCII case
  // ignored), nullptr when none.
  virtual TPipeline* FindPipeline(std::string_view name) const = 0;
};

// An owner that holds pipelines, or names pipelines owned elsewhere.
class TPipelineList : public TPipelineOwner {
 public:
  TPipelineList();
  ~TPipelineList() override;
  TPipeline& Add(std::unique_ptr<TPipeline> pipeline);
  void AddReference(TPipeline* pipeline);
  // Removes (and frees, when owned) the pipeline with component name `name`.
  bool Remove(std::string_view name);
  TPipeline* FindPipeline(std::string_view name) const override;

 private:
  std::vector<std::unique_ptr<TPipeline>> owned_;
  std::vector<TPipeline*> all_;
};

}  // namespace report

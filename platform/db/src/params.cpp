// Statement parameters and the parsing of ":NAME" markers.
#include "db/params.h"

#include "db/errors.h"
#include "db/fields.h"
#include "text_util.h"

namespace db {
namespace {

// Finds ":NAME" markers in SQL text and keeps the parameters built from them. One scanner serves
// both the list of names and the test for a statement that is only comment, so both agree on what
// is a comment or a quoted text. ParseSQL builds a new, unbound list in the order of first
// appearance, and AssignValues then carries types and values over from another list by name. Names
// are compared with SameText throughout. Storing a value marks the parameter bound, even when that
// value is null.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// Calls `on_param(name)` for each marker and `on_code(true)` for each
// character that is neither in a comment nor blank.
template <typename OnParam, typename OnCode>
void ScanSql(std::string_view sql, OnParam on_param, OnCode on_code) {
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t end = sql.find("*/", i + 2);
      // A comment that is never closed runs to the end of the text, so no marker after it is
      // reported.
      i = end == std::string_view::npos ? n : end + 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      on_code();
      // Doubled quotes need no case of their own: 'it''s' is scanned as 'it' directly followed by
      // 's', and a colon inside either part is passed over.
      std::size_t end = sql.find(c, i + 1);
      i = end == std::string_view::npos ? n : end + 1;
      continue;
    }
    if (c == ':') {
      on_code();
      // Both colons are stepped over together; otherwise the second one in "a::b" would start a
      // marker named b.
      if (i + 1 < n && sql[i + 1] == ':') {
        i += 2;
        continue;
      }
      std::size_t start = i + 1;
      std::size_t end = start;
      while (end < n && IsNameChar(sql[end])) ++end;
      if (end > start) on_param(sql.substr(start, end - start));
      // A colon without a name, as in ":=", is passed alone and the scan goes on at the next
      // character.
      i = end > start ? end : i + 1;
      continue;
    }
    if (static_cast<unsigned char>(c) > ' ') on_code();
    ++i;
  }
}

}  // namespace

std::vector<std::string> ParseParamNames(std::string_view sql) {
  std::vector<std::string> names;
  ScanSql(
      sql,
      [&](std::string_view name) {
        // A repeated marker keeps its first place and spelling: ":Id + :ID" gives the single name
        // "Id".
        for (const std::string& n : names) {
          if (rtl::SameText(n, name)) return;
        }
        names.emplace_back(name);
      },
      [] {});
  return names;
}

bool IsCommentOnly(std::string_view sql) {
  bool code = false;
  ScanSql(
      sql, [](std::string_view) {}, [&] { code = true; });
  return !code;
}

void TParam::SetValue(const Variant& value) {
  value_ = value;
  bound_ = true;
  // The type is taken from the value only while it is unknown. Once set, it stays, even if a later
  // value is of another kind.
  if (data_type_ != ftUnknown) return;
  if (value.IsInteger()) {
    data_type_ = ftInteger;
  } else if (value.IsText()) {
    data_type_ = ftString;
  } else if (value.IsByteArray()) {
    data_type_ = ftBlob;
  } else if (value.Type() == rtl::varBoolean) {
    data_type_ = ftBoolean;
  } else if (value.Type() == rtl::varDate) {
    data_type_ = ftDateTime;
  } else if (value.IsFloat()) {
    data_type_ = ftFloat;
  }
}

// Null counts as a given value here: the parameter is bound, so a master's field will not fill it.
// The type is kept.
void TParam::Clear() {
  value_ = Variant::Null();
  bound_ = true;
}

void TParam::Assign(TFieldType type, Variant value) {
  data_type_ = type;
  value_ = std::move(value);
  bound_ = true;
}

void TParam::AssignField(const TField& field) { AssignFieldValue(field, field.Value()); }

// The value comes separately from the field, so that a caller can pass the field's old value and
// still get the field's type. An empty value is stored as null.
void TParam::AssignFieldValue(const TField& field, const Variant& value) {
  data_type_ = field.DataType();
  value_ = value.IsNullOrEmpty() ? Variant::Null() : value;
  bound_ = true;
}

TParams::TParams(const TParams& other) : owner_(other.owner_) {
  // Each list owns its own items, so they are copied one by one; changing a parameter in the copy
  // leaves the source alone.
  for (const auto& p : other.items_) items_.push_back(std::make_unique<TParam>(*p));
}

TParams& TParams::operator=(const TParams& other) {
  // Without this test, assigning a list to itself would clear the items about to be copied. The
  // owner name is not assigned, and references to the former items end here.
  if (this != &other) {
    items_.clear();
    for (const auto& p : other.items_) items_.push_back(std::make_unique<TParam>(*p));
  }
  return *this;
}

TParam& TParams::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw errors::ListIndex(owner_, index);
  }
  return *items_[static_cast<std::size_t>(index)];
}

TParam* TParams::FindParam(std::string_view name) const {
  for (const auto& p : items_) {
    if (rtl::SameText(p->Name(), name)) return p.get();
  }
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) const {
  TParam* p = FindParam(name);
  if (p == nullptr) throw errors::ParameterNotFound(owner_, name);
  return *p;
}

TParam& TParams::CreateParam(TFieldType type, std::string name, TParamType param_type) {
  // Items are held by pointer, so the returned reference survives later additions, but not a
  // clear, a new parse or an assignment to the list.
  items_.push_back(std::make_unique<TParam>(std::move(name), type, param_type));
  return *items_.back();
}

void TParams::AssignValues(const TParams& other) {
  for (auto& p : items_) {
    if (const TParam* source = other.FindParam(p->Name())) {
      // The type goes first, so that SetValue finds it known and does not derive another from the
      // value. An unbound source passes on its type but leaves the target's value and bound flag
      // alone.
      p->SetDataType(source->DataType());
      p->SetParamType(source->ParamType());
      if (source->Bound()) {
        p->SetValue(source->Value());
      }
    }
  }
}

void TParams::ParseSQL(std::string_view sql) {
  items_.clear();
  for (std::string& name : ParseParamNames(sql)) {
    items_.push_back(std::make_unique<TParam>(std::move(name), ftUnknown, ptInput));
  }
}

}  // namespace db

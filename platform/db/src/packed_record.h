// A fetched record in packed form: each value in the bytes its type needs,
// texts among them, in one block of the dataset's arena, instead of one
// 40-byte Variant per column. The fields decode the value they read.
//
// Layout: the width (uint32, its top bit set for wide offsets), one 4-bit
// tag per value (two a byte, the first in the low half), one offset from
// the record's start per group of kGroup values (uint16, or uint32 in a
// record of 64 KiB or more), then the values: 8 bytes for a double, a
// date, a currency or a 64-bit integer, 4 for a 32-bit integer, a text's
// uint32 length and its bytes, or the address of a text the records of one
// fetch share (its length and bytes, once in the arena), a boxed Variant's
// address (any other type, built in the arena), nothing for Null, Empty and
// the Booleans (which the tag holds). A value's place is its group's offset plus the sizes of the
// values before it in the group, which their tags (and a text's length)
// give.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/types.h"

namespace db::detail {

// The width's bit telling that the offsets are uint32.
inline constexpr std::uint32_t kWide = 0x80000000u;
// Values per stored offset.
inline constexpr std::size_t kGroup = 8;

inline constexpr std::size_t TagBytes(std::size_t width) { return (width + 1) / 2; }
inline constexpr std::size_t GroupCount(std::size_t width) { return (width + kGroup - 1) / kGroup; }

enum class PackedTag : std::uint8_t {
  kEmpty,
  kNull,
  kFalse,
  kTrue,
  kDouble,
  kDate,
  kCurrency,
  kInt64,
  kInteger,
  kText,
  kBoxed,
  kSharedText,
};

// Reads a packed record.
class PackedRecord {
 public:
  explicit PackedRecord(const std::byte* data) : data_(data) {}

  std::size_t Width() const { return Load<std::uint32_t>(data_) & ~kWide; }
  // The tags, two a byte, the first in the low half: TagBytes(Width()).
  const std::byte* Tags() const { return data_ + 4; }
  PackedTag Tag(std::size_t i) const {
    const auto pair = std::to_integer<unsigned>(data_[4 + i / 2]);
    return static_cast<PackedTag>((pair >> (4 * (i % 2))) & 0xFu);
  }

  // Writes value `i` over `out`.
  void Read(std::size_t i, Variant& out) const { Decode(Tag(i), Payload(i), out); }
  // Writes the value of `tag` whose payload is at `p` over `out`.
  static void Decode(PackedTag tag, const std::byte* p, Variant& out) {
    switch (tag) {
      case PackedTag::kEmpty:
        out = Variant();
        return;
      case PackedTag::kNull:
        out = Variant::Null();
        return;
      case PackedTag::kFalse:
        out = Variant(false);
        return;
      case PackedTag::kTrue:
        out = Variant(true);
        return;
      case PackedTag::kDouble:
        out = Variant(Load<double>(p));
        return;
      case PackedTag::kDate:
        out = Variant(rtl::TDateTime(Load<double>(p)));
        return;
      case PackedTag::kCurrency:
        out = Variant(rtl::Currency{Load<std::int64_t>(p)});
        return;
      case PackedTag::kInt64:
        out = Variant(Load<std::int64_t>(p));
        return;
      case PackedTag::kInteger:
        out = Variant(Load<std::int32_t>(p));
        return;
      case PackedTag::kText:
      case PackedTag::kSharedText: {
        if (tag == PackedTag::kSharedText) p = Load<const std::byte*>(p);
        const std::string_view text(reinterpret_cast<const char*>(p + 4), Load<std::uint32_t>(p));
        if (out.Type() == rtl::varUString) {
          // The text is written over the one `out` holds, keeping its
          // memory: `out` is not const, only its accessor is.
          const_cast<std::string&>(out.RawText()).assign(text);
        } else {
          out = Variant(text);
        }
        return;
      }
      case PackedTag::kBoxed:
        out = *Load<const Variant*>(p);
        return;
    }
  }
  Variant Value(std::size_t i) const {
    Variant v;
    Read(i, v);
    return v;
  }
  // Destroys the boxed values (their memory is the arena's).
  void DestroyBoxed() const {
    const std::size_t width = Width();
    for (std::size_t i = 0; i < width; ++i) {
      if (Tag(i) == PackedTag::kBoxed) Load<Variant*>(Payload(i))->~Variant();
    }
  }

  template <typename T>
  static T Load(const std::byte* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
  }

  // The payload of the first value of group `group` (values
  // kGroup * group on); a value's payload follows those before it in
  // its group.
  const std::byte* GroupPayload(std::size_t group) const {
    const std::uint32_t head = Load<std::uint32_t>(data_);
    const std::size_t width = head & ~kWide;
    const std::byte* offsets = data_ + 4 + TagBytes(width);
    return data_ + ((head & kWide) != 0 ? Load<std::uint32_t>(offsets + 4 * group)
                                        : std::size_t{Load<std::uint16_t>(offsets + 2 * group)});
  }
  // The payload after that of a value of `tag` at `p`.
  static const std::byte* After(PackedTag tag, const std::byte* p) {
    return p + PayloadSize(tag, p);
  }

 private:
  const std::byte* Payload(std::size_t i) const {
    const std::size_t group = i / kGroup;
    const std::byte* p = GroupPayload(group);
    for (std::size_t j = group * kGroup; j < i; ++j) p += PayloadSize(Tag(j), p);
    return p;
  }
  static std::size_t PayloadSize(PackedTag tag, const std::byte* p) {
    switch (tag) {
      case PackedTag::kEmpty:
      case PackedTag::kNull:
      case PackedTag::kFalse:
      case PackedTag::kTrue:
        return 0;
      case PackedTag::kDouble:
      case PackedTag::kDate:
      case PackedTag::kCurrency:
      case PackedTag::kInt64:
        return 8;
      case PackedTag::kInteger:
        return 4;
      case PackedTag::kText:
        return 4 + std::size_t{Load<std::uint32_t>(p)};
      case PackedTag::kBoxed:
      case PackedTag::kSharedText:
        return sizeof(std::uintptr_t);
    }
    return 0;
  }

  const std::byte* data_;
};

// Writes a field's value at `slot` of the packed `record` (of `width`
// values) over `value` as the fields read it: a Null (or Empty, or a slot
// the record has not, -1 among them) is only its tag, and `value` is left
// alone when it is Null already, as a reader of many records has it; any
// other value is decoded over `value`, keeping the memory of the text it
// held.
inline void ReadPackedValue(const PackedRecord& record, std::size_t width, int slot,
                            Variant& value) {
  const auto at = static_cast<std::size_t>(slot);
  if (at < width) {
    const PackedTag tag = record.Tag(at);
    if (tag != PackedTag::kNull && tag != PackedTag::kEmpty) {
      record.Read(at, value);
      return;
    }
  }
  if (!value.IsNull()) value = Variant::Null();
}

// Builds one packed record after the other, keeping its buffers.
class PackedRecordBuilder {
 public:
  // Starts a record of `width` values.
  void Begin(std::size_t width) {
    if (tags_.size() < width) {
      tags_.resize(width);
      offsets_.resize(width);
    }
    count_ = 0;
    used_ = 0;
    boxed_.clear();
    new_shared_.clear();
  }
  void Null() { Add(PackedTag::kNull); }
  void Double(double value) { AddBytes(PackedTag::kDouble, value); }
  void Date(double days) { AddBytes(PackedTag::kDate, days); }
  // An integer as the class library holds it: 32 bits when it fits and
  // `large` is not asked for, else 64.
  void Integer(std::int64_t value, bool large) {
    if (!large && value >= INT32_MIN && value <= INT32_MAX) {
      AddBytes(PackedTag::kInteger, static_cast<std::int32_t>(value));
    } else {
      AddBytes(PackedTag::kInt64, value);
    }
  }
  // A text: shared with the records before it that hold the same, while
  // its column repeats its texts, else in place.
  void Text(std::string_view text) {
    if (text.size() > sizeof(std::uintptr_t) - 4) {
      if (columns_.size() <= count_) columns_.resize(count_ + 1);
      Column& column = columns_[count_];
      if (column.shares) {
        ++column.texts;
        if (const auto found = shared_.find(text); found != shared_.end()) {
          AddBytes(PackedTag::kSharedText, found->second);
          return;
        }
        // A column whose texts mostly differ keeps them in place.
        if (++column.new_texts * 2 > column.texts && column.texts >= kShareTrial) {
          column.shares = false;
        } else {
          AddBytes(PackedTag::kSharedText, std::uintptr_t{0});
          new_shared_.push_back({count_ - 1, text});
          return;
        }
      }
    }
    InPlaceText(text);
  }
  // A text in the record itself.
  void InPlaceText(std::string_view text) {
    Add(PackedTag::kText);
    const auto length = static_cast<std::uint32_t>(text.size());
    Append(&length, sizeof length);
    Append(text.data(), text.size());
  }
  // Any value: the packable types in place, the others boxed.
  void Put(Variant value) {
    switch (value.Type()) {
      case rtl::varEmpty:
        Add(PackedTag::kEmpty);
        return;
      case rtl::varNull:
        Null();
        return;
      case rtl::varBoolean:
        Add(value.AsBoolean() ? PackedTag::kTrue : PackedTag::kFalse);
        return;
      case rtl::varDouble:
        Double(value.AsDouble());
        return;
      case rtl::varDate:
        Date(value.AsDateTime().Value());
        return;
      case rtl::varCurrency:
        AddBytes(PackedTag::kCurrency, value.AsCurrency().scaled);
        return;
      case rtl::varInt64:
        AddBytes(PackedTag::kInt64, value.AsInt64());
        return;
      case rtl::varInteger:
        AddBytes(PackedTag::kInteger, static_cast<std::int32_t>(value.AsInteger()));
        return;
      case rtl::varUString:
        // In place: `value` goes before the record is written.
        InPlaceText(value.RawText());
        return;
      default:
        AddBytes(PackedTag::kBoxed, std::uintptr_t{0});
        boxed_.push_back({count_ - 1, std::move(value)});
        return;
    }
  }

  std::size_t Size() const { return HeaderSize(Wide()) + used_; }
  // Writes the record into `out` (Size() bytes), the boxed values into
  // `arena`; true when a boxed value holds memory outside the arena.
  bool WriteTo(std::byte* out, std::pmr::memory_resource& arena) {
    const bool wide = Wide();
    const std::size_t header = HeaderSize(wide);
    const auto width = static_cast<std::uint32_t>(count_) | (wide ? kWide : 0);
    std::memcpy(out, &width, 4);
    std::byte* tags = out + 4;
    for (std::size_t i = 0; i < count_; i += 2) {
      const unsigned high = i + 1 < count_ ? tags_[i + 1] : 0u;
      tags[i / 2] = static_cast<std::byte>(tags_[i] | (high << 4));
    }
    std::byte* offsets = tags + TagBytes(count_);
    for (std::size_t g = 0; g < GroupCount(count_); ++g) {
      const auto offset = static_cast<std::uint32_t>(header + offsets_[g * kGroup]);
      if (wide) {
        std::memcpy(offsets + 4 * g, &offset, 4);
      } else {
        const auto narrow = static_cast<std::uint16_t>(offset);
        std::memcpy(offsets + 2 * g, &narrow, 2);
      }
    }
    if (used_ != 0) std::memcpy(out + header, payload_.data(), used_);
    for (const NewShared& n : new_shared_) {
      const auto length = static_cast<std::uint32_t>(n.text.size());
      auto* bytes = static_cast<std::byte*>(arena.allocate(4 + n.text.size(), 1));
      std::memcpy(bytes, &length, 4);
      std::memcpy(bytes + 4, n.text.data(), n.text.size());
      shared_.emplace(std::string_view(reinterpret_cast<const char*>(bytes + 4), length), bytes);
      std::memcpy(out + header + offsets_[n.index], &bytes, sizeof bytes);
    }
    bool uses_heap = false;
    for (Boxed& b : boxed_) {
      uses_heap = uses_heap || b.value.UsesHeap();
      auto* v =
          ::new (arena.allocate(sizeof(Variant), alignof(Variant))) Variant(std::move(b.value));
      std::memcpy(out + header + offsets_[b.index], &v, sizeof v);
    }
    return uses_heap;
  }

 private:
  struct Boxed {
    std::size_t index;
    Variant value;
  };
  std::size_t HeaderSize(bool wide) const {
    return 4 + TagBytes(count_) + (wide ? 4 : 2) * GroupCount(count_);
  }
  // Whether an offset may pass what 16 bits hold.
  bool Wide() const { return HeaderSize(false) + used_ > 0xFFFF; }
  [[gnu::always_inline]] void Add(PackedTag tag) {
    tags_[count_] = static_cast<std::uint8_t>(tag);
    offsets_[count_] = static_cast<std::uint32_t>(used_);
    ++count_;
  }
  template <typename T>
  [[gnu::always_inline]] void AddBytes(PackedTag tag, T value) {
    Add(tag);
    Append(&value, sizeof value);
  }
  // The payload's buffer only grows, so that a record's values are copied
  // into it without a check of their own.
  [[gnu::always_inline]] void Append(const void* bytes, std::size_t size) {
    if (used_ + size > payload_.size())
      payload_.resize(std::max(2 * payload_.size(), used_ + size));
    std::memcpy(payload_.data() + used_, bytes, size);
    used_ += size;
  }

  std::vector<std::uint8_t> tags_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint8_t> payload_;
  std::size_t used_ = 0;  // bytes of payload_ the record uses
  std::vector<Boxed> boxed_;
  std::size_t count_ = 0;  // values added to the record

  // The texts this builder's records share, in the arena the records are
  // written to: a builder serves one fetch into one arena.
  std::unordered_map<std::string_view, const std::byte*> shared_;
  struct NewShared {
    std::size_t index;
    std::string_view text;  // the caller's, until WriteTo
  };
  std::vector<NewShared> new_shared_;
  // A column's texts seen, texts first seen, and whether they are shared.
  struct Column {
    std::uint32_t texts = 0;
    std::uint32_t new_texts = 0;
    bool shares = true;
  };
  // Texts a column is shared for before its share of new ones is judged.
  static constexpr std::uint32_t kShareTrial = 64;
  std::vector<Column> columns_;
};

}  // namespace db::detail

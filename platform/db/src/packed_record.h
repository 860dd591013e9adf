// A fetched record in packed form: each value in the bytes its type needs,
// texts among them, in one block of the dataset's arena, instead of one
// 40-byte Variant per column. The fields decode the value they read.
//
// The values are kept in groups of kGroup: a group is four bytes of 4-bit
// tags (two a byte, the first in the low half), then its values: 8 bytes
// for a double, a date, a currency or a 64-bit integer, 4 for a 32-bit
// integer, a text's uint32 length and its bytes, or the address of a text
// the records of one fetch share (its length and bytes, once in the
// arena), a boxed Variant's address (any other type, built in the arena),
// nothing for Null, Empty and the Booleans (which the tag holds). A value's
// place is its group's start plus the sizes of the values before it in the
// group, which their tags (and a text's length) give.
//
// A record is its width (uint32), one uint32 per group, then the groups it
// holds itself. A group's word is its offset from the record's start, or,
// with kSharedGroup set, its index among the groups the records of the
// dataset share (SharedGroups): a group that other records hold byte for
// byte (a client's, a port's, a country's columns, mostly Nulls or the
// same numbers) is stored once in the arena. A group that holds a boxed
// value is never shared, so a record destroys its boxed values alone.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/types.h"

namespace db::detail {

// Values per group.
inline constexpr std::size_t kGroup = 8;
static_assert(std::endian::native == std::endian::little, "a group's tags are a uint32's bytes");
// Bytes of a group's tags.
inline constexpr std::size_t kGroupTags = kGroup / 2;
// A group word's bit telling that it is an index among the shared groups.
inline constexpr std::uint32_t kSharedGroup = 0x80000000u;

inline constexpr std::size_t GroupCount(std::size_t width) { return (width + kGroup - 1) / kGroup; }

// Copies `size` bytes as memcpy does, those of a value or a group (at
// most 64) in two overlapping moves of a fixed size, inline: a call of
// memcpy costs more than the copy of a short text.
[[gnu::always_inline]] inline void CopyBytes(void* to, const void* from, std::size_t size) {
  auto* d = static_cast<std::byte*>(to);
  const auto* f = static_cast<const std::byte*>(from);
  if (size >= 8 && size <= 16) {
    std::memcpy(d, f, 8);
    std::memcpy(d + size - 8, f + size - 8, 8);
  } else if (size > 16 && size <= 32) {
    std::memcpy(d, f, 16);
    std::memcpy(d + size - 16, f + size - 16, 16);
  } else if (size > 32 && size <= 64) {
    std::memcpy(d, f, 32);
    std::memcpy(d + size - 32, f + size - 32, 32);
  } else {
    std::memcpy(d, f, size);
  }
}

// The tag bytes of a group's first n values (n from 0 to kGroup) in the
// word of its eight tag bytes. A constant of this header's own (internal
// linkage): a table static in an inline function would be a unique symbol,
// which keeps a library that holds it from being unloaded.
constexpr std::array<std::uint64_t, kGroup + 1> kTagBytes = [] {
  std::array<std::uint64_t, kGroup + 1> masks{};
  for (std::size_t n = 0; n < kGroup; ++n) masks[n] = (std::uint64_t{1} << (8 * n)) - 1;
  masks[kGroup] = ~std::uint64_t{0};
  return masks;
}();

// The groups the records of a dataset share, by index; their bytes are in
// the dataset's arena.
using SharedGroups = std::vector<const std::byte*>;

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

template <typename T>
inline T LoadPacked(const std::byte* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

// The bytes a value of `tag` takes at `p`.
inline std::size_t PackedSize(PackedTag tag, const std::byte* p) {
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
      return 4 + std::size_t{LoadPacked<std::uint32_t>(p)};
    case PackedTag::kBoxed:
    case PackedTag::kSharedText:
      return sizeof(std::uintptr_t);
  }
  return 0;
}

inline PackedTag GroupTag(const std::byte* group, std::size_t j) {
  const auto pair = std::to_integer<unsigned>(group[j / 2]);
  return static_cast<PackedTag>((pair >> (4 * (j % 2))) & 0xFu);
}

// Reads a packed record; `shared` is the dataset's shared groups.
class PackedRecord {
 public:
  PackedRecord(const std::byte* data, const SharedGroups& shared) : data_(data), shared_(shared) {}

  std::size_t Width() const { return LoadPacked<std::uint32_t>(data_); }
  PackedTag Tag(std::size_t i) const { return GroupTag(Group(i / kGroup), i % kGroup); }

  // Writes value `i` over `out`.
  void Read(std::size_t i, Variant& out) const {
    const std::byte* group = Group(i / kGroup);
    const std::size_t j = i % kGroup;
    const std::byte* p = group + kGroupTags;
    for (std::size_t k = 0; k < j; ++k) p += PackedSize(GroupTag(group, k), p);
    Decode(GroupTag(group, j), p, out);
  }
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
        out = Variant(LoadPacked<double>(p));
        return;
      case PackedTag::kDate:
        out = Variant(rtl::TDateTime(LoadPacked<double>(p)));
        return;
      case PackedTag::kCurrency:
        out = Variant(rtl::Currency{LoadPacked<std::int64_t>(p)});
        return;
      case PackedTag::kInt64:
        out = Variant(LoadPacked<std::int64_t>(p));
        return;
      case PackedTag::kInteger:
        out = Variant(LoadPacked<std::int32_t>(p));
        return;
      case PackedTag::kText:
      case PackedTag::kSharedText: {
        if (tag == PackedTag::kSharedText) p = LoadPacked<const std::byte*>(p);
        const std::string_view text(reinterpret_cast<const char*>(p + 4),
                                    LoadPacked<std::uint32_t>(p));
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
        out = *LoadPacked<const Variant*>(p);
        return;
    }
  }
  Variant Value(std::size_t i) const {
    Variant v;
    Read(i, v);
    return v;
  }
  // Group `g` (values kGroup * g on): its kGroupTags bytes of tags, then
  // the payloads of its values, each after those before it.
  const std::byte* Group(std::size_t g) const {
    const auto word = LoadPacked<std::uint32_t>(data_ + 4 + 4 * g);
    return (word & kSharedGroup) != 0 ? shared_[word & ~kSharedGroup] : data_ + word;
  }
  // The payload after that of a value of `tag` at `p`.
  static const std::byte* After(PackedTag tag, const std::byte* p) {
    return p + PackedSize(tag, p);
  }
  template <typename T>
  static T Load(const std::byte* p) {
    return LoadPacked<T>(p);
  }
  // Destroys the boxed values of the record at `data` (their memory is the
  // arena's); they are all in the groups the record holds itself.
  static void DestroyBoxed(const std::byte* data) {
    const std::size_t width = LoadPacked<std::uint32_t>(data);
    for (std::size_t g = 0; g < GroupCount(width); ++g) {
      const auto word = LoadPacked<std::uint32_t>(data + 4 + 4 * g);
      if ((word & kSharedGroup) != 0) continue;
      const std::byte* group = data + word;
      const std::byte* p = group + kGroupTags;
      for (std::size_t j = 0; j < std::min(kGroup, width - g * kGroup); ++j) {
        const PackedTag tag = GroupTag(group, j);
        if (tag == PackedTag::kBoxed) LoadPacked<Variant*>(p)->~Variant();
        p += PackedSize(tag, p);
      }
    }
  }

 private:
  const std::byte* data_;
  const SharedGroups& shared_;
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

// Builds one packed record after the other, keeping its buffers: the
// values are added (Begin, then Null, Double, Text, Put ...), Seal places
// what goes into the arena apart from the record and decides which groups
// are shared, then the record of Size() bytes is written by WriteTo.
class PackedRecordBuilder {
 public:
  // Starts a record of `width` values.
  void Begin(std::size_t width) {
    if (offsets_.size() < width) {
      offsets_.resize(width);
      tags_.resize(GroupCount(width) * kGroup);
      places_.resize(GroupCount(width));
      group_columns_.resize(GroupCount(width));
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
  [[gnu::always_inline]] void Text(std::string_view text) {
    if (text.size() > sizeof(std::uintptr_t) - 4) {
      if (columns_.size() <= count_) columns_.resize(count_ + 1);
      Column& column = columns_[count_];
      if (column.shares) {
        ++column.texts;
        // The text the column held in the record before, else any seen.
        if (column.last != nullptr && Same(column.last, text)) {
          AddBytes(PackedTag::kSharedText, column.last);
          return;
        }
        if (const auto found = shared_.find(text); found != shared_.end()) {
          column.last = found->second;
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
  [[gnu::always_inline]] void InPlaceText(std::string_view text) {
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

  class Writer;
  // Starts a record of `width` values, written through the writer given.
  [[gnu::always_inline]] Writer Write(std::size_t width);

  // Writes the record's new shared texts and its boxed values into
  // `arena`, and each of its groups either into `shared` (a group shared,
  // its bytes in `arena`) or into the record's own bytes; true when a boxed
  // value holds memory outside the arena.
  [[gnu::always_inline]] bool Seal(std::pmr::memory_resource& arena, SharedGroups& shared) {
    for (const NewShared& n : new_shared_) {
      const auto length = static_cast<std::uint32_t>(n.text.size());
      auto* bytes = static_cast<std::byte*>(arena.allocate(4 + n.text.size(), 1));
      std::memcpy(bytes, &length, 4);
      std::memcpy(bytes + 4, n.text.data(), n.text.size());
      shared_.emplace(std::string_view(reinterpret_cast<const char*>(bytes + 4), length), bytes);
      columns_[n.index].last = bytes;
      std::memcpy(payload_.data() + offsets_[n.index], &bytes, sizeof bytes);
    }
    bool uses_heap = false;
    for (Boxed& b : boxed_) {
      uses_heap = uses_heap || b.value.UsesHeap();
      auto* v =
          ::new (arena.allocate(sizeof(Variant), alignof(Variant))) Variant(std::move(b.value));
      std::memcpy(payload_.data() + offsets_[b.index], &v, sizeof v);
    }
    // (Begin sized places_ and group_columns_ for the record's groups.)
    const std::size_t groups = GroupCount(count_);
    group_count_ = groups;
    own_size_ = 0;
    std::size_t boxed = 0;
    const std::size_t boxed_count = boxed_.size();
    const auto* payload = reinterpret_cast<const std::byte*>(payload_.data());
    const std::uint32_t* offsets = offsets_.data();
    Placed* places = places_.data();
    GroupColumn* group_columns = group_columns_.data();
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t first = g * kGroup;
      const std::size_t last = std::min(first + kGroup, count_);
      Group group{};
      group.tags = GroupTags(first, last - first);
      group.values = payload + offsets[first];
      group.size = (last < count_ ? offsets[last] : used_) - offsets[first];
      bool holds_boxed = false;
      for (; boxed < boxed_count && boxed_[boxed].index < last; ++boxed) holds_boxed = true;
      places[g] = {group, holds_boxed ? Own(group) : Place(group, group_columns[g], arena, shared)};
    }
    size_ = 4 + 4 * groups + own_size_;
    // A group's offset has 31 bits.
    if (size_ > ~kSharedGroup) throw std::length_error("a fetched record of 2 GiB or more");
    return uses_heap;
  }
  // The bytes of the record sealed last.
  std::size_t Size() const { return size_; }
  // Writes the record sealed last into `out` (Size() bytes).
  [[gnu::always_inline]] void WriteTo(std::byte* out) const {
    const auto width = static_cast<std::uint32_t>(count_);
    std::memcpy(out, &width, 4);
    const std::size_t groups = group_count_;
    const std::size_t header = 4 + 4 * groups;
    const Placed* places = places_.data();
    for (std::size_t g = 0; g < groups; ++g) {
      const Placed& placed = places[g];
      std::uint32_t word = placed.word;
      if ((word & kSharedGroup) == 0) {
        std::byte* group = out + header + word;
        std::memcpy(group, &placed.group.tags, kGroupTags);
        if (placed.group.size != 0)
          CopyBytes(group + kGroupTags, placed.group.values, placed.group.size);
        word += static_cast<std::uint32_t>(header);
      }
      std::memcpy(out + 4 + 4 * g, &word, 4);
    }
  }

 private:
  struct Boxed {
    std::size_t index;
    Variant value;
  };
  // A group's place among the records: the group written last in this
  // place, groups seen and groups first seen, and whether they are shared.
  struct GroupColumn {
    std::uint32_t last = kNone;
    std::uint32_t groups = 0;
    std::uint32_t new_groups = 0;
    bool shares = true;
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  static bool Same(const std::byte* shared_text, std::string_view text) {
    return LoadPacked<std::uint32_t>(shared_text) == text.size() &&
           std::memcmp(shared_text + 4, text.data(), text.size()) == 0;
  }
  // The tags of the group of `values` values `first` on, two a byte, the
  // first in the low half, as the bytes of a (little-endian) uint32: the
  // eight tag bytes' low halves gathered, those past the values Empty.
  [[gnu::always_inline]] std::uint32_t GroupTags(std::size_t first, std::size_t values) const {
    std::uint64_t x = 0;
    std::memcpy(&x, tags_.data() + first, kGroup);
    x &= kTagBytes[values];
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    x = (x | (x >> 16)) & 0x00000000FFFFFFFFull;
    return static_cast<std::uint32_t>(x);
  }
  // A group of the record being sealed: its tags and its values' bytes.
  struct Group {
    std::uint32_t tags;  // as the group's first bytes hold them
    const std::byte* values;
    std::size_t size;
    bool Is(const std::byte* stored, std::size_t stored_size) const {
      return stored_size == kGroupTags + size && LoadPacked<std::uint32_t>(stored) == tags &&
             std::memcmp(stored + kGroupTags, values, size) == 0;
    }
  };
  // The group kept in the record itself: its offset among the record's own
  // groups.
  [[gnu::always_inline]] std::uint32_t Own(const Group& group) {
    const auto at = static_cast<std::uint32_t>(own_size_);
    own_size_ += kGroupTags + group.size;
    return at;
  }
  // The group shared with the records before it that hold the same bytes,
  // while its place repeats them, else kept in the record.
  [[gnu::always_inline]] std::uint32_t Place(const Group& group, GroupColumn& column,
                                             std::pmr::memory_resource& arena,
                                             SharedGroups& shared) {
    if (!column.shares) return Own(group);
    ++column.groups;
    // The group this place held in the record before, else any seen.
    if (column.last != kNone && group.Is(shared[column.last], lengths_[column.last])) {
      return column.last | kSharedGroup;
    }
    return Find(group, column, arena, shared);
  }
  // The group looked up among those seen, else shared anew or, in a place
  // whose groups mostly differ, kept in the record.
  std::uint32_t Find(const Group& group, GroupColumn& column, std::pmr::memory_resource& arena,
                     SharedGroups& shared) {
    bytes_.resize(kGroupTags);
    std::memcpy(bytes_.data(), &group.tags, kGroupTags);
    bytes_.insert(bytes_.end(), group.values, group.values + group.size);
    const std::string_view bytes(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    if (const auto found = groups_.find(bytes); found != groups_.end()) {
      column.last = found->second;
      return found->second | kSharedGroup;
    }
    // A place whose groups mostly differ (an order's own number and
    // description) keeps them in the records.
    if (++column.new_groups * 2 > column.groups && column.groups >= kShareTrial) {
      column.shares = false;
      return Own(group);
    }
    auto* copy = static_cast<std::byte*>(arena.allocate(bytes.size(), 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    const auto index = static_cast<std::uint32_t>(shared.size());
    shared.push_back(copy);
    lengths_.resize(std::max(lengths_.size(), shared.size()));
    lengths_[index] = static_cast<std::uint32_t>(bytes.size());
    groups_.emplace(std::string_view(reinterpret_cast<const char*>(copy), bytes.size()), index);
    column.last = index;
    return index | kSharedGroup;
  }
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

  std::vector<std::uint8_t> tags_;  // one a value, for whole groups
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint8_t> payload_;
  std::size_t used_ = 0;  // bytes of payload_ the record uses
  std::vector<Boxed> boxed_;
  std::size_t count_ = 0;  // values added to the record

  // The record sealed: each group with its word (an offset among the
  // groups the record holds itself, or a shared index), the bytes of the
  // groups it holds itself, its size.
  struct Placed {
    Group group;
    std::uint32_t word;
  };
  std::vector<Placed> places_;
  std::size_t group_count_ = 0;  // of the record sealed
  std::size_t own_size_ = 0;
  std::vector<std::byte> bytes_;  // a group looked up among the shared
  std::size_t size_ = 0;

  // The texts and groups this builder's records share, in the arena the
  // records are written to: a builder serves one fetch into one arena.
  std::unordered_map<std::string_view, const std::byte*> shared_;
  std::unordered_map<std::string_view, std::uint32_t> groups_;
  std::vector<std::uint32_t> lengths_;  // of the shared groups, by index
  struct NewShared {
    std::size_t index;
    std::string_view text;  // the caller's, until Seal
  };
  std::vector<NewShared> new_shared_;
  // A column's texts seen, texts first seen, whether they are shared, and
  // the text shared last.
  struct Column {
    std::uint32_t texts = 0;
    std::uint32_t new_texts = 0;
    bool shares = true;
    const std::byte* last = nullptr;
  };
  // Texts a column is shared for, or groups a place, before its share of
  // new ones is judged.
  static constexpr std::uint32_t kShareTrial = 64;
  std::vector<Column> columns_;
  std::vector<GroupColumn> group_columns_;
};

// Writes the values of a record begun in a builder, holding the builder's
// places (its buffers' addresses, the values and bytes written so far)
// itself: a write through a byte pointer could change any member of the
// builder, which the compiler then reads again before the next write; the
// writer's own places stay in registers. Done hands them back before the
// record is sealed. A text that may be shared and a value of another type
// are written by the builder itself.
class PackedRecordBuilder::Writer {
 public:
  [[gnu::always_inline]] Writer(PackedRecordBuilder& builder, std::size_t width)
      : builder_(builder), width_(width) {
    Load();
  }
  [[gnu::always_inline]] void Null() { Add(PackedTag::kNull); }
  [[gnu::always_inline]] void Double(double value) { AddBytes(PackedTag::kDouble, value); }
  [[gnu::always_inline]] void Date(double days) { AddBytes(PackedTag::kDate, days); }
  [[gnu::always_inline]] void Integer(std::int64_t value, bool large) {
    if (!large && value >= INT32_MIN && value <= INT32_MAX) {
      AddBytes(PackedTag::kInteger, static_cast<std::int32_t>(value));
    } else {
      AddBytes(PackedTag::kInt64, value);
    }
  }
  // As the builder's Text: in place unless its column may share it.
  [[gnu::always_inline]] void Text(std::string_view text) {
    if (text.size() > sizeof(std::uintptr_t) - 4 &&
        (builder_.columns_.size() <= count_ || builder_.columns_[count_].shares)) {
      Store();
      builder_.Text(text);
      Load();
      return;
    }
    Add(PackedTag::kText);
    const auto length = static_cast<std::uint32_t>(text.size());
    Reserve(sizeof length + text.size() + kMostFixed * (width_ - count_));
    std::memcpy(payload_ + used_, &length, sizeof length);
    CopyBytes(payload_ + used_ + sizeof length, text.data(), text.size());
    used_ += sizeof length + text.size();
  }
  void Put(Variant value) {
    Store();
    builder_.Put(std::move(value));
    Load();
  }
  // Hands the places back to the builder.
  [[gnu::always_inline]] void Done() { Store(); }

 private:
  [[gnu::always_inline]] void Load() {
    tags_ = builder_.tags_.data();
    offsets_ = builder_.offsets_.data();
    payload_ = builder_.payload_.data();
    capacity_ = builder_.payload_.size();
    count_ = builder_.count_;
    used_ = builder_.used_;
    // Room for the values still to come that are not texts written here.
    Reserve(kMostFixed * (width_ - count_));
  }
  [[gnu::always_inline]] void Store() {
    builder_.count_ = count_;
    builder_.used_ = used_;
  }
  [[gnu::always_inline]] void Add(PackedTag tag) {
    tags_[count_] = static_cast<std::uint8_t>(tag);
    offsets_[count_] = static_cast<std::uint32_t>(used_);
    ++count_;
  }
  // Room for `size` more bytes of payload (the buffer only grows).
  [[gnu::always_inline]] void Reserve(std::size_t size) {
    if (used_ + size <= capacity_) [[likely]]
      return;
    builder_.payload_.resize(std::max(2 * capacity_, used_ + size));
    payload_ = builder_.payload_.data();
    capacity_ = builder_.payload_.size();
  }
  // A value of a fixed size, in the room kept for it.
  template <typename T>
  [[gnu::always_inline]] void AddBytes(PackedTag tag, T value) {
    static_assert(sizeof value <= kMostFixed);
    Add(tag);
    std::memcpy(payload_ + used_, &value, sizeof value);
    used_ += sizeof value;
  }
  // The most bytes a value of a fixed size takes.
  static constexpr std::size_t kMostFixed = 8;

  PackedRecordBuilder& builder_;
  std::size_t width_;
  std::uint8_t* tags_;
  std::uint32_t* offsets_;
  std::uint8_t* payload_;
  std::size_t capacity_;
  std::size_t count_;
  std::size_t used_;
};

inline PackedRecordBuilder::Writer PackedRecordBuilder::Write(std::size_t width) {
  Begin(width);
  return Writer(*this, width);
}

}  // namespace db::detail

// A memory resource that keeps the blocks given back to it and hands them
// out again for requests of the same size. A dataset's record arena draws
// on it, so reopening a dataset reuses the memory of its last opening
// instead of asking the system for fresh pages. The blocks are freed when
// the resource goes.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>
#include <vector>

namespace db::detail {

class BlockCache : public std::pmr::memory_resource {
 public:
  BlockCache() = default;
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;
  ~BlockCache() override {
    for (const Block& b : free_) ::operator delete(b.data, b.bytes, std::align_val_t(b.alignment));
  }

 private:
  struct Block {
    void* data;
    std::size_t bytes;
    std::size_t alignment;
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    for (std::size_t i = 0; i < free_.size(); ++i) {
      if (free_[i].bytes == bytes && free_[i].alignment == alignment) {
        void* data = free_[i].data;
        free_[i] = free_.back();
        free_.pop_back();
        return data;
      }
    }
    return ::operator new(bytes, std::align_val_t(alignment));
  }
  void do_deallocate(void* data, std::size_t bytes, std::size_t alignment) override {
    free_.push_back({data, bytes, alignment});
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::vector<Block> free_;
};

}  // namespace db::detail

// Test helper: names remotable objects and records the order in which they are
// released, through the release hook of TRemotable. An object released without
// a name is recorded as "?". One recorder at a time; it removes the hook when
// it goes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "soap/remotable.h"

namespace soap::testing {

class ReleaseRecorder {
 public:
  ReleaseRecorder() {
    TRemotable::SetReleaseHook([this](const TRemotable* object) {
      auto it = names_.find(object);
      order_.push_back(it == names_.end() ? "?" : it->second);
    });
  }
  ~ReleaseRecorder() { TRemotable::SetReleaseHook({}); }
  ReleaseRecorder(const ReleaseRecorder&) = delete;
  ReleaseRecorder& operator=(const ReleaseRecorder&) = delete;

  // Names `object` and hands it back.
  template <typename T>
  T* Name(T* object, std::string name) {
    names_[object] = std::move(name);
    return object;
  }
  // A new object of class T under `name`.
  template <typename T>
  std::unique_ptr<T> Make(std::string name) {
    return std::unique_ptr<T>(Name(new T(), std::move(name)));
  }
  const std::vector<std::string>& Order() const { return order_; }

 private:
  std::map<const TRemotable*, std::string> names_;
  std::vector<std::string> order_;
};

}  // namespace soap::testing

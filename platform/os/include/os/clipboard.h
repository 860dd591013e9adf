// The clipboard: one text shared by everything in this copy of the platform
// layers, in process (there is no desktop session to hand it to). The error
// dialog copies its texts here; tests read them back.
#pragma once

#include <mutex>
#include <string>

namespace os {

class TClipboard {
 public:
  std::string AsText() const;
  void SetAsText(std::string text);
  bool HasText() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  bool has_text_ = false;
  std::string text_;
};

// The one clipboard.
TClipboard& Clipboard();

}  // namespace os

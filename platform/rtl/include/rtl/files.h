// Files written whole or not at all. Each file is written beside its place
// under a temporary name and renamed into place only once every byte is on
// disk, so that a full disk, a file-size limit or a folder that cannot be
// written never leaves a half-written file where a reader looks for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Several files that take their places together: Add writes each one
// beside its place, Place renames them all (or, when one rename fails,
// takes back those already placed), Withdraw removes the placed files again
// (when the work they record cannot be kept). Temporaries never placed are
// removed when the set ends. Errors are EOSError naming the file and the
// cause.
class TFileSet {
 public:
  TFileSet() = default;
  TFileSet(const TFileSet&) = delete;
  TFileSet& operator=(const TFileSet&) = delete;
  ~TFileSet();

  void Add(const std::string& path, std::string_view bytes);
  void Place();
  void Withdraw();

 private:
  struct File {
    std::string path;
    std::string temporary;
    bool placed = false;
  };
  std::vector<File> files_;
};

// One file written whole (a TFileSet of one).
void WriteFileWhole(const std::string& path, std::string_view bytes);

}  // namespace rtl

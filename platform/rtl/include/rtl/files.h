// Files written whole or not at all. Each file is written beside its place
// under a temporary name and renamed into place only once every byte is on
// disk, so that a full disk, a file-size limit or a folder that cannot be
// written never leaves a half-written file where a reader looks for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtl/exceptions.h"

namespace rtl {

// A file that could not be written: "Cannot write the file 'PATH': CAUSE".
class EWriteError : public EOSError {
 public:
  EWriteError(std::string path, std::string cause);
  const char* ClassName() const override { return "EWriteError"; }
  const std::string& Path() const { return path_; }
  const std::string& Cause() const { return cause_; }

 private:
  std::string path_, cause_;
};

// Several files that take their places together: Add writes each one
// beside its place, Place renames them all (or, when one rename fails,
// takes back those already placed), Withdraw removes the placed files again
// (when the work they record cannot be kept). Temporaries never placed are
// removed when the set ends. Errors are EWriteError.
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

// The word processor as the document models use it: an application object
// that opens documents, and a document that finds and replaces text, is
// saved under a path and closed. Only .docx documents are handled, on
// libzip and libxml2; the application's start, Visible and Quit have no
// program behind them.
//
// Find and replace works on the main story (word/document.xml): within each
// paragraph, across the runs the text is split over, without regard to case,
// replacing every occurrence. The replacement is literal (no special codes,
// no length limit) and takes the formatting of the run where the found text
// starts; a line break in it becomes a w:br. Every other part of the package
// (headers, footers, notes, styles, media) is copied unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/exceptions.h"

namespace office {

// Raised for a document that cannot be opened or saved; the text names the
// path and the reason.
class EOfficeError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "EOleException"; }
};

class WordDocument {
 public:
  // Opens a .docx; anything else (.doc, .rtf, .odt, a damaged package), or
  // one whose word/document.xml expands past 32 MiB, raises "Cannot open the
  // document '<path>': <reason>".
  static std::unique_ptr<WordDocument> Open(const std::string& path);
  ~WordDocument();
  WordDocument(const WordDocument&) = delete;
  WordDocument& operator=(const WordDocument&) = delete;

  const std::string& Path() const { return path_; }
  // Content.Find.Execute(FindText, ReplaceWith): replaces every occurrence
  // and answers whether the text was found. An empty FindText finds nothing.
  bool FindAndReplace(std::string_view find_text, std::string_view replace_with);
  // Writes the document to `path` (which may be its own), replacing the file
  // by one of mode 0600 renamed into place.
  void SaveAs(const std::string& path);
  // Releases the document; later calls raise.
  void Close();

 private:
  struct Impl;
  WordDocument(std::string path, std::unique_ptr<Impl> impl);
  Impl& Live();

  std::string path_;
  std::unique_ptr<Impl> impl_;
};

// "Word.Application": holds the documents it opened.
class WordApplication {
 public:
  WordApplication() = default;
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // Documents.Open: the application keeps the document until Quit.
  WordDocument& OpenDocument(const std::string& path);
  // Closes every document still open.
  void Quit();

 private:
  bool visible_ = false;
  std::vector<std::unique_ptr<WordDocument>> documents_;
};

}  // namespace office

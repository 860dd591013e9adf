// .docx documents on libzip and libxml2. The package is read into memory
// when opened, so saving over the file itself is safe; word/document.xml is
// parsed once and dumped again only when a replacement changed it. Saving
// copies the original package and replaces that one entry, so libzip keeps
// every other entry's compressed bytes as they were.
#include "office/word.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/private_files.h"
#include "rtl/exceptions.h"
#include "rtl/shared_library.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace office {
namespace {

// libzip and libxml2 are loaded by their sonames at the first document
// opened, not with the module (rtl/shared_library.h); these are the
// functions used, resolved then.
#define OST_ZIP_FUNCTIONS(X)                            \
  X(zip_close, zip_close)                               \
  X(zip_discard, zip_discard)                           \
  X(zip_error_fini, zip_error_fini)                     \
  X(zip_error_init, zip_error_init)                     \
  X(zip_error_init_with_code, zip_error_init_with_code) \
  X(zip_error_strerror, zip_error_strerror)             \
  X(zip_fclose, zip_fclose)                             \
  X(zip_file_replace, zip_file_replace)                 \
  X(zip_file_strerror, zip_file_strerror)               \
  X(zip_fopen, zip_fopen)                               \
  X(zip_fread, zip_fread)                               \
  X(zip_name_locate, zip_name_locate)                   \
  X(zip_open, zip_open)                                 \
  X(zip_open_from_source, zip_open_from_source)         \
  X(zip_set_file_compression, zip_set_file_compression) \
  X(zip_source_buffer, zip_source_buffer)               \
  X(zip_source_buffer_create, zip_source_buffer_create) \
  X(zip_source_free, zip_source_free)                   \
  X(zip_stat, zip_stat)                                 \
  X(zip_strerror, zip_strerror)
OST_SHARED_FUNCTIONS(ZipFunctions, Zip, OST_LIBZIP_SONAME, "Word documents", OST_ZIP_FUNCTIONS)
#undef OST_ZIP_FUNCTIONS

// xmlFree is the library's deallocator, a variable of its own: its entry
// holds its address.
#define OST_XML_FUNCTIONS(X)                    \
  X(xmlAddNextSibling, xmlAddNextSibling)       \
  X(xmlDocDumpMemoryEnc, xmlDocDumpMemoryEnc)   \
  X(xmlDocGetRootElement, xmlDocGetRootElement) \
  X(xmlFreeDoc, xmlFreeDoc)                     \
  X(xmlGetLastError, xmlGetLastError)           \
  X(xmlNewDocNode, xmlNewDocNode)               \
  X(xmlNodeAddContentLen, xmlNodeAddContentLen) \
  X(xmlNodeGetContent, xmlNodeGetContent)       \
  X(xmlNodeSetContent, xmlNodeSetContent)       \
  X(xmlReadMemory, xmlReadMemory)               \
  X(xmlSetProp, xmlSetProp)                     \
  X(xmlFree, xmlFree)
OST_SHARED_FUNCTIONS(XmlFunctions, Xml, OST_LIBXML2_SONAME, "Word documents", OST_XML_FUNCTIONS)
#undef OST_XML_FUNCTIONS

constexpr const char* kDocumentEntry = "word/document.xml";
// The most the main story may expand to: it is read whole into memory and
// parsed into a tree several times its size.
constexpr zip_uint64_t kMaxDocumentBytes = 32u << 20;
// The transitional and the strict WordprocessingML namespaces.
constexpr const char* kWordNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main"};

// Stands for a tab or a break inside a paragraph's text: no find text holds
// it, so no match spans one.
constexpr char32_t kBarrier = 0;

bool IsWord(const xmlNode* node, const char* local_name) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || node->ns == nullptr) return false;
  if (std::strcmp(reinterpret_cast<const char*>(node->name), local_name) != 0) return false;
  for (const char* ns : kWordNamespaces) {
    if (std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0) return true;
  }
  return false;
}

std::string OpenError(const std::string& path, const std::string& reason) {
  return "Cannot open the document '" + path + "': " + reason;
}

std::string SaveError(const std::string& path, const std::string& reason) {
  return "Cannot save the document '" + path + "': " + reason;
}

std::string ZipReason(zip_error_t* error) {
  std::string reason = Zip().zip_error_strerror(error);
  Zip().zip_error_fini(error);
  return reason;
}

// A paragraph's text as pieces: the text of each w:t, or a barrier for a
// tab or a break, in document order.
struct Piece {
  xmlNode* node;  // the w:t, or nullptr for a barrier
  std::u32string text;
};

void CollectPieces(xmlNode* node, std::vector<Piece>& pieces) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (IsWord(child, "p")) continue;  // a nested paragraph (text box) is its own
    if (IsWord(child, "t")) {
      xmlChar* content = Xml().xmlNodeGetContent(child);
      const std::string text = content ? reinterpret_cast<const char*>(content) : "";
      (*Xml().xmlFree)(content);
      const std::vector<char32_t> chars = rtl::Utf8Decode(text);
      pieces.push_back({child, std::u32string(chars.begin(), chars.end())});
    } else if (IsWord(child, "tab") || IsWord(child, "br") || IsWord(child, "cr")) {
      pieces.push_back({nullptr, std::u32string(1, kBarrier)});
    } else if (!IsWord(child, "delText") && !IsWord(child, "instrText")) {
      CollectPieces(child, pieces);
    }
  }
}

void CollectParagraphs(xmlNode* node, std::vector<xmlNode*>& paragraphs) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (IsWord(child, "p")) paragraphs.push_back(child);
    CollectParagraphs(child, paragraphs);
  }
}

std::u32string Fold(std::u32string text) {
  for (char32_t& c : text) c = rtl::LowerChar(c);
  return text;
}

std::string Utf8(const std::u32string& text) { return rtl::Utf8Encode(text); }

// Sets a w:t's text literally (escaped when dumped), keeping its blanks.
void SetText(xmlNode* t, const std::u32string& text) {
  Xml().xmlNodeSetContent(t, nullptr);
  const std::string utf8 = Utf8(text);
  Xml().xmlNodeAddContentLen(t, reinterpret_cast<const xmlChar*>(utf8.data()),
                             static_cast<int>(utf8.size()));
  Xml().xmlSetProp(t, reinterpret_cast<const xmlChar*>("xml:space"),
                   reinterpret_cast<const xmlChar*>("preserve"));
}

// The replacement split at its line breaks (CR LF, CR or LF).
std::vector<std::u32string> Lines(std::string_view text) {
  std::vector<std::u32string> lines(1);
  const std::vector<char32_t> chars = rtl::Utf8Decode(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U'\r' || chars[i] == U'\n') {
      if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(chars[i]);
    }
  }
  return lines;
}

// Replaces characters [start, end) of the paragraph made of `pieces` by
// `lines` (joined by breaks), in the run of the first character.
void Replace(std::vector<Piece>& pieces, std::size_t start, std::size_t end,
             const std::vector<std::u32string>& lines) {
  std::size_t first = 0, first_offset = 0, last = 0, last_end = 0, at = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t size = pieces[i].text.size();
    if (start >= at && start < at + size) first = i, first_offset = start - at;
    if (end > at && end <= at + size) last = i, last_end = end - at;
    at += size;
  }
  const std::u32string suffix = pieces[last].text.substr(last_end);
  std::u32string head = pieces[first].text.substr(0, first_offset) + lines.front();
  for (std::size_t i = first + 1; i <= last; ++i) SetText(pieces[i].node, U"");
  if (lines.size() == 1) {
    SetText(pieces[first].node, head + (first == last ? suffix : U""));
    if (first != last) SetText(pieces[last].node, suffix);
    return;
  }
  xmlNode* t = pieces[first].node;
  SetText(t, head);
  xmlNode* after = t;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    xmlNode* br =
        Xml().xmlNewDocNode(t->doc, t->ns, reinterpret_cast<const xmlChar*>("br"), nullptr);
    after = Xml().xmlAddNextSibling(after, br);
    xmlNode* next =
        Xml().xmlNewDocNode(t->doc, t->ns, reinterpret_cast<const xmlChar*>("t"), nullptr);
    after = Xml().xmlAddNextSibling(after, next);
    const bool last_line = i + 1 == lines.size();
    SetText(next, lines[i] + (last_line && first == last ? suffix : U""));
  }
  if (first != last) SetText(pieces[last].node, suffix);
}

}  // namespace

struct WordDocument::Impl {
  std::string package;  // the file's bytes as opened
  xmlDoc* document = nullptr;
  bool changed = false;
  ~Impl() {
    if (document != nullptr) Xml().xmlFreeDoc(document);
  }
};

WordDocument::WordDocument(std::string path, std::unique_ptr<Impl> impl)
    : path_(std::move(path)), impl_(std::move(impl)) {}

WordDocument::~WordDocument() = default;

std::unique_ptr<WordDocument> WordDocument::Open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EOfficeError(OpenError(path, std::strerror(errno ? errno : ENOENT)));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    impl->package = bytes.str();
  }
  zip_error_t error;
  Zip().zip_error_init(&error);
  zip_source_t* source =
      Zip().zip_source_buffer_create(impl->package.data(), impl->package.size(), 0, &error);
  zip_t* archive =
      source ? Zip().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (archive == nullptr) {
    if (source != nullptr) Zip().zip_source_free(source);
    throw EOfficeError(OpenError(path, ZipReason(&error)));
  }
  Zip().zip_error_fini(&error);
  std::string xml;
  std::string reason;
  zip_stat_t stat;
  if (Zip().zip_stat(archive, kDocumentEntry, 0, &stat) != 0) {
    reason = "not a .docx document (it has no word/document.xml)";
  } else if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxDocumentBytes) {
    reason = "word/document.xml expands to " +
             ((stat.valid & ZIP_STAT_SIZE) == 0 ? std::string("an unknown size")
                                                : std::to_string(stat.size) + " bytes") +
             ", more than the " + std::to_string(kMaxDocumentBytes) +
             " bytes (32 MiB) a document model may hold";
  } else if (zip_file_t* file = Zip().zip_fopen(archive, kDocumentEntry, 0); file == nullptr) {
    reason = Zip().zip_strerror(archive);
  } else {
    xml.resize(stat.size);
    const zip_int64_t read = Zip().zip_fread(file, xml.data(), stat.size);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
      reason = Zip().zip_file_strerror(file);
    Zip().zip_fclose(file);
  }
  Zip().zip_discard(archive);
  if (!reason.empty()) throw EOfficeError(OpenError(path, reason));
  impl->document =
      Xml().xmlReadMemory(xml.data(), static_cast<int>(xml.size()), kDocumentEntry, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (impl->document == nullptr || Xml().xmlDocGetRootElement(impl->document) == nullptr) {
    const xmlError* error = Xml().xmlGetLastError();
    throw EOfficeError(OpenError(path, error != nullptr && error->code == XML_ERR_NO_MEMORY
                                           ? "there is not enough memory to read word/document.xml"
                                           : "word/document.xml is not well-formed XML"));
  }
  return std::unique_ptr<WordDocument>(new WordDocument(path, std::move(impl)));
}

WordDocument::Impl& WordDocument::Live() {
  if (!impl_) throw EOfficeError("The document '" + path_ + "' is closed");
  return *impl_;
}

bool WordDocument::FindAndReplace(std::string_view find_text, std::string_view replace_with) {
  Impl& impl = Live();
  const std::vector<char32_t> find_chars = rtl::Utf8Decode(find_text);
  const std::u32string find = Fold(std::u32string(find_chars.begin(), find_chars.end()));
  if (find.empty()) return false;
  const std::vector<std::u32string> lines = Lines(replace_with);
  std::size_t replacement_length = lines.size() - 1;  // a break counts as one barrier
  for (const std::u32string& line : lines) replacement_length += line.size();

  std::vector<xmlNode*> paragraphs;
  CollectParagraphs(Xml().xmlDocGetRootElement(impl.document), paragraphs);
  bool found = false;
  for (xmlNode* paragraph : paragraphs) {
    for (std::size_t from = 0;;) {
      std::vector<Piece> pieces;
      CollectPieces(paragraph, pieces);
      std::u32string text;
      for (const Piece& p : pieces) text += p.text;
      const std::size_t at = Fold(text).find(find, from);
      if (at == std::u32string::npos) break;
      Replace(pieces, at, at + find.size(), lines);
      found = impl.changed = true;
      from = at + replacement_length;
    }
  }
  return found;
}

void WordDocument::SaveAs(const std::string& path) {
  Impl& impl = Live();
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path temp =
      target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()));
  // The copy is the user's alone (mode 0600), written afresh: a link of its
  // name is replaced, never followed (os/private_files.h).
  try {
    os::WritePrivateFile(temp.string(), impl.package);
  } catch (const rtl::EOSError& e) {
    throw EOfficeError(SaveError(path, e.what()));
  }
  auto fail = [&](const std::string& reason) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw EOfficeError(SaveError(path, reason));
  };
  if (impl.changed) {
    xmlChar* dump = nullptr;
    int size = 0;
    Xml().xmlDocDumpMemoryEnc(impl.document, &dump, &size, "UTF-8");
    if (dump == nullptr) fail("the document cannot be written");
    std::string xml(reinterpret_cast<const char*>(dump), static_cast<std::size_t>(size));
    (*Xml().xmlFree)(dump);
    int code = 0;
    zip_t* archive = Zip().zip_open(temp.c_str(), 0, &code);
    if (archive == nullptr) {
      zip_error_t error;
      Zip().zip_error_init_with_code(&error, code);
      fail(ZipReason(&error));
    }
    const zip_int64_t index = Zip().zip_name_locate(archive, kDocumentEntry, 0);
    zip_source_t* source = Zip().zip_source_buffer(archive, xml.data(), xml.size(), 0);
    if (index < 0 || source == nullptr ||
        Zip().zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
      if (source != nullptr) Zip().zip_source_free(source);
      const std::string reason = Zip().zip_strerror(archive);
      Zip().zip_discard(archive);
      fail(reason);
    }
    Zip().zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    if (Zip().zip_close(archive) != 0) {
      const std::string reason = Zip().zip_strerror(archive);
      Zip().zip_discard(archive);
      fail(reason);
    }
  }
  // libzip writes the changed package anew, under the process's umask.
  std::error_code error;
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, error);
  if (!error) fs::rename(temp, target, error);
  if (error) fail(error.message());
}

void WordDocument::Close() { impl_.reset(); }

WordDocument& WordApplication::OpenDocument(const std::string& path) {
  documents_.push_back(WordDocument::Open(path));
  return *documents_.back();
}

void WordApplication::Quit() { documents_.clear(); }

}  // namespace office

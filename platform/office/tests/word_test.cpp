// The word processor's documents on small .docx packages built here: find
// and replace across runs, the replacement's text and formatting, the other
// parts copied unchanged, and what is not a .docx.
#include "office/word.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace office {
namespace {

using Entries = std::map<std::string, std::string>;

const char* const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string Document(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<w:document xmlns:w=\"" + kW + "\" xmlns:x=\"urn:unknown\" x:keep=\"1\"><w:body>" + body +
         "<x:extra>kept</x:extra></w:body></w:document>";
}

// A placeholder over three runs of different formatting, one in small
// letters, one twice in a paragraph, one in a header; an image entry.
Entries Model() {
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml",
       Document("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Invoice: &lt;&lt;NUM</w:t></w:r>"
                "<w:r><w:rPr><w:i/></w:rPr><w:t>ERO_</w:t></w:r>"
                "<w:r><w:t xml:space=\"preserve\">INVOICE&gt;&gt; (final)</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>Cliente &lt;&lt;cliente&gt;&gt;.</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>&lt;&lt;PAIS&gt;&gt; e &lt;&lt;PAIS&gt;&gt;</w:t></w:r>"
                "<w:r><w:tab/><w:t>&lt;&lt;PA</w:t></w:r><w:r><w:br/><w:t>IS&gt;&gt;</w:t>"
                "</w:r></w:p>")},
      {"word/header1.xml", "<w:hdr xmlns:w=\"" + std::string(kW) +
                               "\"><w:p><w:r><w:t>&lt;&lt;PAIS&gt;&gt;</w:t></w:r></w:p></w:hdr>"},
      {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n\0\x01\x02\xff", 12)},
  };
}

void WriteZip(const fs::path& path, const Entries& entries) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, data] : entries) {
    zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), s, 0), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

struct Entry {
  std::string data;
  zip_uint32_t crc;
  zip_uint64_t compressed_size;
};

std::map<std::string, Entry> ReadZip(const fs::path& path) {
  std::map<std::string, Entry> out;
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(z, nullptr);
  if (z == nullptr) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, i, 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    out[st.name] = {data, st.crc, st.comp_size};
  }
  zip_discard(z);
  return out;
}

void Texts(xmlNode* node, std::string& out) {
  for (xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(c->name);
    if (name == "t") {
      xmlChar* s = xmlNodeGetContent(c);
      out += reinterpret_cast<const char*>(s);
      xmlFree(s);
    } else if (name == "br") {
      out += "\n";
    } else if (name == "tab") {
      out += "\t";
    } else {
      Texts(c, out);
      if (name == "p") out += "|";
    }
  }
}

// The paragraphs' texts of a document.xml, each ended by "|".
std::string ParagraphTexts(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "d.xml", nullptr, 0);
  std::string out;
  Texts(xmlDocGetRootElement(doc), out);
  xmlFreeDoc(doc);
  return out;
}

class Word : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("word_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    model_ = dir_ / "modelo.docx";
    WriteZip(model_, Model());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_, model_;
};

TEST_F(Word, NotADocxNamesThePathAndTheReason) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* reason;
  };
  std::string docx;
  {
    std::ifstream in(model_, std::ios::binary);
    docx.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::vector<Case> cases = {
      {"old.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
       "Not a zip archive"},
      {"texto.rtf", "{\\rtf1\\ansi Hello}", "Not a zip archive"},
      {"damaged.docx", docx.substr(0, docx.size() / 2), "Not a zip archive"},
      {"missing.docx", "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / c.file;
    if (std::string(c.file) != "missing.docx") std::ofstream(path, std::ios::binary) << c.bytes;
    try {
      WordDocument::Open(path.string());
      ADD_FAILURE() << c.file;
    } catch (const EOfficeError& e) {
      EXPECT_EQ(e.Message(),
                "Cannot open the document '" + path.string() + "': " + std::string(c.reason))
          << c.file;
    }
  }
  const fs::path odt = dir_ / "texto.odt";
  WriteZip(odt, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                 {"content.xml", "<office:document-content/>"}});
  EXPECT_THROW(
      {
        try {
          WordDocument::Open(odt.string());
        } catch (const EOfficeError& e) {
          EXPECT_EQ(e.Message(), "Cannot open the document '" + odt.string() +
                                     "': not a .docx document (it has no word/document.xml)");
          throw;
        }
      },
      EOfficeError);
}

// A package of a few hundred kilobytes whose main story expands past the
// limit (a bomb) is refused before it is read, naming its size and the
// limit.
TEST_F(Word, AModelWhoseTextExpandsPastTheLimitIsRefusedSayingSo) {
  const std::string padding((32u << 20) + 1 - Document("").size(), ' ');
  const std::string xml = Document(padding);
  const fs::path bomb = dir_ / "bomba.docx";
  WriteZip(bomb, {{"word/document.xml", xml}});
  EXPECT_LT(fs::file_size(bomb), 1u << 20);
  try {
    WordDocument::Open(bomb.string());
    ADD_FAILURE() << "opened";
  } catch (const EOfficeError& e) {
    EXPECT_EQ(e.Message(), "Cannot open the document '" + bomb.string() +
                               "': word/document.xml expands to 33554433 bytes, more than the "
                               "33554432 bytes (32 MiB) a document model may hold");
  }
}

TEST_F(Word, PlaceholdersAcrossRunsInAnyCaseAndEveryOccurrenceAreReplaced) {
  WordApplication word;
  word.SetVisible(false);
  WordDocument& doc = word.OpenDocument(model_.string());
  EXPECT_TRUE(doc.FindAndReplace("<<NUMERO_INVOICE>>", "INV-0042"));
  EXPECT_TRUE(doc.FindAndReplace("<<CLIENTE>>", "Importadora Atlântica"));
  EXPECT_TRUE(doc.FindAndReplace("<<PAIS>>", "Chile"));
  EXPECT_FALSE(doc.FindAndReplace("<<SEM_COLUNA>>", "x"));
  EXPECT_FALSE(doc.FindAndReplace("", "x"));
  doc.SaveAs(model_.string());
  word.Quit();

  const auto saved = ReadZip(model_);
  const std::string xml = saved.at("word/document.xml").data;
  // The placeholder split by a tab or a break is not one text, so it stays.
  EXPECT_EQ(ParagraphTexts(xml),
            "Invoice: INV-0042 (final)|Cliente Importadora Atlântica.|Chile e Chile\t<<PA\nIS>>|");
  // The value takes the bold run where the placeholder started.
  EXPECT_NE(xml.find("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Invoice: "
                     "INV-0042</w:t></w:r>"),
            std::string::npos)
      << xml;
  // Unknown markup and namespaces survive.
  EXPECT_NE(xml.find("xmlns:x=\"urn:unknown\" x:keep=\"1\""), std::string::npos);
  EXPECT_NE(xml.find("<x:extra>kept</x:extra>"), std::string::npos);
  EXPECT_NE(xml.find("standalone=\"yes\""), std::string::npos);
}

TEST_F(Word, TheValueReadsBackExactlyAndOtherPartsAreByteIdentical) {
  const std::string value = "A & B <c> \"d\" " + std::string(300, 'x') + "\nsegunda linha";
  auto doc = WordDocument::Open(model_.string());
  EXPECT_TRUE(doc->FindAndReplace("<<cliente>>", value));
  const fs::path out = dir_ / "saida.docx";
  doc->SaveAs(out.string());
  doc->Close();
  EXPECT_THROW(doc->FindAndReplace("a", "b"), EOfficeError);

  const auto before = ReadZip(model_);
  const auto after = ReadZip(out);
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [name, entry] : before) {
    if (name == "word/document.xml") continue;
    EXPECT_EQ(after.at(name).data, entry.data) << name;
    EXPECT_EQ(after.at(name).crc, entry.crc) << name;
    EXPECT_EQ(after.at(name).compressed_size, entry.compressed_size) << name;
  }
  // The header's placeholder stays.
  EXPECT_NE(after.at("word/header1.xml").data.find("&lt;&lt;PAIS&gt;&gt;"), std::string::npos);
  const std::string texts = ParagraphTexts(after.at("word/document.xml").data);
  EXPECT_EQ(texts.substr(0, texts.find("|", texts.find("|") + 1) + 1),
            "Invoice: <<NUMERO_INVOICE>> (final)|Cliente " + value + ".|");
}

TEST_F(Word, NothingFoundSavesThePackageUnchanged) {
  auto doc = WordDocument::Open(model_.string());
  EXPECT_FALSE(doc->FindAndReplace("<<NADA>>", "x"));
  const fs::path out = dir_ / "igual.docx";
  doc->SaveAs(out.string());
  std::ifstream a(model_, std::ios::binary), b(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
            std::string(std::istreambuf_iterator<char>(b), {}));
}

}  // namespace
}  // namespace office

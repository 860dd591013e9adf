// Small helpers shared by the report tests: pipelines of rows, element
// factories and page-model queries.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/report.h"
#include "rtl/exceptions.h"

namespace report::testing {

// Whether the library `soname` is loaded in this process (loading nothing).
inline bool LibraryLoaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// What a shell command writes to its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline std::unique_ptr<TMemoryPipeline> Rows(std::string name, std::vector<std::string> fields,
                                             std::vector<std::vector<rtl::Variant>> rows) {
  auto p = std::make_unique<TMemoryPipeline>("rbpl_" + name, name, std::move(fields));
  for (auto& r : rows) p->AddRow(std::move(r));
  p->SetOpensItself(true);
  return p;
}

inline TLabel& AddLabel(TContainer& c, std::string name, std::string caption, double top,
                        double height = 5, double left = 0, double width = 40) {
  TLabel& l = c.Add<TLabel>(std::move(name));
  l.SetCaption(std::move(caption));
  l.SetBounds(left, top, width, height);
  return l;
}

inline TDBText& AddText(TContainer& c, std::string name, TPipeline& p, std::string field,
                        double top, double height = 5, double left = 0, double width = 40) {
  TDBText& t = c.Add<TDBText>(std::move(name));
  t.SetDataPipeline(p);
  t.SetDataField(std::move(field));
  t.SetBounds(left, top, width, height);
  return t;
}

// A report without margins over a pipeline of pictures (fields ARQUIVO, the
// bytes, and NOME_ARQUIVO, whose extension gives each picture's type), one
// picture to a detail band, in a 40 x 40 mm box at its top left.
struct PictureReport {
  TReport report;
  TDBImage& image;

  PictureReport(TPipelineOwner& pipelines, TPipeline& photos)
      : image(report.Band(TBandKind::Detail).Add<TDBImage>("Foto")) {
    report.SetPipelineOwner(&pipelines);
    report.SetDataPipeline(photos);
    report.SetMargins({0, 0, 0, 0});
    image.SetDataPipeline(photos);
    image.SetDataField("ARQUIVO");
    image.SetBounds(0, 0, 40, 40);
    image.OnPrint = [this, &photos] {
      image.SetPictureType(PictureTypeFromExtension(photos.FieldValue("NOME_ARQUIVO").AsString()));
    };
  }
};

// A 24-bit bitmap file of one grey colour.
inline std::string SolidBmp(int width, int height) {
  auto put = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
  };
  int stride = (width * 3 + 3) / 4 * 4;
  std::string s = "BM";
  put(s, 54 + stride * height, 4);
  put(s, 0, 4);
  put(s, 54, 4);
  put(s, 40, 4);
  put(s, width, 4);
  put(s, height, 4);
  put(s, 1, 2);
  put(s, 24, 2);
  for (int i = 0; i < 6; ++i) put(s, 0, 4);
  return s + std::string(size_t(stride) * height, '\x80');
}

// The message of the rtl::Exception `f` raises, "(no error)" when none.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// The texts of a page as "source=text" in drawing order.
inline std::vector<std::string> Dump(const TPage& page) {
  std::vector<std::string> out;
  for (const TPageText* t : page.Texts()) out.push_back(t->source + "=" + t->text);
  return out;
}

// Every text of `source` over all pages.
inline std::vector<std::string> Values(const TPageSet& set, const std::string& source) {
  std::vector<std::string> out;
  for (const TPage& page : set.pages) {
    for (const TPageText* t : page.TextsOf(source)) out.push_back(t->text);
  }
  return out;
}

}  // namespace report::testing

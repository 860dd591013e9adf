// The metafile libraries (libwmf, libemf2svg, librsvg) are loaded at the
// first metafile a report draws, not with the report layer: in a process of
// its own, none is loaded before the report runs, and a report with a WMF
// picture draws it as before, loading libwmf and librsvg (and no EMF
// converter, which only an EMF picture needs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "fixture.h"
#include "report/report.h"
#include "sample_pictures.h"

namespace report {
namespace {

// Writes what is wrong to standard error; the exit status says whether all
// held.
int ReportWithAWmfPicture() {
  int faults = 0;
  auto check = [&](bool held, const char* what) {
    if (!held) std::fprintf(stderr, "not so: %s\n", what), ++faults;
  };
  check(!testing::LibraryLoaded(OST_WMF_SONAME), "libwmf is not loaded before the report");
  check(!testing::LibraryLoaded(OST_EMF2SVG_SONAME), "libemf2svg is not loaded before the report");
  check(!testing::LibraryLoaded(OST_RSVG_SONAME), "librsvg is not loaded before the report");

  TPipelineList pipelines;
  TPipeline& photos = pipelines.Add(
      testing::Rows("Fotos", {"ARQUIVO", "NOME_ARQUIVO"}, {{testing::Wmf(), "f.wmf"}}));
  TPageSet set = testing::PictureReport(pipelines, photos).report.Generate();
  const auto* item = set.pages.empty() || set.pages[0].items.empty()
                         ? nullptr
                         : std::get_if<TPageImage>(&set.pages[0].items[0]);
  check(item != nullptr, "the page holds the picture");
  if (item != nullptr) {
    const TBitmap& bitmap = *item->bitmap;
    // The sample is a 100 x 50 pixel metafile filled red.
    check(std::abs(bitmap.width - 100) <= 1 && std::abs(bitmap.height - 50) <= 1,
          "the picture is drawn at the metafile's size");
    check(bitmap.pixels[size_t(bitmap.height / 2) * bitmap.width + bitmap.width / 2] == 0xFFFF0000u,
          "the picture is drawn in the metafile's colour");
  }
  check(testing::LibraryLoaded(OST_WMF_SONAME),
        "libwmf is loaded once the report drew the picture");
  check(testing::LibraryLoaded(OST_RSVG_SONAME),
        "librsvg is loaded once the report drew the picture");
  check(!testing::LibraryLoaded(OST_EMF2SVG_SONAME), "libemf2svg is still not loaded");
  return faults == 0 ? 0 : 1;
}

TEST(MetafileLibraries, AreLoadedWhenAReportDrawsAWmfPictureAndItRendersAsBefore) {
  // A fresh process: the re-run binary runs only this test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ReportWithAWmfPicture()), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace report

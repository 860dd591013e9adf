// The overlap check of laid-out pages (report/page_check.h).
#include "report/page_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "report/devices.h"
#include "text_layout.h"

namespace report {
namespace {

// Below this a touch is not an overlap (abutting memo lines share an edge).
constexpr double kTolerance = 0.01;  // in the report's units

// The rectangle a text covers, in the report's units. The text is borrowed from the page set,
// which must outlive it.
struct Ink {
  const TPageText* text;
  double left, top, right, bottom;
};

// Measures the text as one line and places it in its box. With left 10, box width 100 and text
// width 20, centred text starts at 50 and right-aligned text at 90. A box without width ignores
// the alignment and does not clip.
Ink InkOf(const TPageText& t, double ppu) {
  const double width = detail::TextWidth(t.text, t.font) / ppu;
  double left = t.left;
  if (t.width > 0) {
    if (t.alignment == TAlignment::Center) left = t.left + (t.width - width) / 2;
    if (t.alignment == TAlignment::Right) left = t.left + t.width - width;
  }
  double right = left + width;
  // Text wider than its box counts only within it: 120 wide centred in that box would span 0 to
  // 120 and is cut to 10 to 110. The height is not cut.
  if (t.width > 0) {
    left = std::max(left, t.left);
    right = std::min(right, t.left + t.width);
  }
  return {&t, left, t.top, right, t.top + detail::LineHeight(t.font) / ppu};
}

bool Printed(const TPageText& t) {
  return t.text.find_first_not_of(" \t\r\n") != std::string::npos;
}

std::string Describe(const Ink& ink) {
  char box[128];
  std::snprintf(box, sizeof box, " (%.2f, %.2f to %.2f, %.2f)", ink.left, ink.top, ink.right,
                ink.bottom);
  return "'" + ink.text->source + "' \"" + ink.text->text + "\"" + box;
}

std::string PageOf(const TPage& page) { return "page " + std::to_string(page.absolute_number); }

}  // namespace

std::vector<std::string> OverlapFaults(const TPageSet& pages) {
  const double ppu = PointsPerUnit(pages.units);
  std::vector<std::string> faults;
  for (const TPage& page : pages.pages) {
    std::vector<Ink> inks;
    for (const TPageItem& item : page.items) {
      if (auto* t = std::get_if<TPageText>(&item); t && Printed(*t)) inks.push_back(InkOf(*t, ppu));
    }
    // Sorted by top, the inner loop can stop at the first text starting below the current one:
    // with a bottom of 10, a top of 9.995 already ends it, as do all later ones.
    std::sort(inks.begin(), inks.end(), [](const Ink& a, const Ink& b) { return a.top < b.top; });
    for (size_t i = 0; i < inks.size(); ++i) {
      for (size_t j = i + 1; j < inks.size() && inks[j].top < inks[i].bottom - kTolerance; ++j) {
        const Ink& a = inks[i];
        const Ink& b = inks[j];
        // The sides must overlap by more than the tolerance seen from both texts. The last two
        // tests drop inks left without width by the clipping.
        if (a.right - kTolerance > b.left && b.right - kTolerance > a.left && a.right > a.left &&
            b.right > b.left) {
          faults.push_back(PageOf(page) + ": " + Describe(a) + " overlaps " + Describe(b));
        }
      }
    }
    for (const TPageBand& band : page.bands) {
      // end_item is exclusive. The range indexes page.items, not inks, which was filtered and
      // re-sorted, so the ink is worked out again.
      for (size_t k = band.first_item; k < band.end_item && k < page.items.size(); ++k) {
        auto* t = std::get_if<TPageText>(&page.items[k]);
        if (!t || !Printed(*t)) continue;
        const Ink ink = InkOf(*t, ppu);
        if (ink.left < band.left - kTolerance || ink.top < band.top - kTolerance ||
            ink.right > band.left + band.width + kTolerance ||
            ink.bottom > band.top + band.height + kTolerance) {
          char box[128];
          std::snprintf(box, sizeof box, " (%.2f, %.2f to %.2f, %.2f)", band.left, band.top,
                        band.left + band.width, band.top + band.height);
          faults.push_back(PageOf(page) + ": " + Describe(ink) + " leaves its band '" + band.name +
                           "'" + box);
        }
      }
    }
  }
  return faults;
}

void KeepPdfForReview(const TPageSet& pages, const std::string& name) {
  // An empty variable counts as unset, and then nothing is written.
  if (const char* dir = std::getenv("OST_REPORT_PDF_DIR"); dir && *dir) {
    WritePdfFile(pages, std::string(dir) + "/" + name + ".pdf");
  }
}

}  // namespace report

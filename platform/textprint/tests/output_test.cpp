#include "textprint/output.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hp_render.h"
#include "sample.h"

namespace textprint {
namespace {

using testing::ExpectGolden;
using testing::WriteSample;

// The ESC/P stream as reviewable text: control bytes by name, the argument
// bytes of ESC $, ESC C, ESC - and ESC W in hex, and a line break after each
// CR LF and form feed.
std::string Readable(const std::string& stream) {
  std::string out;
  auto hex = [&out](unsigned char u) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "<%02X>", u);
    out += buffer;
  };
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const auto u = static_cast<unsigned char>(stream[i]);
    if (u == 0x1B && i + 1 < stream.size()) {
      const char command = stream[++i];
      out += "<ESC>";
      out += command;
      std::size_t args = command == '$' ? 2 : (command == '-' || command == 'W') ? 1 : 0;
      if (command == 'C') args = stream[i + 1] == 0 ? 2 : 1;
      for (; args > 0 && i + 1 < stream.size(); --args)
        hex(static_cast<unsigned char>(stream[++i]));
    } else if (stream.compare(i, 2, "\r\n") == 0) {
      out += "<CR><LF>\n";
      ++i;
    } else if (u == 0x0C) {
      out += "<FF>\n";
    } else if (u == 0x0D) {
      out += "<CR>";
    } else if (u == 0x0F) {
      out += "<SI>";
    } else if (u == 0x12) {
      out += "<DC2>";
    } else if (u < 0x20 || u >= 0x7F || u == '<') {
      hex(u);
    } else {
      out += stream[i];
    }
  }
  return out;
}

std::string PlanText(const std::vector<HpPage>& pages) {
  std::string out;
  char buffer[200];
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::snprintf(buffer, sizeof buffer, "page %zu: %.2f x %.2f pt\n", p + 1, pages[p].width,
                  pages[p].height);
    out += buffer;
    for (const HpRun& r : pages[p].runs) {
      std::snprintf(buffer, sizeof buffer,
                    "  x %7.2f base %7.2f size %6.3f scale %.4f adv %.3f %s%s%s%s\"", r.x,
                    r.baseline, r.size, r.scale, r.advance, r.bold ? "bold " : "",
                    r.italic ? "italic " : "", r.underline ? "underline " : "",
                    r.double_width ? "wide " : "");
      out += buffer + r.text + "\"\n";
    }
  }
  return out;
}

class SampleReport : public ::testing::Test {
 protected:
  void SetUp() override { WriteSample(rd_); }
  TRDprint rd_;
};

TEST_F(SampleReport, GoldenPageDump) { ExpectGolden("sample.dump", PageDump(rd_.Pages())); }
TEST_F(SampleReport, GoldenPreview) { ExpectGolden("sample.preview", PreviewText(rd_.Pages())); }
TEST_F(SampleReport, GoldenEpsonStream) {
  ExpectGolden("sample.escp", Readable(EpsonStream(rd_.Pages())));
}
TEST_F(SampleReport, GoldenHpPlan) {
  ExpectGolden("sample.hp", PlanText(PlanHpPages(rd_.Pages())));
}

TEST_F(SampleReport, HpPdfHasOnePagePerReportPage) {
  rd_.SetModel(PrinterModel::HP);
  const std::string pdf = PrinterOutput(rd_.Pages());
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  std::size_t pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 2u);
}

TEST(PrinterAscii, RemovesAccentsOneCharacterEach) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"AÇOUGUE São José", "ACOUGUE Sao Jose"},
           {"àáâãäåèéêëìíîïòóôõöùúûüýÿñç", "aaaaaaeeeeiiiiooooouuuuyync"},
           {"ÀÁÂÃÄÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÑ", "AAAAAEEEEIIIIOOOOOUUUUN"},
           {"Nº 5, 1ª via, 10°C", "No 5, 1a via, 10oC"},
           {"“cota” – 3…", "\"cota\" - 3."},
           {"10€ ✓", "10? ?"},
           {"a\x1B"
            "E\tb\r\n",
            "a E b  "},
       }) {
    EXPECT_EQ(ToPrinterAscii(c.in), c.out) << c.in;
  }
}

TEST(Preview, CountsCharactersAndLaterTextsCover) {
  TRDprint rd;
  rd.SetTamanhoQteLinhas(3);
  rd.Abrir();
  rd.EscreveTexto(2, 3, "Ação");
  rd.EscreveTexto(2, 7, "X");
  rd.EscreveTexto(2, 4, "ÇÃ");
  rd.EscreveTexto(5, 2, "a\tb");
  rd.EscreveTexto(1, 200, "refused");
  EXPECT_EQ(PreviewLines(rd.Pages().pages[0]),
            (std::vector<std::string>{"", "  AÇÃoX", "", "", " a b"}));
}

TEST(EpsonStream, PositionsFollowTheColumnGridOfTheDefaultPitch) {
  TRDprint rd;
  rd.SetFonteTamanhoPadrao(Pitch::S17cpp);
  rd.SetTamanhoQteColunas(200);
  rd.Abrir();
  rd.EscreveTextoFonte(1, 10, "a", 16);   // 9 columns of 7/120 inch: 31.5 -> 32/60
  rd.EscreveTextoFonte(1, 155, "b", 64);  // 154 * 7 / 2 = 539 = 0x21B
  const std::string s = EpsonStream(rd.Pages());
  // ESC @ leaves the printer at 10 cpi, so only the second text selects its pitch.
  EXPECT_NE(s.find(std::string("\x1B$\x20\x00"
                               "a",
                               5)),
            std::string::npos);
  EXPECT_NE(s.find(std::string("\x1B$\x1B\x02\x1BP\x0F"
                               "b",
                               8)),
            std::string::npos);
}

// Dark pixels of an ARGB image inside and outside the boxes of the runs.
TEST(HpRendering, InkLiesInTheCellsOfThePlacedTexts) {
  TRDprint rd;
  rd.SetModel(PrinterModel::HP);
  rd.SetTamanhoQteLinhas(20);
  rd.SetTamanhoQteColunas(92);
  rd.Abrir();
  rd.EscreveTextoFonte(2, 5, "AÇÃO MMMM", 16);
  rd.EscreveTextoFonte(6, 40, "WWW", 64 | font::kBold);
  rd.EscreveTextoFonte(10, 20, "HH", 16 | font::kDoubleWidth);
  rd.Fechar();
  detail::RequireHpFont();
  const HpPage page = PlanHpPages(rd.Pages()).at(0);
  constexpr double kZoom = 2;  // 144 dpi
  const int w = static_cast<int>(page.width * kZoom), h = static_cast<int>(page.height * kZoom);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, kZoom, kZoom);
  detail::DrawHpPage(cr, page);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto dark = [&](int x, int y) {
    const unsigned char* px = data + y * stride + x * 4;
    return px[0] < 128;
  };
  auto count_dark = [&](double x0, double y0, double x1, double y1) {
    int n = 0;
    for (int y = std::max(0, int(y0 * kZoom)); y < std::min(h, int(y1 * kZoom)); ++y)
      for (int x = std::max(0, int(x0 * kZoom)); x < std::min(w, int(x1 * kZoom)); ++x)
        n += dark(x, y);
    return n;
  };
  int inside = 0;
  for (const HpRun& r : page.runs) {
    const double x1 = r.x + r.length * r.advance;
    const double top = r.baseline - r.size * r.scale, bottom = r.baseline + 0.3 * r.size * r.scale;
    // Each character cell holds ink, and nothing spills past the run's last cell.
    for (int i = 0; i < r.length; ++i) {
      if (r.text[i] == ' ') continue;
      EXPECT_GT(count_dark(r.x + i * r.advance, top, r.x + (i + 1) * r.advance, bottom), 0)
          << r.text << " cell " << i;
    }
    EXPECT_EQ(count_dark(x1 + 1, top, x1 + 2 * r.advance, bottom), 0) << r.text;
    inside += count_dark(r.x - 1, top, x1 + 1, bottom);
  }
  EXPECT_EQ(count_dark(0, 0, page.width, page.height), inside);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(HpRendering, WidePagesAreScaledDownToTheSheet) {
  TRDprint rd;
  rd.SetFonteTamanhoPadrao(Pitch::S10cpp);
  rd.SetTamanhoQteColunas(132);
  rd.Abrir();
  rd.EscreveTextoFonte(1, 128, "1234", 16);
  const HpPage page = PlanHpPages(rd.Pages()).at(0);
  const HpRun& r = page.runs.at(0);
  EXPECT_LT(r.scale, 1.0);
  EXPECT_NEAR(18 + 132 * 7.2 * r.scale, page.width - 18, 1e-6);  // the grid fills the width
  EXPECT_LE(r.x + 4 * r.advance, page.width - 18 + 1e-6);
}

}  // namespace
}  // namespace textprint

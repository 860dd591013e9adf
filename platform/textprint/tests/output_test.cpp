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
    std::snprintf(buffer, sizeof buffer, "sheet %zu (page %d%s): %.2f x %.2f pt\n", p + 1,
                  pages[p].page, pages[p].continued ? ", continued" : "", pages[p].width,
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

// The golden outputs of the sample were read by hand against what it writes:
// page 1's texts at lines 16, 33 and 35 in their columns and font sets, the
// text at column 170 refused, lines 50's day, month and year past the
// 44-line form; page 2's three texts. The dump keeps line 50 as written; the
// preview shows the 44 lines, the form edge marked with "~", then line 50 as
// line 6 of the next form; the HP plan puts line 50's texts on a second
// sheet at the baseline of line 6, and the page's pitch scaled by 0.8323 to
// fit 160 columns at 17 cpi on an A4 width, each font set's size and advance.
TEST_F(SampleReport, GoldenPageDump) { ExpectGolden("sample.dump", PageDump(rd_.Pages())); }
TEST_F(SampleReport, GoldenPreview) { ExpectGolden("sample.preview", PreviewText(rd_.Pages())); }
TEST_F(SampleReport, GoldenEpsonStream) {
  ExpectGolden("sample.escp", Readable(EpsonStream(rd_.Pages())));
}
TEST_F(SampleReport, GoldenHpPlan) {
  ExpectGolden("sample.hp", PlanText(PlanHpPages(rd_.Pages())));
}

// Page 1 of the sample reaches line 50 of its 44-line form: two sheets.
TEST_F(SampleReport, HpPdfHasOneSheetPerForm) {
  rd_.SetModel(PrinterModel::HP);
  const std::string pdf = PrinterOutput(rd_.Pages());
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  std::size_t pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 3u);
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
  EXPECT_EQ(
      PreviewLines(rd.Pages().pages[0]),
      (std::vector<std::string>{"", "  AÇÃoX", "", FormEdgeMark(rd.Pages().pages[0]), "", " a b"}));
}

// The printer feeds a text below the form's last line across the perforation
// onto the next pre-printed form; the preview and the HP sheets show it there.
TEST(FormEdge, TextBelowThePageLandsOnTheNextFormInEveryOutput) {
  TRDprint rd;
  testing::OpenLikeHost(rd);  // 44 lines
  rd.EscreveTextoFonte(10, 8, "dentro", 64);
  rd.EscreveTextoFonte(50, 101, "15", 64);
  rd.IniciaPagina();
  rd.EscreveTextoFonte(2, 8, "segunda", 64);
  rd.Fechar();
  const Page& first = rd.Pages().pages.at(0);
  EXPECT_EQ(first.settings.lines, 44);

  // Epson: the form length stays 44 lines; line 50 is 49 line feeds down.
  const std::string escp = EpsonStream(rd.Pages());
  EXPECT_NE(escp.find(std::string("\x1B"
                                  "C",
                                  2) +
                      char(44)),
            std::string::npos);
  const std::size_t at = escp.find("15");
  ASSERT_NE(at, std::string::npos);
  std::size_t feeds = 0;
  for (std::size_t i = escp.find("dentro"); (i = escp.find("\r\n", i)) < at; ++i) ++feeds;
  EXPECT_EQ(feeds, 40u);  // from line 10 to line 50

  // Preview: 44 lines, the edge mark, then line 6 of the next form.
  const std::vector<std::string> lines = PreviewLines(first);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[44], FormEdgeMark(first));
  EXPECT_EQ(lines[50], std::string(100, ' ') + "15");
  EXPECT_EQ(lines[9], "       dentro");

  // HP: two sheets for page 1, the second marked and holding the text on line 6.
  const std::vector<HpPage> sheets = PlanHpPages(rd.Pages());
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_FALSE(sheets[0].continued);
  EXPECT_TRUE(sheets[1].continued);
  EXPECT_EQ(sheets[1].page, 1);
  EXPECT_EQ(sheets[2].page, 2);
  ASSERT_EQ(sheets[0].runs.size(), 1u);
  ASSERT_EQ(sheets[1].runs.size(), 1u);
  const HpRun& inside = sheets[0].runs[0];
  const HpRun& fed = sheets[1].runs[0];
  const double line_height = 12 * inside.scale;  // six lines per inch
  EXPECT_NEAR(fed.baseline - inside.baseline, (6 - 10) * line_height, 1e-9);
  EXPECT_EQ(fed.text, "15");
  // The sheet is scaled for the form, not for the fed text.
  EXPECT_NEAR(inside.scale,
              PlanHpPages([] {
                TRDprint plain;
                testing::OpenLikeHost(plain);
                plain.EscreveTextoFonte(10, 8, "dentro", 64);
                return plain.Pages();
              }())[0]
                  .runs[0]
                  .scale,
              1e-12);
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

// An HP sheet drawn on white at `zoom` pixels per point, and its dark pixels
// inside a box given in points.
class InkedSheet {
 public:
  InkedSheet(const HpPage& page, double zoom) : zoom_(zoom) {
    w_ = static_cast<int>(page.width * zoom);
    h_ = static_cast<int>(page.height * zoom);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w_, h_);
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, zoom, zoom);
    detail::DrawHpPage(cr, page);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~InkedSheet() { cairo_surface_destroy(surface_); }
  int Dark(double x0, double y0, double x1, double y1) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    int n = 0;
    for (int y = std::max(0, int(y0 * zoom_)); y < std::min(h_, int(y1 * zoom_)); ++y)
      for (int x = std::max(0, int(x0 * zoom_)); x < std::min(w_, int(x1 * zoom_)); ++x)
        n += data[y * stride + x * 4] < 128;
    return n;
  }

 private:
  double zoom_;
  int w_ = 0, h_ = 0;
  cairo_surface_t* surface_ = nullptr;
};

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
  const InkedSheet sheet(page, 2);  // 144 dpi
  auto count_dark = [&](double x0, double y0, double x1, double y1) {
    return sheet.Dark(x0, y0, x1, y1);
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
}

// A double-width text: every character is stretched over its own doubled
// cell, so ink touches both halves of each cell and never the cell edges.
TEST(HpRendering, DoubleWidthCharactersFillTheirOwnDoubledCells) {
  TRDprint rd;
  rd.SetModel(PrinterModel::HP);
  rd.SetTamanhoQteLinhas(10);
  rd.SetTamanhoQteColunas(92);
  rd.Abrir();
  rd.EscreveTextoFonte(3, 10, "HHHH", 16 | font::kDoubleWidth);
  rd.Fechar();
  detail::RequireHpFont();
  const HpPage page = PlanHpPages(rd.Pages()).at(0);
  const HpRun& r = page.runs.at(0);
  EXPECT_NEAR(r.advance, 2 * 7.2 * r.scale, 1e-9);  // 10 cpi doubled: 1/5 inch
  const InkedSheet sheet(page, 4);
  const double top = r.baseline - r.size * r.scale, bottom = r.baseline;
  auto ink = [&](double x0, double x1) { return sheet.Dark(x0, top, x1, bottom); };
  const double edge = 0.05 * r.advance;
  for (int i = 0; i < 4; ++i) {
    const double left = r.x + i * r.advance, mid = left + r.advance / 2;
    EXPECT_GT(ink(left + edge, mid - edge), 0) << "left half of cell " << i;
    EXPECT_GT(ink(mid + edge, left + r.advance - edge), 0) << "right half of cell " << i;
    EXPECT_EQ(ink(left - edge, left + edge), 0) << "edge before cell " << i;
  }
  EXPECT_EQ(ink(r.x + 4 * r.advance - edge, r.x + 4 * r.advance + r.advance), 0);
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

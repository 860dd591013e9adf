#include "textprint/rdprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample.h"
#include "vcl/forms.h"
#include "vcl/script_driver.h"

namespace textprint {
namespace {

using testing::OpenLikeHost;

// Collects what reaches the error event and fails on any error dialog.
struct Recorder {
  std::vector<std::string> errors;
  void Attach(TRDprint& rd) {
    rd.OnError = [this](const std::string& m) { errors.push_back(m); };
    rd.SetErrorDialog([](const std::string& m) { ADD_FAILURE() << "unexpected dialog: " << m; });
  }
};

TEST(TRDprint, MessagesAreExact) {
  EXPECT_EQ(TRDprint::NotOpenNewPageText(), "Erro #04 - (NOVA PÁGINA) Relatório não foi aberto...");
  EXPECT_EQ(TRDprint::NotOpenTextText(), "Erro #06 - (IMP/IMPF) Relatório não foi aberto...");
  EXPECT_EQ(TRDprint::InvalidPositionText(50, 137),
            "Erro #09 - (POSIÇÃO INVÁLIDA) Linha 50, Coluna 137");
}

TEST(TRDprint, NotOpenGoesToErrorEventElseDialogElseVclErrorDialog) {
  enum class Hook { Event, ComponentDialog, VclDialog };
  for (Hook hook : {Hook::Event, Hook::ComponentDialog, Hook::VclDialog}) {
    for (bool after_close : {false, true}) {
      TRDprint rd;
      if (after_close) {
        rd.Abrir();
        rd.Fechar();
      }
      std::vector<std::string> seen;
      auto record = [&seen](const std::string& m) { seen.push_back(m); };
      if (hook == Hook::Event) rd.OnError = record;
      if (hook == Hook::ComponentDialog) rd.SetErrorDialog(record);
      vcl::ScriptedDriver driver;
      vcl::Application().SetDriver(&driver);
      if (hook == Hook::VclDialog) {
        for (const std::string& text : {TRDprint::NotOpenNewPageText(), TRDprint::NotOpenTextText(),
                                        TRDprint::NotOpenTextText()}) {
          driver.ExpectDialog(vcl::DialogKind::Error, text).Answer(vcl::mrOk);
        }
      }
      EXPECT_EQ(rd.IniciaPagina(), -1);
      EXPECT_FALSE(rd.EscreveTextoFonte(1, 1, "a", 64));
      EXPECT_FALSE(rd.EscreveTexto(1, 1, ""));
      vcl::Application().SetDriver(nullptr);
      if (hook == Hook::VclDialog) {
        EXPECT_EQ(driver.Verify(), "");
        ASSERT_EQ(driver.Shown().size(), 3u);
        EXPECT_EQ(driver.Shown()[1].buttons, (std::vector<std::string>{"OK"}));
      } else {
        EXPECT_EQ(seen, (std::vector<std::string>{TRDprint::NotOpenNewPageText(),
                                                  TRDprint::NotOpenTextText(),
                                                  TRDprint::NotOpenTextText()}))
            << static_cast<int>(hook);
      }
      for (const Page& page : rd.Pages().pages) EXPECT_TRUE(page.texts.empty());
    }
  }
}

TEST(TRDprint, PositionsOutsideTheBoundsAreRefusedWithoutDialog) {
  struct Case {
    int line, column;
    bool placed;
  };
  const std::vector<Case> cases = {
      {0, 5, false}, {5, 0, false},    {-1, 5, false}, {1000, 1, false}, {1, 161, false},
      {1, 1, true},  {999, 160, true}, {50, 10, true}, {45, 154, true},
  };
  TRDprint rd;
  Recorder rec;
  rec.Attach(rd);
  OpenLikeHost(rd);
  for (const Case& c : cases) {
    rec.errors.clear();
    EXPECT_EQ(rd.EscreveTextoFonte(c.line, c.column, "texto", 64), c.placed)
        << c.line << "," << c.column;
    const std::vector<std::string> want =
        c.placed ? std::vector<std::string>{}
                 : std::vector<std::string>{TRDprint::InvalidPositionText(c.line, c.column)};
    EXPECT_EQ(rec.errors, want);
    const PlacedText& last = rd.Pages().pages.back().texts.back();
    EXPECT_EQ(last.Placed(), c.placed);
    EXPECT_EQ(last.refusal, c.placed ? "" : want.front());
  }
}

TEST(TRDprint, RefusedPositionWithoutErrorEventIsSilent) {
  TRDprint rd;
  rd.SetErrorDialog([](const std::string& m) { ADD_FAILURE() << "unexpected dialog: " << m; });
  OpenLikeHost(rd);
  EXPECT_FALSE(rd.EscreveTexto(0, 1, "a"));
  EXPECT_FALSE(rd.EscreveTexto(1, 0, "a"));
  EXPECT_TRUE(rd.EscreveTexto(2, 2, "b"));
}

TEST(TRDprint, EmptyTextPlacesNothingAndAnswersTrue) {
  TRDprint rd;
  Recorder rec;
  rec.Attach(rd);
  OpenLikeHost(rd);
  EXPECT_TRUE(rd.EscreveTexto(10, 10, ""));
  EXPECT_TRUE(rd.EscreveTextoFonte(0, 500, "", 64));
  EXPECT_TRUE(rd.Pages().pages.back().texts.empty());
  EXPECT_TRUE(rec.errors.empty());
}

TEST(TRDprint, ColumnBoundIsTheCountInForceAndSettingsPersist) {
  TRDprint rd;
  Recorder rec;
  rec.Attach(rd);
  OpenLikeHost(rd);
  EXPECT_TRUE(rd.EscreveTexto(1, 150, "ano"));
  rd.SetTamanhoQteColunas(94);
  rd.SetFonteTamanhoPadrao(PitchFromCode(1));
  EXPECT_FALSE(rd.EscreveTexto(2, 95, "ano"));
  EXPECT_TRUE(rd.EscreveTexto(2, 94, "ano"));
  rd.Fechar();
  rd.Abrir();
  EXPECT_EQ(rd.TamanhoQteColunas(), 94);
  EXPECT_EQ(rd.FonteTamanhoPadrao(), Pitch::S12cpp);
  EXPECT_EQ(rd.TamanhoQteLinhas(), 44);
  EXPECT_FALSE(rd.EscreveTexto(1, 150, "ano"));
  EXPECT_EQ(rec.errors.back(), TRDprint::InvalidPositionText(1, 150));
  // The new report starts from an empty store.
  ASSERT_EQ(rd.Pages().pages.size(), 1u);
  EXPECT_EQ(rd.Pages().pages[0].texts.size(), 1u);
}

TEST(TRDprint, PageEventsGetOldThenNewNumberAndTextsGoToTheirPage) {
  TRDprint rd;
  std::vector<std::string> events;
  rd.OnBeforeNewPage = [&](int page) {
    events.push_back("before " + std::to_string(page));
    rd.EscreveTexto(44, 1, "rodapé " + std::to_string(page));
  };
  rd.OnNewPage = [&](int page) {
    events.push_back("new " + std::to_string(page));
    rd.EscreveTexto(1, 1, "cabeçalho " + std::to_string(page));
  };
  OpenLikeHost(rd);
  EXPECT_EQ(rd.Pagina(), 1);
  EXPECT_EQ(rd.IniciaPagina(), 2);
  EXPECT_EQ(rd.IniciaPagina(), 3);
  EXPECT_EQ(events, (std::vector<std::string>{"before 1", "new 2", "before 2", "new 3"}));
  const auto& pages = rd.Pages().pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].texts.at(0).text, "rodapé 1");
  EXPECT_EQ(pages[1].texts.at(0).text, "cabeçalho 2");
  EXPECT_EQ(pages[1].texts.at(1).text, "rodapé 2");
  EXPECT_EQ(pages[2].number, 3);
}

TEST(TRDprint, HandlerClosingTheReportStopsTheNewPage) {
  TRDprint rd;
  rd.OnBeforeNewPage = [&](int) { rd.Fechar(); };
  rd.OnNewPage = [&](int) { ADD_FAILURE() << "new page after close"; };
  rd.Abrir();
  EXPECT_EQ(rd.IniciaPagina(), -1);
  EXPECT_EQ(rd.Pages().pages.size(), 1u);
}

TEST(TRDprint, FontWordGetsTheDefaultPitchOnlyWithoutPitchBit) {
  struct Case {
    Pitch pitch;
    std::uint16_t word, effective;
  };
  for (const Case& c : std::vector<Case>{{Pitch::S17cpp, 0, 64},
                                         {Pitch::S17cpp, 8, 72},
                                         {Pitch::S17cpp, 1, 65},
                                         {Pitch::S17cpp, 16, 16},
                                         {Pitch::S10cpp, 0, 16},
                                         {Pitch::S12cpp, 4, 36},
                                         {Pitch::S20cpp, 256, 256},
                                         {Pitch::S20cpp, 2, 130}}) {
    EXPECT_EQ(EffectiveWord(c.word, c.pitch), c.effective) << c.word;
  }
  TRDprint rd;
  rd.SetFonteTamanhoPadrao(Pitch::S17cpp);
  rd.Abrir();
  rd.EscreveTexto(1, 1, "a");
  EXPECT_EQ(rd.Pages().pages[0].texts[0].font, 64);
}

TEST(TRDprint, FontSetBitsSelectPitchAndStyle) {
  const FontSet f = DecodeFontSet(64 | 16 | font::kBold | font::kUnderline);
  EXPECT_EQ(f.pitch_bit, font::k10cpi);  // the lowest pitch bit wins
  EXPECT_EQ(f.char_width, 12);
  EXPECT_TRUE(f.bold);
  EXPECT_TRUE(f.underline);
  EXPECT_FALSE(f.italic);
  const FontSet wide = DecodeFontSet(font::k17cpi | font::kDoubleWidth);
  EXPECT_TRUE(wide.double_width);
  EXPECT_EQ(wide.char_width, 14);
  EXPECT_EQ(ColumnWidth(Pitch::S20cpp), 6);
}

TEST(TRDprint, BadSettingsAreRefusedWithClearText) {
  TRDprint rd;
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const ETextPrintError& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { PitchFromCode(4); }),
            "FonteTamanhoPadrao: code 4 is not a pitch (0 S10cpp, 1 S12cpp, 2 S17cpp, 3 S20cpp)");
  EXPECT_EQ(message([] { LinesPerInchFromCode(2); }),
            "TamanhoQteLPP: code 2 is not a line spacing (0 six, 1 eight lines per inch)");
  EXPECT_EQ(message([&] { rd.SetTamanhoQteColunas(0); }),
            "TamanhoQteColunas: 0 is outside 1 to 999");
  EXPECT_EQ(message([&] { rd.SetTamanhoQteLinhas(1000); }),
            "TamanhoQteLinhas: 1000 is outside 1 to 999");
  EXPECT_EQ(rd.TamanhoQteColunas(), 80);
  EXPECT_EQ(PitchFromCode(3), Pitch::S20cpp);
  EXPECT_EQ(LinesPerInchFromCode(1), LinesPerInch::Eight);
}

TEST(TRDprint, OpeningAnOpenReportIsRefusedAndKeepsItsPages) {
  TRDprint rd;
  rd.Abrir();
  rd.EscreveTexto(1, 1, "a");
  EXPECT_THROW(rd.Abrir(), ETextPrintError);
  EXPECT_EQ(rd.Pages().pages[0].texts.size(), 1u);
}

TEST(TRDprint, SettingsWrittenDuringAReportLayOutTheCurrentPageOn) {
  TRDprint rd;
  OpenLikeHost(rd);
  rd.IniciaPagina();
  rd.SetTamanhoQteLPP(LinesPerInchFromCode(1));
  rd.SetTamanhoQteLinhas(68);
  rd.IniciaPagina();
  const auto& pages = rd.Pages().pages;
  EXPECT_EQ(pages[0].settings.lines, 44);
  EXPECT_EQ(pages[0].settings.lines_per_inch, LinesPerInch::Six);
  EXPECT_EQ(pages[1].settings.lines, 68);
  EXPECT_EQ(pages[1].settings.lines_per_inch, LinesPerInch::Eight);
  EXPECT_EQ(pages[2].settings, pages[1].settings);
}

}  // namespace
}  // namespace textprint

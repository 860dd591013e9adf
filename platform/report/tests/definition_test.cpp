// Report definitions as text: a report loaded from its definition lays out
// as built, writing and reading again keeps every property, and errors name
// their line.
#include "report/definition.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "rtl/exceptions.h"

namespace report {
namespace {

using testing::ErrorOf;
using testing::Rows;
using testing::Values;

constexpr const char* kDefinition = R"(// Listagem de pedidos
object Pedidos: TReport
  Units = Millimeters
  PaperSize = A4
  Orientation = Portrait
  MarginLeft = 10
  MarginTop = 10
  MarginRight = 10
  MarginBottom = 10
  DataPipeline = 'Pedidos'
  object Cabecalho: TPageHeaderBand
    Height = 12
    object Titulo: TLabel
      Width = 100
      Height = 6
      Caption = 'Pedidos de ''Exportação'''
      Font.Size = 14
      Font.Style = [Bold]
      Alignment = Center
    end
    object Linha: TLine
      Top = 10
      Width = 190
      Height = 1
      Weight = 1.5
    end
  end
  object Detalhe: TDetailBand
    Height = 5
    object Numero: TDBText
      Width = 20
      Height = 5
      DataPipeline = 'Pedidos'
      DataField = 'NUMERO'
      DisplayFormat = '000000'
    end
    object Obs: TDBMemo
      Left = 30
      Width = 100
      Height = 5
      DataPipeline = 'Pedidos'
      DataField = 'OBS'
      Stretch = True
    end
    object Valor: TDBText
      Left = 140
      Top = 1
      Width = 30
      Height = 4
      DataPipeline = 'Pedidos'
      DataField = 'VALOR'
      DisplayFormat = '#,0.00'
      Alignment = Right
      ShiftRelativeTo = 'Obs'
      ShiftMode = Below
    end
  end
  object PorCliente: TGroup
    BreakField = 'CLIENTE'
    NewPage = True
    object CabCliente: TGroupHeaderBand
      Height = 6
      object Cliente: TDBText
        Width = 80
        Height = 6
        DataPipeline = 'Pedidos'
        DataField = 'CLIENTE'
      end
    end
    object RodCliente: TGroupFooterBand
      Height = 6
      object Soma: TDBCalc
        Left = 140
        Width = 30
        Height = 5
        DataPipeline = 'Pedidos'
        DataField = 'VALOR'
        DisplayFormat = '#,0.00'
        ResetGroup = 'PorCliente'
      end
    end
  end
  object Rodape: TPageFooterBand
    Height = 10
    object Paginas: TSystemVariable
      Width = 40
      Height = 5
      VarType = PageSetDesc
    end
    object Nota: TMemo
      Left = 50
      Width = 60
      Height = 9
      Text = 'linha 1'#10'linha 2'
    end
    object Caixa: TShape
      Left = 120
      Width = 10
      Height = 4
      Shape = RoundRect
      BrushColor = 15658734
    end
  end
end
)";

struct Data {
  TPipelineList pipelines;
  Data() {
    pipelines.Add(Rows("Pedidos", {"NUMERO", "CLIENTE", "OBS", "VALOR"},
                       {{17, "ACME", "curto", 10.5},
                        {18, "ACME", "primeira\nsegunda", 2},
                        {19, "Frigorífico São João", "", 1000}}));
  }
};

TEST(Definition, ReportLoadedFromTextLaysOut) {
  std::unique_ptr<TReport> report = ReportFromText(kDefinition);
  Data data;
  report->SetPipelineOwner(&data.pipelines);
  EXPECT_EQ(report->Name(), "Pedidos");
  ASSERT_NE(report->Find<TDBText>("Valor"), nullptr);
  EXPECT_EQ(report->Find<TDBText>("Valor")->ShiftRelativeTo()->Name(), "Obs");
  // Handlers attach to loaded components by name.
  int headers = 0;
  report->FindGroup("PorCliente")->BeforePrint = [&] { ++headers; };

  TPageSet set = report->Generate();
  ASSERT_EQ(set.pages.size(), 2u);
  EXPECT_EQ(headers, 4);  // two groups, two passes (page n of m)
  EXPECT_EQ(Values(set, "Titulo")[0], "Pedidos de 'Exportação'");
  EXPECT_EQ(Values(set, "Numero"), (std::vector<std::string>{"000017", "000018", "000019"}));
  EXPECT_EQ(Values(set, "Soma"), (std::vector<std::string>{"12,50", "1.000,00"}));
  EXPECT_EQ(Values(set, "Paginas"), (std::vector<std::string>{"Página 1 de 2", "Página 2 de 2"}));
  EXPECT_EQ(Values(set, "Nota"),
            (std::vector<std::string>{"linha 1", "linha 2", "linha 1", "linha 2"}));
  EXPECT_EQ(Values(set, "Cliente")[1], "Frigorífico São João");
  const TPage& page = set.pages[0];
  const TPageText* title = page.FindText("Titulo");
  EXPECT_TRUE(title->font.bold);
  EXPECT_EQ(title->font.size, 14);
  EXPECT_EQ(title->alignment, TAlignment::Center);
  auto values = page.TextsOf("Valor");
  auto memo = page.TextsOf("Obs");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values[0]->top, memo[0]->top + memo[0]->height);  // right below the memo
  EXPECT_DOUBLE_EQ(values[1]->top, memo[2]->top + memo[2]->height);  // below two lines
}

TEST(Definition, WritingAndReadingKeepsEveryProperty) {
  std::unique_ptr<TReport> report = ReportFromText(kDefinition);
  TImage& logo = report->FindBandByName("Cabecalho")->Add<TImage>("Logo");
  const std::string gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00"
      "\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
      35);
  logo.LoadPicture(gif);
  logo.SetMaintainAspectRatio(true);
  TSubReport& sub = report->FindBandByName("Detalhe")->Add<TSubReport>("Itens");
  sub.Body().SetDataPipeline("Itens");
  sub.Body().Band(TBandKind::Detail, "DetItens").Add<TDBCheckBox>("Marca").SetCheckedValue("S");
  TRegion& region = report->FindBandByName("Rodape")->Add<TRegion>("Quadro");
  region.SetPenWidth(1);
  region.Add<TDBImage>("Foto").SetPictureType(TPictureType::Jpeg);

  std::string text = ReportToText(*report);
  std::unique_ptr<TReport> again = ReportFromText(text);
  EXPECT_EQ(ReportToText(*again), text);
  EXPECT_NE(text.find("Caption = 'Pedidos de ''Exportação'''"), std::string::npos);
  EXPECT_NE(text.find("Text = 'linha 1'#10'linha 2'"), std::string::npos);
  EXPECT_NE(text.find("CheckedValue = 'S'"), std::string::npos);
  EXPECT_EQ(again->Find<TImage>("Logo")->Picture()->width, 1);
  EXPECT_EQ(again->Find<TDBImage>("Foto")->PictureType(), TPictureType::Jpeg);
  EXPECT_EQ(again->Find<TSubReport>("Itens")->Body().DataBinding().pipeline_name, "Itens");
}

TEST(Definition, ErrorsNameTheLine) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"", "Report definition, line 1: \"object\" is expected"},
      {"object R: TBand\nend",
       "Report definition, line 1: the definition must start with a"
       " TReport object"},
      {"object R: TReport\n  Units = Furlongs\nend",
       "Report definition, line 2: Units: one of Millimeters, Inches, ScreenPixels is expected"},
      {"object R: TReport\n  Colour = 1\nend",
       "Report definition, line 2: unknown property 'Colour'"},
      {"object R: TReport\n  object D: TDetailBand\n    object X: TButton\n    end\n  end\nend",
       "Report definition, line 3: a TButton cannot be placed in a band or region"},
      {"object R: TReport\n  object D: TDetailBand\n    Height = 'alto'\n  end\nend",
       "Report definition, line 3: Height: a number is expected"},
      {"object R: TReport\n  object D: TDetailBand\n  end\n  object E: TDetailBand\n  end\nend",
       "Report definition, line 4: a second TDetailBand"},
      {"object R: TReport\n  object D: TDetailBand\n    object A: TLabel\n"
       "      ShiftRelativeTo = 'B'\n    end\n  end\nend",
       "Report definition, line 3: ShiftRelativeTo: no element 'B'"},
      {"object R: TReport\n  object D: TDetailBand\n    object A: TLabel\n"
       "    end\n    object A: TLabel\n    end\n  end\nend",
       "Report definition, line 5: A component named 'A' already exists in report 'R'"},
      {"object R: TReport\n  DeviceType = 'PDF\nend",
       "Report definition, line 2: a text is not closed"},
      {"object R: TReport\n", "Report definition, line 2: \"end\" is missing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { ReportFromText(c.text); }), c.message);
  }
}

}  // namespace
}  // namespace report

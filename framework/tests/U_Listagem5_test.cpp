// The run-time listing and its report base: the page model of the copied
// columns (alignment, the landscape switch, dropped columns), the page
// header and footer, and the company logo read once.
#include "U_Listagem5.h"

#include <memory>

#include "U_Preview.h"
#include "bridge_fixture.h"
#include "db/client_dataset.h"
#include "detail/consulta.h"

namespace {

using framework::testing::BridgeTest;

// A 2 x 1 bitmap file, 24 bits per pixel.
std::string BitmapPequeno() {
  // Builds the file by hand: a 14-byte file header, a 40-byte information header and one row of
  // pixels. The pixels therefore start at 14 + 40 = 54, and the whole file is 54 + 8 = 62 bytes.
  std::string b = "BM";
  // Both helpers write the lowest byte first, as the bitmap format requires, whatever the byte
  // order of the machine.
  auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&b](std::uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  u32(62), u32(0), u32(54), u32(40), u32(2), u32(1), u16(1), u16(24);
  // These six fields may stay zero for an uncompressed picture without a palette.
  for (int i = 0; i < 6; ++i) u32(0);
  // Two pixels of three bytes make 6, and a bitmap row is padded to a multiple of four, hence 8.
  // Colours are stored blue, green, red, so this is one red and one blue pixel. The explicit
  // length matters: without it the string would end at the first zero byte.
  b += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
  return b;
}

// Feeds the listing from rows held in memory; the database serves for the company and its logo.
class ListagemTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
    dados = std::make_unique<report::TMemoryPipeline>(
        "rbpl_Dados", "Dados", std::vector<std::string>{"CODIGO", "NOME", "PESO"});
    dados->AddRow({rtl::Variant(1.0), rtl::Variant("Alcatra"), rtl::Variant(12.5)});
    dados->AddRow({rtl::Variant(2.0), rtl::Variant("Picanha"), rtl::Variant(3.0)});
    dados->SetOpensItself(true);
    listagem = vcl::Make<TF_Listagem5>();
  }
  void TearDown() override {
    // The listing goes first because CriaColunas was given the pipeline by reference.
    listagem.reset();
    dados.reset();
    BridgeTest::TearDown();
  }
  // Empty bytes store a null logo. The update has no WHERE, so it reaches every company's row,
  // whichever one is current.
  void GravaLogo(const std::string& bytes) {
    auto q = framework::detail::NovaConsulta({"UPDATE NAVIR_FIS.EMPRESA SET LOGOTIPO = :LOGO"});
    if (bytes.empty())
      q->ParamByName("LOGO").Clear();
    else
      q->ParamByName("LOGO").SetAsBlob(bytes);
    q->ExecSQL();
  }
  report::TPageSet Gera() { return listagem->QuickRep->Generate(); }
  // The page margin of 10 mm in screen pixels, about 37.8 at 96 to the inch. Column positions are
  // checked relative to it.
  static double Margem() {
    return report::ConvertUnits(10, report::TUnits::Millimeters, report::TUnits::ScreenPixels);
  }

  std::unique_ptr<report::TMemoryPipeline> dados;
  vcl::Owned<TF_Listagem5> listagem;
};

TEST_F(ListagemTest, ColumnsCopyTheGridOnAPortraitPage) {
  listagem->QRLabel1->SetCaption("Listagem Produtos");
  listagem->CriaColunas(*dados, {{"Código", 60, "CODIGO", report::TAlignment::Right},
                                 {"Nome", 200, "NOME", report::TAlignment::Left}});
  const report::TPageSet paginas = Gera();
  ASSERT_EQ(paginas.pages.size(), 1u);
  const report::TPage& pagina = paginas.pages[0];
  // An A4 page is 210 mm wide, which is 793.7 pixels at 96 to the inch.
  EXPECT_NEAR(pagina.width, 793.7, 0.1);
  EXPECT_EQ(listagem->QuickRep->Orientation(), report::TOrientation::Portrait);

  const report::TPageText* codigo = pagina.FindText("QRLabelColuna1");
  ASSERT_NE(codigo, nullptr);
  EXPECT_EQ(codigo->text, "Código");
  EXPECT_TRUE(codigo->font.bold);
  EXPECT_EQ(codigo->alignment, report::TAlignment::Right);
  EXPECT_NEAR(codigo->left, Margem(), 0.01);
  EXPECT_EQ(codigo->width, 60);
  const report::TPageText* nome = pagina.FindText("QRLabelColuna2");
  ASSERT_NE(nome, nullptr);
  // The first column is 60 wide and a gap of 4 follows, so the second starts 64 after the margin.
  EXPECT_NEAR(nome->left, Margem() + 64, 0.01);
  EXPECT_EQ(nome->alignment, report::TAlignment::Left);

  // The texts are gathered column by column, not row by row, which explains the order expected
  // below.
  std::vector<std::string> linhas;
  for (const report::TPageText* t : pagina.TextsOf("QRDBTextColuna1")) {
    EXPECT_EQ(t->alignment, report::TAlignment::Right);
    // Both positions come from the same column, so the data must stand exactly under its title.
    EXPECT_EQ(t->left, codigo->left);
    linhas.push_back(t->text);
  }
  for (const report::TPageText* t : pagina.TextsOf("QRDBTextColuna2")) linhas.push_back(t->text);
  EXPECT_EQ(linhas, (std::vector<std::string>{"1", "2", "Alcatra", "Picanha"}));

  EXPECT_EQ(pagina.FindText("QRLabel1")->text, "Listagem Produtos");
  EXPECT_EQ(pagina.FindText("QRLabel1")->font.size, 14);
  EXPECT_EQ(pagina.FindText("QRLabel4")->text, " NAVIR - Sistemas Corporativos");
  EXPECT_EQ(pagina.FindText("QRLabel5")->text, "Emissão:");
  EXPECT_EQ(pagina.FindText("QRLabel6")->text, "Página:");
  EXPECT_EQ(pagina.FindText("QRSysData2")->text, "1");
  EXPECT_NE(pagina.FindText("QRSysData1"), nullptr);
}

// Margins leave about 718 pixels for columns on the portrait page and 1047 on the landscape one.
// The second column ends at 500 + 4 + 500 = 1004, too wide for the first but not for the second,
// so the page turns.
TEST_F(ListagemTest, AWideGridTurnsThePageAndLeavesOutWhatStillDoesNotFit) {
  // Read before CriaColunas, which moves these elements when it turns the page.
  const double emissao = listagem->QRLabel5->Left();
  const double pagina_numero = listagem->QRSysData2->Left();
  listagem->CriaColunas(*dados, {{"Código", 500, "CODIGO", report::TAlignment::Right},
                                 {"Nome", 500, "NOME", report::TAlignment::Left},
                                 {"Peso", 100, "PESO", report::TAlignment::Right},
                                 {"Kg", 30, "PESO", report::TAlignment::Right}});
  EXPECT_EQ(listagem->QuickRep->Orientation(), report::TOrientation::Landscape);
  // Turning the page widens it from 793.7 to 1122.5 pixels, about 328.8, and the right-hand
  // elements move by 328 to stay near the edge.
  EXPECT_EQ(listagem->QRLabel5->Left(), emissao + 328);
  EXPECT_EQ(listagem->QRSysData2->Left(), pagina_numero + 328);

  const report::TPageSet paginas = Gera();
  const report::TPage& pagina = paginas.pages.at(0);
  EXPECT_NEAR(pagina.width, 1122.5, 0.1);
  EXPECT_NE(pagina.FindText("QRLabelColuna1"), nullptr);
  EXPECT_NE(pagina.FindText("QRLabelColuna2"), nullptr);
  // The third column would end at 1108, beyond the landscape band.
  EXPECT_EQ(pagina.FindText("QRLabelColuna3"), nullptr);
  EXPECT_EQ(pagina.FindText("QRDBTextColuna3"), nullptr);
  // The dropped column is missing from the report itself, not just hidden on the page.
  EXPECT_EQ(listagem->QuickRep->FindElement("QRDBTextColuna3"), nullptr);
  // The next one takes its place.
  const report::TPageText* kg = pagina.FindText("QRLabelColuna4");
  // Names follow a column's place in the list given, not its place on the page: the dropped third
  // column still uses up its number. This one starts at 1008 and ends at 1038, within the
  // landscape band.
  ASSERT_NE(kg, nullptr);
  EXPECT_NEAR(kg->left, Margem() + 1008, 0.01);
  // The footer stays on the page.
  const report::TPageText* numero = pagina.FindText("QRSysData2");
  EXPECT_LE(numero->left + numero->width, pagina.width - Margem() + 0.01);
}

// With no rows there are no detail texts, yet the title and the footer must still be printed on
// one page.
TEST_F(ListagemTest, AnEmptyListingStillPrintsItsPage) {
  dados->ClearRows();
  listagem->CriaColunas(*dados, {{"Código", 60, "CODIGO", report::TAlignment::Right}});
  const report::TPageSet paginas = Gera();
  ASSERT_EQ(paginas.pages.size(), 1u);
  EXPECT_TRUE(paginas.pages[0].TextsOf("QRDBTextColuna1").empty());
  EXPECT_NE(paginas.pages[0].FindText("QRLabel1"), nullptr);
  EXPECT_NE(paginas.pages[0].FindText("QRLabel4"), nullptr);
}

TEST_F(ListagemTest, TheCompanyLogoIsReadOncePerListing) {
  GravaLogo(BitmapPequeno());
  // The logo is that of the session's current company, so a company must be set before the report
  // is generated.
  Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
  listagem->CriaColunas(*dados, {{"Código", 60, "CODIGO", report::TAlignment::Right}});
  // The first generation reads the logo into QRImage1; the width of 2 shows that it is the small
  // bitmap.
  Gera();
  ASSERT_NE(listagem->QRImage1->Picture(), nullptr);
  EXPECT_EQ(listagem->QRImage1->Picture()->width, 2);

  // Read once: a new logo in the database is not read again.
  GravaLogo("");
  const report::TPageSet paginas = Gera();
  ASSERT_NE(listagem->QRImage1->Picture(), nullptr);
  // Having the picture in memory isn't enough: the second generation must also put an image on the
  // page.
  bool imagem = false;
  for (const report::TPageItem& item : paginas.pages.at(0).items)
    imagem = imagem || std::holds_alternative<report::TPageImage>(item);
  EXPECT_TRUE(imagem);

  // Without a logo, or with a broken one, the listing prints without it.
  for (const std::string& logo : {std::string(), std::string("not a picture")}) {
    // A new listing is needed for each case, because the earlier one keeps the logo it has already
    // read.
    vcl::Owned<TF_Listagem5> outra = vcl::Make<TF_Listagem5>();
    GravaLogo(logo);
    outra->CriaColunas(*dados, {{"Código", 60, "CODIGO", report::TAlignment::Right}});
    EXPECT_EQ(outra->QuickRep->Generate().pages.size(), 1u);
    EXPECT_EQ(outra->QRImage1->Picture(), nullptr);
  }
}

}  // namespace

namespace {

// Needs no database: one in-memory dataset with a field per type feeds both kinds of grid, and the
// same table of cases checks the columns taken from each.
TEST(ColunasListagemTest, NumericColumnsAlignRightAndTheGridPackAlsoRightAlignsTextsAndDates) {
  struct Caso {
    db::TFieldType tipo;
    // The expected right alignment for a TDBGrid and for a grid pack view. They differ for strings
    // and dates: false in the first, true in the second. Booleans and memos stay left in both.
    bool direita_grid, direita_cx;
  };
  const Caso casos[] = {
      {db::ftSmallint, true, true}, {db::ftInteger, true, true},   {db::ftLargeint, true, true},
      {db::ftWord, true, true},     {db::ftFloat, true, true},     {db::ftCurrency, true, true},
      {db::ftBCD, true, true},      {db::ftString, false, true},   {db::ftDateTime, false, true},
      {db::ftDate, false, true},    {db::ftBoolean, false, false}, {db::ftMemo, false, false},
  };
  // Locals are destroyed in reverse order, so the grids go before the data source, and the source
  // before the dataset it points to.
  db::TClientDataSet dados;
  for (const Caso& caso : casos)
    dados.FieldDefs().Add(std::string("C") + db::FieldTypeName(caso.tipo), caso.tipo,
                          caso.tipo == db::ftString ? 10 : 0);
  dados.CreateDataSet();
  db::TDataSource fonte(&dados);
  vcl::Owned<vcl::TDBGrid> grid = vcl::Make<vcl::TDBGrid>();
  grid->SetDataSource(&fonte);
  vcl::Owned<vcl::TcxGridDBBandedTableView> view = vcl::Make<vcl::TcxGridDBBandedTableView>();
  view->SetDataSource(&fonte);
  for (const Caso& caso : casos) {
    const std::string campo = std::string("C") + db::FieldTypeName(caso.tipo);
    vcl::TColumn& coluna = grid->Columns().Add(campo);
    // Different caption prefixes and widths, T and 40 here against X and 50 for the view, would
    // reveal values taken from the wrong grid.
    coluna.Title().SetCaption("T" + campo);
    coluna.SetWidth(40);
    vcl::TcxGridDBColumn* cx = view->CreateColumn();
    cx->SetFieldName(campo);
    cx->SetCaption("X" + campo);
    cx->SetWidth(50);
  }

  const std::vector<TColunaListagem> do_grid = ColunasListagem(*grid);
  const std::vector<TColunaListagem> do_cx = ColunasListagem(*view);
  // The sizes must match before the loop, which uses one index for the cases and both results.
  ASSERT_EQ(do_grid.size(), std::size(casos));
  ASSERT_EQ(do_cx.size(), std::size(casos));
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const std::string campo = std::string("C") + db::FieldTypeName(casos[i].tipo);
    EXPECT_EQ(do_grid[i].Titulo, "T" + campo);
    EXPECT_EQ(do_grid[i].Campo, campo);
    EXPECT_EQ(do_grid[i].Largura, 40);
    EXPECT_EQ(do_grid[i].Alinhamento == report::TAlignment::Right, casos[i].direita_grid) << campo;
    EXPECT_EQ(do_cx[i].Titulo, "X" + campo);
    EXPECT_EQ(do_cx[i].Largura, 50);
    EXPECT_EQ(do_cx[i].Alinhamento == report::TAlignment::Right, casos[i].direita_cx) << campo;
  }
}

}  // namespace

namespace {

// Here the listing is built from real grids over an open query, so the path from grid to data
// source to dataset is covered as well.
class ListagemGradeTest : public framework::testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
    Exec("CREATE TABLE NAVIR.PRODUTO_TESTE (CODIGO NUMBER(6), NOME VARCHAR2(40))");
    Exec("INSERT INTO NAVIR.PRODUTO_TESTE VALUES (1, 'Alcatra')");
    Exec("INSERT INTO NAVIR.PRODUTO_TESTE VALUES (2, 'Picanha')");
    // The ORDER BY fixes the row order on which the expected texts depend.
    lista = framework::detail::NovaConsulta(
        {"SELECT CODIGO, NOME FROM NAVIR.PRODUTO_TESTE ORDER BY CODIGO"});
    lista->Open();
    fonte = std::make_unique<db::TDataSource>(lista.get());
    listagem = vcl::Make<TF_Listagem5>();
  }
  void TearDown() override {
    // Taken down from the user to the used: the listing, the data source, then the query, all
    // while the connection still exists.
    listagem.reset();
    fonte.reset();
    lista.reset();
    BridgeTest::TearDown();
  }
  // The texts of one element on the first page.
  std::vector<std::string> Textos(const report::TPageSet& paginas, const std::string& elemento) {
    std::vector<std::string> textos;
    // With no page generated, at(0) throws and the test fails instead of reading past the end.
    for (const report::TPageText* t : paginas.pages.at(0).TextsOf(elemento))
      textos.push_back(t->text);
    return textos;
  }

  std::unique_ptr<db::TQuery> lista;
  std::unique_ptr<db::TDataSource> fonte;
  vcl::Owned<TF_Listagem5> listagem;
};

TEST_F(ListagemGradeTest, TheListingReadsTheGridsDatasetAndShowsInThePreview) {
  vcl::Owned<vcl::TDBGrid> grid = vcl::Make<vcl::TDBGrid>();
  grid->SetDataSource(fonte.get());
  grid->Columns().Add("CODIGO").Title().SetCaption("Código");
  // No caption is set for this column, so its title falls back to the field name; the check on
  // QRLabelColuna2 expects "NOME".
  grid->Columns().Add("NOME").SetWidth(120);
  listagem->CriaRelatorio(*grid);
  listagem->QRLabel1->SetCaption("Listagem Produtos");

  int paginas = 0;
  std::string nomes;
  // The answer has to be scripted before Preview is called. The preview is modal: the callback
  // runs while it is open, and Esc then closes it so that Preview can return.
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm& previa) {
        auto& p = static_cast<TF_Preview&>(previa);
        EXPECT_EQ(p.Caption(), "Visualização");
        EXPECT_EQ(p.WindowState(), vcl::TWindowState::wsMaximized);
        EXPECT_EQ(p.ppViewer1->ZoomSetting(), report::TZoomSetting::WholePage);
        // Copied out for the checks after Preview, when the form has closed.
        paginas = p.ppViewer1->PageCount();
        for (const report::TPageText* t : p.ppViewer1->CurrentPage().TextsOf("QRDBTextColuna2"))
          nomes += t->text + ";";
      })
      .Key("Esc");
  listagem->Preview();
  EXPECT_EQ(paginas, 1);
  EXPECT_EQ(nomes, "Alcatra;Picanha;");

  // Generating again after the preview must give the rows once more, so the listing has to go back
  // to the start of the dataset that the preview had read to its end.
  const report::TPageSet gerado = listagem->QuickRep->Generate();
  EXPECT_EQ(Textos(gerado, "QRLabelColuna1"), std::vector<std::string>{"Código"});
  EXPECT_EQ(Textos(gerado, "QRLabelColuna2"), std::vector<std::string>{"NOME"});
  EXPECT_EQ(Textos(gerado, "QRDBTextColuna1"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(gerado.pages[0].FindText("QRDBTextColuna1")->alignment, report::TAlignment::Right);
  EXPECT_EQ(gerado.pages[0].FindText("QRDBTextColuna2")->width, 120);
}

TEST_F(ListagemGradeTest, GridPackViewsRightAlignTextsAndAGridWithoutDataGivesNoColumns) {
  vcl::Owned<vcl::TcxGridDBBandedTableView> view = vcl::Make<vcl::TcxGridDBBandedTableView>();
  view->SetDataSource(fonte.get());
  // The view's single column becomes number 1 in the listing, although NOME is the second field of
  // the query.
  vcl::TcxGridDBColumn* nome = view->CreateColumn();
  nome->SetFieldName("NOME");
  nome->SetWidth(100);
  listagem->CriaRelatorio(*view);
  const report::TPageSet gerado = listagem->QuickRep->Generate();
  EXPECT_EQ(Textos(gerado, "QRDBTextColuna1"), (std::vector<std::string>{"Alcatra", "Picanha"}));
  EXPECT_EQ(gerado.pages[0].FindText("QRDBTextColuna1")->alignment, report::TAlignment::Right);

  vcl::Owned<TF_Listagem5> vazia = vcl::Make<TF_Listagem5>();
  // This view has a column but no data source. The result must be empty bands rather than an error
  // or a title without data.
  vcl::Owned<vcl::TcxGridDBTableView> sem_dados = vcl::Make<vcl::TcxGridDBTableView>();
  sem_dados->CreateColumn()->SetFieldName("NOME");
  vazia->CriaRelatorio(*sem_dados);
  EXPECT_TRUE(vazia->DetailBand1->Elements().empty());
  EXPECT_TRUE(vazia->ColumnHeaderBand1->Elements().empty());
}

}  // namespace

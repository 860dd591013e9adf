// The technical-sheet form on the demo database (products 2601 and 2602,
// keys 4201-4249), in the library's session with the UI driver: the code
// field and the three warnings, one preview per marked layout in panel
// order, the page groups of key 1, the sections of each sheet layout, the
// memo and photo placement rules, the nutrition lines, the revisions, the
// photo types, the fiscal layout, the PDF file and a sheet tree with a cycle.
//
// What the expected page models were checked against, by hand: the sheet's
// sheet table (which element prints in which layout: product region and
// nutrition in C, F and P; languages only in E; materials in F and P;
// revisions only in P; the photos of a packaging under its materials only
// when it has some), its band rules (a memo of n lines is n x 0.1667 in
// high, its frame 0.0937 more, the photos 0.15 below the frame, or at the
// frame's top when the text is empty), the nutrition rule (five rows: lines
// 1-3 left, 4-5 right) and the demo rows of 90_demo.sql (2601's texts,
// materials 4202 primary, 4203 and 4204 secondary; revisions 1 with two
// descriptions and 2; one pending fiscal change).
#include "U_RFichaTecnica.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "U_Preview.h"
#include "U_RFichaTecnica.Consultas.h"
#include "engine/engine.h"
#include "fixture.h"
#include "previa_fixture.h"
#include "report/page_check.h"
#include "report/tests/sample_pictures.h"
#include "sessao_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ft = ficha_tecnica;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;
using vcl::DialogKind;

class FichaTecnicaTest : public ostrivel::testing::SessaoTest {
 protected:
  void SetUp() override {
    SessaoTest::SetUp();
    form = vcl::Make<TF_RFichaTecnica>();
  }
  void TearDown() override {
    form.reset();
    SessaoTest::TearDown();
  }
  void Usuario(const std::function<void()>& acao) { vcl::Application().Dispatch(form.get(), acao); }
  void Produto(double codigo) {
    form->edtProduto->SetValue(codigo);
    Usuario([&] { form->edtProdutoExit(form->edtProduto); });
  }
  void Layouts(const std::string& letras) {
    const std::pair<char, vcl::TCheckBox*> caixas[] = {{'C', form->ckbLayoutComercial},
                                                       {'E', form->ckbLayoutExportacao},
                                                       {'F', form->ckbLayoutFabrica},
                                                       {'P', form->ckbLayoutPD},
                                                       {'I', form->ckbLayoutFiscal}};
    for (const auto& [letra, caixa] : caixas) {
      caixa->SetChecked(letras.find(letra) != std::string::npos);
    }
  }
  // One preview per marked layout: the letter it ran with and its pages.
  struct Previa {
    std::string letra;
    std::vector<report::TPage> paginas;
  };
  std::vector<Previa> Visualiza(int previas = 1) {
    std::vector<Previa> out;
    for (int i = 0; i < previas; ++i) {
      driver_.ExpectForm("TF_Preview")
          .Run([&](vcl::TCustomForm& f) {
            out.push_back(Previa{form->tipoRelatorio,
                                 ostrivel::testing::PaginasDaPrevia(static_cast<TF_Preview&>(f))});
          })
          .Close(vcl::mrOk);
    }
    Usuario([&] { form->B_Visualiza->Click(); });
    EXPECT_EQ(driver_.Verify(), "");
    EXPECT_FALSE(F_Preview) << "each preview is freed after use";
    return out;
  }
  // The pages of one layout of the chosen product.
  std::vector<report::TPage> Paginas(const std::string& letra) {
    Layouts(letra);
    std::vector<Previa> previas = Visualiza();
    return previas.empty() ? std::vector<report::TPage>{} : previas[0].paginas;
  }
  static Lines Textos(const std::vector<report::TPage>& paginas, const std::string& elemento) {
    Lines out;
    for (const report::TPage& p : paginas) {
      for (const report::TPageText* t : p.TextsOf(elemento)) out.push_back(t->text);
    }
    return out;
  }
  static const report::TPageText* Primeiro(const std::vector<report::TPage>& paginas,
                                           const std::string& elemento) {
    for (const report::TPage& p : paginas) {
      if (const report::TPageText* t = p.FindText(elemento)) return t;
    }
    return nullptr;
  }
  static int Imagens(const std::vector<report::TPage>& paginas) {
    int n = 0;
    for (const report::TPage& p : paginas) {
      for (const report::TPageItem& item : p.items)
        n += std::holds_alternative<report::TPageImage>(item);
    }
    return n;
  }

  vcl::Owned<TF_RFichaTecnica> form;
};

TEST_F(FichaTecnicaTest, TheCodeFieldAndTheThreeWarnings) {
  EXPECT_EQ(form->Caption(), "Ficha Técnica");
  EXPECT_EQ(form->Height(), 266);
  EXPECT_TRUE(form->ckbLayoutComercial->Checked());
  EXPECT_EQ(form->ckbLayoutPD->Caption(), "Layout P&&D");
  for (vcl::TCheckBox* c : {form->ckbLayoutExportacao, form->ckbLayoutFabrica, form->ckbLayoutPD,
                            form->ckbLayoutFiscal}) {
    EXPECT_FALSE(c->Checked()) << c->Name();
  }
  form->habilitaPesquisaProduto(false);
  EXPECT_EQ(form->Height(), 266 - form->pnlProduto->Height());
  EXPECT_FALSE(form->pnlProduto->Visible());
  form->habilitaPesquisaProduto(true);

  // An unknown code: the warning, key 0, no description, the exit aborts.
  Produto(2601);
  EXPECT_EQ(rtl::VarToStr(form->vSequencialProduto), "2601");
  EXPECT_EQ(form->txtProduto->Caption(), "Contrafilé bovino congelado");
  driver_.ExpectDialog(DialogKind::Warning, ft::kProdutoNaoLocalizado).Answer(vcl::mrOk);
  Produto(987654);
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(rtl::VarToStr(form->vSequencialProduto), "0");
  EXPECT_EQ(form->txtProduto->Caption(), "");
  // Code 0 clears without a word.
  Produto(2602);
  Produto(0);
  EXPECT_EQ(rtl::VarToStr(form->vSequencialProduto), "0");
  EXPECT_EQ(form->txtProduto->Caption(), "");

  // No product, then no layout: each warning, nothing previewed.
  driver_.ExpectDialog(DialogKind::Warning, ft::kInformeProduto).Answer(vcl::mrOk);
  Usuario([&] { form->B_Visualiza->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  Produto(2601);
  Layouts("");
  driver_.ExpectDialog(DialogKind::Warning, ft::kSelecioneRelatorio).Answer(vcl::mrOk);
  Usuario([&] { form->B_Imprime->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(FichaTecnicaTest, TheSearchFillsTheCodeAndRunsTheExit) {
  form->Show();
  form->edtProduto->SetFocus();
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F_PesquisaGlobal5->Query->SQL()[1], ft::kPesquisaProduto);
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Descrição");
      })
      .Type("Word_Search", "Costela")
      .Key("Enter");
  Usuario([&] {
    vcl::Word key = vcl::VK_F3;
    form->edtProduto->KeyDown(key, vcl::TShiftState::None);
  });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(form->edtProduto->Value(), 2602);
  EXPECT_EQ(form->txtProduto->Caption(), "Costela bovina resfriada");
  EXPECT_EQ(rtl::VarToStr(form->vSequencialProduto), "2602");
}

TEST_F(FichaTecnicaTest, EveryMarkedLayoutPreviewsInPanelOrder) {
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2602)");
  Produto(2601);
  Layouts("CEFPI");
  std::vector<Previa> previas = Visualiza(5);
  ASSERT_EQ(previas.size(), 5u);
  Lines letras;
  for (const Previa& p : previas) letras.push_back(p.letra);
  EXPECT_THAT(letras, ElementsAre("C", "E", "F", "P", "I"));
  // The sheets hold both products; the fiscal report ignores key 1.
  for (int i = 0; i < 4; ++i) {
    EXPECT_THAT(Textos(previas[i].paginas, "ppDBTextCodigoProduto"), ElementsAre("2601", "2602"))
        << letras[i];
  }
  EXPECT_THAT(Textos(previas[4].paginas, "ppDBTextProduto"),
              ElementsAre("2601 - Contrafilé bovino congelado"));
}

TEST_F(FichaTecnicaTest, KeyOneGivesOnePageGroupPerProductInCodeOrder) {
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2602)");
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2601)");
  Produto(2601);
  std::vector<report::TPage> paginas = Paginas("C");
  ASSERT_FALSE(paginas.empty());
  // Each product starts a page and restarts the numbering; 2601 once.
  Lines grupos;
  for (const report::TPage& p : paginas) {
    if (p.page_number == 1) grupos.push_back(p.FindText("ppDBTextCodigoProduto")->text);
  }
  EXPECT_THAT(grupos, ElementsAre("2601", "2602"));
  EXPECT_THAT(Textos(paginas, "ppLabelTitulo"),
              ::testing::Each(std::string("FICHA TÉCNICA DE CORTES \"IN NATURA\"")));
  const report::TPage& primeira = paginas.front();
  EXPECT_EQ(primeira.FindText("ppDBTextNumeroRevisaoProduto")->text, "002");
  EXPECT_EQ(primeira.FindText("ppDBTextDataRevisao")->text, "18/06/2024");
  EXPECT_EQ(primeira.FindText("ppSystemVariablePaginas")->text,
            report::PageSetText(1, primeira.page_count));
  EXPECT_EQ(primeira.FindText("ppNomeUsuario")->text, "Usuário: " + UsuarioBanco());
  EXPECT_EQ(Textos(paginas, "ppDBTextElaboracao").front(), "Paula Costa Pesquisa");
  EXPECT_EQ(Textos(paginas, "ppDBTextAprovado").front(), "Quirino Alves Qualidade");
}

TEST_F(FichaTecnicaTest, TheSectionsOfEachSheetLayout) {
  Produto(2601);
  struct Case {
    const char* letra;
    bool regiao, idiomas, nutricao, materiais, revisoes;
  };
  const Case cases[] = {
      {"C", true, false, true, false, false},
      {"E", false, true, false, false, false},
      {"F", true, false, true, true, false},
      {"P", true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letra);
    std::vector<report::TPage> paginas = Paginas(c.letra);
    EXPECT_EQ(!Textos(paginas, "ppDBTextDescricao").empty(), c.regiao);
    const Lines idiomas = {"Descrição Inglês", "Descrição Espanhol"};
    EXPECT_EQ(Textos(paginas, "ppDBTextNomeColuna"), c.idiomas ? idiomas : Lines{});
    EXPECT_EQ(!Textos(paginas, "ppDBTextDescricao1").empty(), c.nutricao);
    EXPECT_EQ(Textos(paginas, "ppDBTextCodigoMaterialPrimaria"),
              c.materiais ? Lines{"4202"} : Lines{});
    const Lines secundarios = {"Caixa de papelão 20 kg", "Fita adesiva"};
    EXPECT_EQ(Textos(paginas, "ppDBTextNomeMaterialSecundaria"),
              c.materiais ? secundarios : Lines{});
    EXPECT_EQ(!Textos(paginas, "ppDBTextNumeroRevisao").empty(), c.revisoes);
    // Every layout has the detail, standards, characteristics and photos.
    EXPECT_THAT(Textos(paginas, "ppDBTextGtin14"), ElementsAre("17891234567892"));
    EXPECT_THAT(Textos(paginas, "ppDBTextQualidadeDescricao"),
                ElementsAre("pH entre 5,4 e 5,8", "Temperatura interna até -12 °C"));
    EXPECT_EQ(Imagens(paginas), 3);
  }
  // The languages open their band when the product region is hidden.
  std::vector<report::TPage> e = Paginas("E");
  ASSERT_NE(Primeiro(e, "ppDBTextNomeColuna"), nullptr);
  EXPECT_NEAR(Primeiro(e, "ppDBTextNomeColuna")->top,
              Primeiro(e, "ppLabelCodigoProduto")->top - 2 * 0.17 - 0.05, 1e-6);
}

TEST_F(FichaTecnicaTest, MemosSizeTheirFramesAndPlaceWhatFollows) {
  // 2601 has one line of characteristics: the photos' title is 0.15 below
  // the frame of 0.1667 + 0.0937; 2602 has none: right under the title.
  struct Case {
    double codigo;
    const char* letra;
    double distancia;  // from the section's title to its photos' title
  };
  const double titulo_moldura = 0.28 - 0.08, fotos_titulo = 0.03;
  const Case cases[] = {
      {2601, "C", titulo_moldura + 0.1667 + 0.0937 + 0.15 + fotos_titulo},
      {2602, "C", titulo_moldura + fotos_titulo},
      {2602, "E", titulo_moldura + fotos_titulo},
  };
  // Without photo rows (their titles still print) every section fits on
  // the first page.
  Exec("DELETE FROM NAVIR_PCP.IMAGENS_FICHA_TECNICA WHERE SEQUENCIAL_PRODUTO IN (2601, 2602)");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codigo) + c.letra);
    Produto(c.codigo);
    std::vector<report::TPage> paginas = Paginas(c.letra);
    for (auto [titulo, fotos] : {std::pair{"ppLabelCaracteristicas", "ppLabelFotosProduto"},
                                 {"ppLabelEmbalagemPrimaria", "ppLabelFotosPrimaria"},
                                 {"ppLabelEmbalagemSecundaria", "ppLabelFotosSecundaria"}}) {
      ASSERT_NE(Primeiro(paginas, fotos), nullptr) << fotos;
      EXPECT_NEAR(Primeiro(paginas, fotos)->top - Primeiro(paginas, titulo)->top, c.distancia, 1e-6)
          << fotos;
    }
  }
  // In F a packaging with materials keeps its photos below them; 2602 has
  // none, so its photos are freed.
  report::TReport& r = form->ppRelatorio->Report();
  Produto(2601);
  Paginas("F");
  EXPECT_EQ(r.FindElement("ppSubReportImagemEmabagemPrimaria")->ShiftRelativeTo(),
            r.FindElement("ppSubReportMaterialEmbalagemPrimaria"));
  Produto(2602);
  Paginas("F");
  EXPECT_EQ(r.FindElement("ppSubReportImagemEmabagemPrimaria")->ShiftRelativeTo(), nullptr);
  EXPECT_EQ(r.FindElement("ppSubReportImagemEmabagemSecundaria")->ShiftRelativeTo(), nullptr);
}

// Product 2601 with long, several-line texts in every memo the sheets size
// (characteristics, both packagings' descriptions, the fiscal change) and a
// long ministry description, in the five layouts: no text printed over
// another or out of its band. Checked by hand on the PDFs (pdftoppm,
// OST_REPORT_PDF_DIR set): each memo's frame holds its lines, the photos'
// titles and the next sections follow the frames, the sections go on to
// the second page, the fiscal change's rule follows its text, and the
// footer stays clear.
TEST_F(FichaTecnicaTest, StretchedSheetsPrintNoTextOverText) {
  const std::string longo =
      "RPAD('Texto longo da ficha técnica, ', 700, 'com muitas palavras que quebram linhas, ') || "
      "CHR(13) || CHR(10) || 'segunda linha' || CHR(10) || 'terceira linha'";
  Exec("UPDATE NAVIR_VEN.PRODUTO SET CARACTERISTICA_PRODUTO = " + longo +
       ", DESCRITIVO_EMBALAGEM_PRIMARIA = " + longo + ", DESCRITIVO_EMB_SECUNDARIA = " + longo +
       ", DESCRICAO_MINISTERIO = RPAD('Contrafilé de bovino sem osso congelado, ', 200, 'x') "
       "WHERE SEQUENCIAL_PRODUTO = 2601");
  Exec("UPDATE NAVIR_VEN.LOG_PRODUTO_FISCAL SET DESCRITIVO = " + longo +
       " WHERE ID_LOG_PRODUTO_FISCAL = 4201");
  Produto(2601);
  Layouts("CEFPI");
  std::vector<Previa> previas = Visualiza(5);
  ASSERT_EQ(previas.size(), 5u);
  for (const Previa& p : previas) {
    SCOPED_TRACE(p.letra);
    report::TPageSet paginas;
    paginas.units = form->ppRelatorio->Report().Units();
    paginas.pages = p.paginas;
    report::KeepPdfForReview(paginas, "ficha_" + p.letra);
    EXPECT_EQ(report::OverlapFaults(paginas), Lines{});
  }
  EXPECT_GE(Textos(previas[0].paginas, "ppDBMemoCaracteristicas").size(), 6u);
}

TEST_F(FichaTecnicaTest, MemoHeights) {
  struct Case {
    std::string texto;
    double altura;
  };
  const Case cases[] = {
      {"", 0},
      {std::string(150, 'a'), 0.1667},
      {std::string(151, 'a'), 0.3334},
      {std::string(10, 'a') + "\n" + std::string(10, 'a'), 0.3334},
      {std::string(10, 'a') + "\r\n" + std::string(10, 'a'), 0.3334},
      {[] {
         std::string s;
         for (int i = 0; i < 150; ++i) s += "ç";
         return s;
       }(),
       0.1667},  // characters, not bytes
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TF_RFichaTecnica::retornaTamanhoMemo(c.texto, 150, 0.1667), c.altura, 1e-9)
        << c.texto.size();
  }
  EXPECT_THROW(TF_RFichaTecnica::retornaTamanhoMemo("x", 0, 0.1667), rtl::Exception);
}

TEST_F(FichaTecnicaTest, NutritionLinesFillTheLeftHalfFirst) {
  Produto(2601);
  std::vector<report::TPage> paginas = Paginas("C");
  EXPECT_THAT(Textos(paginas, "ppDBTextDescricao1"),
              ElementsAre("Valor energético", "Proteínas", "Gorduras totais"));
  EXPECT_THAT(Textos(paginas, "ppDBTextDescricao2"), ElementsAre("Carboidratos", "Sódio", ""));
  Exec("DELETE FROM NAVIR_VEN.TABELA_NUTRICIONAL WHERE ID_TABELA_NUTRICIONAL > 4201");
  paginas = Paginas("C");
  EXPECT_THAT(Textos(paginas, "ppDBTextDescricao1"), ElementsAre("Valor energético"));
  EXPECT_THAT(Textos(paginas, "ppDBTextPercentual2"), ElementsAre(""));
}

TEST_F(FichaTecnicaTest, RevisionsStartWithTheInclusionAndSizeTheirRules) {
  Produto(2601);
  std::vector<report::TPage> paginas = Paginas("P");
  EXPECT_THAT(Textos(paginas, "ppDBTextNumeroRevisao"), ElementsAre("000", "001", "002"));
  EXPECT_THAT(Textos(paginas, "ppDBMemoRevisao"),
              ElementsAre("INCLUSÃO", "Faixa de peso da peça;Nova embalagem primária",
                          "Validade de 720 dias"));
  // One-line memos: the row's rules are 0.1667 + 0.06 high.
  for (const report::TPage& p : paginas) {
    for (const report::TPageItem& item : p.items) {
      const auto* linha = std::get_if<report::TPageLine>(&item);
      if (linha && linha->source == "ppLineRevisaoMeio") {
        EXPECT_NEAR(linha->y2 - linha->y1, 0.1667 + 0.06, 1e-6);
      }
    }
  }
}

TEST_F(FichaTecnicaTest, PhotosAreReadByTheirExtension) {
  // 2602's product photos: one of each name; the TIFF bytes under ".TIF"
  // are no metafile, so that box stays empty and one warning names it.
  Exec("DELETE FROM NAVIR_PCP.IMAGENS_FICHA_TECNICA WHERE SEQUENCIAL_PRODUTO = 2602");
  const std::string jpeg = Value(
      "SELECT RAWTOHEX(ARQUIVO) FROM NAVIR_PCP.IMAGENS_FICHA_TECNICA WHERE "
      "ID_IMAGENS_FICHA_TECNICA = 4201");
  const std::string png = Value(
      "SELECT RAWTOHEX(ARQUIVO) FROM NAVIR_PCP.IMAGENS_FICHA_TECNICA WHERE "
      "ID_IMAGENS_FICHA_TECNICA = 4203");
  auto hex = [](const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) out += d[c >> 4], out += d[c & 15];
    return out;
  };
  using report::testing::Icon;
  using report::testing::IconDib;
  const std::pair<const char*, std::string> fotos[] = {
      {"a.jpg", jpeg},
      {"b.JPG", jpeg},
      {"c.Jpeg", jpeg},
      {"d.png", png},
      {"e.ico", hex(Icon({{4, 24, IconDib(4, 0xFF0000)}}))},
      {"f.wmf", hex(report::testing::Wmf())},
      {"g.EMF", hex(report::testing::Emf())},
      {"h.TIF", hex(report::testing::Tiff())},
  };
  int id = 4240;
  for (const auto& [nome, bytes] : fotos) {
    Exec(
        "INSERT INTO NAVIR_PCP.IMAGENS_FICHA_TECNICA (ID_IMAGENS_FICHA_TECNICA, "
        "SEQUENCIAL_PRODUTO, TIPO_IMAGEM, ARQUIVO, DESCRICAO, NOME_ARQUIVO) VALUES (" +
        std::to_string(id++) + ", 2602, 'PR', HEXTORAW('" + bytes + "'), '" + nome + "', '" + nome +
        "')");
  }
  Produto(2602);
  Layouts("C");
  std::vector<report::TPage> paginas;
  // At the end of the report, which the preview generates as it opens.
  driver_.ExpectDialog(DialogKind::Warning, ft::ImagensIlegiveis({"h.TIF"})).Answer(vcl::mrOk);
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm& f) {
        paginas = ostrivel::testing::PaginasDaPrevia(static_cast<TF_Preview&>(f));
      })
      .Close(vcl::mrOk);
  Usuario([&] { form->B_Visualiza->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_TRUE(errors_.empty());
  EXPECT_THAT(Textos(paginas, "ppDBTextImagemProduto"),
              ElementsAre("a.jpg", "b.JPG", "c.Jpeg", "d.png", "e.ico", "f.wmf", "g.EMF", "h.TIF"));
  Lines desenhadas;
  for (const report::TPage& p : paginas) {
    for (const report::TPageItem& item : p.items) {
      if (const auto* i = std::get_if<report::TPageImage>(&item)) {
        desenhadas.push_back(std::to_string(i->bitmap->width) + "x" +
                             std::to_string(i->bitmap->height));
      }
    }
  }
  // The demo's JPEG and PNG are 8 x 8, the icon 4 x 4, the metafiles
  // 100 x 50 pixels (the EMF's frame ends at its last pixel: 99 x 49).
  EXPECT_THAT(desenhadas, ElementsAre("8x8", "8x8", "8x8", "8x8", "4x4", "100x50", "99x49"));
}

TEST_F(FichaTecnicaTest, EachReportReadsTheLogoOncePerFormAndAFailureIsNotRetried) {
  auto logo = [&](const std::string& bytes) { database::testing::SetCompanyLogo(path_, 1, bytes); };
  // The logo's width in pixels on the first page (0: none).
  auto largura = [](const std::vector<report::TPage>& paginas) {
    for (const report::TPageItem& item : paginas.at(0).items) {
      if (const auto* i = std::get_if<report::TPageImage>(&item); i && i->source == "ppImage1")
        return i->bitmap->width;
    }
    return 0;
  };
  using report::testing::BitmapFile;
  logo(BitmapFile(2, 0xFF0000));
  Produto(2601);
  EXPECT_EQ(largura(Paginas("C")), 2);
  logo(BitmapFile(3, 0x0000FF));
  EXPECT_EQ(largura(Paginas("E")), 2) << "the sheet's logo of the first preview";
  EXPECT_EQ(largura(Paginas("I")), 3) << "the fiscal report reads its own";
  // A logo that cannot be read leaves the picture empty, also later.
  logo("not a picture");
  form = vcl::Make<TF_RFichaTecnica>();
  Produto(2601);
  EXPECT_EQ(largura(Paginas("C")), 0);
  logo(BitmapFile(3, 0x0000FF));
  EXPECT_EQ(largura(Paginas("C")), 0);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(FichaTecnicaTest, ThePrinterButtonPrintsThroughThePrintDialog) {
  // The test's folder: on a server the database's name is a conninfo, no path.
  const fs::path pdf = fs::path(database::testing::TestDirectory()) / "ficha.pdf";
  fs::remove(pdf);
  Produto(2601);
  Layouts("CI");
  driver_.ExpectDialog(DialogKind::Print, "").AnswerFile(pdf.string());
  driver_.ExpectDialog(DialogKind::Print, "").Answer(vcl::mrCancel);
  Usuario([&] { form->B_Imprime->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_TRUE(fs::exists(pdf)) << "the sheet went to the file chosen";
  EXPECT_TRUE(errors_.empty());
}

TEST_F(FichaTecnicaTest, TheFiscalLayout) {
  Produto(2601);
  std::vector<report::TPage> paginas = Paginas("I");
  ASSERT_EQ(paginas.size(), 1u);
  const report::TPage& p = paginas[0];
  EXPECT_EQ(p.FindText("ppLabelTitulo")->text, "Produtos - Fiscal");
  EXPECT_EQ(p.FindText("ppDBTextClassificacaoFiscal")->text,
            "4201 - Carnes desossadas de bovino, congeladas");
  EXPECT_EQ(p.FindText("ppDBTextGrupoIcms")->text, "4201 - Carnes exportação");
  EXPECT_EQ(p.FindText("ppDBTextTipoEfd")->text, "04 - Produto Acabado");
  EXPECT_EQ(p.FindText("ppDBTextCreditoPresumido")->text, "1.234,50");
  EXPECT_EQ(p.FindText("ppDBTextAliquotaIcms")->text, "12,00 %");
  EXPECT_EQ(p.FindText("ppNomeUsuario")->text, "Usuário: " + UsuarioBanco());
  // Check marks: a mark is two strokes inside the box.
  auto marcado = [&](const std::string& caixa) {
    int tracos = 0;
    for (const report::TPageItem& item : p.items) {
      if (const auto* l = std::get_if<report::TPageLine>(&item)) tracos += l->source == caixa;
    }
    return tracos == 2;
  };
  const std::pair<const char*, bool> marcas[] = {
      {"ppDBCheckBoxDestacaIpi", false}, {"ppDBCheckBoxSubstituicaoPis", true},
      {"ppDBCheckBoxCarne", true},       {"ppDBCheckBoxSebo", false},
      {"ppDBCheckBoxFarinha", false},    {"ppDBCheckBoxPagamentoVista", true},
      {"ppDBCheckBoxPrincipal", true}};
  for (const auto& [caixa, esperado] : marcas) EXPECT_EQ(marcado(caixa), esperado) << caixa;
  // Only the pending change.
  EXPECT_THAT(Textos(paginas, "ppDBMemoDescritivo"), ElementsAre("NBM alterada."));
  EXPECT_THAT(Textos(paginas, "ppDBTextDataAlteracao"), ElementsAre("10/06/2024"));
}

TEST_F(FichaTecnicaTest, GerarPdfWritesTheSheetToTheTemporaryFolder) {
  const fs::path pasta = fs::path(database::testing::TestDirectory()) / "tmp_ficha";
  fs::create_directories(pasta);
  const char* anterior = std::getenv("TMPDIR");
  const std::string salvo = anterior ? anterior : "";
  setenv("TMPDIR", pasta.c_str(), 1);
  std::string arquivo;
  Usuario([&] { arquivo = form->gerarPDF(rtl::Variant(2601), TF_RFichaTecnica::ltExportacao); });
  if (anterior) {
    setenv("TMPDIR", salvo.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(arquivo,
            (pasta / ("ostrivel-" + std::to_string(::getuid())) / "Produto2601.pdf").string());
  ASSERT_TRUE(fs::exists(arquivo));
  EXPECT_EQ(form->tipoRelatorio, "E");
  const std::string texto = (pasta / "texto.txt").string();
  ASSERT_EQ(std::system(("pdftotext '" + arquivo + "' '" + texto + "'").c_str()), 0);
  std::ifstream in(texto);
  const std::string conteudo((std::istreambuf_iterator<char>(in)), {});
  // The export layout: the product's description in each language.
  EXPECT_THAT(conteudo, HasSubstr("Frozen boneless beef striploin"));
  EXPECT_THAT(conteudo, HasSubstr("Bife de chorizo bovino congelado"));
}

TEST_F(FichaTecnicaTest, ASheetTreeWithACycleEndsInTheErrorHandler) {
  Exec(
      "INSERT INTO NAVIR_PCP.FICHA_TECNICA_ITEM (ID_FICHA_TECNICA_ITEM, ID_FICHA_TECNICA, "
      "CODIGO_MATERIAL, ID_FICHA_TECNICA_COMPONENTE, ESPECIE, TIPO_EMBALAGEM) VALUES (4206, 4201, "
      "NULL, 2601, 'C', NULL)");
  Produto(2601);
  Layouts("F");
  // The preview generates the report as it opens: the error comes first.
  Usuario([&] { form->B_Visualiza->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_THAT(errors_[0], HasSubstr("ORA-32044"));
  EXPECT_FALSE(F_Preview) << "the preview is released also on error";
}

}  // namespace

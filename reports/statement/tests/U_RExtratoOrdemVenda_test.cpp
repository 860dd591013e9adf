// The sales-order statement on the host's reference database with its demo
// data: the order field's validation and search, the page model of the
// demo orders, the placement of the sections, the logo and the user line of
// two previews, printing to a PDF file, and the error of a 0-quantity item.
//
// The expected values of the page model were worked out by hand from the
// demo rows of 90_demo.sql and the statement's layout tables: order 1001 buys 55.000,00
// (two delivered entry notes), sells 111.250,00 in three issued notes (the
// cancelled 12003 left out) weighing 21.500,50 KG, pays 7.700,00 of road
// freight, takes back 551,38 (100,25 KG at 5,50, rounded) + 25,00 (2 boxes
// at 12,50); its expenses are 1.000 USD at 5,00 + 800 BRL + 600 of entry
// note 3003 shared by its invoices 501 and 502 (5.600,00 on "Fretes
// Internacionais", 800,00 on "Despesas Bancárias"), its credit 200 USD at
// 5,20 = 1.040,00.
#include "U_RExtratoOrdemVenda.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_PesquisaGlobal5.h"
#include "detail/main_unit.h"
#include "fixture.h"
#include "host/session.h"
#include "report/image.h"
#include "report/page_check.h"
#include "rtl/text.h"
#include "vcl_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ev = extrato_ordem_venda;
using vcl::DialogKind;
using Lines = std::vector<std::string>;

// A 2 x 2 bitmap file of one colour.
std::string Bmp(unsigned char blue, unsigned char green, unsigned char red) {
  std::string s = "BM";
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(54 + 16, 4), put(0, 4), put(54, 4), put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int row = 0; row < 2; ++row)
    s += std::string{char(blue), char(green), char(red), char(blue), char(green), char(red), 0, 0};
  return s;
}

class ExtratoTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite() { database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    VclTest::SetUp();
    path_ = database::testing::FreshDatabase();
    session_ = std::make_unique<host::HostSession>(
        host::HostSettings::From(rtl::Configuration::Current()));
    framework::main_unit::LoadBlock({});
    session_->WriteSessionRows();
    framework::main_unit::DBSync(nullptr, &session_->Handle(), nullptr);
    form = vcl::Create<TF_RExtratoOrdemVenda>(vcl::Application(), "F_RExtratoOrdemVenda");
    form->Show();
  }
  void TearDown() override {
    form->Free();
    framework::main_unit::LibExit({});
    session_.reset();
    VclTest::TearDown();
  }
  // Runs a user's action in the application's dispatch, as the view does.
  void Usuario(const std::function<void()>& acao) { vcl::Application().Dispatch(form, acao); }
  void Ordem(double numero) { form->edtOrdemVenda->SetValue(numero); }
  // Previews the statement and returns its pages.
  report::TPageSet Visualiza() {
    report::TPageSet pages;
    driver_.ExpectForm("TF_Preview")
        .Run([&](vcl::TCustomForm& f) {
          auto& previa = static_cast<TF_Preview&>(f);
          for (int p = 1; p <= previa.ppViewer1->PageCount(); ++p) {
            previa.ppViewer1->GotoPage(p);
            pages.pages.push_back(previa.ppViewer1->CurrentPage());
          }
          EXPECT_EQ(F_Preview.Get(), &previa);
        })
        .Close(vcl::mrOk);
    Usuario([&] { form->B_Visualiza->Click(); });
    EXPECT_EQ(driver_.Verify(), "");
    EXPECT_FALSE(F_Preview) << "the preview is freed after use";
    return pages;
  }
  // The texts of an element in drawing order.
  static Lines Textos(const report::TPage& page, const std::string& element) {
    Lines out;
    for (const report::TPageText* t : page.TextsOf(element)) out.push_back(t->text);
    return out;
  }
  static std::string Texto(const report::TPage& page, const std::string& element) {
    const report::TPageText* t = page.FindText(element);
    return t ? t->text : "<none>";
  }
  static double Topo(const report::TPage& page, const std::string& element) {
    const report::TPageText* t = page.FindText(element);
    return t ? t->top : -1;
  }
  // A list of wm_concat as its sorted items.
  static Lines Itens(const std::string& lista) {
    Lines out;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = lista.find(',', inicio)) != std::string::npos; inicio = fim + 1)
      out.push_back(lista.substr(inicio, fim - inicio));
    out.push_back(lista.substr(inicio));
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string path_;
  std::unique_ptr<host::HostSession> session_;
  TF_RExtratoOrdemVenda* form = nullptr;
};

TEST_F(ExtratoTest, TheFormAndItsCompanies) {
  EXPECT_EQ(form->Caption(), "VEN123 - Relatório Extrado Ordem de Venda");
  EXPECT_FALSE(form->B_Exportar->Visible());
  EXPECT_FALSE(form->B_Envia->Visible());
  EXPECT_EQ(form->btnOrdemVenda->Hint(), "Pesquisa Pedidos");
  EXPECT_TRUE(form->btnOrdemVenda->Flat());
  EXPECT_EQ(form->btnOrdemVenda->Beside(), form->edtOrdemVenda);
  // The chosen order's description: bold, navy, a width of its own.
  EXPECT_EQ(form->txtOrdemVenda->FontStyle(), vcl::TFontStyles::fsBold);
  EXPECT_EQ(form->txtOrdemVenda->FontColor(), vcl::clNavy);
  EXPECT_EQ(form->txtOrdemVenda->Width(), ev::kLarguraDescricao);
  EXPECT_LT(form->edtOrdemVenda->TabOrder(), form->cmbEmpresa->TabOrder());
  EXPECT_EQ(form->cmbEmpresa->ListItems(),
            (Lines{"( 01) Frigorífico Demonstração Ltda",
                   "( 02) Frigorífico Demonstração Ltda - Filial Sul", "( 03) Carnes do Vale S.A.",
                   "( 06) Indústria Luz Dorada Ltda", "( 31) Frigorífico Pitocor Ltda",
                   "( 32) CORDAVINA"}));
  EXPECT_EQ(form->cmbEmpresa->Text(), "( 01) Frigorífico Demonstração Ltda");
}

TEST_F(ExtratoTest, AnOrderIsRequiredAndMustBeOfTheCompany) {
  for (vcl::TToolButton* botao : {form->B_Visualiza, form->B_Imprime}) {
    form->txtOrdemVenda->SetCaption("antiga");
    Ordem(0);
    driver_.ExpectDialog(DialogKind::Warning, ev::kInformeOrdem).Answer(vcl::mrOk);
    Usuario([&] { botao->Click(); });
    EXPECT_EQ(driver_.Verify(), "") << botao->Name();
    EXPECT_EQ(form->txtOrdemVenda->Caption(), "");
    EXPECT_FALSE(form->Q_Relatorio->Active()) << "no statement ran";
  }
  form->edtOrdemVenda->SetText("");
  driver_.ExpectDialog(DialogKind::Warning, ev::kInformeOrdem).Answer(vcl::mrOk);
  Usuario([&] { form->B_Visualiza->Click(); });
  EXPECT_EQ(driver_.Verify(), "");

  // 2001 is an order of company 2 only.
  Ordem(2001);
  driver_.ExpectDialog(DialogKind::Warning, ev::kOrdemNaoLocalizada).Answer(vcl::mrOk);
  Usuario([&] { form->B_Imprime->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(form->edtOrdemVenda->Value(), 0);
  EXPECT_EQ(form->txtOrdemVenda->Caption(), "");
  EXPECT_EQ(form->ActiveControl(), form->edtOrdemVenda);
}

TEST_F(ExtratoTest, F3SearchesTheCompanysOrders) {
  form->edtOrdemVenda->SetFocus();
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F_PesquisaGlobal5->Query->SQL()[1],
                  "SELECT c.id_ordem_venda \"Código\"       ,c.descricao \"Descrição\"   FROM "
                  "navir_ven.ordem_venda c  WHERE c.codigo_empresa = :codigo_empresa"
                  " ORDER BY c.id_ordem_venda DESC");
        // The company goes as a bound value: its orders are offered, 2001
        // of company 2 is not.
        EXPECT_TRUE(F_PesquisaGlobal5->Query->Locate("Código", db::Variant(1001.0)));
        EXPECT_FALSE(F_PesquisaGlobal5->Query->Locate("Código", db::Variant(2001.0)));
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Descrição");
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
      })
      .Click("B_Cancela");
  Usuario([&] {
    vcl::Word key = vcl::VK_F3;
    form->edtOrdemVenda->KeyDown(key, vcl::TShiftState::None);
  });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(form->edtOrdemVenda->Value(), 0) << "cancelling changes nothing";

  driver_.ExpectForm("F_PesquisaGlobal5").Type("Word_Search", "china").Key("Enter");
  Usuario([&] { form->btnOrdemVenda->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(form->edtOrdemVenda->Value(), 1001);
  EXPECT_EQ(form->txtOrdemVenda->Caption(), "Picanha e bucho para a China");
}

TEST_F(ExtratoTest, ThePageModelOfTheDemoOrder) {
  Ordem(1001);
  const report::TPageSet pages = Visualiza();
  ASSERT_EQ(pages.pages.size(), 1u);
  const report::TPage& p = pages.pages[0];
  // The header, in the statement's display formats.
  EXPECT_EQ(Texto(p, "ppLabelTitulo"), "Resultado da Exportação");
  EXPECT_EQ(Texto(p, "ppDBTextOrdem"), "1001");
  const std::pair<const char*, const char*> cabecalho[] = {
      {"ppDBTextCab1", "Oriental Meat Trading Co."},
      {"ppDBTextCab3", "55.000,00"},
      {"ppDBTextCab4", "21.500,50 KG"},
      {"ppDBTextCab5", "China"},
      {"ppDBTextCab6", "111.250,00"},
      {"ppDBTextCab7", "7.700,00"},
      {"ppDBTextCab9", "576,38"},
      {"ppDBTextCab10", "Helena Prado"},
      {"ppDBTextCab12", "F"},
      {"ppDBTextCab13", "Agência Marítima Oceânica Ltda"},
      {"ppDBTextCab14", "12/05/2024"}};
  for (const auto& [elemento, valor] : cabecalho) EXPECT_EQ(Texto(p, elemento), valor) << elemento;
  EXPECT_EQ(Texto(p, "ppLabelCab12"), "Situação");
  EXPECT_EQ(Itens(Texto(p, "ppDBTextCab8")), (Lines{"1234", "4321"}));
  EXPECT_EQ(Itens(Texto(p, "ppDBTextCab11")), (Lines{"12001", "12002", "12004"}));

  // The sections, in order, each under the one before.
  const double topos[] = {Topo(p, "ppSubReport1LabelTitulo"), Topo(p, "ppSubReport2LabelTitulo"),
                          Topo(p, "ppSubReport3LabelTitulo"), Topo(p, "ppSubReport4LabelTitulo"),
                          Topo(p, "ppLabelTotalizacao"),      Topo(p, "ppSubReport5LabelTitulo"),
                          Topo(p, "ppSubReport6LabelTitulo")};
  for (int i = 1; i < 7; ++i) EXPECT_GT(topos[i], topos[i - 1]) << i;
  EXPECT_EQ(Textos(p, "ppSubReport1DBText2"),
            (Lines{"Bucho bovino em caixas", "Picanha congelada"}));
  EXPECT_EQ(Textos(p, "ppSubReport1DBText3"), (Lines{"100,00", "20,00"}));
  EXPECT_EQ(Textos(p, "ppSubReport1DBText4"), (Lines{"UN", "TON"}));
  EXPECT_EQ(Textos(p, "ppSubReport1DBText5"), (Lines{"12,50", "5.500,00"}));
  EXPECT_EQ(Textos(p, "ppSubReport1DBText6"), (Lines{"1.250,00", "110.000,00"}));
  EXPECT_EQ(Texto(p, "ppSubReport1Soma1"), "120,00");
  EXPECT_EQ(Texto(p, "ppSubReport1Soma2"), "111.250,00");
  EXPECT_EQ(Textos(p, "ppSubReport2DBText2"), (Lines{"12001", "12002", "12004"}));
  EXPECT_EQ(Textos(p, "ppSubReport2DBText3"), (Lines{"02/04/2024", "05/04/2024", "09/04/2024"}));
  EXPECT_EQ(Textos(p, "ppSubReport2DBText4"), (Lines{"60.000,00", "50.000,00", "1.250,00"}));
  // Purchases and purchase orders have no set order.
  Lines compras = Textos(p, "ppSubReport3DBText4");
  std::sort(compras.begin(), compras.end());
  EXPECT_EQ(compras, (Lines{"1.000,00 KG", "8.000,00 KG"}));
  Lines ordens = Textos(p, "ppSubReport4DBText3");
  std::sort(ordens.begin(), ordens.end());
  EXPECT_EQ(ordens, (Lines{"", "30 dias"}));
  EXPECT_EQ(Texto(p, "ppLabelTotalizacao"), "TOTALIZAÇÃO");

  // The shared account is one line with both parts; "Despesas:" their sum.
  EXPECT_EQ(Textos(p, "ppSubReport5Descricao"),
            (Lines{"Despesas Bancárias", "Fretes Internacionais"}));
  EXPECT_EQ(Textos(p, "ppSubReport5Valor"), (Lines{"800,00", "5.600,00"}));
  EXPECT_EQ(Textos(p, "ppSubReport6Descricao"), (Lines{"Variação Cambial Ativa"}));
  EXPECT_EQ(Textos(p, "ppSubReport6Valor"), (Lines{"1.040,00"}));
  // The expense lines stand in three columns from the left margin.
  const auto linhas = p.TextsOf("ppSubReport5Descricao");
  EXPECT_NEAR(linhas[0]->left, 6.35 + 1, 1e-6);
  EXPECT_NEAR(linhas[1]->left, 72.116 + 1, 1e-6);
  EXPECT_DOUBLE_EQ(linhas[0]->top, linhas[1]->top);

  const std::pair<const char*, const char*> sumario[] = {
      {"ppDBTextSoma1", "6.400,00"},    {"ppDBTextSoma2", "1.040,00"},
      {"ppDBTextSoma3", "7.700,00"},    {"ppDBTextSoma4", "13.060,00"},
      {"ppDBTextMargem1", "55.673,62"}, {"ppDBTextMargem2", "42.613,62"}};
  for (const auto& [elemento, valor] : sumario) EXPECT_EQ(Texto(p, elemento), valor) << elemento;
  EXPECT_EQ(Texto(p, "ppDBTextMargem3"), "<none>") << "hidden";
  EXPECT_EQ(Texto(p, "ppLabelMargem4"), "<none>") << "hidden";
  EXPECT_EQ(Texto(p, "ppLabelRodape"), "TOLVARIN Software");
  EXPECT_EQ(Texto(p, "ppNomeUsuario"), "Usuário: " + session_->Settings().user_name);
  EXPECT_EQ(Texto(p, "ppSystemVariable2"), "Página 1 de 1");
}

TEST_F(ExtratoTest, TheDestinationPortsAreListedOnce) {
  // Invoices 501 and 502 share Xangai. The statement asks the database for
  // "to_char(wm_concat(distinct pd.descricao))"; an engine whose WM_CONCAT
  // ignores DISTINCT would list Xangai twice.
  if (database::testing::QueryText(session_->Handle(),
                                   "SELECT TO_CHAR(WM_CONCAT(DISTINCT X)) FROM (SELECT 'a' X FROM "
                                   "DUAL UNION ALL SELECT 'a' FROM DUAL)") != "a") {
    GTEST_SKIP() << "the engine's WM_CONCAT does not honour DISTINCT yet";
  }
  Ordem(1001);
  const report::TPage p = Visualiza().pages.at(0);
  EXPECT_EQ(Itens(Texto(p, "ppDBTextCab2")), (Lines{"Hong Kong", "Xangai"}));
}

TEST_F(ExtratoTest, SectionsWithoutRowsTakeNoPlace) {
  // Order 1002 has invoices but neither products nor purchases: the invoices
  // take the products' place and "TOTALIZAÇÃO" follows them.
  Ordem(1001);
  const report::TPageSet cheio = Visualiza();
  Ordem(1002);
  const report::TPage p = Visualiza().pages.at(0);
  EXPECT_EQ(Texto(p, "ppSubReport1LabelTitulo"), "<none>");
  EXPECT_EQ(Texto(p, "ppSubReport3LabelTitulo"), "<none>");
  EXPECT_EQ(Texto(p, "ppSubReport5LabelTitulo"), "<none>");
  EXPECT_DOUBLE_EQ(Topo(p, "ppSubReport2LabelTitulo"),
                   Topo(cheio.pages.at(0), "ppSubReport1LabelTitulo"));
  EXPECT_EQ(Textos(p, "ppSubReport2DBText2"), (Lines{"12005"}));
  const double fim_faturas = Topo(p, "ppSubReport2DBText2");
  EXPECT_GT(Topo(p, "ppLabelTotalizacao"), fim_faturas);
  EXPECT_LT(Topo(p, "ppLabelTotalizacao"), fim_faturas + 10);
  EXPECT_EQ(Texto(p, "ppDBTextSoma1"), "0,00");

  // The creator of 1003 has no employee row: the statement prints, without
  // a name.
  Ordem(1003);
  const report::TPage sem = Visualiza().pages.at(0);
  EXPECT_EQ(Texto(sem, "ppDBTextOrdem"), "1003");
  EXPECT_EQ(Texto(sem, "ppDBTextCab10"), "");
  EXPECT_EQ(Textos(sem, "ppSubReport1DBText2"), (Lines{"Bucho bovino em caixas"}));
  // Products only: "TOTALIZAÇÃO" follows them.
  EXPECT_GT(Topo(sem, "ppLabelTotalizacao"), Topo(sem, "ppSubReport1Soma2"));
}

TEST_F(ExtratoTest, TheLogoIsReadOncePerFormTheUserLineEveryTime) {
  auto logo = [&](const std::string& bytes) { database::testing::SetCompanyLogo(path_, 1, bytes); };
  auto cor = [](const report::TPage& p) {
    for (const report::TPageItem& item : p.items) {
      if (const auto* image = std::get_if<report::TPageImage>(&item)) {
        return image->bitmap ? image->bitmap->pixels.at(0) : 0u;
      }
    }
    return 1u;
  };
  logo(Bmp(0, 0, 255));  // red
  Ordem(1003);
  const report::TPage primeira = Visualiza().pages.at(0);
  logo(Bmp(255, 0, 0));  // blue
  const report::TPage segunda = Visualiza().pages.at(0);
  EXPECT_EQ(cor(primeira), 0xFFFF0000u);
  EXPECT_EQ(cor(segunda), 0xFFFF0000u) << "the logo of the first preview";
  EXPECT_EQ(Texto(primeira, "ppNomeUsuario"), "Usuário: " + session_->Settings().user_name);
  EXPECT_EQ(Texto(segunda, "ppNomeUsuario"), "Usuário: " + session_->Settings().user_name);
}

TEST_F(ExtratoTest, PrintingGoesThroughThePrintDialogToAPdfFile) {
  const fs::path pdf = fs::path(database::testing::TestDirectory()) / "extrato.pdf";
  fs::remove(pdf);
  Ordem(1001);
  driver_.ExpectDialog(DialogKind::Print, "").AnswerFile(pdf.string());
  // The clerk is told where the PDF was written.
  driver_.ExpectDialog(DialogKind::Information, "Relatório gravado em " + pdf.string())
      .Answer(vcl::mrOk);
  Usuario([&] { form->B_Imprime->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  ASSERT_TRUE(fs::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_EQ(form->ppRelatorio->Report().DefaultFileDeviceType(), "PDF");
}

// Order 1001 with sixty more issued notes (keys 9100-9159): the invoices run over onto a second
// page under the page header, the sections after them follow their last line, and no text is
// printed over another or out of its band. Checked by hand on the PDF (pdftoppm, OST_REPORT_PDF_DIR
// set): the invoice lines continue on page 2 under the header, "TOTALIZAÇÃO", the expenses and the
// credits come after the last one, the summary after them, the footer clear.
TEST_F(ExtratoTest, AStretchedStatementPrintsNoTextOverText) {
  auto dono = database::testing::OpenAs(path_, "NAVIR_MAT");
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    dono->Execute(
        "INSERT INTO NAVIR_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NUMERO_NOTA, CODIGO_EMPRESA, "
        "CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, NOTA_SAIDA, SITUACAO, DATA_EMISSAO, VALOR_TOTAL) "
        "VALUES (9100 + " +
        n + ", 13000 + " + n + ", 1, 1, 1701, 13000 + " + n +
        ", 'I', TO_DATE('10/04/2024', 'DD/MM/YYYY') + " + n + ", 1000.5 * " + n + ")");
  }
  dono->Commit();
  Ordem(1001);
  const report::TPageSet pages = Visualiza();
  report::KeepPdfForReview(pages, "extrato");
  ASSERT_GE(pages.pages.size(), 2u);
  std::size_t notas = 0;
  for (const report::TPage& p : pages.pages) notas += p.TextsOf("ppSubReport2DBText2").size();
  EXPECT_EQ(notas, 63u);
  EXPECT_EQ(report::OverlapFaults(pages), Lines{});
}

TEST_F(ExtratoTest, AZeroQuantityItemShowsTheDatabaseError) {
  auto dono = database::testing::OpenAs(path_, "NAVIR_VEN");
  dono->Execute(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, "
      "SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (9, 1003, 1, 'P', 0, "
      "5)");
  dono->Commit();
  Ordem(1003);
  std::string erro;
  driver_.ExpectForm("F_Erro")
      .Run([&](vcl::TCustomForm&) { erro = F_Erro->Memo1->Text(); })
      .Close(vcl::mrOk);
  Usuario([&] { form->B_Visualiza->Click(); });
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_NE(erro.find("zero"), std::string::npos) << erro;
  EXPECT_FALSE(form->BotaoClicado) << "the guard is free again";
}

}  // namespace

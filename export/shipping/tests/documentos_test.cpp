// "Enviar Documentos" on the demo's order 4050: invoices 4050 (printed once)
// and 4051, the word-processor model 4052 "Certificado Sanitário", the
// report model 4050 "Fatura de Embarque" (a master statement over the
// invoice and its containers' detail, with parameters of each kind) and the
// model 4051 "Resumo de Embarque" of TIPO 'X'. The word processor is a fake
// program that records its argument and keeps a copy of the file. The marks at show and
// "&Selecionar Todos"; previews with each invoice's data and their log rows;
// another destination writing "relatorio.pdf" and logging 'E'; e-mail
// handing each produced PDF to its own dialog; a broken statement or a bad
// statement name stopping the sending.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "U_OrdemVendaExportacaoDocumentos.h"
#include "U_OrdemVendaExportacaoDocumentosEmail.h"
#include "U_Preview.h"
#include "fixture.h"
#include "office/word.h"
#include "report/page_check.h"
#include "rtl/config.h"
#include "sessao_fixture.h"

namespace fs = std::filesystem;

namespace host {
// The whole text file at `caminho` ("" when missing).
inline std::string LeTexto(const fs::path& caminho) {
  std::ifstream in(caminho);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}
}  // namespace host

namespace {

using vcl::DialogKind;

class DocumentosTest : public ostrivel::testing::SessaoTest {
 protected:
  void SetUp() override {
    SessaoTest::SetUp();
    tmp_ = fs::path(database::testing::TestDirectory()) / "documentos_tmp";
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
    const char* antes = std::getenv("TMPDIR");
    old_tmp_ = antes != nullptr ? std::optional<std::string>(antes) : std::nullopt;
    setenv("TMPDIR", tmp_.c_str(), 1);
    // The user's own folder under TMPDIR, where the documents go.
    priv_ = tmp_ / ("ostrivel-" + std::to_string(::getuid()));
    config_ = rtl::Configuration::Current();
    rtl::Configuration com_editor = config_;
    editor_ = tmp_ / "editor";
    std::ofstream(editor_) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                           << (tmp_ / "editor.txt").string() << "'\ncp \"$1\" \"$1.$(wc -l < '"
                           << (tmp_ / "editor.txt").string() << "')\"\n";
    fs::permissions(editor_, fs::perms::owner_all);
    com_editor.Set("Ostrivel", "word_processor", editor_.string());
    rtl::Configuration::SetCurrent(com_editor);
    empresa_.SetDatabaseName("Data_Base");
    empresa_.SQL().SetText("SELECT CODIGO_EMPRESA FROM NAVIR_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2");
    empresa_.Open();
    form_ = vcl::Create<TF_OrdemVendaExportacaoDocumentos>(
        vcl::Application(), "F_OrdemVendaExportacaoDocumentos", rtl::Variant(4050.0), empresa_);
  }
  void TearDown() override {
    form_->Free();
    rtl::Configuration::SetCurrent(config_);
    if (old_tmp_) {
      setenv("TMPDIR", old_tmp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    SessaoTest::TearDown();
  }
  // The rows of a list: each row's field values joined by '|'.
  static std::string Linhas(db::TDataSet& ds, std::initializer_list<const char*> campos) {
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      const char* separador = "";
      for (const char* c : campos) {
        out += separador + ds.FieldByName(c).AsString();
        separador = "|";
      }
      out += ";";
    }
    ds.First();
    return out;
  }
  vcl::ScriptedDriver::Expectation& Form() {
    return driver_.ExpectForm("F_OrdemVendaExportacaoDocumentos");
  }
  TF_OrdemVendaExportacaoDocumentos& F() { return *form_; }
  // Marks exactly the invoice `invoice` and, in its list, the documents
  // with these descriptions.
  void Marca(const std::string& invoice, std::initializer_list<std::string> descricoes) {
    auto marca = [](db::TDataSet& ds, const char* campo, auto sim) {
      for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName("ENVIAR").SetAsString(sim(ds.FieldByName(campo).AsString()) ? "1" : "0");
        ds.Post();
      }
    };
    db::TQuery& i = *F().Q_Invoices;
    marca(i, "NUMERO_INVOICE", [&](const std::string& n) { return n == invoice; });
    ASSERT_TRUE(i.Locate("NUMERO_INVOICE", rtl::Variant(invoice)));
    marca(*F().Q_Documentos, "DESCRICAO", [&](const std::string& d) {
      return std::find(descricoes.begin(), descricoes.end(), d) != descricoes.end();
    });
    F().Q_Documentos->First();
  }
  // The text pdftotext reads in the PDF at `caminho`.
  static std::string TextoDoPdf(const std::string& caminho) {
    std::unique_ptr<FILE, int (*)(FILE*)> saida(
        popen(("pdftotext '" + caminho + "' - 2>/dev/null").c_str(), "r"), pclose);
    std::string texto;
    char bloco[512];
    while (saida && std::fgets(bloco, sizeof bloco, saida.get()) != nullptr) texto += bloco;
    return texto;
  }
  std::string Editor() { return host::LeTexto(tmp_ / "editor.txt"); }
  // The configured word processor is not there: the program comes from
  // ABRE.INI or is asked for.
  void SemProcessador() {
    rtl::Configuration sem = rtl::Configuration::Current();
    sem.Set("Ostrivel", "word_processor", (tmp_ / "nenhum").string());
    rtl::Configuration::SetCurrent(sem);
  }
  // Whether the Word file at `caminho` holds `texto`.
  static bool Contem(const fs::path& caminho, const std::string& texto) {
    return office::WordDocument::Open(caminho.string())->FindAndReplace(texto, texto);
  }

  fs::path tmp_, priv_, editor_;
  std::optional<std::string> old_tmp_;
  rtl::Configuration config_;
  db::TQuery empresa_;
  TF_OrdemVendaExportacaoDocumentos* form_ = nullptr;
};

TEST_F(DocumentosTest, TheMarksStartFromTheLogAndSelectAllMarksTheListClickedLast) {
  Form()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F().Caption(), "Enviar Documentos");
        // Each list stands under its title.
        for (const auto& [grade, titulo] :
             {std::pair{F().cxGrid1, "Invoices"}, std::pair{F().cxGrid2, "Documentos"}}) {
          auto* caixa = dynamic_cast<vcl::TGroupBox*>(grade->Parent());
          ASSERT_NE(caixa, nullptr) << titulo;
          EXPECT_EQ(caixa->Caption(), titulo);
        }
        EXPECT_EQ(Linhas(*F().Q_Invoices, {"NUMERO_INVOICE", "ENVIAR"}), "0050/EX|0;0051/EX|1;");
        EXPECT_EQ(Linhas(*F().Q_Documentos,
                         {"PASTA", "DESCRICAO", "USUARIO", "DESCRICAO_FORMA_ENVIO", "ENVIAR"}),
                  "Documentos de Faturamento|Certificado Sanitário|VENDAS02|Impresso|0;"
                  "Documentos de Faturamento|Fatura de Embarque|VENDAS02|Impresso|0;"
                  "Documentos de Faturamento|Resumo de Embarque|VENDAS02|Impresso|0;");
        EXPECT_EQ(F().ComboBox1->Text(), "Impressora");
        EXPECT_TRUE(F().B_Enviar->Enabled());
        EXPECT_TRUE(F().B_SelecionaTodos->Enabled());
        // No grid clicked yet: the documents.
        F().B_SelecionaTodos->Click();
        EXPECT_EQ(Linhas(*F().Q_Documentos, {"ENVIAR"}), "1;1;1;");
        EXPECT_EQ(Linhas(*F().Q_Invoices, {"ENVIAR"}), "0;1;");
        // The second invoice's list: nothing logged, all marked.
        F().Q_Invoices->Next();
        EXPECT_EQ(Linhas(*F().Q_Documentos, {"DESCRICAO_FORMA_ENVIO", "ENVIAR"}), "|1;|1;|1;");
        F().cxGrid1DBTableView1->UserCellClick(0, F().cxGrid1DBTableView1->Columns(0));
        F().B_SelecionaTodos->Click();
        EXPECT_EQ(Linhas(*F().Q_Invoices, {"ENVIAR"}), "1;1;");
        EXPECT_FALSE(F().executando);
      })
      .Click("B_Sair");
  F().ShowModal();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"), "1");
}

TEST_F(DocumentosTest, PrintingPreviewsEachMarkedDocumentForEachMarkedInvoiceAndLogsIt) {
  std::vector<std::string> paginas;
  Form()
      .Run([&](vcl::TCustomForm&) {
        // Both invoices, every document (the first invoice's list).
        F().B_SelecionaTodos->Click();
        EXPECT_TRUE(F().cxGrid1DBTableView1->UserToggleCheck(
            0, F().cxGrid1DBTableView1->GetColumnByFieldName("ENVIAR")));
      })
      .Click("B_Enviar")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(F().executando);
        // Reopened: every invoice is logged now.
        EXPECT_EQ(Linhas(*F().Q_Invoices, {"ENVIAR"}), "0;0;");
      })
      .Click("B_Sair");
  for (int i = 0; i < 4; ++i) {
    driver_.ExpectForm("TF_Preview")
        .Run([&](vcl::TCustomForm& f) {
          const report::TPage& p = static_cast<TF_Preview&>(f).ppViewer1->CurrentPage();
          std::string texto;
          for (const report::TPageText* t : p.Texts()) texto += t->text + " ";
          paginas.push_back(texto);
          // The models hold no stretching element: their texts stay apart
          // as designed.
          report::TPageSet pagina;
          pagina.pages.push_back(p);
          EXPECT_EQ(report::OverlapFaults(pagina), std::vector<std::string>{});
        })
        .Key("Esc");
  }
  F().ShowModal();
  EXPECT_EQ(paginas, (std::vector<std::string>{
                         "Fatura de Embarque 0050/EX Impressora MSKU4050001 MSKU4050002 ",
                         "0050/EX 2 ",
                         "Fatura de Embarque 0051/EX Impressora TGHU4051001 ",
                         "0051/EX 1 ",
                     }));
  // The Word model, merged from its first row, reached the word processor
  // once per invoice, waited for.
  const fs::path docx = priv_ / "certificado_4052.docx";
  EXPECT_EQ(Editor(), docx.string() + "\n" + docx.string() + "\n");
  const fs::path primeira = docx.string() + ".1", segunda = docx.string() + ".2";
  EXPECT_TRUE(Contem(primeira, "Certificado da invoice 0050/EX"));
  EXPECT_TRUE(Contem(primeira, "Container: MSKU4050001"));
  EXPECT_FALSE(Contem(primeira, "MSKU4050002"));
  EXPECT_TRUE(Contem(primeira, "Carimbo: <<CARIMBO>>"));
  EXPECT_TRUE(Contem(segunda, "Container: TGHU4051001"));
  EXPECT_EQ(Linha("SELECT COUNT(*), MIN(ID_LOG_IMPRESSAO_DOC_INVOICE),"
                  " SUM(DECODE(USUARIO, USER, 1, 0)), SUM(DECODE(FORMA_ENVIO, 'I', 1, 0)),"
                  " SUM(DECODE(TRUNC(DATA_IMPRESSAO), TRUNC(SYSDATE), 1, 0))"
                  " FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"
                  " WHERE ID_LOG_IMPRESSAO_DOC_INVOICE >= 5000"),
            "6|5000|6|6|6|");
}

TEST_F(DocumentosTest, AnotherDestinationWritesTheFilesWithoutShowingThemAndLogsThemAsSent) {
  Form()
      .Run([&](vcl::TCustomForm&) {
        F().ComboBox1->SetText("Arquivo");
        Marca("0051/EX", {"Fatura de Embarque"});
      })
      .Click("B_Enviar")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F().NomeArquivo, (priv_ / "relatorio.pdf").string());
        Marca("0051/EX", {"Certificado Sanitário"});
      })
      .Click("B_Enviar")
      .Click("B_Sair");
  F().ShowModal();
  EXPECT_GT(fs::file_size(priv_ / "relatorio.pdf"), 100u);
  // The user's alone, as every file of the private folder.
  EXPECT_EQ(fs::status(priv_ / "relatorio.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(F().NomeArquivo, (priv_ / "certificado_4052.docx").string());
  EXPECT_TRUE(Contem(F().NomeArquivo, "Container: TGHU4051001"));
  EXPECT_EQ(Editor(), "");  // nothing opened
  EXPECT_EQ(Value("SELECT LISTAGG(ID_INVOICE || FORMA_ENVIO, ',') WITHIN GROUP (ORDER BY 1)"
                  " FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"
                  " WHERE ID_LOG_IMPRESSAO_DOC_INVOICE >= 5000"),
            "4051E,4051E");
}

TEST_F(DocumentosTest, EMailHandsEachProducedFileToItsOwnDialogAndLogsNothing) {
  std::vector<std::string> anexos, textos;
  Form()
      .Run([&](vcl::TCustomForm&) {
        F().ComboBox1->SetText("E-mail");
        F().Q_Invoices->Next();  // 0051/EX, its documents marked
      })
      .Click("B_Enviar")
      .Click("B_Sair");
  for (int i = 0; i < 3; ++i) {
    driver_.ExpectForm("TF_OrdemVendaExportacaoDocumentosEmail")
        .Run([&](vcl::TCustomForm& f) {
          const std::string& arquivo =
              static_cast<TF_OrdemVendaExportacaoDocumentosEmail&>(f).arquivo;
          anexos.push_back(arquivo + " " + std::to_string(fs::exists(arquivo)));
          if (arquivo.ends_with(".pdf")) textos.push_back(TextoDoPdf(arquivo));
          fs::remove(arquivo);  // the next one is written anew
        })
        .Click("SpeedButton1");
  }
  F().ShowModal();
  const std::string pdf = (priv_ / "relatorio.pdf").string();
  EXPECT_EQ(anexos, (std::vector<std::string>{(priv_ / "certificado_4052.docx").string() + " 1",
                                              pdf + " 1", pdf + " 1"}));
  // Each PDF was that invoice's document, written before its dialog opened.
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_NE(textos[0].find("Fatura de Embarque"), std::string::npos) << textos[0];
  EXPECT_NE(textos[0].find("TGHU4051001"), std::string::npos) << textos[0];
  EXPECT_NE(textos[1].find("0051/EX"), std::string::npos) << textos[1];
  EXPECT_EQ(Editor(), "");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"), "1");
}

TEST_F(DocumentosTest, WithoutItsProgramTheWordProcessorIsAskedForOnceAndKept) {
  // A stored name with blanks and shell characters is still one argument.
  Exec(
      "UPDATE NAVIR.MODELO_DOCUMENTO SET NOME_ARQUIVO = 'pasta/a b;$(x).docx'"
      " WHERE ID_MODELO_DOCUMENTO = 4052");
  SemProcessador();
  Form()
      .Run([&](vcl::TCustomForm&) {
        Marca("0051/EX", {"Certificado Sanitário"});
        EXPECT_EQ(F().OpenDialog2->FileName(), "WINWORD.EXE");
        // Cancelled: nothing is logged, the sending stops silently.
        driver_.ExpectDialog(DialogKind::OpenFile, "Localize o programa Word para abrir o arquivo")
            .Answer(vcl::mrCancel);
      })
      .Click("B_Enviar")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(F().executando);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"), "1");
        EXPECT_FALSE(fs::exists(priv_ / "ABRE.INI"));
        Marca("0051/EX", {"Certificado Sanitário"});
        driver_.ExpectDialog(DialogKind::OpenFile, "Localize o programa Word para abrir o arquivo")
            .AnswerFile(editor_.string());
      })
      .Click("B_Enviar")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(host::LeTexto(priv_ / "ABRE.INI"),
                  "[Editor]\nWinWord=" + editor_.string() + "\n");
        Marca("0051/EX", {"Certificado Sanitário"});
      })
      .Click("B_Enviar")  // no question now
      .Run([&](vcl::TCustomForm&) {
        // A program that cannot start: the error, no wait, nothing logged.
        std::ofstream(priv_ / "ABRE.INI")
            << "[Editor]\nWinWord=" << (tmp_ / "nenhum").string() << "\n";
        Marca("0051/EX", {"Certificado Sanitário"});
        EXPECT_THROW(F().B_Enviar->Click(), rtl::Exception);
        EXPECT_FALSE(F().executando);
      })
      .Click("B_Sair");
  F().ShowModal();
  const std::string docx = (priv_ / "a b;$(x).docx").string();
  EXPECT_EQ(Editor(), docx + "\n" + docx + "\n");
  EXPECT_FALSE(fs::exists(priv_ / "x).docx"));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"), "3");
}

// Another account's files in the shared folder TMPDIR names: an ABRE.INI
// that names its program, and a link named after the model pointing at a
// file of the user's. Neither is used: the program is asked for, and the
// model is written into the user's own folder.
TEST_F(DocumentosTest, AHostileAbreIniAndALinkInTheSharedFolderAreNotUsed) {
  const fs::path hostil = tmp_ / "hostil", marca = tmp_ / "hostil_rodou";
  std::ofstream(hostil) << "#!/bin/sh\ntouch '" << marca.string() << "'\n";
  fs::permissions(hostil, fs::perms::owner_all);
  std::ofstream(tmp_ / "ABRE.INI") << "[Editor]\nWinWord=" << hostil.string() << "\n";
  const fs::path vitima = tmp_ / "vitima.txt";
  std::ofstream(vitima) << "intacto";
  fs::create_symlink(vitima, tmp_ / "certificado_4052.docx");
  SemProcessador();
  Form()
      .Run([&](vcl::TCustomForm&) {
        Marca("0051/EX", {"Certificado Sanitário"});
        driver_.ExpectDialog(DialogKind::OpenFile, "Localize o programa Word para abrir o arquivo")
            .AnswerFile(editor_.string());
      })
      .Click("B_Enviar")
      .Click("B_Sair");
  F().ShowModal();
  EXPECT_EQ(Editor(), (priv_ / "certificado_4052.docx").string() + "\n");
  EXPECT_FALSE(fs::exists(marca));
  EXPECT_EQ(host::LeTexto(vitima), "intacto");
  EXPECT_EQ(host::LeTexto(priv_ / "ABRE.INI"), "[Editor]\nWinWord=" + editor_.string() + "\n");
  EXPECT_EQ(fs::status(priv_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(priv_ / "certificado_4052.docx").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DocumentosTest, AStatementWithoutTheInvoiceOrWithABadNameStopsTheSending) {
  for (const char* mudanca :
       {"UPDATE NAVIR.MODELO_DOCUMENTO_QUERY SET COMANDO_SQL = 'SELECT 1 X FROM DUAL'"
        " WHERE ID_MODELO_DOCUMENTO_QUERY = 4053",
        "UPDATE NAVIR.MODELO_DOCUMENTO_QUERY SET NOME = 'rb-1'"
        " WHERE ID_MODELO_DOCUMENTO_QUERY = 4053"}) {
    Exec(mudanca);
    Form()
        .Run([&](vcl::TCustomForm&) {
          F().ComboBox1->SetText("Arquivo");
          Marca("0051/EX", {"Fatura de Embarque", "Resumo de Embarque"});
          EXPECT_THROW(F().B_Enviar->Click(), rtl::Exception);
          EXPECT_FALSE(F().executando);
          // Not reopened: still on the invoice being sent.
          EXPECT_EQ(F().Q_Invoices->FieldByName("NUMERO_INVOICE").AsString(), "0051/EX");
        })
        .Click("B_Sair");
    F().ShowModal();
  }
  // The document produced before each failure keeps its log row.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE"), "3");
}

}  // namespace

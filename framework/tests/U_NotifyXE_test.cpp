// The notification writer against a small database with the outbox
// tables: the rows written per notification, the attachments chosen by
// entity and named in "<LISTA_ANEXO>", the tags in any letter case, the
// failures of an attachment's file and of its insert, and the size texts.
#include "U_NotifyXE.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "U_Global_Library.h"
#include "bridge_fixture.h"
#include "rtl/format_settings.h"

namespace {

using framework::testing::ErrorOf;
namespace fs = std::filesystem;

// The host creates the outbox and later reads it, while the writer works through its own
// connection. SetUp has a fixed order: the tables and sequences, then the connection, then the
// holder, and the writer last.
class NotifyTest : public framework::testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // The columns of the reference database's outbox (database/scripts).
    Exec(
        "CREATE TABLE NAVIR.NOTIFICACAO (ID_NOTIFICACAO NUMBER(12) PRIMARY KEY, "
        "ID_PROCESSO_NOTIFICACAO NUMBER(10), DATA_CRIACAO DATE NOT NULL, USUARIO_CRIACAO "
        "VARCHAR2(30) NOT NULL, TIPO VARCHAR2(1) NOT NULL, REMETENTE VARCHAR2(200), "
        "DESTINATARIO VARCHAR2(4000), ASSUNTO VARCHAR2(500), MENSAGEM CLOB, ENVIADO NUMBER(1) "
        "DEFAULT 0 NOT NULL, TABELA VARCHAR2(100), CHAVE VARCHAR2(200), CODIGO_EMPRESA "
        "NUMBER(4))");
    // Starting at 7 makes the first notification's number differ from the first attachment's, so a
    // mix-up of the two keys would show.
    Exec("CREATE SEQUENCE NAVIR.SQ_NOTIFICACAO START WITH 7");
    // The file name is limited to 255 characters, which is what makes the database refuse a longer
    // one in the failure test.
    Exec(
        "CREATE TABLE NAVIR.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO NUMBER(12) PRIMARY KEY, "
        "ID_NOTIFICACAO NUMBER(12) NOT NULL, ANEXO BLOB, NOME_ARQUIVO VARCHAR2(255))");
    Exec("CREATE SEQUENCE NAVIR.SQ_NOTIFICACAO_ANEXO");
    Attach();
    UseOwnConnection();
    dono = vcl::Create<vcl::TForm>(vcl::Application(), "Dono");
    ConectaGlobal_Library(*dono);
    // The writer is created after the holder and on the same owner form.
    writer = vcl::Create<TF_NotifyXE>(*dono, "F_NotifyXE");
    pasta = Dir() / "anexos";
    fs::create_directories(pasta);
  }
  // The stream is a temporary and closes at the end of its statement, so the bytes are in the file
  // before the path is returned.
  std::string Arquivo(const std::string& nome, const std::string& bytes) {
    const fs::path caminho = pasta / nome;
    std::ofstream(caminho, std::ios::binary) << bytes;
    return caminho.string();
  }
  static TAnexo& Anexo(TNotificacoes& n, const std::string& nome, const std::string& caminho,
                       int entidade) {
    auto anexo = std::make_unique<TAnexo>();
    anexo->nomeArquivo = nome;
    anexo->caminhoArquivo = caminho;
    anexo->idEntidade = entidade;
    // The reference is taken before the move, because `anexo` is empty afterwards. The list owns
    // the object, so the reference is good for as long as the list keeps it.
    TAnexo& ref = *anexo;
    n.ListaAnexos.Add(nome, std::move(anexo));
    return ref;
  }
  TNotificacoes& Nova(TListaObjetos<TNotificacoes>& lista, int entidade) {
    auto n = std::make_unique<TNotificacoes>();
    n->chave = "2026/15";
    n->tabela = "NAVIR_MAT.ORDEM_COMPRA";
    n->remetente = "compras@exemplo.com";
    n->destinatario = "fornecedor@exemplo.com";
    // The tags here are written in other letter cases than the ones the tests register, so
    // replacement has to ignore case.
    n->assunto = "Pedido <numero>";
    n->mensagem = "Prezado <NOME>, seguem: <lista_anexo>.";
    n->codigoEmpresa = 2;
    n->idProcesso = 4;
    n->Entidade->idEntidade = entidade;
    TNotificacoes& ref = *n;
    lista.Add("", std::move(n));
    return ref;
  }
  // One text for the whole table in the order of insertion, with the file's bytes shown in hex: a
  // file holding "B" reads as 42.
  std::string Anexos() {
    auto cursor = host->Query(
        "SELECT ID_NOTIFICACAO, NOME_ARQUIVO, ANEXO FROM NAVIR.NOTIFICACAO_ANEXO ORDER BY "
        "ID_NOTIFICACAO_ANEXO");
    std::string out;
    while (cursor->Next()) {
      for (int i = 0; i < 3; ++i) {
        out += engine::ValueToText(cursor->Get(i), host->Nls()) + (i < 2 ? "|" : ";");
      }
    }
    return out;
  }
  vcl::TForm* dono = nullptr;
  TF_NotifyXE* writer = nullptr;
  fs::path pasta;
};

TEST_F(NotifyTest, OneRowPerNotificationWithTheAttachmentsOfItsEntity) {
  TListaObjetos<TNotificacoes> lista;
  // The notification belongs to entity 5. An attachment of entity 0 goes with it, one of entity 9
  // is left out and one of entity 5 is taken.
  TNotificacoes& n = Nova(lista, 5);
  Anexo(n, "pedido.pdf", Arquivo("pedido.pdf", "PDF1"), 0);
  Anexo(n, "outro.pdf", Arquivo("outro.pdf", "XX"), 9);
  Anexo(n, "so_dele.pdf", Arquivo("so_dele.pdf", "D5"), 5);
  n.Entidade->adicionarTag("<Nome>", "Ana");
  // Registered with an empty value; the writer puts the names of the chosen attachments in it.
  n.Entidade->adicionarTag("<LISTA_ANEXO>", "");
  n.Entidade->adicionarTag("<NUMERO>", "15/2026");
  EXPECT_TRUE(writer->notificar(lista));

  // The row is compared as one text. The creation date is expected at midnight, since TRUNC cuts
  // the time of day off, and the sent mark is 0.
  EXPECT_EQ(HostValue("SELECT ID_NOTIFICACAO || '|' || ID_PROCESSO_NOTIFICACAO || '|' || "
                      "TO_CHAR(DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') || '|' || USUARIO_CRIACAO "
                      "|| '|' || TIPO || '|' || REMETENTE || '|' || DESTINATARIO || '|' || "
                      "ENVIADO || '|' || TABELA || '|' || CHAVE || '|' || CODIGO_EMPRESA FROM "
                      "NAVIR.NOTIFICACAO"),
            HostValue("SELECT '7|4|' || TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY HH24:MI:SS') || "
                      "'|NAVIR|E|compras@exemplo.com|fornecedor@exemplo.com|0|"
                      "NAVIR_MAT.ORDEM_COMPRA|2026/15|2' FROM DUAL"));
  EXPECT_EQ(HostValue("SELECT ASSUNTO FROM NAVIR.NOTIFICACAO"), "Pedido 15/2026");
  EXPECT_EQ(HostValue("SELECT MENSAGEM FROM NAVIR.NOTIFICACAO"),
            "Prezado Ana, seguem: pedido.pdf; so_dele.pdf.");
  // The bytes in hex.
  EXPECT_EQ(Anexos(), "7|pedido.pdf|50444631;7|so_dele.pdf|4435;");
  // The joined names are also stored back in the caller's tag list, where "<LISTA_ANEXO>" stands
  // at place 1.
  EXPECT_EQ(rtl::VarToStr(n.Entidade->ListaTags->Objects(1)->valor), "pedido.pdf; so_dele.pdf");

  // An empty list writes nothing and answers false.
  EXPECT_FALSE(writer->notificar(TListaObjetos<TNotificacoes>()));
}

TEST_F(NotifyTest, AFailingAttachmentIsShownAndTheWritingGoesOn) {
  TListaObjetos<TNotificacoes> lista;
  // An insert the database refuses: the next attachment still goes.
  TNotificacoes& primeira = Nova(lista, 0);
  // 300 characters, more than the 255 that the column takes.
  const std::string longo(300, 'n');
  Anexo(primeira, longo, Arquivo("a.txt", "A"), 0);
  Anexo(primeira, "b.txt", Arquivo("b.txt", "B"), 0);
  // A file that is missing: its notification stays, the attachments after it go.
  TNotificacoes& segunda = Nova(lista, 0);
  // Just the path is built and no file is written, so opening it must fail.
  const std::string sumido = (pasta / "sumido.pdf").string();
  Anexo(segunda, "sumido.pdf", sumido, 0);
  Anexo(segunda, "c.txt", Arquivo("c.txt", "C"), 0);

  std::string recusa;
  // The host runs into the same refusal on its own to learn the database's exact message, which
  // the expected dialog has to repeat after its fixed opening.
  try {
    host->Execute(
        "INSERT INTO NAVIR.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, "
        "NOME_ARQUIVO) VALUES (99, 1, '" +
        longo + "')");
  } catch (const std::exception& e) {
    recusa = e.what();
  }
  // Stops the test here if the insert went through or failed for another reason, since the dialog
  // text would then be meaningless.
  ASSERT_EQ(recusa.substr(0, 9), "ORA-12899");
  driver_.ExpectDialog(vcl::DialogKind::Error, std::string(kErroAnexoNotificacao) + recusa)
      .Answer(vcl::mrOk);
  driver_
      .ExpectDialog(vcl::DialogKind::Error, std::string(kErroNotificacao) + "Cannot open file \"" +
                                                sumido + "\". No such file or directory")
      .Answer(vcl::mrOk);
  // The last insert that ran was the second notification's row.
  EXPECT_FALSE(writer->notificar(lista));
  // Both notifications keep their rows although an attachment failed in each.
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO"), "2");
  // The two failures differ in reach. After the refused insert the loop goes on and "b.txt" is
  // written; after the missing file the rest of that notification's attachments is dropped, so
  // "c.txt" is absent.
  EXPECT_EQ(Anexos(), "7|b.txt|42;");

  // Without the sequence the call ends with its error, before any row.
  Exec("DROP SEQUENCE NAVIR.SQ_NOTIFICACAO");
  EXPECT_EQ(ErrorOf([&] { writer->notificar(lista); }),
            "Sequence NAVIR.SQ_NOTIFICACAO não existe!");
}

TEST_F(NotifyTest, TagsAreReplacedInListOrderIgnoringCase) {
  TEntidade entidade;
  EXPECT_FALSE(entidade.adicionarTag("<A>", "x<b>"));
  entidade.adicionarTag("<B>", "y");
  EXPECT_EQ(entidade.ListaTags->Strings(0), "<A>");
  // "<A>" is replaced first, giving "x<b>-<B>-<b>", and "<B>" then also hits the tag that the
  // first value brought in. In the reverse order "x<b>" would be left standing.
  EXPECT_EQ(writer->SubstituiVariavelMensagem(entidade.ListaTags.get(), "<a>-<B>-<b>"), "xy-y-y");
  // Without a tag list the text comes back unchanged.
  EXPECT_EQ(writer->SubstituiVariavelMensagem(nullptr, "<a>"), "<a>");
}

TEST_F(NotifyTest, SizesAreShortTextsWithTheCurrentDecimalSeparator) {
  auto tamanho = [&](const std::string& nome, std::int64_t bytes) {
    const fs::path caminho = pasta / nome;
    // The file must exist before it can be resized, so it is created empty and closed first.
    std::ofstream(caminho, std::ios::binary).close();
    fs::resize_file(caminho, static_cast<std::uintmax_t>(bytes));  // sparse
    return writer->getTamanhoArquivoFormatado(caminho.string());
  };
  rtl::TFormatSettings separador = rtl::FormatSettings();
  // The separator is set explicitly, so the expected texts do not depend on the machine's
  // settings.
  separador.DecimalSeparator = ".";
  rtl::SetFormatSettings(separador);
  struct Caso {
    std::int64_t bytes;
    const char* texto;
  };
  // A unit starts above its limit, not at it: 1024 is still shown in bytes, while 1536 / 1024
  // gives 1.5 Kb. One byte over a megabyte rounds to "1 Mb" without decimals.
  for (const Caso& c : {Caso{1024, "1024 bytes"}, Caso{1536, "1.5 Kb"}, Caso{1048577, "1 Mb"},
                        Caso{3LL * 1073741824, "3 Gb"}, Caso{0, "0 bytes"}}) {
    EXPECT_EQ(tamanho("f" + std::to_string(c.bytes), c.bytes), c.texto) << c.bytes;
  }
  // A missing file has size -1, and the text form passes that number on without raising.
  EXPECT_EQ(writer->getTamanhoArquivoFormatado((pasta / "nada").string()), "-1 bytes");
  EXPECT_EQ(writer->TamanhoArquivoBytes((pasta / "nada").string()), -1);
  separador.DecimalSeparator = ",";
  rtl::SetFormatSettings(separador);
  // The separator is read at the time of the call, so the change just made shows at once.
  EXPECT_EQ(FormataTamanho(1536), "1,5 Kb");
  fs::remove_all(pasta);
}

}  // namespace

// The label-reading dialog on the demo database, with a pseudo-terminal as
// the station's reader: the test writes labels on the master side, the
// dialog's port reads the slave (PORTA_LEITOR). Origin 3701 holds the free
// box 3711 ("CX3711") and the boxes 3712 and 3713 on the open pallet 3750;
// 3751 is a closed pallet of 3701; 3720 is shipped, 3722 allocated. Codes of
// 16 characters carry the box number at 1 (6 characters) and the factory
// code at 7 (3 characters); the box is of product 1010, the destination
// 3702.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "U_OrdemVendaLeituraEtiquetas.h"
#include "fixture.h"
#include "os/system.h"
#include "sessao_fixture.h"

namespace {

using vcl::DialogKind;

constexpr const char* kLeitura = "F_OrdemVendaLeituraEtiquetas";
constexpr const char* kMensagem = "F_ImpressaoEtiquetasMensagem";
constexpr const char* kEstacao = "ESTACAO64";
constexpr const char* kCaixa3711 = "CX3711001ABCDEFG";
constexpr const char* kNaoPertence = "Esta caixa não pertence a Ordem de Venda Origem !";

class LeituraEtiquetasTest : public ostrivel::testing::SessaoTest {
 protected:
  void SetUp() override {
    SessaoTest::SetUp();
    setenv("ClientName", kEstacao, 1);
    char nome[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, nome, nullptr, nullptr), 0);
    pty_ = nome;
  }
  void TearDown() override {
    if (form_ != nullptr) form_->Free();
    SessaoTest::TearDown();
    unsetenv("ClientName");
    close(master_);
    close(slave_);
  }
  // The station's reader row: the pseudo-terminal unless `porta` is given.
  void Leitor(const std::string& porta = "", const std::string& extra = "") {
    Exec(
        "INSERT INTO NAVIR_PCP.PARAMETRO_BALANCA (ESTACAO, CODIGO_EMPRESA, PORTA_LEITOR,"
        " BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR,"
        " CONTROLE_FLUXO_LEITOR) VALUES ('" +
        std::string(kEstacao) + "', 1, '" + (porta.empty() ? pty_ : porta) + "', " +
        (extra.empty() ? "9600, 8, 1, 'Nenhum', 'Nenhum'" : extra) + ")");
  }
  // The dialog as the transfer dialog sets it up, for 3701 to 3702.
  TF_OrdemVendaLeituraEtiquetas& Dialogo() {
    form_ = vcl::Create<TF_OrdemVendaLeituraEtiquetas>(vcl::Application(), kLeitura);
    form_->OrdemVendaOrigem = 3701;
    form_->OrdemVendaDestino = 3702;
    form_->CodigoProduto = "1010";
    form_->lblProduto->SetCaption("1010-Picanha congelada");
    return *form_;
  }
  // The reader sends `codigo` and its CR LF.
  std::function<void(vcl::TCustomForm&)> Le(const std::string& codigo) {
    return [this, codigo](vcl::TCustomForm&) {
      const std::string bytes = codigo + "\r\n";
      ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
  }
  // A refusal in the message form, closed with OK.
  void Recusa(const std::string& texto) {
    driver_.ExpectForm(kMensagem)
        .Run([texto](vcl::TCustomForm& f) {
          auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(f);
          EXPECT_EQ(m.Panel1->Caption(), texto);
          EXPECT_EQ(m.Label1->Caption(), "");
          EXPECT_TRUE(m.B_OK->Visible());
          EXPECT_FALSE(m.B_Sim->Visible());
          EXPECT_FALSE(m.B_Nao->Visible());
        })
        .Click("B_OK");
  }
  std::function<void(vcl::TCustomForm&)> Total(const std::string& texto) {
    return [texto](vcl::TCustomForm& f) {
      EXPECT_EQ(static_cast<TF_OrdemVendaLeituraEtiquetas&>(f).lblTotal->Caption(), texto);
    };
  }
  std::string Ordem(int lote) {
    return Value("SELECT ID_ORDEM_VENDA FROM NAVIR_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = " +
                 std::to_string(lote));
  }

  int master_ = -1;
  int slave_ = -1;
  std::string pty_;
  TF_OrdemVendaLeituraEtiquetas* form_ = nullptr;
};

TEST_F(LeituraEtiquetasTest, ReadBoxesMoveAtOnceAndRefusalsShowInTheMessageForm) {
  Leitor();
  const int bipes = vcl::Application().BeepCount();
  driver_.ExpectForm(kLeitura)
      .Run([](vcl::TCustomForm& f) {
        auto& l = static_cast<TF_OrdemVendaLeituraEtiquetas&>(f);
        EXPECT_EQ(l.Caption(), "Leitura de Etiquetas paraTransferência entre Ordens de Venda");
        EXPECT_EQ(l.lblOrdemVendaOrigem->Caption(), "3701-Caixas etiquetadas de origem");
        EXPECT_EQ(l.lblOrdemVendaDestino->Caption(), "3702-Destino das caixas da matriz");
        EXPECT_TRUE(l.ComPortLeitor->Connected());
        EXPECT_FALSE(l.EdtCodBar->Enabled());
        EXPECT_FALSE(l.B_Novo->Visible());
        EXPECT_FALSE(l.B_Grava->Visible());
        EXPECT_EQ(l.Timer2->Interval(), 3000);
        EXPECT_FALSE(l.Timer2->Enabled());
      })
      .Run(Le(kCaixa3711))
      .Wait("ComPortLeitor")
      .Run(Total("Total de Caixas transferidas: 1"))
      .Run(Le(kCaixa3711))  // the same box again
      .Wait("ComPortLeitor")
      .Run(Le("CX3712001ABCDEFG"))  // on pallet 3750, with 3713
      .Wait("ComPortLeitor")
      .Run(Total("Total de Caixas transferidas: 3"))
      .Run(Le("P3751"))
      .Wait("ComPortLeitor")
      .Run(Le("1234567890"))
      .Wait("ComPortLeitor")
      .Run(Le("CX3720001ABCDEFG"))  // shipped: no box not yet allocated by that number
      .Wait("ComPortLeitor")
      .Run(Le("CX3722001ABCDEFG"))  // allocated to a sales item
      .Wait("ComPortLeitor")
      .Click("B_Sair");
  Recusa(kNaoPertence);
  driver_
      .ExpectDialog(DialogKind::Confirmation,
                    "Esta caixa pertence a um pallet que possui 2 caixas.\rSomente será "
                    "possível transferir todas as caixas do pallet.\rDeseja transferir todas "
                    "as caixas?")
      .Answer(vcl::mrYes);
  Recusa("Pallet encerrado! ");
  Recusa("Código de Barras não parametrizado!");
  Recusa("Esta caixa está expedida no sistema !");
  Recusa("Etiqueta não localizada!");
  Dialogo().ShowModal();
  EXPECT_EQ(Ordem(3711), "3702");
  EXPECT_EQ(Ordem(3712), "3702");
  EXPECT_EQ(Ordem(3713), "3702");
  EXPECT_EQ(Value("SELECT ID_ORDEM_VENDA FROM NAVIR_PCP.PALLET WHERE ID_PALLET = 3750"), "3702");
  EXPECT_EQ(Ordem(3714), "3701");
  // No Erro.wav beside the test program: each refusal beeps.
  EXPECT_EQ(vcl::Application().BeepCount(), bipes + 5);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(LeituraEtiquetasTest, TypedCodesActAsTheReaderAndAPalletLabelMovesItsBoxes) {
  // No reader row: the port message first, then typing works.
  driver_.ExpectForm(kMensagem)
      .Run([](vcl::TCustomForm& f) {
        auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(f);
        EXPECT_EQ(m.Label1->Caption(),
                  "É necessário configurar a porta do Leitor\rnos \"Parâmetros de Produção\"!");
        EXPECT_EQ(m.Panel1->Caption(), "");
      })
      .Click("B_OK");
  driver_.ExpectForm(kLeitura)
      .Click("chkManual")
      .Type("EdtCodBar", "1234567890")
      .Key("Enter")
      .Run([](vcl::TCustomForm& f) {
        auto& l = static_cast<TF_OrdemVendaLeituraEtiquetas&>(f);
        EXPECT_EQ(l.EdtCodBar->Text(), "");
        EXPECT_EQ(f.ActiveControl(), l.EdtCodBar);
      })
      .Type("EdtCodBar", "p3750")
      .Key("Enter")
      .Run(Total("Total de Caixas transferidas: 2"))
      .Type("EdtCodBar", kCaixa3711)
      .Key("Enter")
      .Run(Total("Total de Caixas transferidas: 3"))
      // Letters after the "P": the error dialog, and reading goes on.
      .Type("EdtCodBar", "P12AB")
      .Key("Enter")
      .Click("B_Sair");
  Recusa("Código de Barras não parametrizado!");
  driver_
      .ExpectDialog(DialogKind::Confirmation,
                    "Este Pallet possui: 2 caixas. \rDeseja transferir todas as caixas deste "
                    "pallet?")
      .Answer(vcl::mrYes);
  Dialogo().ShowModal();
  EXPECT_EQ(Ordem(3711), "3702");
  EXPECT_EQ(Ordem(3712), "3702");
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(LeituraEtiquetasTest, ABoxOfAnotherOrderWithTheSameNumberStays) {
  Leitor();
  Exec(
      "INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, PESO, ID_ORDEM_VENDA,"
      " ID_TABELA_PCP, SEQUENCIAL_PRODUTO, NUMERO_CAIXA) VALUES (3790, 20, 2406, 3702, 101,"
      " 'CX3711')");
  driver_.ExpectForm(kLeitura)
      .Run(Le(kCaixa3711))
      .Wait("ComPortLeitor")
      .Run(Total("Total de Caixas transferidas: 1"))
      .Click("B_Sair");
  Dialogo().ShowModal();
  EXPECT_EQ(Ordem(3711), "3702");
  EXPECT_EQ(Ordem(3790), "2406");
}

TEST_F(LeituraEtiquetasTest, BoxNumbersCarryTheFactoryCodeWhenTheCompanyPrintsIt) {
  Leitor();
  Exec(
      "UPDATE NAVIR_PCP.PARAMETRO_NUMERO_ETIQUETA SET IMPRIME_EMPRESA = 1 WHERE CODIGO_EMPRESA = "
      "1");
  Exec("UPDATE NAVIR_PCP.LOTE_ENTRADA SET NUMERO_CAIXA = 'CX3711001' WHERE ID_LOTE_ENTRADA = 3711");
  driver_.ExpectForm(kLeitura)
      .Run(Le(kCaixa3711))
      .Wait("ComPortLeitor")
      .Run(Total("Total de Caixas transferidas: 1"))
      .Click("B_Sair");
  Dialogo().ShowModal();
  EXPECT_EQ(Ordem(3711), "3702");
}

TEST_F(LeituraEtiquetasTest, MessagesCloseThemselvesAndReaderErrorsReachTheErrorDialog) {
  Leitor();
  Exec("UPDATE NAVIR_PCP.PARAMETROS SET MENSAGEM_AUTOMATICA = 1 WHERE CODIGO_EMPRESA = 1");
  driver_.ExpectForm(kLeitura)
      .Run(Le("1234567890"))
      .Wait("ComPortLeitor")
      .Run([](vcl::TCustomForm& f) {
        EXPECT_FALSE(static_cast<TF_OrdemVendaLeituraEtiquetas&>(f).Timer2->Enabled());
      })
      .Run(Le("P12AB"))
      .Wait("ComPortLeitor")
      .Run(Le(kCaixa3711))
      .Wait("ComPortLeitor")
      .Run(Total("Total de Caixas transferidas: 1"))
      .Click("B_Sair");
  driver_.ExpectForm(kMensagem).Timer("F_OrdemVendaLeituraEtiquetas.Timer2");
  Dialogo().ShowModal();
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(Ordem(3711), "3702");
}

TEST_F(LeituraEtiquetasTest, TheSetupDialogSetsTheReaderAndAMissingDeviceIsNamed) {
  Leitor();
  driver_.ExpectForm(kLeitura)
      .Click("B_Configurar")
      .Run([](vcl::TCustomForm& f) {
        auto& l = static_cast<TF_OrdemVendaLeituraEtiquetas&>(f);
        EXPECT_TRUE(l.ComPortLeitor->Connected());
        EXPECT_EQ(l.ComPortLeitor->Serial().Settings().baud_rate, 19200);
      })
      .Click("B_Sair");
  driver_.ExpectForm("TComSetupForm").Pick("BaudRate", "19200").Click("OKButton");
  Dialogo().ShowModal();
  form_->Free();
  form_ = nullptr;

  // A device that is not there: no message at show, typing works, and
  // "&Configurar" names the device in the error dialog.
  Exec("UPDATE NAVIR_PCP.PARAMETRO_BALANCA SET PORTA_LEITOR = '/dev/nao-existe-leitor'");
  driver_.ExpectForm(kLeitura)
      .Click("chkManual")
      .Type("EdtCodBar", kCaixa3711)
      .Key("Enter")
      .Run(Total("Total de Caixas transferidas: 1"))
      .Click("B_Configurar")
      .Run([](vcl::TCustomForm& f) {
        EXPECT_FALSE(static_cast<TF_OrdemVendaLeituraEtiquetas&>(f).ComPortLeitor->Connected());
      })
      .Click("B_Sair");
  driver_.ExpectForm("TComSetupForm").Click("OKButton");
  Dialogo().ShowModal();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Serial port /dev/nao-existe-leitor: No such file or directory");
}

// The message form's "Não" item stays out of the context menu; Escape
// still answers with it.
TEST_F(LeituraEtiquetasTest, TheMessagesNoItemIsHiddenAndEscapeStillAnswersNo) {
  auto* m = vcl::Create<TF_ImpressaoEtiquetasMensagem>(vcl::Application(), "F_MensagemNao");
  driver_.ExpectForm("F_MensagemNao")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(m->Nao1->Caption(), "Não");
        EXPECT_FALSE(m->Nao1->Visible());
      })
      .Key("Esc");
  m->ShowModal();
  EXPECT_EQ(m->resultado, 7);
  m->Free();
}

TEST_F(LeituraEtiquetasTest, TheErrorSoundPlaysAndAFailingOrMissingPlayerChangesNothing) {
  namespace fs = std::filesystem;
  const fs::path som = TF_ImpressaoEtiquetasMensagem::ArquivoSomErro();
  ASSERT_EQ(som.string(), os::ExecutableFolder() + "Erro.wav");
  std::ofstream(som) << "RIFF";
  const fs::path pasta = fs::path(database::testing::TestDirectory()) / "aplay";
  fs::create_directories(pasta);
  const fs::path tocado = pasta / "tocado.txt";
  // A player that fails at once, as aplay without a sound device does.
  std::ofstream(pasta / "aplay") << "#!/bin/sh\necho \"$3\" >> '" << tocado.string()
                                 << "'\nexit 1\n";
  fs::permissions(pasta / "aplay", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (pasta.string() + ":" + path).c_str(), 1);
  const int bipes = vcl::Application().BeepCount();
  driver_.ExpectForm(kMensagem).Click("B_OK");  // no reader
  driver_.ExpectForm(kLeitura)
      .Click("chkManual")
      .Type("EdtCodBar", "1234567890")
      .Key("Enter")
      .Run([&](vcl::TCustomForm&) { setenv("PATH", (pasta / "vazio").c_str(), 1); })
      .Type("EdtCodBar", "123")
      .Key("Enter")
      .Click("B_Sair");
  Recusa("Código de Barras não parametrizado!");
  Recusa("Código de Barras não parametrizado!");
  Dialogo().ShowModal();
  setenv("PATH", path.c_str(), 1);
  fs::remove(som);
  EXPECT_EQ(vcl::Application().BeepCount(), bipes);
  // The two shows while aplay was there played the file.
  std::string linhas;
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(tocado);
    std::stringstream texto;
    texto << in.rdbuf();
    linhas = texto.str();
    if (linhas == som.string() + "\n" + som.string() + "\n") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(linhas, som.string() + "\n" + som.string() + "\n");
}

}  // namespace

// The port component on a pseudo-terminal pair: the test writes as the
// reader on the master and runs the UI thread's side (the hand-overs) itself.
#include "os/vcl_comport.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/errors.h"
#include "vcl_test_support.h"

namespace os {
namespace {

using namespace std::chrono_literals;

class ComPortTest : public vcl::testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    port_ = vcl::Create<TComPort>(vcl::Application(), "ComPortLeitor");
    port_->SetPort(name);
    packet_ = vcl::Create<TComDataPacket>(vcl::Application(), "ComDataPacketLeitor");
    packet_->SetComPort(port_);
    packet_->OnPacket = [this](vcl::TObject*, const std::string& p) { packets_.push_back(p); };
  }
  void TearDown() override {
    VclTest::TearDown();  // frees the port, closing it
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The UI thread's side: waits for the port's hand-over and runs it.
  void RunHandOver() {
    ASSERT_TRUE(vcl::Application().WaitForSynchronize(port_, 5s));
    vcl::Application().ProcessMessages();
  }

  int master_ = -1;
  int slave_ = -1;
  TComPort* port_ = nullptr;
  TComDataPacket* packet_ = nullptr;
  std::vector<std::string> packets_;
};

TEST_F(ComPortTest, PacketsEndAtCarriageReturnLineFeedAcrossReads) {
  port_->Open();
  Send("0000");
  RunHandOver();
  EXPECT_TRUE(packets_.empty()) << "nothing before CR LF";
  Send("0001\r");
  RunHandOver();
  EXPECT_TRUE(packets_.empty());
  Send(
      "\nP0000000000\xE7"
      "1\r\n");
  RunHandOver();
  EXPECT_EQ(packets_, (std::vector<std::string>{"00000001", "P0000000000ç1"}));
}

TEST_F(ComPortTest, ClearBufferDropsThePartialPacket) {
  port_->Open();
  Send("1234");
  RunHandOver();
  port_->ClearBuffer(true, true);
  Send("5678\r\n");
  RunHandOver();
  EXPECT_EQ(packets_, (std::vector<std::string>{"5678"}));
}

TEST_F(ComPortTest, CloseEndsTheThreadAlsoWithAHandOverPending) {
  port_->Open();
  Send("9999\r\n");
  for (int i = 0; i < 500 && !vcl::Application().SynchronizePending(port_); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(vcl::Application().SynchronizePending(port_));
  port_->Close();  // the event thread waits for the UI thread: dropped, not waited on
  EXPECT_FALSE(port_->Connected());
  vcl::Application().ProcessMessages();
  EXPECT_TRUE(packets_.empty());
  // Open again: reading goes on.
  port_->Open();
  Send("1\r\n");
  RunHandOver();
  EXPECT_EQ(packets_, (std::vector<std::string>{"1"}));
}

TEST_F(ComPortTest, AnErrorInAPacketGoesToTheHandlerAndReadingGoesOn) {
  packet_->OnPacket = [this](vcl::TObject*, const std::string& p) {
    if (p == "bad") throw rtl::Exception("falhou");
    packets_.push_back(p);
  };
  std::vector<std::string> errors;
  vcl::Application().OnException = [&](vcl::TObject*, const rtl::Exception& e) {
    errors.push_back(e.Message());
  };
  port_->Open();
  Send("bad\r\n");
  RunHandOver();
  Send("good\r\n");
  RunHandOver();
  EXPECT_EQ(errors, (std::vector<std::string>{"falhou"}));
  EXPECT_EQ(packets_, (std::vector<std::string>{"good"}));
}

TEST_F(ComPortTest, TheScriptWaitsForTheHandOverOfAComponent) {
  // A form holding the port, as the reading dialogs do.
  auto* form = vcl::Create<vcl::TForm>(vcl::Application(), "F_Leitura");
  auto* port = vcl::Create<TComPort>(*form, "ComPortLeitor");
  port->SetPort(port_->Port());
  packet_->SetComPort(port);
  port->Open();
  driver_.ExpectForm("F_Leitura")
      .Run([this](vcl::TCustomForm&) { Send("0001\r\n"); })
      .Wait("ComPortLeitor")
      .Run([this](vcl::TCustomForm&) { EXPECT_EQ(packets_.size(), 1u); })
      .Close(vcl::mrOk);
  EXPECT_EQ(form->ShowModal(), vcl::mrOk);
  EXPECT_EQ(packets_, (std::vector<std::string>{"0001"}));

  // Nothing comes: the wait fails naming the component.
  verify_driver_ = false;
  driver_.ExpectForm("F_Leitura").Wait("ComPortLeitor");
  try {
    form->ShowModal();
    FAIL() << "no failure";
  } catch (const vcl::EUiError& e) {
    EXPECT_EQ(e.Message(), "no hand-over of ComPortLeitor (TComPort) came within 5 s");
  }
}

TEST_F(ComPortTest, TheSetupDialogSetsThePortAndCancelKeepsIt) {
  const std::string device = port_->Port();
  EXPECT_EQ(port_->FlowControl().FlowControl(), TFlowControl::fcCustom);
  driver_.ExpectForm("TComSetupForm")
      .Pick("BaudRate", "19200")
      .Pick("StopBits", "2")
      .Pick("FlowControl", "Software")
      .Click("OKButton");
  port_->ShowSetupDialog();
  EXPECT_EQ(port_->Port(), device);
  port_->Open();
  const SerialSettings back = port_->Serial().Settings();
  EXPECT_EQ(back.baud_rate, 19200);
  EXPECT_EQ(back.stop_bits, StopBits::Two);
  EXPECT_TRUE(back.flow.xon_xoff);
  EXPECT_FALSE(back.flow.rts_cts);

  driver_.ExpectForm("TComSetupForm").Pick("BaudRate", "2400").Click("CancelButton");
  port_->ShowSetupDialog();
  EXPECT_EQ(port_->BaudRate(), TBaudRate::br19200);
}

TEST_F(ComPortTest, ADeviceThatIsMissingFailsTheOpenNamingIt) {
  port_->SetPort("/dev/nao-existe-leitor");
  try {
    port_->Open();
    FAIL() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(e.Message(), "Serial port /dev/nao-existe-leitor: No such file or directory");
  }
  EXPECT_FALSE(port_->Connected());
}

TEST(ComFlowControlTest, NamedKindsAndTheDesignSettings) {
  TComFlowControl flow{true, true, false, false};  // the design values
  EXPECT_EQ(flow.FlowControl(), TFlowControl::fcCustom);
  for (TFlowControl kind :
       {TFlowControl::fcNone, TFlowControl::fcHardware, TFlowControl::fcSoftware}) {
    flow.SetFlowControl(kind);
    EXPECT_EQ(flow.FlowControl(), kind);
    EXPECT_TRUE(flow.DTREnabled);
  }
}

TEST(MediaPlayerTest, PlaysThroughAplayAndFailsLoudly) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ost_player_" + std::to_string(getpid()));
  fs::create_directories(dir / "bin");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir / "vazio").c_str(), 1);
  TMediaPlayer player;
  player.SetFileName((dir / "Erro.wav").string());
  EXPECT_THROW(player.Open(), rtl::Exception);  // no file
  std::ofstream(dir / "Erro.wav") << "RIFF";
  player.Open();
  EXPECT_THROW(player.Play(), rtl::Exception);  // no aplay
  const fs::path out = dir / "played.txt";
  std::ofstream(dir / "bin" / "aplay")
      << "#!/bin/sh\necho \"$3\" > '" << out.string() << ".t'; mv '" << out.string() << ".t' '"
      << out.string() << "'\n";
  fs::permissions(dir / "bin" / "aplay", fs::perms::owner_all);
  setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  player.Play();
  std::string played;
  for (int i = 0; i < 500 && played.empty(); ++i) {
    std::ifstream in(out);
    std::getline(in, played);
    if (played.empty()) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(played, (dir / "Erro.wav").string());
  setenv("PATH", old_path.c_str(), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace os

// Ex_F_RExtratoOrdemVenda on the reference database, in-process: the modal
// call with the server-clock check, two non-modal calls leaving two forms,
// and LibExit freeing the six globals while the forms stay the
// application's.
#include "C_PesquisaGlobal5Report.h"
#include "Ostrivel_2.h"
#include "U_RExtratoOrdemVenda.h"
#include "detail/main_unit.h"
#include "fixture.h"
#include "host/session.h"
#include "rtl/datetime.h"
#include "vcl_test_support.h"

namespace {

class Ostrivel2ExportTest : public vcl::testing::VclTest {
 protected:
  static constexpr double kLocal = 46000.5;
  static void SetUpTestSuite() { database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    VclTest::SetUp();
    database::testing::FreshDatabase();
    session_ = std::make_unique<host::HostSession>(
        host::HostSettings::From(rtl::Configuration::Current()));
    Ostrivel_2::LoadBlock();
    session_->WriteSessionRows();
    Ostrivel_2::DBSync(nullptr, &session_->Handle(), nullptr);
    rtl::SetClock([] { return rtl::TDateTime(kLocal); });
  }
  void TearDown() override {
    Ostrivel_2::LibExit();
    engine::ResetServerTime();
    rtl::SetClock({});
    session_.reset();
    VclTest::TearDown();
  }
  std::unique_ptr<host::HostSession> session_;
};

TEST_F(Ostrivel2ExportTest, ModalChecksTheServerClockAndFreesTheForm) {
  engine::SetServerTime(kLocal + 181 / 1440.0);
  driver_.ExpectDialog(vcl::DialogKind::Warning, framework::main_unit::ClockWarning())
      .Answer(vcl::mrOk);
  Ostrivel_2::Ex_F_RExtratoOrdemVenda(nullptr, true);
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_FALSE(F_RExtratoOrdemVenda) << "freed without being shown";

  engine::SetServerTime(kLocal - 179 / 1440.0);
  driver_.ExpectForm("F_RExtratoOrdemVenda")
      .Run([](vcl::TCustomForm& f) { EXPECT_EQ(&f, F_RExtratoOrdemVenda.Get()); })
      .Click("B_Sair");
  Ostrivel_2::Ex_F_RExtratoOrdemVenda(nullptr, true);
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_FALSE(F_RExtratoOrdemVenda);
}

TEST_F(Ostrivel2ExportTest, TwoNonModalCallsLeaveTwoFormsTheGlobalTheSecond) {
  engine::SetServerTime(kLocal + 1);  // never checked when not modal
  Ostrivel_2::Ex_F_RExtratoOrdemVenda(nullptr, false);
  TF_RExtratoOrdemVenda* primeiro = F_RExtratoOrdemVenda.Get();
  Ostrivel_2::Ex_F_RExtratoOrdemVenda(nullptr, false);
  TF_RExtratoOrdemVenda* segundo = F_RExtratoOrdemVenda.Get();
  ASSERT_NE(primeiro, nullptr);
  ASSERT_NE(segundo, nullptr);
  EXPECT_NE(primeiro, segundo);
  EXPECT_TRUE(primeiro->Visible());
  EXPECT_TRUE(segundo->Visible());
  EXPECT_EQ(segundo->Owner(), &vcl::Application());
  EXPECT_TRUE(driver_.Shown().empty());
  primeiro->B_Sair->Click();
  EXPECT_FALSE(primeiro->Visible());
  segundo->Free();
  EXPECT_FALSE(F_RExtratoOrdemVenda);
  primeiro->Free();
}

}  // namespace

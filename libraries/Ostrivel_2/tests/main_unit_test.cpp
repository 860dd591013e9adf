// Library Ostrivel_2's main unit in-process: the load block makes the six
// globals, the multi-select search dialog in the fourth place, and LibExit
// frees them in that order before it finalizes the grid pack.
#include "C_PesquisaGlobal5Report.h"
#include "Ostrivel_2.h"
#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_PesquisaGlobal.h"
#include "U_PesquisaGlobal2.h"
#include "U_PesquisaGlobal5.h"
#include "bridge_fixture.h"
#include "detail/grid_pack.h"
#include "rtl/format_settings.h"

namespace {

using framework::testing::BridgeTest;

// Records the order in which the components it watches are freed.
class Watcher : public vcl::TComponent {
 public:
  std::vector<std::string> freed;

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override {
    if (operation == vcl::TOperation::opRemove) freed.push_back(component->Name());
    vcl::TComponent::Notification(component, operation);
  }
};

class Ostrivel2MainUnitTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    DataModule_Library->Free();  // the load block makes its own
    DataModule_Library = nullptr;
    Ostrivel_2::LoadBlock();
  }
  void TearDown() override {
    Ostrivel_2::LibExit();
    BridgeTest::TearDown();
  }
};

TEST_F(Ostrivel2MainUnitTest, TheSixGlobalsInOrderAndLibExitFreesThemSo) {
  const std::vector<std::string> ordem{
      "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
      "F_Erro",           "DataModule_Library"};
  const std::vector<vcl::TComponent*> criados{
      F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
      F_Erro,           DataModule_Library};
  ASSERT_EQ(vcl::Application().ComponentCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(vcl::Application().Components(i), criados[i]) << i;
    EXPECT_EQ(criados[i]->Name(), ordem[i]);
  }
  EXPECT_TRUE(framework::grid_pack::dxInitialized());
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "dd/mm/yyyy");
  // Created with its parameters reset.
  EXPECT_EQ(F_PesquisaGlobal5Report->parametrosPesquisa.DefaultOperator.AsInteger(), 3);

  Ostrivel_2::DBSync(nullptr, host.get(), nullptr);
  Watcher watcher;
  for (vcl::TComponent* c : criados) c->FreeNotification(&watcher);
  Ostrivel_2::LibExit();
  EXPECT_EQ(watcher.freed, ordem);
  EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
  EXPECT_EQ(F_Erro, nullptr);
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_FALSE(framework::grid_pack::dxInitialized());
  EXPECT_EQ(framework::grid_pack::UnitFinalizationError(), std::nullopt);
  Ostrivel_2::LoadBlock();  // for TearDown
}

}  // namespace

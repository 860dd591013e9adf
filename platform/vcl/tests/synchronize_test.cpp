// Hand-overs from other threads (TApplication::Synchronize) and timers of
// another showing form in scripts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "vcl/errors.h"
#include "vcl/extctrls.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

using namespace std::chrono_literals;
using SynchronizeTest = testing::VclTest;

TEST_F(SynchronizeTest, ACallFromAnotherThreadRunsOnTheUiThreadAndTheCallerWaits) {
  auto* owner = Create<TComponent>(Application(), "Leitor");
  std::thread::id ran_on;
  bool returned = false;
  std::thread worker([&] {
    returned = Application().Synchronize(owner, [&] { ran_on = std::this_thread::get_id(); });
  });
  ASSERT_TRUE(Application().WaitForSynchronize(owner, 5s));
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  // Taken once: a second wait has nothing to take.
  EXPECT_FALSE(Application().WaitForSynchronize(owner, 10ms));
}

TEST_F(SynchronizeTest, CancellingDropsTheCallAndWakesTheCaller) {
  auto* owner = Create<TComponent>(Application(), "Leitor");
  std::atomic<bool> closing{false};
  bool ran = false;
  bool returned = true;
  std::thread worker([&] {
    returned = Application().Synchronize(
        owner, [&] { ran = true; }, &closing);
  });
  while (!Application().SynchronizePending(owner)) std::this_thread::sleep_for(1ms);
  closing = true;
  Application().CancelSynchronize(owner);
  worker.join();
  Application().ProcessMessages();
  EXPECT_FALSE(returned);
  EXPECT_FALSE(ran);
  // With the flag set nothing is queued at all.
  EXPECT_FALSE(Application().Synchronize(
      owner, [&] { ran = true; }, &closing));
  EXPECT_FALSE(ran);
}

TEST_F(SynchronizeTest, ATimerOfAnotherShowingFormCanBeFired) {
  auto* below = Create<TForm>(Application(), "F_Leitura");
  auto* timer = Create<TTimer>(*below, "Timer2");
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  below->Show();
  auto* top = Create<TForm>(Application(), "F_Mensagem");
  driver_.ExpectForm("F_Mensagem").Timer("F_Leitura.Timer2").Close(mrOk);
  EXPECT_EQ(top->ShowModal(), mrOk);
  EXPECT_EQ(ticks, 1);
  verify_driver_ = false;
  driver_.ExpectForm("F_Mensagem").Timer("F_Nenhum.Timer2");
  try {
    top->ShowModal();
    FAIL();
  } catch (const EUiError& e) {
    EXPECT_EQ(e.Message(), "no showing form named F_Nenhum");
  }
}

}  // namespace
}  // namespace vcl

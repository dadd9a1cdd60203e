#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/console_control.h"
#include "app/signal_guard.h"
#include "system/stop_request.h"

// The console control events, delivered by calling the handler as the
// system's thread would: Wine can deliver none of them to a program.
namespace vorlant {
namespace {

class ConsoleControlTest : public ::testing::Test {
 protected:
  void TearDown() override { withdrawStopRequest(); }
  SignalGuard guard_;
};

TEST_F(ConsoleControlTest, CtrlCIsIgnored) {
  EXPECT_NE(handleConsoleControlEvent(CTRL_C_EVENT), 0);
  EXPECT_FALSE(stopRequested());
}

// The handler holds on while the run ends within the stop's grace, and
// returns in time for the system's limit on a closing console (about five
// seconds).
TEST_F(ConsoleControlTest, CtrlBreakRequestsAStopAndHoldsOnBeyondTheGrace) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(handleConsoleControlEvent(CTRL_BREAK_EVENT), 0);
  const auto held = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(stopRequested());
  EXPECT_EQ(stopCauseName(stopSignal()), "Ctrl-Break");
  EXPECT_GT(held, kStopGrace);
  EXPECT_LT(held, std::chrono::seconds(5));
}

// The first request is kept; each event names its cause.
TEST(StopCauseTest, EachEventIsNamed) {
  struct Row {
    DWORD event;
    const char* name;
  };
  for (const Row& row :
       {Row{CTRL_BREAK_EVENT, "Ctrl-Break"}, Row{CTRL_CLOSE_EVENT, "the console window closing"},
        Row{CTRL_LOGOFF_EVENT, "the user logging off"},
        Row{CTRL_SHUTDOWN_EVENT, "the system shutting down"}}) {
    EXPECT_EQ(stopCauseName(static_cast<int>(row.event) + 1), row.name);
  }
}

}  // namespace
}  // namespace vorlant

#include "os/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "rtl/exceptions.h"
#include "serial_detail.h"

namespace os {
namespace {

// A pseudo-terminal pair: the port opens the slave's path, the test plays
// the reader on the master.
class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
  }
  void TearDown() override {
    port_.Close();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Opens the port collecting what it reads.
  void OpenCollecting(const SerialSettings& settings = {}) {
    port_.Open(path_, settings, [this](std::string bytes) {
      std::lock_guard lock(mutex_);
      read_ += bytes;
    });
  }
  std::string AwaitRead(std::size_t size) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (read_.size() >= size) return read_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex_);
    return read_;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  SerialPort port_;
  std::mutex mutex_;
  std::string read_;
};

TEST(SerialDevicePathTest, BareComNamesAreTheSerialDevices) {
  const std::pair<const char*, const char*> cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com3", "/dev/ttyS2"},
      {"COM12", "/dev/ttyS11"},
      {"COM0", "COM0"},
      {"COM", "COM"},
      {"COM1x", "COM1x"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"", ""},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(SerialDevicePath(name), device) << name;
}

TEST_F(SerialPortTest, AMissingDeviceFailsNamingItsPath) {
  try {
    port_.Open("/dev/nao-existe-ttyS9", {}, nullptr);
    FAIL() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(e.Message(), "Serial port /dev/nao-existe-ttyS9: No such file or directory");
  }
  EXPECT_FALSE(port_.IsOpen());
  // Not a terminal: refused too, and closed again.
  EXPECT_THROW(port_.Open("/dev/null", {}, nullptr), rtl::EOSError);
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialPortTest, BytesReachTheHandlerAndCloseEndsTheThread) {
  OpenCollecting();
  Send("0001\r\n");
  EXPECT_EQ(AwaitRead(6), "0001\r\n");
  Send("\xE7");
  EXPECT_EQ(AwaitRead(7), "0001\r\n\xE7");
  port_.Close();  // joins the thread, which was waiting on the device
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(port_.Reading());
}

TEST_F(SerialPortTest, ClosingTheFarEndEndsTheThread) {
  OpenCollecting();
  EXPECT_TRUE(port_.Reading());
  close(master_);
  master_ = -1;
  for (int i = 0; i < 500 && port_.Reading(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(port_.Reading());
  EXPECT_TRUE(port_.IsOpen()) << "still open until closed";
}

TEST_F(SerialPortTest, SpeedStopBitsAndFlowReadBackFromTheDevice) {
  struct Case {
    int baud;
    StopBits stop;
    SerialFlow flow;
    StopBits read_stop;
  };
  const Case cases[] = {
      {19200, StopBits::One, {false, false, true}, StopBits::One},
      {14400, StopBits::Two, {true, false, false}, StopBits::Two},
      {2400, StopBits::OneAndHalf, {false, true, true}, StopBits::Two},
      {38400, StopBits::One, {true, false, false}, StopBits::One},
  };
  for (const Case& c : cases) {
    SerialSettings s;
    s.baud_rate = c.baud;
    s.stop_bits = c.stop;
    s.flow = c.flow;
    OpenCollecting(s);
    const SerialSettings back = port_.Settings();
    EXPECT_EQ(back.baud_rate, c.baud);
    EXPECT_EQ(back.stop_bits, c.read_stop) << c.baud;
    EXPECT_EQ(back.flow.rts_cts, c.flow.rts_cts) << c.baud;
    EXPECT_EQ(back.flow.xon_xoff, c.flow.xon_xoff) << c.baud;
    port_.Close();
  }
}

TEST(SerialFlagsTest, SettingsMapToTerminalFlags) {
  struct Case {
    int data_bits;
    Parity parity;
    StopBits stop;
    tcflag_t cflag;  // of CSIZE | CSTOPB | PARENB | PARODD | CMSPAR
  };
  const Case cases[] = {
      {5, Parity::None, StopBits::OneAndHalf, CS5 | CSTOPB},
      {6, Parity::Odd, StopBits::One, CS6 | PARENB | PARODD},
      {7, Parity::Even, StopBits::Two, CS7 | PARENB | CSTOPB},
      {8, Parity::Mark, StopBits::One, CS8 | PARENB | PARODD | CMSPAR},
      {8, Parity::Space, StopBits::One, CS8 | PARENB | CMSPAR},
      {9, Parity::None, StopBits::One, CS8},  // no such size: 8
  };
  const tcflag_t mask = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
  for (const Case& c : cases) {
    termios tio{};
    tio.c_cflag = CSTOPB | PARODD;  // left over from before: cleared
    SerialSettings s;
    s.data_bits = c.data_bits;
    s.parity = c.parity;
    s.stop_bits = c.stop;
    detail::ApplySettings(s, tio);
    EXPECT_EQ(tio.c_cflag & mask, c.cflag) << c.data_bits;
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    const SerialSettings back = detail::ReadSettings(tio);
    EXPECT_EQ(back.data_bits, c.data_bits > 8 ? 8 : c.data_bits);
    EXPECT_EQ(back.parity, c.parity);
  }
}

}  // namespace
}  // namespace os

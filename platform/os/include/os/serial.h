// A serial port over the terminal interface of Linux: a device opened
// without becoming the controlling terminal and without waiting for the
// carrier, set raw to a speed, character size, stop bits, parity and flow
// control, and read by an event thread of its own. The thread waits on the
// device and on a wake-up pipe, hands each chunk of bytes read to a callback
// and ends when the port is closed, the device hangs up (a reader unplugged,
// the far end of a pseudo-terminal closed) or a read fails.
//
// The serial port component of the form layer (os_vcl) is built on this.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace os {

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Odd, Even, Mark, Space };

// How the line paces the data: CTS gating the output and RTS as handshake
// (hardware), XON/XOFF characters (software), and whether DTR is raised.
struct SerialFlow {
  bool rts_cts = false;
  bool xon_xoff = false;
  bool dtr = true;
};

struct SerialSettings {
  int baud_rate = 9600;
  int data_bits = 8;
  StopBits stop_bits = StopBits::One;
  Parity parity = Parity::None;
  SerialFlow flow;
};

// The device of a port name: a bare "COMn" (any case, n from 1) is
// /dev/ttyS(n-1); any other name is a device path as it stands.
std::string SerialDevicePath(const std::string& port_name);

class SerialPort {
 public:
  // Bytes read, on the event thread.
  using DataHandler = std::function<void(std::string bytes)>;

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens `device` with `settings` and starts the event thread, which calls
  // `on_data` for every chunk read. Raises rtl::EOSError with the device
  // path and the system's text when the device cannot be opened or refuses
  // a setting (a speed it does not know included); the port stays closed.
  void Open(const std::string& device, const SerialSettings& settings, DataHandler on_data);
  // Stops the event thread (at once: it is woken) and closes the device.
  // The data handler must not wait on the caller, or this waits forever.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Whether the event thread still reads (false after a hang-up).
  bool Reading() const { return reading_; }
  const std::string& Device() const { return device_; }

  // Discards what the device holds unread (input) and unsent (output).
  void Purge(bool input, bool output);
  // Writes all of `bytes`; rtl::EOSError on failure.
  void Write(const std::string& bytes);
  // The settings the device holds now, read back from it (one and a half
  // stop bits read back as two: the line carries one flag for both).
  SerialSettings Settings() const;

 private:
  void Run();

  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::string device_;
  DataHandler on_data_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_{false};
};

}  // namespace os

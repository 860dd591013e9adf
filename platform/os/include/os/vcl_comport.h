// The serial port on forms (library ost_os_vcl): the port component, its
// packet component, the port's settings dialog, and the media player.
//
// TComPort opens the os serial port with its settings and hands every chunk
// the event thread reads to the UI thread by TApplication::Synchronize, so
// its packets fire on the UI thread, inside the application's dispatch.
// Closing the port (and freeing it) drops a hand-over still waiting and ends
// the thread without waiting on the UI thread.
//
// TComDataPacket cuts the bytes of its port into packets: from StartString
// (empty: anywhere) up to StopString, neither included; the bytes are read
// as Latin-1 and handed over as UTF-8.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/serial.h"
#include "vcl/forms.h"

namespace vcl {
class TComboBox;
}

namespace os {

enum class TBaudRate {
  br110,
  br300,
  br600,
  br1200,
  br2400,
  br4800,
  br9600,
  br14400,
  br19200,
  br38400,
  br57600,
  br115200
};
// Bits per second of a speed, and the speed of a number (nullopt: none).
int BaudRateValue(TBaudRate rate);
std::optional<TBaudRate> BaudRateOf(int bits_per_second);

enum class TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum class TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum class TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };

// The port's flow settings. SetFlowControl sets them for one of the three
// named kinds; any other combination reads back as fcCustom.
struct TComFlowControl {
  bool OutCTSFlow = false;
  bool RTSHandshake = false;
  bool DTREnabled = true;
  bool XonXoff = false;
  TFlowControl FlowControl() const;
  void SetFlowControl(TFlowControl kind);
};

class TComDataPacket;

class TComPort : public vcl::TComponent {
 public:
  TComPort();
  ~TComPort() override;
  const char* ClassName() const override { return "TComPort"; }
  void BeforeDestruction() override;

  // Settings, used by the next Open. Design values: "COM1", 9600 bit/s,
  // 8 data bits, one stop bit, no parity; output flow by CTS, RTS as
  // handshake, DTR off, no XON/XOFF (fcCustom).
  const std::string& Port() const { return port_; }
  void SetPort(std::string port) { port_ = std::move(port); }
  TBaudRate BaudRate() const { return baud_rate_; }
  void SetBaudRate(TBaudRate rate) { baud_rate_ = rate; }
  TDataBits DataBits() const { return data_bits_; }
  void SetDataBits(TDataBits bits) { data_bits_ = bits; }
  TStopBits StopBits() const { return stop_bits_; }
  void SetStopBits(TStopBits bits) { stop_bits_ = bits; }
  TParityBits Parity() const { return parity_; }
  void SetParity(TParityBits parity) { parity_ = parity; }
  TComFlowControl& FlowControl() { return flow_; }
  const TComFlowControl& FlowControl() const { return flow_; }

  // Opens the device of Port (SerialDevicePath); rtl::EOSError naming the
  // device when it cannot. Opening an open port does nothing.
  void Open();
  void Close();
  bool Connected() const { return serial_.IsOpen(); }
  // Empties the device's input and/or output buffer; emptying the input
  // also drops the bytes read but not yet handed over and every packet's
  // partial packet.
  void ClearBuffer(bool input, bool output);
  // Shows the settings dialog (TComSetupForm) modally; OK keeps what was
  // chosen there.
  void ShowSetupDialog();

  // The os settings these properties stand for.
  SerialSettings Settings() const;
  // The os port (read-back of the device's settings, writing).
  SerialPort& Serial() { return serial_; }

 private:
  friend class TComDataPacket;
  void Attach(TComDataPacket* packet);
  void Detach(TComDataPacket* packet);
  void Deliver(const std::string& bytes);

  std::string port_ = "COM1";
  TBaudRate baud_rate_ = TBaudRate::br9600;
  TDataBits data_bits_ = TDataBits::dbEight;
  TStopBits stop_bits_ = TStopBits::sbOneStopBit;
  TParityBits parity_ = TParityBits::prNone;
  TComFlowControl flow_{true, true, false, false};
  std::vector<vcl::ComponentRef<TComDataPacket>> packets_;
  std::atomic<bool> closing_{false};
  SerialPort serial_;
};

using TComPacketEvent = std::function<void(vcl::TObject* sender, const std::string& packet)>;

class TComDataPacket : public vcl::TComponent {
 public:
  ~TComDataPacket() override;
  const char* ClassName() const override { return "TComDataPacket"; }
  TComPort* ComPort() const { return port_.Get(); }
  void SetComPort(TComPort* port);
  const std::string& StartString() const { return start_; }
  void SetStartString(std::string text) { start_ = std::move(text); }
  const std::string& StopString() const { return stop_; }
  void SetStopString(std::string text) { stop_ = std::move(text); }
  // Drops the partial packet.
  void ResetBuffer() { buffer_.clear(); }
  // Bytes from the port (UI thread): fires OnPacket for every whole packet.
  void HandleData(const std::string& bytes);

  TComPacketEvent OnPacket;

 private:
  vcl::ComponentRef<TComPort> port_;
  std::string start_;
  std::string stop_ = "\r\n";
  std::string buffer_;
  bool started_ = false;
};

// The port's settings dialog: port, speed, data bits, stop bits, parity and
// flow control, with OK and Cancel.
class TComSetupForm : public vcl::TForm {
 public:
  TComSetupForm();
  const char* ClassName() const override { return "TComSetupForm"; }
  // Fills the controls from `port`, and back (OK).
  void Load(const TComPort& port);
  void Store(TComPort& port) const;

 private:
  vcl::TComboBox* port_ = nullptr;
  vcl::TComboBox* baud_rate_ = nullptr;
  vcl::TComboBox* data_bits_ = nullptr;
  vcl::TComboBox* stop_bits_ = nullptr;
  vcl::TComboBox* parity_ = nullptr;
  vcl::TComboBox* flow_control_ = nullptr;
};

// A media player for one sound file: Open checks the file, Play starts it
// (os::PlaySoundFile) and does not wait. Errors are rtl::Exception.
class TMediaPlayer : public vcl::TComponent {
 public:
  const char* ClassName() const override { return "TMediaPlayer"; }
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string name) {
    file_name_ = std::move(name);
    opened_ = false;
  }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  // Raises when FileName names no readable file.
  void Open();
  // Raises when the player is not open or the player program cannot start.
  void Play();

 private:
  std::string file_name_;
  bool opened_ = false;
  bool visible_ = true;
};

}  // namespace os

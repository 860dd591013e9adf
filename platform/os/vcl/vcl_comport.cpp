// The serial port component, its packets, its settings dialog and the media
// player.
#include "os/vcl_comport.h"

#include <unistd.h>

#include <array>

#include "os/program.h"
#include "rtl/exceptions.h"
#include "vcl/stdctrls.h"

namespace os {
namespace {

constexpr std::array<int, 12> kBaudRates = {110,  300,   600,   1200,  2400,  4800,
                                            9600, 14400, 19200, 38400, 57600, 115200};
constexpr std::array<const char*, 3> kStopBitTexts = {"1", "1.5", "2"};
constexpr std::array<const char*, 5> kParityTexts = {"None", "Odd", "Even", "Mark", "Space"};
constexpr std::array<const char*, 4> kFlowTexts = {"Hardware", "Software", "None", "Custom"};

// Latin-1 bytes as UTF-8 text: each byte is the code point of its value.
std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace

int BaudRateValue(TBaudRate rate) { return kBaudRates[static_cast<std::size_t>(rate)]; }

std::optional<TBaudRate> BaudRateOf(int bits_per_second) {
  for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
    if (kBaudRates[i] == bits_per_second) return static_cast<TBaudRate>(i);
  }
  return std::nullopt;
}

TFlowControl TComFlowControl::FlowControl() const {
  if (!DTREnabled) return TFlowControl::fcCustom;
  if (OutCTSFlow && RTSHandshake && !XonXoff) return TFlowControl::fcHardware;
  if (!OutCTSFlow && !RTSHandshake && XonXoff) return TFlowControl::fcSoftware;
  if (!OutCTSFlow && !RTSHandshake && !XonXoff) return TFlowControl::fcNone;
  return TFlowControl::fcCustom;
}

void TComFlowControl::SetFlowControl(TFlowControl kind) {
  if (kind == TFlowControl::fcCustom) return;
  OutCTSFlow = RTSHandshake = kind == TFlowControl::fcHardware;
  XonXoff = kind == TFlowControl::fcSoftware;
  DTREnabled = true;
}

// ---- the port ----

TComPort::TComPort() = default;

TComPort::~TComPort() { Close(); }

void TComPort::BeforeDestruction() {
  Close();
  vcl::TComponent::BeforeDestruction();
}

SerialSettings TComPort::Settings() const {
  SerialSettings s;
  s.baud_rate = BaudRateValue(baud_rate_);
  s.data_bits = 5 + static_cast<int>(data_bits_);
  s.stop_bits = stop_bits_ == TStopBits::sbOneStopBit     ? os::StopBits::One
                : stop_bits_ == TStopBits::sbOne5StopBits ? os::StopBits::OneAndHalf
                                                          : os::StopBits::Two;
  constexpr std::array<os::Parity, 5> kParities = {
      os::Parity::None, os::Parity::Odd, os::Parity::Even, os::Parity::Mark, os::Parity::Space};
  s.parity = kParities[static_cast<std::size_t>(parity_)];
  s.flow.rts_cts = flow_.OutCTSFlow || flow_.RTSHandshake;
  s.flow.xon_xoff = flow_.XonXoff;
  s.flow.dtr = flow_.DTREnabled;
  return s;
}

void TComPort::Open() {
  if (serial_.IsOpen()) return;
  closing_ = false;
  serial_.Open(SerialDevicePath(port_), Settings(), [this](std::string bytes) {
    // On the event thread: wait for the UI thread, unless the port closes.
    vcl::Application().Synchronize(
        this, [this, bytes = std::move(bytes)] { Deliver(bytes); }, &closing_);
  });
}

void TComPort::Close() {
  if (!serial_.IsOpen()) return;
  closing_ = true;
  vcl::Application().CancelSynchronize(this);
  serial_.Close();
  closing_ = false;
}

void TComPort::ClearBuffer(bool input, bool output) {
  serial_.Purge(input, output);
  if (!input) return;
  vcl::Application().CancelSynchronize(this);
  for (const auto& ref : packets_) {
    if (TComDataPacket* packet = ref.Get()) packet->ResetBuffer();
  }
}

void TComPort::ShowSetupDialog() {
  TComSetupForm* form = vcl::Create<TComSetupForm>(vcl::Application(), "");
  struct Free {
    TComSetupForm* form;
    ~Free() { form->Free(); }
  } free{form};
  form->Load(*this);
  if (form->ShowModal() == vcl::mrOk) form->Store(*this);
}

void TComPort::Attach(TComDataPacket* packet) {
  for (const auto& ref : packets_) {
    if (ref.Get() == packet) return;
  }
  packets_.emplace_back(packet);
}

void TComPort::Detach(TComDataPacket* packet) {
  std::erase_if(packets_, [packet](const auto& ref) { return ref.Get() == packet; });
}

void TComPort::Deliver(const std::string& bytes) {
  // A packet's handler may unlink packets: walk a copy.
  const auto packets = packets_;
  for (const auto& ref : packets) {
    if (TComDataPacket* packet = ref.Get()) packet->HandleData(bytes);
  }
}

// ---- packets ----

TComDataPacket::~TComDataPacket() {
  if (TComPort* port = port_.Get()) port->Detach(this);
}

void TComDataPacket::SetComPort(TComPort* port) {
  if (TComPort* old = port_.Get()) old->Detach(this);
  port_ = port;
  buffer_.clear();
  started_ = false;
  if (port != nullptr) port->Attach(this);
}

void TComDataPacket::HandleData(const std::string& bytes) {
  buffer_ += bytes;
  // The buffer is looked at again after every handler: one may reset it.
  while (true) {
    if (!start_.empty() && !started_) {
      const std::size_t at = buffer_.find(start_);
      if (at == std::string::npos) {
        // Keep what could still begin the start string.
        if (buffer_.size() >= start_.size()) buffer_.erase(0, buffer_.size() - start_.size() + 1);
        return;
      }
      buffer_.erase(0, at + start_.size());
      started_ = true;
    }
    if (stop_.empty()) return;
    const std::size_t end = buffer_.find(stop_);
    if (end == std::string::npos) return;
    std::string packet = buffer_.substr(0, end);
    buffer_.erase(0, end + stop_.size());
    started_ = false;
    if (OnPacket) OnPacket(this, Latin1ToUtf8(packet));
  }
}

// ---- the settings dialog ----

TComSetupForm::TComSetupForm() {
  SetCaption("Serial port settings");
  SetBorderStyle(vcl::TFormBorderStyle::bsDialog);
  SetPosition(vcl::TPosition::poScreenCenter);
  SetBounds(0, 0, 260, 250);
  int top = 12;
  auto row = [&](const char* caption, const char* name, vcl::TComboBoxStyle style) {
    auto* label = vcl::Create<vcl::TLabel>(*this, std::string(name) + "Label");
    label->SetParent(this);
    label->SetCaption(caption);
    label->SetBounds(12, top + 3, 90, 15);
    auto* combo = vcl::Create<vcl::TComboBox>(*this, name);
    combo->SetParent(this);
    combo->SetStyle(style);
    combo->SetBounds(110, top, 130, 21);
    top += 30;
    return combo;
  };
  port_ = row("Port", "Port", vcl::TComboBoxStyle::csDropDown);
  baud_rate_ = row("Baud rate", "BaudRate", vcl::TComboBoxStyle::csDropDownList);
  data_bits_ = row("Data bits", "DataBits", vcl::TComboBoxStyle::csDropDownList);
  stop_bits_ = row("Stop bits", "StopBits", vcl::TComboBoxStyle::csDropDownList);
  parity_ = row("Parity", "Parity", vcl::TComboBoxStyle::csDropDownList);
  flow_control_ = row("Flow control", "FlowControl", vcl::TComboBoxStyle::csDropDownList);
  for (int n = 1; n <= 8; ++n) port_->Items().Add("COM" + std::to_string(n));
  for (int rate : kBaudRates) baud_rate_->Items().Add(std::to_string(rate));
  for (int bits = 5; bits <= 8; ++bits) data_bits_->Items().Add(std::to_string(bits));
  for (const char* t : kStopBitTexts) stop_bits_->Items().Add(t);
  for (const char* t : kParityTexts) parity_->Items().Add(t);
  for (const char* t : kFlowTexts) flow_control_->Items().Add(t);
  auto button = [&](const char* caption, const char* name, vcl::TModalResult result, int left) {
    auto* b = vcl::Create<vcl::TButton>(*this, name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetModalResult(result);
    b->SetBounds(left, top + 8, 75, 25);
    return b;
  };
  button("OK", "OKButton", vcl::mrOk, 84)->SetDefault(true);
  button("Cancel", "CancelButton", vcl::mrCancel, 165)->SetCancel(true);
}

void TComSetupForm::Load(const TComPort& port) {
  port_->SetText(port.Port());
  baud_rate_->SetItemIndex(static_cast<int>(port.BaudRate()));
  data_bits_->SetItemIndex(static_cast<int>(port.DataBits()));
  stop_bits_->SetItemIndex(static_cast<int>(port.StopBits()));
  parity_->SetItemIndex(static_cast<int>(port.Parity()));
  flow_control_->SetItemIndex(static_cast<int>(port.FlowControl().FlowControl()));
}

void TComSetupForm::Store(TComPort& port) const {
  port.SetPort(port_->Text());
  if (baud_rate_->ItemIndex() >= 0)
    port.SetBaudRate(static_cast<TBaudRate>(baud_rate_->ItemIndex()));
  if (data_bits_->ItemIndex() >= 0)
    port.SetDataBits(static_cast<TDataBits>(data_bits_->ItemIndex()));
  if (stop_bits_->ItemIndex() >= 0)
    port.SetStopBits(static_cast<TStopBits>(stop_bits_->ItemIndex()));
  if (parity_->ItemIndex() >= 0) port.SetParity(static_cast<TParityBits>(parity_->ItemIndex()));
  if (flow_control_->ItemIndex() >= 0) {
    port.FlowControl().SetFlowControl(static_cast<TFlowControl>(flow_control_->ItemIndex()));
  }
}

// ---- the media player ----

void TMediaPlayer::Open() {
  if (file_name_.empty() || access(file_name_.c_str(), R_OK) != 0) {
    throw rtl::Exception("The media file \"" + file_name_ + "\" cannot be opened.");
  }
  opened_ = true;
}

void TMediaPlayer::Play() {
  if (!opened_) throw rtl::Exception("The media player is not open.");
  if (!PlaySoundFile(file_name_)) {
    throw rtl::Exception("The sound \"" + file_name_ + "\" cannot be played: aplay cannot start.");
  }
}

}  // namespace os

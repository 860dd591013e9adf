// The serial port: opening and setting the device, the event thread, purge
// and close.
#include "os/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "rtl/exceptions.h"
#include "serial_detail.h"

namespace os {
namespace {

struct SpeedName {
  int baud;
  speed_t code;
};
constexpr SpeedName kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

[[noreturn]] void Fail(const std::string& device, int error) {
  throw rtl::EOSError("Serial port " + device + ": " + std::strerror(error));
}

// A modem line the device may lack: a pseudo-terminal has no DTR, which the
// port does without.
void SetDtr(int fd, bool on, const std::string& device) {
  int bits = TIOCM_DTR;
  if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) != 0 && errno != ENOTTY && errno != EINVAL) {
    Fail(device, errno);
  }
}

}  // namespace

std::string SerialDevicePath(const std::string& port_name) {
  if (port_name.size() > 3 && std::toupper(static_cast<unsigned char>(port_name[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(port_name[1])) == 'O' &&
      std::toupper(static_cast<unsigned char>(port_name[2])) == 'M') {
    const std::string digits = port_name.substr(3);
    bool all_digits = digits.size() <= 4;
    for (char c : digits) all_digits = all_digits && std::isdigit(static_cast<unsigned char>(c));
    if (all_digits) {
      const int n = std::stoi(digits);
      if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    }
  }
  return port_name;
}

namespace detail {

speed_t StandardSpeed(int baud_rate) {
  for (const SpeedName& s : kSpeeds) {
    if (s.baud == baud_rate) return s.code;
  }
  return 0;
}

void ApplySettings(const SerialSettings& settings, termios& tio) {
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  switch (settings.data_bits) {
    case 5:
      tio.c_cflag |= CS5;
      break;
    case 6:
      tio.c_cflag |= CS6;
      break;
    case 7:
      tio.c_cflag |= CS7;
      break;
    default:
      tio.c_cflag |= CS8;
      break;
  }
  if (settings.stop_bits != StopBits::One) tio.c_cflag |= CSTOPB;
  switch (settings.parity) {
    case Parity::None:
      break;
    case Parity::Odd:
      tio.c_cflag |= PARENB | PARODD;
      break;
    case Parity::Even:
      tio.c_cflag |= PARENB;
      break;
    case Parity::Mark:
      tio.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case Parity::Space:
      tio.c_cflag |= PARENB | CMSPAR;
      break;
  }
  if (settings.parity != Parity::None) tio.c_iflag |= INPCK;
  if (settings.flow.rts_cts) tio.c_cflag |= CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (settings.flow.xon_xoff) tio.c_iflag |= IXON | IXOFF;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
}

SerialSettings ReadSettings(const termios& tio) {
  SerialSettings s;
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      s.data_bits = 5;
      break;
    case CS6:
      s.data_bits = 6;
      break;
    case CS7:
      s.data_bits = 7;
      break;
    default:
      s.data_bits = 8;
      break;
  }
  s.stop_bits = (tio.c_cflag & CSTOPB) != 0 ? StopBits::Two : StopBits::One;
  if ((tio.c_cflag & PARENB) == 0) {
    s.parity = Parity::None;
  } else if ((tio.c_cflag & CMSPAR) != 0) {
    s.parity = (tio.c_cflag & PARODD) != 0 ? Parity::Mark : Parity::Space;
  } else {
    s.parity = (tio.c_cflag & PARODD) != 0 ? Parity::Odd : Parity::Even;
  }
  s.flow.rts_cts = (tio.c_cflag & CRTSCTS) != 0;
  s.flow.xon_xoff = (tio.c_iflag & IXON) != 0;
  return s;
}

}  // namespace detail

SerialPort::~SerialPort() { Close(); }

void SerialPort::Open(const std::string& device, const SerialSettings& settings,
                      DataHandler on_data) {
  Close();
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail(device, errno);
  auto fail = [&](int error) {
    close(fd);
    Fail(device, error);
  };
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) fail(errno);
  detail::ApplySettings(settings, tio);
  const speed_t standard = detail::StandardSpeed(settings.baud_rate);
  if (standard != 0) {
    cfsetispeed(&tio, standard);
    cfsetospeed(&tio, standard);
  }
  if (tcsetattr(fd, TCSANOW, &tio) != 0) fail(errno);
  if (standard == 0) {
    if (settings.baud_rate <= 0 || !detail::SetOtherSpeed(fd, settings.baud_rate)) {
      fail(errno != 0 ? errno : EINVAL);
    }
    if (detail::ReadSpeed(fd) != settings.baud_rate) fail(EINVAL);
  }
  try {
    SetDtr(fd, settings.flow.dtr, device);
  } catch (...) {
    close(fd);
    throw;
  }
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) fail(errno);
  fd_ = fd;
  device_ = device;
  on_data_ = std::move(on_data);
  stop_ = false;
  reading_ = true;
  thread_ = std::thread([this] { Run(); });
}

void SerialPort::Run() {
  char buffer[512];
  while (!stop_) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int n = poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stop_ || (fds[1].revents & POLLIN) != 0) break;
    if ((fds[0].revents & POLLIN) != 0) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        if (on_data_) on_data_(std::string(buffer, static_cast<std::size_t>(got)));
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      break;  // end of file or a read error
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) break;
  }
  reading_ = false;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  stop_ = true;
  const char wake = 1;
  ssize_t ignored = write(wake_[1], &wake, 1);
  (void)ignored;
  if (thread_.joinable()) thread_.join();
  close(fd_);
  close(wake_[0]);
  close(wake_[1]);
  fd_ = -1;
  wake_[0] = wake_[1] = -1;
  on_data_ = nullptr;
  reading_ = false;
}

void SerialPort::Purge(bool input, bool output) {
  if (fd_ < 0 || (!input && !output)) return;
  tcflush(fd_, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}

void SerialPort::Write(const std::string& bytes) {
  if (fd_ < 0) Fail(device_, EBADF);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd out{fd_, POLLOUT, 0};
        if (poll(&out, 1, 1000) == 0) Fail(device_, EAGAIN);
        continue;
      }
      Fail(device_, errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

SerialSettings SerialPort::Settings() const {
  termios tio{};
  if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) Fail(device_, fd_ < 0 ? EBADF : errno);
  SerialSettings s = detail::ReadSettings(tio);
  s.baud_rate = detail::ReadSpeed(fd_);
  return s;
}

}  // namespace os

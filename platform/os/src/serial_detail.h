// Inside the serial port: settings to terminal flags and back, and the
// speeds set through the extended interface (termios2), which lives in a
// source file of its own because its kernel header clashes with <termios.h>.
#pragma once

#include <termios.h>

#include "os/serial.h"

namespace os::detail {

// Sets raw mode and the character size, stop bits, parity and flow control
// of `settings` in `tio` (the speed is set apart). Mark and space parity use
// CMSPAR (PARODD set for mark); one and a half stop bits set CSTOPB, which a
// UART sends as 1.5 with 5 data bits and as 2 otherwise.
void ApplySettings(const SerialSettings& settings, termios& tio);
// The character size, stop bits, parity and flow control `tio` holds.
SerialSettings ReadSettings(const termios& tio);

// The Bnnn constant of a standard speed, or 0 for one that has none.
speed_t StandardSpeed(int baud_rate);

// Sets any speed on the open terminal `fd` through termios2 (BOTHER), after
// the other flags are set; false with errno when the device refuses it.
bool SetOtherSpeed(int fd, int baud_rate);
// The output speed of `fd` in bits per second; -1 with errno on failure.
int ReadSpeed(int fd);

}  // namespace os::detail

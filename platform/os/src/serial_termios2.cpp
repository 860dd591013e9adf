// Speeds through the extended terminal interface. <asm/termbits.h> defines
// the same names as <termios.h>, so nothing of that header is used here.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace os::detail {

bool SetOtherSpeed(int fd, int baud_rate) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_cflag &= ~(CBAUD << IBSHIFT);
  tio.c_cflag |= BOTHER << IBSHIFT;
  tio.c_ispeed = static_cast<speed_t>(baud_rate);
  tio.c_ospeed = static_cast<speed_t>(baud_rate);
  return ioctl(fd, TCSETS2, &tio) == 0;
}

int ReadSpeed(int fd) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
  return static_cast<int>(tio.c_ospeed);
}

}  // namespace os::detail

// The Screen and Printer devices and TReport::Print. The printer hands its
// PDF to CUPS through `lp`, started with fork and execvp (never a shell); a
// pipe closed on exec tells the parent whether the program could be started.
#include "report/devices.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "report/errors.h"
#include "report/report.h"
#include "rtl/config.h"
#include "rtl/exceptions.h"

namespace report {
namespace {

// Runs `argv` and waits for it; raises with the program's name when it
// cannot be started or does not exit with status 0.
void RunProgram(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw rtl::Exception(text::CannotPrint(std::strerror(errno)));
  }
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(fds[0]);
    close(fds[1]);
    throw rtl::Exception(text::CannotPrint(std::strerror(err)));
  }
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    close(fds[0]);
    execvp(args[0], args.data());
    int err = errno;
    ssize_t ignored = write(fds[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(fds[1]);
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(fds[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (n == sizeof child_errno) {
    if (child_errno == ENOENT) {
      throw rtl::Exception(text::PrintProgramNotFound(argv[0]));
    }
    throw rtl::Exception(text::PrintProgramNotStarted(argv[0], std::strerror(child_errno)));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw rtl::Exception(
        text::PrintProgramFailed(argv[0], WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  }
}

std::string TempPdfPath() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/ostrivel-report-XXXXXX.pdf";
  int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    throw rtl::Exception(text::CannotCreateTemporaryFile(path, std::strerror(errno)));
  }
  close(fd);
  return path;
}

}  // namespace

void TScreenDevice::Generate() { pages_ = report_.Generate(); }

const TPageSet& TScreenDevice::Pages() {
  if (!pages_) Generate();
  return *pages_;
}

int TScreenDevice::PageCount() { return static_cast<int>(Pages().pages.size()); }

const TPage& TScreenDevice::Page(int index) {
  const TPageSet& set = Pages();
  if (index < 0 || index >= static_cast<int>(set.pages.size())) {
    throw rtl::Exception(text::PageDoesNotExist(index + 1, set.pages.size()));
  }
  return set.pages[index];
}

TPrinterDevice TPrinterDevice::FromConfiguration() {
  return TPrinterDevice(rtl::Configuration::Current().ValueOr("Report", "PrinterQueue", ""));
}

void TPrinterDevice::Print(const TPageSet& pages, const std::string& title,
                           const std::string& output_file, int copies) {
  if (queue_.empty()) {
    if (output_file.empty()) {
      throw rtl::Exception(text::NoPrinterQueue());
    }
    WritePdfFile(pages, output_file);
    return;
  }
  std::string path = TempPdfPath();
  struct Remover {
    std::string path;
    ~Remover() { std::remove(path.c_str()); }
  } remover{path};
  WritePdfFile(pages, path);
  RunProgram(
      {"lp", "-d", queue_, "-n", std::to_string(copies < 1 ? 1 : copies), "-t", title, "--", path});
}

void TReport::SetDefaultFileDeviceType(std::string device) {
  if (device != "PDF" && device != "PDFFile") {
    throw rtl::Exception(text::NoFileDevice(name_, device));
  }
  default_file_device_ = std::move(device);
}

void TReport::Print() {
  written_file_.clear();
  if (device_type_ == "PDFFile" || device_type_ == "PDF") {
    if (output_file_.empty()) {
      throw rtl::Exception(text::PdfNeedsFileName(name_));
    }
    WritePdfFile(Generate(), output_file_);
    written_file_ = output_file_;
  } else if (device_type_ == "Printer") {
    print_to_file_.clear();
    if (show_print_dialog_ && OnPrintDialog && !OnPrintDialog(*this)) return;
    if (!print_to_file_.empty()) {
      std::string path = std::move(print_to_file_);
      print_to_file_.clear();
      WritePdfFile(Generate(), path);
      written_file_ = std::move(path);
      return;
    }
    TPrinterDevice printer = TPrinterDevice::FromConfiguration();
    printer.Print(Generate(), name_, output_file_, copies_);
  } else if (device_type_ == "Screen") {
    throw rtl::Exception(text::ScreenDeviceInPreview(name_));
  } else {
    throw rtl::Exception(text::UnknownDeviceType(name_, device_type_));
  }
}

}  // namespace report

// Printer output of a finished report: to the CUPS queue configured for the
// printer model, or to a file.
#include <fstream>
#include <string>

#include "program.h"
#include "rtl/config.h"
#include "rtl/files.h"
#include "textprint/output.h"

namespace textprint {
namespace {

// A queue name is handed to lp as one argument; it may not look like an
// option, nor hold characters that CUPS does not allow in a name.
void CheckQueueName(const std::string& queue, const char* key) {
  bool ok = !queue.empty() && queue.front() != '-';
  for (char c : queue) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '#' || c == '\\' || c == '"' || c == '\'') ok = false;
  }
  if (!ok) {
    throw ETextPrintError(std::string("Configuration [") + kConfigSection + "] " + key +
                          ": not a print queue name");
  }
}

std::string TrimmedOutput(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::string PrinterOutput(const PageStore& store) {
  return store.model == PrinterModel::Epson ? EpsonStream(store) : HpPdf(store);
}

PrintResult Print(const PageStore& store, const std::string& file_path) {
  if (store.pages.empty()) throw ETextPrintError("The report has no pages to print");
  const char* key = store.model == PrinterModel::Epson ? kEpsonQueueKey : kHpQueueKey;
  const std::string queue = rtl::Configuration::Current().ValueOr(kConfigSection, key, "");
  if (queue.empty()) {
    rtl::WriteFileWhole(file_path, PrinterOutput(store));
    return PrintResult{false, file_path, {}};
  }

  CheckQueueName(queue, key);
  const std::optional<std::string> lp = detail::FindProgram("lp");
  if (!lp) {
    throw rtl::EOSError("Print queue \"" + queue +
                        "\" is configured but the CUPS command lp is not installed "
                        "(Debian package cups-client)");
  }
  std::vector<std::string> args = {"-d", queue};
  // The Epson stream is already in the printer's language: CUPS must pass it on as it is.
  if (store.model == PrinterModel::Epson) args.insert(args.end(), {"-o", "raw"});
  const detail::ProgramResult result = detail::RunProgram(*lp, args, PrinterOutput(store));
  const std::string answer = TrimmedOutput(result.output);
  if (result.exit_status != 0) {
    throw rtl::EOSError("Print queue \"" + queue + "\": lp failed with status " +
                        std::to_string(result.exit_status) +
                        (answer.empty() ? std::string() : ": " + answer));
  }
  return PrintResult{true, queue, answer};
}

}  // namespace textprint

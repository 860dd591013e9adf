// The text-mode report component: report state, page store and the error
// rules of its two operations.
#include "textprint/rdprint.h"

#include <cstdio>

#include "vcl/dialogs.h"

namespace textprint {
namespace {

void CheckRange(const char* setting, int value, int first, int last) {
  if (value < first || value > last) {
    throw ETextPrintError(std::string(setting) + ": " + std::to_string(value) + " is outside " +
                          std::to_string(first) + " to " + std::to_string(last));
  }
}

}  // namespace

TRDprint::TRDprint() = default;

std::string TRDprint::NotOpenNewPageText() {
  return "Erro #04 - (NOVA PÁGINA) Relatório não foi aberto...";
}

std::string TRDprint::NotOpenTextText() {
  return "Erro #06 - (IMP/IMPF) Relatório não foi aberto...";
}

std::string TRDprint::InvalidPositionText(int line, int column) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha %d, Coluna %d", line,
                column);
  return buffer;
}

void TRDprint::Abrir() {
  if (open_) throw ETextPrintError("The report is already open");
  store_.pages.clear();
  store_.pages.push_back(Page{1, settings_, {}});
  open_ = true;
}

void TRDprint::Fechar() { open_ = false; }

int TRDprint::Pagina() const { return store_.pages.empty() ? 0 : store_.pages.back().number; }

int TRDprint::IniciaPagina() {
  if (!open_) {
    ReportNotOpen(NotOpenNewPageText());
    return -1;
  }
  const int old_page = Pagina();
  if (auto handler = OnBeforeNewPage) handler(old_page);
  // A handler may have closed the report; then there is no page to start.
  if (!open_) return -1;
  store_.pages.push_back(Page{old_page + 1, settings_, {}});
  if (auto handler = OnNewPage) handler(old_page + 1);
  return old_page + 1;
}

bool TRDprint::EscreveTextoFonte(int line, int column, const std::string& text,
                                 std::uint16_t font) {
  if (!open_) {
    ReportNotOpen(NotOpenTextText());
    return false;
  }
  if (text.empty()) return true;
  PlacedText placed{line, column, EffectiveWord(font, settings_.pitch), text, {}};
  const bool valid = line >= 1 && line <= kMaxLine && column >= 1 && column <= settings_.columns;
  if (!valid) placed.refusal = InvalidPositionText(line, column);
  store_.pages.back().texts.push_back(placed);
  if (!valid) {
    if (auto handler = OnError) handler(placed.refusal);
  }
  return valid;
}

void TRDprint::ReportNotOpen(const std::string& message) {
  if (auto handler = OnError) {
    handler(message);
  } else if (auto dialog = error_dialog_) {
    dialog(message);
  } else {
    // The error dialog of the forms layer linked into this module, through
    // its UI driver; the print goes on once it is answered.
    vcl::MessageDlg(message, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  }
}

void TRDprint::SetTamanhoQteLinhas(int lines) {
  CheckRange("TamanhoQteLinhas", lines, 1, kMaxLine);
  settings_.lines = lines;
  ApplySettings();
}

void TRDprint::SetTamanhoQteColunas(int columns) {
  CheckRange("TamanhoQteColunas", columns, 1, kMaxColumns);
  settings_.columns = columns;
  ApplySettings();
}

void TRDprint::SetTamanhoQteLPP(LinesPerInch lpi) {
  settings_.lines_per_inch = LinesPerInchFromCode(static_cast<int>(lpi));
  ApplySettings();
}

void TRDprint::SetFonteTamanhoPadrao(Pitch pitch) {
  settings_.pitch = PitchFromCode(static_cast<int>(pitch));
  ApplySettings();
}

// Settings written during a report lay out the current page and the ones after it.
void TRDprint::ApplySettings() {
  if (open_) store_.pages.back().settings = settings_;
}

}  // namespace textprint

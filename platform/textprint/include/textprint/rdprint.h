// TRDprint: the text-mode report component of the host's certificate forms.
// The host opens a report on it (Abrir) and finishes it (Fechar); between the
// two, print code starts pages (IniciaPagina) and places texts at a line and
// a column with a font-set word (EscreveTextoFonte, EscreveTexto). Nothing is
// printed while the report runs: the component records every page in its page
// store, from which output.h builds the page dump, the preview text and the
// printer output of the component's model.
//
// The component owns its page store and its settings. Settings written by
// print code stay on the component across reports; the column count in force
// when a text is placed bounds its start column. Errors go to the error event
// (OnError); the two "not open" errors, without an error event, go to the
// component's error dialog hook, else to the forms layer's error dialog with
// an OK button (vcl::MessageDlg through the UI driver of the module whose
// code placed the text; without a driver that raises).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/exceptions.h"
#include "textprint/font_set.h"

namespace textprint {

// Errors of the component and its outputs that end the operation.
class ETextPrintError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ETextPrintError"; }
};

enum class PrinterModel { Epson, HP };

// The settings a page is laid out with.
struct PageSettings {
  int lines = 66;    // TamanhoQteLinhas
  int columns = 80;  // TamanhoQteColunas
  LinesPerInch lines_per_inch = LinesPerInch::Six;
  Pitch pitch = Pitch::S10cpp;  // FonteTamanhoPadrao

  bool operator==(const PageSettings&) const = default;
};

// One call of the text operation on an open report, as recorded.
struct PlacedText {
  int line = 0;
  int column = 0;
  std::uint16_t font = 0;  // the effective word (default pitch added)
  std::string text;        // UTF-8, as given
  std::string refusal;     // empty when placed; else the error text
  bool Placed() const { return refusal.empty(); }
};

struct Page {
  int number = 0;
  PageSettings settings;          // in force when the page ended (or now, for the current page)
  std::vector<PlacedText> texts;  // in order of the calls, refused ones included
};

// The pages of the last report opened on a component.
struct PageStore {
  PrinterModel model = PrinterModel::Epson;
  std::vector<Page> pages;
};

using MessageHandler = std::function<void(const std::string& message)>;

class TRDprint {
 public:
  // The valid line range of a text; the column range is 1 to the column count.
  static constexpr int kMaxLine = 999;
  static constexpr int kMaxColumns = 999;

  TRDprint();

  // Starts a report on page 1 with an empty page store. Raises
  // ETextPrintError when a report is already open (its pages would be lost).
  void Abrir();
  // Ends the report; its pages stay in the page store until the next Abrir.
  void Fechar();
  bool Aberto() const { return open_; }

  // Ends the current page and starts the next one; runs OnBeforeNewPage with
  // the old and then OnNewPage with the new page number, and returns the new
  // number. Without an open report: "Erro #04 ..." and -1.
  int IniciaPagina();
  // Places `text` with its first character at (line, column) on the current
  // page and returns whether it was placed. Without an open report: "Erro
  // #06 ..." and false. An empty text places nothing and answers true. A line
  // outside 1..999 or a column outside 1..TamanhoQteColunas: refused with
  // "Erro #09 ..." to the error event only. The line is not tested against
  // the page's line count and the length is not tested at all.
  bool EscreveTextoFonte(int line, int column, const std::string& text, std::uint16_t font);
  bool EscreveTexto(int line, int column, const std::string& text) {
    return EscreveTextoFonte(line, column, text, 0);
  }
  // The number of the current page; 0 before the first report.
  int Pagina() const;

  int TamanhoQteLinhas() const { return settings_.lines; }
  void SetTamanhoQteLinhas(int lines);
  int TamanhoQteColunas() const { return settings_.columns; }
  void SetTamanhoQteColunas(int columns);
  LinesPerInch TamanhoQteLPP() const { return settings_.lines_per_inch; }
  void SetTamanhoQteLPP(LinesPerInch lpi);
  Pitch FonteTamanhoPadrao() const { return settings_.pitch; }
  void SetFonteTamanhoPadrao(Pitch pitch);
  const PageSettings& Settings() const { return settings_; }

  PrinterModel Model() const { return store_.model; }
  void SetModel(PrinterModel model) { store_.model = model; }

  const PageStore& Pages() const { return store_; }

  // Error event: receives the texts of errors #04, #06 and #09.
  MessageHandler OnError;
  // Page events of IniciaPagina: the old page number, then the new one.
  std::function<void(int page)> OnBeforeNewPage;
  std::function<void(int page)> OnNewPage;

  // This component's error dialog; when empty, vcl's (see above).
  void SetErrorDialog(MessageHandler dialog) { error_dialog_ = std::move(dialog); }

  // The user-visible texts of the component.
  static std::string NotOpenNewPageText();
  static std::string NotOpenTextText();
  static std::string InvalidPositionText(int line, int column);

 private:
  // Sends a "not open" error to the error event, else to the error dialog.
  void ReportNotOpen(const std::string& message);
  void ApplySettings();

  PageSettings settings_;
  PageStore store_;
  bool open_ = false;
  MessageHandler error_dialog_;
};

}  // namespace textprint

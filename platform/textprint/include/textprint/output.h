// The outputs of a text-mode report, all built from one page store:
//  - PageDump: every call of the text operation per page, in call order, with
//    line, column, effective font-set word and text, refused ones with their
//    error; for tests and review.
//  - PreviewText: each page as a grid of fixed-pitch lines, one character per
//    column, which the host's preview shows.
//  - EpsonStream: the ESC/P byte stream of the Epson model.
//  - HpPdf: the graphic rendering of the HP model, a PDF in Liberation Mono.
//  - Print: the printer output of the component's model, to the CUPS queue
//    configured for the model, else to a file.
// The forms are pre-printed: a page keeps the line count it was laid out
// with, and a text below its last line goes, as the printer feeds it, across
// the perforation onto the next form (at its line minus the line count). The
// preview marks that form edge; the HP output draws each form on a sheet of
// its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textprint/rdprint.h"

namespace textprint {

std::string PageDump(const PageStore& store);

// The lines of one page, trailing blanks cut: the page's line count; where
// texts reach further down, the mark of the form edge after every form's
// last line and the lines of the next form as far as the texts reach. Each
// character takes one column whatever its pitch; later texts cover earlier
// ones; control characters show as blanks.
std::vector<std::string> PreviewLines(const Page& page);
// The same lines with each character's effective font-set word (0 and a
// blank where nothing was placed, 0 on the form-edge marks), untrimmed;
// what a preview draws.
struct PreviewCell {
  char32_t ch = U' ';
  std::uint16_t font = 0;
};
std::vector<std::vector<PreviewCell>> PreviewCells(const Page& page);
// The line that marks a form edge in the preview: '~' over the page's columns.
std::string FormEdgeMark(const Page& page);
// All pages, each line ended by "\n", pages separated by a form feed line.
std::string PreviewText(const PageStore& store);

// One character per letter, accents removed and other characters outside
// printable ASCII mapped to one ASCII character (see docs/decisions.md);
// control characters become blanks, so a text cannot carry printer commands.
std::string ToPrinterAscii(const std::string& text);

std::string EpsonStream(const PageStore& store);

// Where the HP rendering puts each text: A4 portrait pages, the page grid at
// natural size from the top-left margin, scaled down evenly when it does not fit.
struct HpRun {
  double x = 0;         // left edge, points from the paper's left edge
  double baseline = 0;  // points from the paper's top edge
  double size = 0;      // font size in points (before the page's scale)
  double scale = 1;     // the page's scale
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool double_width = false;
  std::string text;    // printer ASCII
  int length = 0;      // characters
  double advance = 0;  // width of one character in points, after scaling
};
// One sheet: one form of a report page (a page whose texts run past its form
// takes more than one).
struct HpPage {
  double width = 0;  // points
  double height = 0;
  int page = 0;            // number of the report page
  bool continued = false;  // holds what a page fed past its previous form's edge
  double edge = 0;         // continued sheets: points from the top where the form edge is marked
  std::vector<HpRun> runs;
};
inline constexpr const char* kHpFontFamily = "Liberation Mono";

std::vector<HpPage> PlanHpPages(const PageStore& store);
// The HP rendering as a PDF document. Raises ETextPrintError when the font
// family is not installed.
std::string HpPdf(const PageStore& store);

// Where Print sent a report.
struct PrintResult {
  bool queued = false;   // true: handed to the print queue; false: written to the file
  std::string target;    // the queue name or the file path
  std::string response;  // what lp answered (its request id), when queued
};
// Configuration keys of the print queues, in section [textprint].
inline constexpr const char* kConfigSection = "textprint";
inline constexpr const char* kEpsonQueueKey = "epson_queue";
inline constexpr const char* kHpQueueKey = "hp_queue";

// The printer output of the model (the Epson stream, or the HP PDF).
std::string PrinterOutput(const PageStore& store);
// Hands the printer output to the queue configured for the store's model
// (`lp -d QUEUE`, raw for the Epson stream), or writes it to `file_path` when
// none is. Raises rtl::EOSError when lp is missing or fails, or when the file
// cannot be written; ETextPrintError for a malformed queue name.
PrintResult Print(const PageStore& store, const std::string& file_path);

}  // namespace textprint

// A check of laid-out pages that any report test can run: on every page no
// two printed texts overlap, and no printed text leaves the box of the band
// that drew it. Lines, frames and pictures are left aside. A text's printed
// box is where its ink can land: its measured width placed by its alignment
// and clipped to its element's width, one line high from its top; empty
// texts print nothing.
#pragma once

#include <string>
#include <vector>

#include "report/page_model.h"

namespace report {

// One line per fault, naming the page, the elements, their texts and boxes;
// empty when the pages are sound.
std::vector<std::string> OverlapFaults(const TPageSet& pages);

// For a person checking a report test's pages by eye: when the environment
// variable OST_REPORT_PDF_DIR names a folder, writes the pages there as
// <name>.pdf; otherwise does nothing.
void KeepPdfForReview(const TPageSet& pages, const std::string& name);

}  // namespace report

// The layout engine: walks a report's data, runs its events and turns bands
// into pages. Each band is laid out when its turn comes (its BeforePrint
// runs, its elements' OnPrint run, data is read, stretching elements take
// their height and what shifts relative to them moves); the result is a
// block of items with the spans that must not be cut by a page break (a
// text line, a picture, a band that keeps together). The paginator places
// blocks on pages and columns, cutting a block only between such spans, and
// fills page numbers in when a page is complete, noting each band piece's
// box on its page. A band goes on under the next page's page and column
// headers; one element higher than an empty page, or a page footer that
// outgrows its designed height, ends the report with an error instead of
// printing over what lies below. Subreports lay their own body out into one
// block inside the band that holds them.
//
// "Page n of m" needs the page counts: such reports run twice, the first pass
// counting the pages of each numbering run, the second producing them.
#include <algorithm>
#include <cmath>
#include <optional>

#include "report/errors.h"
#include "report/report.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/shared_library.h"
#include "text_layout.h"
#include "walk.h"

namespace report {
namespace {

// Generate starts TEngine::Run, which walks the report body once or twice. WalkBody moves a Cursor
// through the data, has LayoutBand turn each band into a Block with coordinates of its own, and
// hands the block to a TBandSink. For the report body the sink is a Paginator, which writes pages;
// for a subreport it is a stacker whose result becomes part of the enclosing band's block. Event
// handlers run in the middle of this, so page state and the current record must be set before a
// band is laid out. Lengths are in report units, and comparisons allow for this small rounding
// error.
constexpr double kEpsilon = 1e-6;

// An item laid out relative to its block's top left corner.
struct Placed {
  TPageItem item;
  const TSystemVariable* sysvar = nullptr;  // text filled in on its page
};

// A vertical stretch in the block's own coordinates.
struct Span {
  double top, bottom;
};

// `items` and `atoms` are not parallel: a memo of fixed height adds many items under one atom, and
// an image without a picture adds an atom with no item.
struct Block {
  std::string band;  // the name of the band laid out
  double height = 0;
  std::vector<Placed> items;
  std::vector<Span> atoms;  // never cut inside one
  bool keep_together = false;

  void Add(TPageItem item, double top, double bottom, const TSystemVariable* sysvar = nullptr) {
    items.push_back({std::move(item), sysvar});
    atoms.push_back({top, bottom});
  }
  // Puts `other` at (dx, dy) inside this block.
  void Append(Block&& other, double dx, double dy);
};

// A line is stored as two end points and everything else by its left top corner, so the two are
// moved differently.
void Offset(TPageItem& item, double dx, double dy) {
  std::visit(
      [&](auto& i) {
        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, TPageLine>) {
          i.x1 += dx, i.x2 += dx, i.y1 += dy, i.y2 += dy;
        } else {
          i.left += dx, i.top += dy;
        }
      },
      item);
}

// A line may run upwards, so its top is the smaller y. Paginator::Emit uses this to decide which
// piece of a cut block an item belongs to.
double ItemTop(const TPageItem& item) {
  return std::visit(
      [](const auto& i) -> double {
        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, TPageLine>) {
          return std::min(i.y1, i.y2);
        } else {
          return i.top;
        }
      },
      item);
}

// Does not change this block's height; callers set it themselves.
void Block::Append(Block&& other, double dx, double dy) {
  for (Placed& p : other.items) {
    Offset(p.item, dx, dy);
    items.push_back(std::move(p));
  }
  // A block kept together becomes one atom over its full height, so the outer block cannot be cut
  // inside it; otherwise its own atoms are carried over, shifted.
  if (other.keep_together) {
    atoms.push_back({dy, dy + other.height});
  } else {
    for (const Span& s : other.atoms) atoms.push_back({s.top + dy, s.bottom + dy});
  }
}

// Atoms merged where they overlap; a cut is allowed anywhere outside them.
std::vector<Span> MergeAtoms(std::vector<Span> atoms) {
  // Sorting by top lets one pass merge them, since a span can then only overlap the last merged
  // one.
  std::sort(atoms.begin(), atoms.end(), [](const Span& a, const Span& b) { return a.top < b.top; });
  std::vector<Span> merged;
  for (const Span& s : atoms) {
    // Spans that merely touch stay apart, so a cut between them remains possible: 0-5, 3-8 and
    // 8-10 become 0-8 and 8-10.
    if (!merged.empty() && s.top < merged.back().bottom - kEpsilon) {
      merged.back().bottom = std::max(merged.back().bottom, s.bottom);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// The lowest allowed cut in (low, high], or nullopt.
std::optional<double> BestCut(const std::vector<Span>& merged, double low, double high) {
  // Starts at the lowest position and moves up only if a span straddles it. With spans 0-4 and
  // 4-9, low 0 and high 7, the cut is 4; with low 4 there is none.
  double cut = high;
  for (const Span& s : merged) {
    if (s.top < cut - kEpsilon && s.bottom > cut + kEpsilon) {
      cut = s.top;
      // Merged spans do not overlap, so the top of this one cannot lie inside an earlier one and
      // the search is over.
      break;
    }
    if (s.top >= cut) break;
  }
  if (cut > low + kEpsilon) return cut;
  return std::nullopt;
}

}  // namespace

// Receives the bands a body walk produces.
class TBandSink {
 public:
  virtual ~TBandSink() = default;
  // Receives only bands that were not hidden, and takes over the block's contents.
  virtual void Band(TBandKind kind, Block&& block) = 0;
  // Comes before the group's header is laid out, and EndGroup after its footer, so both bands lie
  // between the two calls.
  virtual void StartGroup(TGroup& group) = 0;
  virtual void EndGroup(TGroup& group) = 0;
};

// Holds what the report body and its subreports share while laying out. WalkBody and LayoutElement
// call each other for subreports nested in bands.
class TEngine {
 public:
  explicit TEngine(TReport& report) : report_(report), ppu_(PointsPerUnit(report.Units())) {}
  TPageSet Run();

  // Lays a band out; nullopt when its BeforePrint left it hidden.
  std::optional<Block> LayoutBand(TBand& band);
  void WalkBody(TReportBody& body, TBandSink& sink);
  TReport& Report() { return report_; }
  // The page state event handlers read (TReport::PageNo and the others).
  static void SetPageState(TReport& report, const TPage& page) {
    report.page_no_ = page.page_number;
    report.absolute_page_no_ = page.absolute_number;
    report.page_count_ = page.page_count;
  }

 private:
  Block LayoutContainer(TContainer& container, double height, TPrintHeight print_height);
  double LayoutElement(TElement& element, double top, Block& out);
  rtl::Variant ReadField(const TElement& element);
  void Emit(TBand* band, TBandSink& sink);

  TReport& report_;
  double ppu_;  // points per report unit
};

namespace {

// Reads a pipeline record by record, keeping to the master's block when the
// pipeline is a detail.
class Cursor {
 public:
  // `p` may be null, for a body without data.
  explicit Cursor(TPipeline* p) : p_(p) {}
  bool Eof() const { return eof_; }
  // Skips ahead to the first record that belongs to the master's current record.
  void First() {
    if (!p_) {
      eof_ = false;  // no pipeline: one pass through the detail
      return;
    }
    p_->First();
    while (!p_->Eof() && !Matches()) p_->Next();
    // The loop also stops at the pipeline's end without testing the record there; if that record
    // matches, it still counts as data.
    eof_ = p_->Eof() && (p_->IsEmpty() || !Matches());
  }
  // Ends at the first record that does not match, so a master's detail records must follow one
  // another.
  void Next() {
    if (!p_) {
      eof_ = true;
      return;
    }
    p_->Next();
    if (p_->Eof()) {
      eof_ = true;
    } else if (!Matches()) {
      // Steps back so that bands printed after the loop still read the last record of this
      // master's block.
      p_->Prior();
      eof_ = true;
    }
  }
  // Leaves eof_ alone: WalkBody uses it between two calls of Next, to show the previous record for
  // a moment.
  void Prior() {
    if (p_) p_->Prior();
  }

 private:
  // Links are compared as text and all of them must agree. Without a master every record matches.
  bool Matches() const {
    if (!p_->Master()) return true;
    for (const TFieldLink& link : p_->MasterLinks()) {
      if (rtl::VarToStr(p_->Master()->FieldValue(link.master_field)) !=
          rtl::VarToStr(p_->FieldValue(link.detail_field))) {
        return false;
      }
    }
    return true;
  }
  TPipeline* p_;
  bool eof_ = true;
};

// A subreport's bands, one under the other.
class Stacker : public TBandSink {
 public:
  void Band(TBandKind, Block&& block) override {
    double y = out.height;
    out.height += block.height;
    out.Append(std::move(block), 0, y);
  }
  // Groups in a subreport cannot break pages or be buffered, as its bands end up in a block inside
  // another band.
  void StartGroup(TGroup&) override {}
  void EndGroup(TGroup&) override {}
  Block out;
};

// A subreport's bands in newspaper columns: detail bands fill a row of
// columns from left to right, then the next row starts below the row's
// highest band; the other bands take the full width below what came before.
class ColumnStacker : public TBandSink {
 public:
  ColumnStacker(int columns, double column_width, double spacing)
      : columns_(columns), step_(column_width + spacing) {}
  void Band(TBandKind kind, Block&& block) override {
    // Any other band first closes a row that is partly filled, so it starts below that row's
    // highest band.
    if (kind != TBandKind::Detail) {
      CloseRow();
      const double y = out.height;
      out.height += block.height;
      out.Append(std::move(block), 0, y);
      return;
    }
    if (column_ == 0) row_top_ = out.height;
    row_height_ = std::max(row_height_, block.height);
    // Append leaves out.height alone, so the bands of one row share row_top_. With heights 10, 14
    // and 8 in a row starting at 20, CloseRow sets the height to 34.
    out.Append(std::move(block), column_ * step_, row_top_);
    if (++column_ == columns_) CloseRow();
  }
  void StartGroup(TGroup&) override {}
  void EndGroup(TGroup&) override {}
  // The last row, when it is not full.
  void CloseRow() {
    // Does nothing between rows, so it may be called after the walk whether or not the last row
    // was full.
    if (column_ == 0) return;
    out.height = row_top_ + row_height_;
    column_ = 0;
    row_height_ = 0;
  }
  Block out;

 private:
  int columns_;
  double step_;
  int column_ = 0;
  double row_top_ = 0, row_height_ = 0;
};

// Places the report body's bands on pages and columns.
class Paginator : public TBandSink {
 public:
  // `run_counts` is null in the first pass; in the second it points to the counts the first pass
  // produced and must outlive this object.
  Paginator(TEngine& engine, TPageSet& set, const std::vector<int>* run_counts)
      : engine_(engine), report_(engine.Report()), set_(set), run_counts_(run_counts) {
    margins_ = report_.Margins();
    const TMargins& m = margins_;
    page_w_ = report_.PageWidth();
    page_h_ = report_.PageHeight();
    double printable = page_w_ - m.left - m.right;
    columns_ = report_.Columns();
    spacing_ = report_.ColumnSpacing();
    // The gaps are taken off before dividing: 190 printable, three columns and spacing 5 give (190
    // - 10) / 3 = 60.
    column_w_ = (printable - (columns_ - 1) * spacing_) / columns_;
    TBand* footer = report_.FindBand(TBandKind::PageFooter);
    // The footer's designed height is reserved on every page, because the footer itself is laid
    // out only when the page ends.
    limit_ = page_h_ - m.bottom - (footer ? footer->Height() : 0);
  }

  // While a group is being kept together its bands wait in the buffer, since the group's height is
  // not known until its end.
  void Band(TBandKind kind, Block&& block) override {
    if (buffering_) {
      buffer_.push_back({kind, std::move(block), false, false});
      return;
    }
    Place(kind, std::move(block));
  }

  void StartGroup(TGroup& group) override {
    if (group.NewPage() || group.ResetPageNumber()) {
      if (buffering_) {
        // An entry with an empty block stands for a page break inside the buffered group; its kind
        // is not used.
        buffer_.push_back({TBandKind::Detail, Block{}, true, group.ResetPageNumber()});
      } else {
        Break(group.ResetPageNumber());
      }
    }
    // The break above comes first, so a group's own break is not part of its buffer. A group
    // nested in a buffered one starts no buffer of its own.
    if (group.KeepTogether() && !buffering_) {
      buffering_ = true;
      buffer_owner_ = &group;
    }
  }

  void EndGroup(TGroup& group) override {
    // Only the group that started the buffering ends it; the end of an inner group changes
    // nothing.
    if (buffering_ && buffer_owner_ == &group) Flush();
  }

  void Finish() {
    // A report whose bands printed nothing still gets one page, with its header and footer.
    if (!page_open_) StartPage();
    EndPage();
  }

  // Pages of each numbering run.
  std::vector<int> RunCounts() const {
    // Runs are numbered from 0, so runs_ + 1 counts are needed.
    std::vector<int> counts(runs_ + 1, 0);
    for (int run : page_runs_) ++counts[run];
    return counts;
  }

 private:
  struct Entry {
    TBandKind kind;
    Block block;
    bool is_break;
    bool reset;
  };

  // These bands span all columns; the other body bands go into the current column.
  static bool FullWidth(TBandKind kind) {
    return kind == TBandKind::Title || kind == TBandKind::Summary;
  }

  // Starts a new page only if the current one already holds body bands, so a break on a fresh page
  // leaves no blank page behind.
  void Break(bool reset) {
    if (page_open_ && page_has_body_) {
      EndPage();
      // StartPage reads and clears this flag, so it must be set before that call.
      reset_pending_ = reset;
      StartPage();
    } else if (page_open_ && reset && page_->page_number != 1) {
      // The page holds no body yet: it becomes the first of the new run.
      page_runs_.back() = ++runs_;
      // The page number was assigned when the page started, so it is changed here, and the
      // handlers' page state with it.
      page_->page_number = 1;
      page_->page_count = RunCount(runs_);
      TEngine::SetPageState(report_, *page_);
    }
  }

  // Gives 0 when the counts are not known, as in the first pass.
  int RunCount(int run) const {
    return run_counts_ && run < int(run_counts_->size()) ? (*run_counts_)[run] : 0;
  }

  void Flush() {
    buffering_ = false;
    buffer_owner_ = nullptr;
    // The entries are moved out first, so the buffer is empty and ready for the next group while
    // they are placed.
    std::vector<Entry> entries = std::move(buffer_);
    buffer_.clear();
    double total = 0;
    for (const Entry& e : entries) {
      // Bands after a break land on another page anyway, so only the height up to the first break
      // has to fit.
      if (e.is_break) break;
      total += e.block.height;
    }
    if (!page_open_) StartPage();
    // Moves on only if that helps: with limit 270, body top 20 and y 200, a group 100 high leaves
    // for the next column, as 100 exceeds 70 but not 250. One higher than 250 starts where it is
    // and is cut.
    if (column_has_content_ && total > limit_ - y_ + kEpsilon && total <= limit_ - body_top_) {
      NextColumnOrPage(false);
    }
    for (Entry& e : entries) {
      if (e.is_break) {
        Break(e.reset);
      } else {
        Place(e.kind, std::move(e.block));
      }
    }
  }

  void Place(TBandKind kind, Block&& block) {
    if (!page_open_) StartPage();
    bool full = FullWidth(kind);
    if (full && columns_ > 1) {
      // A full-width band must clear all columns, so it starts below the deepest one.
      y_ = max_y_;
      column_ = 0;
    }
    PlaceFlow(block, full);
    if (full) {
      // Columns used after this band start below it and print their header again there.
      body_top_ = y_;
      column_started_ = false;
    } else {
      // A title or summary does not count as body, so a group that asks for a new page right after
      // the title stays on the title's page.
      page_has_body_ = true;
    }
  }

  // With left margin 10, column width 60 and spacing 5, column 2 starts at 10 + 2 * 65 = 140.
  double ColumnX(bool full) const {
    return margins_.left + (full ? 0 : column_ * (column_w_ + spacing_));
  }

  // `offset` is how much of the block has been placed. Each round places the rest, places a part,
  // or moves on; an empty column that can take no part ends in an exception, so the loop cannot
  // run forever.
  void PlaceFlow(Block& block, bool full) {
    std::vector<Span> merged = MergeAtoms(block.atoms);
    double offset = 0;
    for (;;) {
      // Printed before the space is measured, because the header takes some of it.
      if (!full && !column_started_) PrintColumnHeader();
      double avail = limit_ - y_;
      double rest = block.height - offset;
      if (rest <= avail + kEpsilon) {
        Emit(block, offset, block.height, true, full);
        Advance(rest);
        return;
      }
      std::optional<double> cut;
      // A block kept together is not cut at the first try; it moves on and gets a whole column
      // first.
      if (!block.keep_together) cut = BestCut(merged, offset, offset + avail);
      if (!cut && !column_has_content_) {
        // Not even an empty column holds it whole: a band kept together is
        // cut between its elements after all; one element higher than the
        // column cannot be placed without printing over what lies below.
        if (avail <= kEpsilon) {
          throw rtl::Exception(text::NoRoomForBands(report_.Name()));
        }
        cut = BestCut(merged, offset, offset + avail);
        if (!cut) throw rtl::Exception(text::BandHigherThanPage(report_.Name(), block.band, avail));
      }
      if (cut) {
        Emit(block, offset, *cut, false, full);
        Advance(*cut - offset);
        offset = *cut;
      }
      // Reached after a part was placed as well as when nothing fitted; in the second case
      // `offset` is unchanged.
      NextColumnOrPage(full);
    }
  }

  // Called for body blocks only. Page and column headers move y_ themselves, so a column with
  // nothing but headers still counts as empty.
  void Advance(double h) {
    y_ += h;
    max_y_ = std::max(max_y_, y_);
    column_has_content_ = true;
  }

  // Draws the part [from, to) of `block` (to its end when `last`) at the
  // current height of the page, and notes the band's box there.
  void Emit(const Block& block, double from, double to, bool last, bool full) {
    // Covers the part's full width and height in `bands`, and records its items as the range
    // [first_item, end_item).
    const double x = ColumnX(full);
    TPageBand box;
    box.name = block.band;
    box.left = x, box.top = y_;
    box.width = full ? page_w_ - margins_.left - margins_.right : column_w_;
    box.height = (last ? block.height : to) - from;
    box.first_item = page_->items.size();
    for (const Placed& p : block.items) {
      double top = ItemTop(p.item);
      // An item goes with the part that holds its top. An item exactly on a cut belongs to the
      // next part; the last part also takes items on its lower edge, such as a line along the
      // bottom.
      if (top < from - kEpsilon || (last ? top > to + kEpsilon : top >= to - kEpsilon)) continue;
      TPageItem item = p.item;
      // Subtracting `from` brings the top of a continued part to y_ rather than to its place in
      // the uncut block.
      Offset(item, x, y_ - from);
      // The index must be noted before the item is added, while the list's size is still the
      // item's position.
      if (p.sysvar) pending_.emplace_back(page_->items.size(), p.sysvar);
      page_->items.push_back(std::move(item));
    }
    box.end_item = page_->items.size();
    page_->bands.push_back(std::move(box));
  }

  void PrintColumnHeader() {
    // Set before the layout and even if the band turns out hidden, so the header is tried once per
    // column.
    column_started_ = true;
    if (TBand* band = report_.FindBand(TBandKind::ColumnHeader)) {
      if (std::optional<Block> block = engine_.LayoutBand(*band)) {
        Emit(*block, 0, block->height, true, false);
        y_ += block->height;
        max_y_ = std::max(max_y_, y_);
        if (band->AfterPrint) band->AfterPrint();
      }
    }
  }

  void NextColumnOrPage(bool full) {
    // A full-width block has no next column and goes straight to a new page.
    if (!full && column_ + 1 < columns_) {
      ++column_;
      // The next column starts below the page header and any title, not at the top margin.
      y_ = body_top_;
      column_started_ = false;
      column_has_content_ = false;
      return;
    }
    EndPage();
    StartPage();
  }

  void StartPage() {
    if (reset_pending_) ++runs_;
    // Numbering restarts at 1 for the first page or a new run; otherwise it continues from the
    // previous page, while absolute_number never restarts.
    int number = reset_pending_ || set_.pages.empty() ? 1 : set_.pages.back().page_number + 1;
    reset_pending_ = false;
    TPage page;
    page.absolute_number = static_cast<int>(set_.pages.size()) + 1;
    page.page_number = number;
    page.page_count = RunCount(runs_);
    page.width = page_w_;
    page.height = page_h_;
    set_.pages.push_back(std::move(page));
    page_runs_.push_back(runs_);
    // Valid until the next page is added to the vector, which may move its contents; it is taken
    // anew for each page.
    page_ = &set_.pages.back();
    page_open_ = true;
    page_has_body_ = false;
    // Set before the page header is laid out, so that its event handlers see this page's numbers.
    TEngine::SetPageState(report_, *page_);
    column_ = 0;
    column_started_ = false;
    column_has_content_ = false;
    y_ = margins_.top;
    if (TBand* band = report_.FindBand(TBandKind::PageHeader)) {
      if (std::optional<Block> block = engine_.LayoutBand(*band)) {
        Emit(*block, 0, block->height, true, true);
        y_ += block->height;
        if (band->AfterPrint) band->AfterPrint();
      }
    }
    body_top_ = y_;
    max_y_ = y_;
  }

  // Lays out the footer while handlers still see this page's state, then fills in the waiting
  // texts, the footer's own among them.
  void EndPage() {
    if (TBand* band = report_.FindBand(TBandKind::PageFooter)) {
      if (std::optional<Block> block = engine_.LayoutBand(*band)) {
        // The body was laid out to the footer's designed top.
        if (block->height > band->Height() + kEpsilon) {
          throw rtl::Exception(
              text::PageFooterGrew(report_.Name(), band->Name(), band->Height(), block->height));
        }
        // The footer is aligned to the bottom margin: on a page 297 high with margin 10, a footer
        // 8 high starts at 279, even if it was designed higher.
        y_ = page_h_ - margins_.bottom - block->height;
        Emit(*block, 0, block->height, true, true);
        if (band->AfterPrint) band->AfterPrint();
      }
    }
    // Page numbers are filled in last: the page may have become the first
    // of a new numbering run after its header was placed.
    for (const auto& [index, sysvar] : pending_) {
      // The item is certain to be text, because LayoutElement attaches a system variable only to
      // text items.
      std::get<TPageText>(page_->items[index]).text =
          sysvar->Text(page_->page_number, page_->page_count, report_.PrintDateTime());
    }
    pending_.clear();
    page_open_ = false;
  }

  TEngine& engine_;
  TReport& report_;
  TPageSet& set_;
  const std::vector<int>* run_counts_;
  TMargins margins_;
  // `limit_` is the lowest y that body bands may reach.
  double page_w_ = 0, page_h_ = 0, limit_ = 0;
  int columns_ = 1;
  double spacing_ = 0, column_w_ = 0;

  TPage* page_ = nullptr;
  bool page_open_ = false;
  bool page_has_body_ = false;
  bool reset_pending_ = false;
  int runs_ = 0;
  // The run of each page, parallel to set_.pages; RunCounts sums it up.
  std::vector<int> page_runs_;
  // The current height, the top of the columns, and the deepest point reached on this page in any
  // column.
  double y_ = 0, body_top_ = 0, max_y_ = 0;
  int column_ = 0;
  bool column_started_ = false;
  bool column_has_content_ = false;

  std::vector<std::pair<size_t, const TSystemVariable*>> pending_;  // on the open page
  bool buffering_ = false;
  TGroup* buffer_owner_ = nullptr;
  std::vector<Entry> buffer_;
};

bool NeedsPageCount(const TReport& report) {
  bool needs = false;
  detail::ForEachBody(report, [&](const TReportBody& body) {
    detail::ForEachOwnElement(body, [&](TElement& e) {
      if (auto* v = dynamic_cast<TSystemVariable*>(&e); v && v->NeedsPageCount()) needs = true;
    });
  });
  return needs;
}

}  // namespace

// Each pass starts with an empty page set and a new Paginator, so nothing but the page counts is
// carried over; all event handlers run again in the second pass.
TPageSet TEngine::Run() {
  int passes = report_.PassSetting() == TPassSetting::TwoPass || NeedsPageCount(report_) ? 2 : 1;
  // Taken once, so both passes and all pages show the same time.
  report_.print_time_ = rtl::Now();
  std::vector<int> run_counts;
  TPageSet set;
  // Clears pass_ even when a handler or a band throws; otherwise Generate would refuse to run
  // again.
  struct PassGuard {
    TReport& r;
    ~PassGuard() { r.pass_ = 0; }
  } guard{report_};
  for (int pass = 1; pass <= passes; ++pass) {
    set = TPageSet{};
    set.units = report_.Units();
    report_.pass_ = pass;
    report_.page_no_ = report_.absolute_page_no_ = report_.page_count_ = 0;
    Paginator paginator(*this, set, pass == 2 ? &run_counts : nullptr);
    if (report_.BeforePrint) report_.BeforePrint();
    WalkBody(report_, paginator);
    paginator.Finish();
    if (report_.AfterPrint) report_.AfterPrint();
    // The paginator reads this vector through a pointer while it works, so it is replaced only
    // after Finish.
    run_counts = paginator.RunCounts();
  }
  return set;
}

// A null band is one the body does not have. AfterPrint runs once the sink has the block, which
// for a group kept together can be before it reaches a page.
void TEngine::Emit(TBand* band, TBandSink& sink) {
  if (!band) return;
  if (std::optional<Block> block = LayoutBand(*band)) {
    sink.Band(band->Kind(), std::move(*block));
    if (band->AfterPrint) band->AfterPrint();
  }
}

// Prints the title, then for each record any group bands and the detail, then the summary. A
// subreport goes through this anew each time its band is laid out.
void TEngine::WalkBody(TReportBody& body, TBandSink& sink) {
  TPipeline* pipeline = nullptr;
  const TDataBinding& binding = body.DataBinding();
  if (binding.pipeline || !binding.pipeline_name.empty()) {
    pipeline = &report_.ResolvePipeline(binding);
  }
  bool opened = false;
  // A pipeline that is already open is left as it is and stays open after the walk.
  if (pipeline && !pipeline->Active()) {
    if (!pipeline->OpensItself()) {
      throw rtl::Exception(text::PipelineNotOpenInReport(pipeline->Name(), report_.Name()));
    }
    pipeline->Open();
    opened = true;
  }
  // Closes only what this walk opened, also when an exception ends it.
  struct Closer {
    TPipeline* p;
    bool active;
    ~Closer() {
      if (active) p->Close();
    }
  } closer{pipeline, opened};

  std::vector<TDBCalc*> calcs;
  detail::ForEachOwnElement(body, [&](TElement& e) {
    if (auto* calc = dynamic_cast<TDBCalc*>(&e)) {
      calc->Reset();
      calcs.push_back(calc);
    }
  });
  const auto& groups = body.Groups();
  // The break value each group started with; a different value in a later record ends the group.
  std::vector<std::string> keys(groups.size());
  auto key_of = [&](const TGroup& g) {
    // A group without a break field always has the empty key, so only a change in an outer group
    // or the end of the data ends it.
    if (!pipeline || g.BreakField().empty()) return std::string();
    return rtl::VarToStr(pipeline->FieldValue(g.BreakField()));
  };
  // Works from the outer group inwards. Keys are stored and totals reset before the header is laid
  // out, so the header shows the new group's values.
  auto start_groups = [&](size_t from) {
    for (size_t i = from; i < groups.size(); ++i) {
      TGroup& g = *groups[i];
      keys[i] = key_of(g);
      for (TDBCalc* c : calcs) {
        if (c->ResetGroup() == &g) c->Reset();
      }
      sink.StartGroup(g);
      if (g.BeforePrint) g.BeforePrint();
      Emit(&g.Header(), sink);
    }
  };
  auto end_groups = [&](size_t down_to) {
    // Runs from the innermost group outwards; the test before the decrement lets the unsigned
    // index reach 0. With three groups and down_to 1 it visits 2, then 1.
    for (size_t i = groups.size(); i-- > down_to;) {
      TGroup& g = *groups[i];
      Emit(&g.Footer(), sink);
      if (g.AfterPrint) g.AfterPrint();
      // Comes after the footer, so a group kept together includes it.
      sink.EndGroup(g);
    }
  };

  Emit(body.FindBand(TBandKind::Title), sink);
  Cursor cursor(pipeline);
  cursor.First();
  // Without records there are no group bands and no detail, just title and summary.
  if (!cursor.Eof()) {
    start_groups(0);
    for (;;) {
      // Totals take in the record before its detail band is laid out, so a running total there
      // includes the current record.
      for (TDBCalc* c : calcs) {
        const TDataBinding* b = c->Binding();
        bool own = !b->pipeline && b->pipeline_name.empty();
        // A count without a field counts records and reads no data.
        if (c->CalcType() == TCalcType::Count && b->field.empty()) {
          c->Accumulate(1);
        } else if (own && pipeline) {
          c->Accumulate(pipeline->FieldValue(b->field));
        } else {
          c->Accumulate(ReadField(*c));
        }
      }
      Emit(body.FindBand(TBandKind::Detail), sink);
      cursor.Next();
      if (cursor.Eof()) break;
      // A level equal to the number of groups means that no key changed.
      size_t level = groups.size();
      for (size_t i = 0; i < groups.size(); ++i) {
        // The first change from the outside decides, and all groups inside it restart too: if the
        // outer key goes from A to B while the inner one stays 1, both end and begin again.
        if (key_of(*groups[i]) != keys[i]) {
          level = i;
          break;
        }
      }
      if (level < groups.size()) {
        cursor.Prior();  // footers show the group's last record
        end_groups(level);
        // Returns to the new group's first record, from which start_groups reads the keys.
        cursor.Next();
        start_groups(level);
      }
    }
    end_groups(0);
  }
  Emit(body.FindBand(TBandKind::Summary), sink);
}

// AfterPrint is left to the caller, which runs it after it has passed on or drawn the block.
std::optional<Block> TEngine::LayoutBand(TBand& band) {
  // Runs before visibility and height are read, so a handler can still change both.
  if (band.BeforePrint) band.BeforePrint();
  if (!band.Visible()) return std::nullopt;
  Block block = LayoutContainer(band, band.Height(), band.PrintHeight());
  block.band = band.Name();
  // Only a band that stretched beyond its designed height may be split.
  block.keep_together = band.KeepTogether() || block.height <= band.Height() + kEpsilon;
  return block;
}

// Used for bands and for regions. Positions in the result are relative to the container.
Block TEngine::LayoutContainer(TContainer& container, double height, TPrintHeight print_height) {
  const auto& elements = container.Elements();
  // All handlers run before the first element is laid out, because one element's position can
  // depend on another's visibility or height.
  for (const auto& e : elements) {
    if (e->OnPrint) e->OnPrint();
  }
  struct Slot {
    bool done = false;
    double top = 0, bottom = 0;
  };
  std::vector<Slot> slots(elements.size());
  Block block;
  auto index_of = [&](const TElement* e) {
    for (size_t i = 0; i < elements.size(); ++i) {
      if (elements[i].get() == e) return i;
    }
    throw rtl::Exception(text::ElementNotInItsBand(e->Name()));
  };
  // Lays out the element that this one shifts with first, whatever their order in the list. `done`
  // keeps an element that several others depend on from being laid out twice.
  auto resolve = [&](size_t i, int depth, auto&& self) -> void {
    if (slots[i].done) return;
    // A chain without a circle visits each element at most once, so three elements never get
    // deeper than 2; a greater depth than their number means they depend on each other.
    if (depth > static_cast<int>(elements.size())) {
      throw rtl::Exception(text::ShiftCircle(elements[i]->Name()));
    }
    TElement& e = *elements[i];
    double top = e.Top();
    if (TElement* other = e.ShiftRelativeTo()) {
      size_t j = index_of(other);
      self(j, depth + 1, self);
      // Below puts the element directly under the other; otherwise the designed gap is kept. If
      // the other was designed at 10-15 and now ends at 40, an element designed at 18 goes to 40
      // or to 43.
      top = e.ShiftMode() == TShiftMode::Below
                ? slots[j].bottom
                : slots[j].bottom + (e.Top() - (other->Top() + other->Height()));
    }
    double bottom = top;
    // A hidden element takes no height, so what shifts with it moves up.
    if (e.Visible()) bottom = top + LayoutElement(e, top, block);
    slots[i] = {true, top, bottom};
  };
  for (size_t i = 0; i < elements.size(); ++i) resolve(i, 0, resolve);
  double content = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i]->Visible()) content = std::max(content, slots[i].bottom);
  }
  // A dynamic container shrinks or grows to its content; any other keeps at least its designed
  // height.
  block.height = print_height == TPrintHeight::Dynamic ? content : std::max(height, content);
  return block;
}

// Reads from the current record, so the result depends on where the cursor stands when the band is
// laid out.
rtl::Variant TEngine::ReadField(const TElement& element) {
  const TDataBinding* b = element.Binding();
  if (b->field.empty()) {
    throw rtl::Exception(text::ElementWithoutDataField(element.Name()));
  }
  TPipeline& pipeline = report_.ResolvePipeline(*b);
  // An open pipeline without records gives null, so title and summary bands can still be laid out.
  if (pipeline.Active() && pipeline.IsEmpty()) return rtl::Variant::Null();
  return pipeline.FieldValue(b->field);
}

// Adds the element's items and spans to `out` and returns the height it took, which
// LayoutContainer uses to shift others. `top` is the shifted position and may differ from e.Top().
double TEngine::LayoutElement(TElement& e, double top, Block& out) {
  const double left = e.Left(), width = e.Width(), height = e.Height();
  auto text_item = [&](std::string text, double t, double h) {
    TPageText item;
    item.left = left, item.top = t, item.width = width, item.height = h;
    item.text = std::move(text);
    item.font = e.Font();
    item.alignment = e.Alignment();
    item.source = e.Name();
    return item;
  };
  switch (e.Kind()) {
    case TElementKind::Label:
      out.Add(text_item(static_cast<TLabel&>(e).Caption(), top, height), top, top + height);
      return height;
    case TElementKind::DBText: {
      auto& text = static_cast<TDBText&>(e);
      out.Add(text_item(text.FormatValue(ReadField(e)), top, height), top, top + height);
      return height;
    }
    case TElementKind::DBCalc: {
      auto& calc = static_cast<TDBCalc&>(e);
      out.Add(text_item(calc.FormatValue(calc.Value()), top, height), top, top + height);
      return height;
    }
    case TElementKind::SystemVariable:
      // The text stays empty until the page is complete, when Paginator::EndPage fills it in.
      out.Add(text_item("", top, height), top, top + height, &static_cast<TSystemVariable&>(e));
      return height;
    case TElementKind::DBCheckBox: {
      auto& box = static_cast<TDBCheckBox&>(e);
      bool checked = rtl::VarToStr(ReadField(e)) == box.CheckedValue();
      // The box is a square as large as fits. The tick is two lines in fractions of its side: for
      // side 10 at the origin, from (2, 5.5) to (4.2, 7.8) to (8.2, 2.2).
      double side = std::min(width, height);
      TPageShape frame;
      frame.left = left, frame.top = top, frame.width = side, frame.height = side;
      frame.source = e.Name();
      // Frame and tick get the same span, the element's full height, so no cut can separate them.
      out.Add(frame, top, top + height);
      if (checked) {
        TPageLine a{
            left + side * 0.2, top + side * 0.55, left + side * 0.42, top + side * 0.78, 1.0, 0,
            e.Name()};
        TPageLine b{left + side * 0.42,
                    top + side * 0.78,
                    left + side * 0.82,
                    top + side * 0.22,
                    1.0,
                    0,
                    e.Name()};
        out.Add(a, top, top + height);
        out.Add(b, top, top + height);
      }
      return height;
    }
    case TElementKind::Memo:
    case TElementKind::DBMemo: {
      auto& memo = static_cast<TMemo&>(e);
      std::string text =
          e.Kind() == TElementKind::DBMemo ? rtl::VarToStr(ReadField(e)) : memo.Text();
      // Text is measured in points, so the width is converted for wrapping and the line height
      // back to report units.
      std::vector<std::string> lines = detail::WrapText(text, e.Font(), width * ppu_);
      double line_h = detail::LineHeight(e.Font()) / ppu_;
      size_t count = lines.size();
      double h = height;
      if (memo.Stretch()) {
        // A stretching memo takes exactly the height of its lines, so it can also become lower
        // than designed.
        h = count * line_h;
      } else {
        // Only whole lines are shown: height 10 with lines of 4 gives two. The epsilon keeps a
        // line that fits exactly but divides to 2.9999999.
        count = std::min(count, static_cast<size_t>(std::floor(height / line_h + kEpsilon)));
      }
      for (size_t i = 0; i < count; ++i) {
        double t = top + i * line_h;
        // Added without Add, because the spans differ: each line of a stretching memo is one, so
        // it can be cut between lines, while a fixed memo is one span as a whole.
        out.items.push_back({text_item(std::move(lines[i]), t, line_h), nullptr});
        if (memo.Stretch()) out.atoms.push_back({t, t + line_h});
      }
      if (!memo.Stretch()) out.atoms.push_back({top, top + h});
      return h;
    }
    case TElementKind::Image:
    case TElementKind::DBImage: {
      auto& image = static_cast<TImage&>(e);
      std::shared_ptr<const TBitmap> bitmap = image.Picture();
      if (e.Kind() == TElementKind::DBImage) {
        rtl::Variant bytes = ReadField(e);
        std::string data = rtl::VarToStr(bytes);
        auto& field_image = static_cast<TDBImage&>(e);
        try {
          // An empty field is no error; it prints nothing.
          bitmap = data.empty() ? nullptr : DecodePicture(data, image.PictureType());
        } catch (const rtl::ESharedLibrary&) {
          throw;  // a decoder's library is missing: not this picture's fault
        } catch (const rtl::Exception& error) {
          // Without a handler the error ends the report; with one, the element stays blank and the
          // layout goes on.
          if (!field_image.OnPictureError) throw;
          field_image.OnPictureError(error.Message());
          bitmap = nullptr;
        }
      }
      if (bitmap) {
        TPageImage item;
        // The natural size takes one bitmap pixel as one screen pixel, converted through points to
        // report units.
        double natural_w = bitmap->width * PointsPerUnit(TUnits::ScreenPixels) / ppu_;
        double natural_h = bitmap->height * PointsPerUnit(TUnits::ScreenPixels) / ppu_;
        double w = natural_w, h = natural_h;
        if (image.MaintainAspectRatio()) {
          // The smaller ratio makes both sides fit: 200 x 100 in a box of 100 x 100 scales by 0.5
          // to 100 x 50. Without Stretch a small picture is not enlarged.
          double scale = std::min(width / natural_w, height / natural_h);
          if (!image.Stretch()) scale = std::min(scale, 1.0);
          w = natural_w * scale, h = natural_h * scale;
        } else if (image.Stretch()) {
          w = width, h = height;
        }
        // Centring shares the space left over: a picture 50 high in a box of 100 starts 25 lower.
        item.left = left + (image.Center() ? (width - w) / 2 : 0);
        item.top = top + (image.Center() ? (height - h) / 2 : 0);
        item.width = w, item.height = h;
        item.bitmap = std::move(bitmap);
        item.source = e.Name();
        out.Add(std::move(item), top, top + height);
      } else {
        // The space stays reserved without a picture, and no cut falls inside it.
        out.atoms.push_back({top, top + height});
      }
      return height;
    }
    case TElementKind::Line: {
      auto& line = static_cast<TLine&>(e);
      TPageLine item;
      item.weight = line.Weight(), item.color = line.Color(), item.source = e.Name();
      // A line is drawn along one side of its element's box, but it reserves the whole box.
      switch (line.Position()) {
        case TLinePosition::Top:
          item.x1 = left, item.y1 = top, item.x2 = left + width, item.y2 = top;
          break;
        case TLinePosition::Bottom:
          item.x1 = left, item.y1 = top + height, item.x2 = left + width, item.y2 = top + height;
          break;
        case TLinePosition::Left:
          item.x1 = left, item.y1 = top, item.x2 = left, item.y2 = top + height;
          break;
        case TLinePosition::Right:
          item.x1 = left + width, item.y1 = top, item.x2 = left + width, item.y2 = top + height;
          break;
      }
      out.Add(item, top, top + height);
      return height;
    }
    case TElementKind::Shape: {
      auto& shape = static_cast<TShape&>(e);
      TPageShape item;
      item.kind = shape.Shape();
      item.left = left, item.top = top, item.width = width, item.height = height;
      item.pen_width = shape.PenWidth(), item.pen_color = shape.PenColor();
      item.filled = shape.Filled(), item.brush_color = shape.BrushColor();
      item.source = e.Name();
      out.Add(item, top, top + height);
      return height;
    }
    case TElementKind::Region: {
      auto& region = static_cast<TRegion&>(e);
      // Static makes the content at least as high as the designed region, so a stretching region
      // can grow but not shrink.
      Block inner = LayoutContainer(region, height, TPrintHeight::Static);
      double h = region.Stretch() ? inner.height : height;
      if (region.PenWidth() > 0) {
        TPageShape frame;
        frame.left = left, frame.top = top, frame.width = width, frame.height = h;
        frame.pen_width = region.PenWidth();
        frame.source = e.Name();
        // The frame's span covers the whole region, so a framed region cannot be cut, while an
        // unframed one can be cut between its elements.
        out.Add(frame, top, top + h);
      }
      out.Append(std::move(inner), left, top);
      return h;
    }
    case TElementKind::SubReport: {
      // The subreport runs while the outer band is being laid out, so the outer pipeline still
      // stands on the record that a detail pipeline follows.
      TReportBody& body = static_cast<TSubReport&>(e).Body();
      Block inner;
      if (body.Columns() > 1) {
        const double spacing = body.ColumnSpacing();
        ColumnStacker stacker(body.Columns(),
                              (width - (body.Columns() - 1) * spacing) / body.Columns(), spacing);
        WalkBody(body, stacker);
        // Must follow the walk: the height of a last row that is not full is added only here.
        stacker.CloseRow();
        inner = std::move(stacker.out);
      } else {
        Stacker stacker;
        WalkBody(body, stacker);
        inner = std::move(stacker.out);
      }
      const double h = inner.height;
      // Bands that keep together become single spans here, so the outer band can be cut between
      // them.
      out.Append(std::move(inner), left, top);
      return h;
    }
  }
  return height;
}

TPageSet TReport::Generate() {
  // pass_ is 1 or 2 while a run is under way, so a handler that calls Generate on its own report
  // gets this error instead of disturbing that run.
  if (pass_ != 0) throw rtl::Exception(text::AlreadyGenerating(name_));
  return TEngine(*this).Run();
}

}  // namespace report

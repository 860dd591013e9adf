// The page model: what the layout engine makes of a report and its data, and
// what every device draws. A page set holds pages; a page holds positioned
// items (texts, lines, shapes, images) in drawing order. Every figure is in
// the report's units (millimetres, inches or screen pixels), measured from the
// page's top left corner, so tests compare positions with the figures the
// report was designed with. The layout engine builds page sets; the devices,
// the preview and tests read them. Bitmaps are shared between pages that show
// the same picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "report/image.h"

namespace report {

enum class TUnits { Millimeters, Inches, ScreenPixels };

// Points (1/72 inch) per unit.
double PointsPerUnit(TUnits units);

enum class TAlignment { Left, Center, Right };

struct TFont {
  std::string name = "Liberation Sans";
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint32_t color = 0x000000;  // 0xRRGGBB
  bool operator==(const TFont&) const = default;
};

// One line of text inside its box; the device aligns it horizontally and puts
// its first line at the box's top.
struct TPageText {
  double left = 0, top = 0, width = 0, height = 0;
  std::string text;
  TFont font;
  TAlignment alignment = TAlignment::Left;
  std::string source;  // name of the element that produced it
};

struct TPageLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double weight = 0.75;  // points
  std::uint32_t color = 0x000000;
  std::string source;
};

enum class TShapeKind { Rectangle, RoundRect, Ellipse };

struct TPageShape {
  TShapeKind kind = TShapeKind::Rectangle;
  double left = 0, top = 0, width = 0, height = 0;
  double pen_width = 0.75;  // points; 0 draws no outline
  std::uint32_t pen_color = 0x000000;
  bool filled = false;
  std::uint32_t brush_color = 0xFFFFFF;
  std::string source;
};

struct TPageImage {
  double left = 0, top = 0, width = 0, height = 0;
  std::shared_ptr<const TBitmap> bitmap;
  std::string source;
};

using TPageItem = std::variant<TPageText, TPageLine, TPageShape, TPageImage>;

// Where a band (or the part of it a page holds) was placed: its box, and
// the items it drew, items[first_item] up to items[end_item - 1]. A
// subreport's bands are part of the band that holds the subreport.
struct TPageBand {
  std::string name;
  double left = 0, top = 0, width = 0, height = 0;
  std::size_t first_item = 0, end_item = 0;
};

struct TPage {
  int absolute_number = 0;  // 1, 2, ... over the whole report
  int page_number = 0;      // restarts where a group restarts page numbers
  int page_count = 0;       // pages of this numbering run; 0 when not counted
  double width = 0, height = 0;
  std::vector<TPageItem> items;
  std::vector<TPageBand> bands;  // in placing order

  // The texts in drawing order (tests and text search).
  std::vector<const TPageText*> Texts() const;
  // The first text whose source is `element_name`, nullptr when none.
  const TPageText* FindText(const std::string& element_name) const;
  // Every text whose source is `element_name`, in drawing order.
  std::vector<const TPageText*> TextsOf(const std::string& element_name) const;
};

struct TPageSet {
  TUnits units = TUnits::Millimeters;
  std::vector<TPage> pages;
};

}  // namespace report

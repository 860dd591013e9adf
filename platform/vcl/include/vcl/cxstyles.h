// The grid pack's styles: a style is a colour, a text colour and a bold
// flag; the style repository holds the styles and style sheets a data
// module shares. They are inert values: views point at them and answer
// which style a cell has, and a view for people paints with it.
#pragma once

#include "vcl/component.h"
#include "vcl/types.h"

namespace vcl {

class TcxStyle : public TComponent {
 public:
  const char* ClassName() const override { return "TcxStyle"; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TColor TextColor() const { return text_color_; }
  void SetTextColor(TColor color) { text_color_ = color; }
  bool Bold() const { return bold_; }
  void SetBold(bool value) { bold_ = value; }

 private:
  TColor color_ = clDefault;
  TColor text_color_ = clDefault;
  bool bold_ = false;
};

// The styles a table view takes from a sheet where its own are not set.
// Styles are named, not owned: a freed style reads as none.
class TcxGridTableViewStyleSheet : public TComponent {
 public:
  const char* ClassName() const override { return "TcxGridTableViewStyleSheet"; }
  TcxStyle* Content() const { return content_.Get(); }
  void SetContent(TcxStyle* style) { content_ = style; }
  TcxStyle* Header() const { return header_.Get(); }
  void SetHeader(TcxStyle* style) { header_ = style; }
  TcxStyle* Footer() const { return footer_.Get(); }
  void SetFooter(TcxStyle* style) { footer_ = style; }
  TcxStyle* Selection() const { return selection_.Get(); }
  void SetSelection(TcxStyle* style) { selection_ = style; }

 private:
  ComponentRef<TcxStyle> content_, header_, footer_, selection_;
};

// Owns styles and style sheets (create them with it as owner).
class TcxStyleRepository : public TComponent {
 public:
  const char* ClassName() const override { return "TcxStyleRepository"; }
};

// 0x00BBGGRR of a red, green and blue value, as the platform's RGB.
constexpr TColor RGB(int red, int green, int blue) {
  return static_cast<TColor>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

}  // namespace vcl

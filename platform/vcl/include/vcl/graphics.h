// Pictures: decoded images held as 8-bit RGBA pixels. TBitmap reads BMP,
// TJPEGImage JPEG (libjpeg), TPngImage PNG (libpng), TGIFImage GIF (giflib,
// first frame). TPicture holds one graphic and picks its class by the
// bytes' signature. Nothing is drawn: a view renders the pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual const char* ClassName() const = 0;
  // Decodes `bytes` of this graphic's format; raises EInvalidGraphic with the
  // decoder's reason when they are not a valid image of it.
  virtual void LoadFromBytes(std::string_view bytes) = 0;
  void LoadFromFile(const std::string& path);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Row-major RGBA, 4 bytes per pixel.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // The RGBA value of one pixel as 0xRRGGBBAA.
  std::uint32_t Pixel(int x, int y) const;
  // Takes the image of `source` (a copy of its pixels); nullptr empties it.
  void Assign(const TGraphic* source);

 protected:
  void SetImage(int width, int height, std::vector<std::uint8_t> rgba);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

class TBitmap : public TGraphic {
 public:
  const char* ClassName() const override { return "TBitmap"; }
  void LoadFromBytes(std::string_view bytes) override;
};

class TJPEGImage : public TGraphic {
 public:
  const char* ClassName() const override { return "TJPEGImage"; }
  void LoadFromBytes(std::string_view bytes) override;
};

class TPngImage : public TGraphic {
 public:
  const char* ClassName() const override { return "TPngImage"; }
  void LoadFromBytes(std::string_view bytes) override;
};

class TGIFImage : public TGraphic {
 public:
  const char* ClassName() const override { return "TGIFImage"; }
  void LoadFromBytes(std::string_view bytes) override;
};

class TPicture {
 public:
  // The graphic, or nullptr when empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
  // Picks the format from the signature (BM, JPEG, PNG, GIF8); raises
  // EInvalidGraphic for anything else. A failed load leaves the picture as it was.
  void LoadFromBytes(std::string_view bytes);
  void LoadFromFile(const std::string& path);
  void Clear() { graphic_.reset(); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace vcl

// The picture decoders behind DecodePicture (image.h), one per format, for
// the formats that build on others: an icon's images are PNG or bitmap
// data, a metafile is drawn through SVG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "report/image.h"

namespace report::detail {

// Raises rtl::Exception "Invalid picture: <reason>".
[[noreturn]] void InvalidPicture(const std::string& reason);
// A cleared raster of that size; refuses sizes no report picture has.
std::shared_ptr<TBitmap> NewBitmap(long width, long height);
std::uint32_t Pixel(unsigned r, unsigned g, unsigned b, unsigned a = 255);

std::shared_ptr<const TBitmap> DecodeBmp(std::string_view bytes);
std::shared_ptr<const TBitmap> DecodePng(std::string_view bytes);
// The largest image of an .ico file (PNG or bitmap data; the bitmap's mask
// or alpha channel gives its transparency).
std::shared_ptr<const TBitmap> DecodeIcon(std::string_view bytes);
// A Windows metafile (WMF, placeable or not, through libwmf) or an enhanced
// metafile (EMF, through libemf2svg), drawn by librsvg at its own size.
std::shared_ptr<const TBitmap> DecodeMetaFile(std::string_view bytes);

}  // namespace report::detail

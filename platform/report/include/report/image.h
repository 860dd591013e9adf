// Pictures for reports: decodes bitmap (BMP), JPEG, PNG, GIF, icon (ICO) and
// metafile (WMF, EMF) bytes into a premultiplied ARGB raster that the
// devices draw. The type comes from the
// bytes' signature, or from a file extension where a caller stores pictures
// by file name. Decoding failures raise rtl::Exception with a text naming the
// type; nothing is guessed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Icon: the largest image of an .ico file. MetaFile: a Windows metafile or
// an enhanced metafile, told apart by their headers, drawn at their own size.
enum class TPictureType { Auto, Bitmap, Jpeg, Png, Gif, Icon, MetaFile };

struct TBitmap {
  int width = 0;
  int height = 0;
  // Row-major 0xAARRGGBB, premultiplied alpha (cairo's ARGB32 order).
  std::vector<std::uint32_t> pixels;
};

// The type for a file name's extension (".bmp", ".jpg", ".jpeg", ".png",
// ".gif", ".ico", ".wmf", ".emf", any case); Auto for anything else.
TPictureType PictureTypeFromExtension(std::string_view file_name);
// The type read from the bytes' signature; Auto when none matches.
TPictureType DetectPictureType(std::string_view bytes);
// Decodes `bytes` as `type` (Auto: by signature). Raises rtl::Exception
// "Invalid picture: <reason>" for data that is not a picture of that type.
std::shared_ptr<const TBitmap> DecodePicture(std::string_view bytes,
                                             TPictureType type = TPictureType::Auto);

}  // namespace report

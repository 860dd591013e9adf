// The pictures the order detail keeps in its hidden images Image1-Image4:
// the glyphs of the release buttons (16 x 16, 24-bit bitmaps; magenta, the
// bottom-left colour, is drawn transparent).
#pragma once

#include <string_view>

namespace ordem::glifo {

// Release for shipping and its undo (Image1, Image2); release for invoicing
// and its undo (Image3, Image4).
std::string_view LiberaExpedicao();
std::string_view DesfazExpedicao();
std::string_view LiberaFaturamento();
std::string_view DesfazFaturamento();

}  // namespace ordem::glifo

// Radio group, timer and image.
#include "vcl/extctrls.h"

#include "vcl/dump.h"
#include "vcl/errors.h"

namespace vcl {

int TRadioGroup::ItemIndex() const { return item_index_ < Items().Count() ? item_index_ : -1; }

void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= Items().Count()) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  Click();
}

void TRadioGroup::UserPick(const std::string& item) {
  int index = FindUserItem(item);
  if (index < 0) {
    throw EUiError(text::HasNo(Name(), ClassName(), "item", item));
  }
  if (!TakeUserFocus()) return;
  SetItemIndex(index);
}

void TRadioGroup::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  out.Number("itemindex", ItemIndex());
}

void TTimer::Fire() {
  if (enabled_ && interval_ != 0 && OnTimer) OnTimer(this);
}

TImage::TImage() : picture_(std::make_unique<TPicture>()) {}

void TImage::DumpProperties(DumpWriter& out) const {
  if (TGraphic* graphic = picture_->Graphic()) {
    out.Value("picture", std::string(graphic->ClassName()) + " " +
                             std::to_string(graphic->Width()) + "x" +
                             std::to_string(graphic->Height()));
  }
}

}  // namespace vcl

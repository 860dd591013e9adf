// Containers and other controls: panel, bevel, scroll box, radio group,
// timer and image.
#pragma once

#include <memory>
#include <string>

#include "rtl/string_list.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/stdctrls.h"

namespace vcl {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  const char* ClassName() const override { return "TPanel"; }
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut cut) { bevel_outer_ = cut; }
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut cut) { bevel_inner_ = cut; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }

 private:
  TBevelCut bevel_outer_ = TBevelCut::bvRaised;
  TBevelCut bevel_inner_ = TBevelCut::bvNone;
  TAlignment alignment_ = TAlignment::taCenter;
};

enum class TBevelShape {
  bsBox,
  bsFrame,
  bsTopLine,
  bsBottomLine,
  bsLeftLine,
  bsRightLine,
  bsSpacer
};

class TBevel : public TGraphicControl {
 public:
  const char* ClassName() const override { return "TBevel"; }
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape) { shape_ = shape; }

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
};

class TScrollBox : public TWinControl {
 public:
  const char* ClassName() const override { return "TScrollBox"; }
};

// A group of radio choices over Items; ItemIndex is the chosen one.
class TRadioGroup : public TWinControl, public TItemsOwner {
 public:
  const char* ClassName() const override { return "TRadioGroup"; }
  int ItemIndex() const;
  // Changing the index fires OnClick, from code as from the user.
  void SetItemIndex(int index);
  int Columns() const { return columns_; }
  void SetColumns(int columns) { columns_ = columns; }
  void UserPick(const std::string& item) override;
  void DumpProperties(DumpWriter& out) const override;

 private:
  int item_index_ = -1;
  int columns_ = 1;
};

// A timer: nothing runs by itself; the driver's "timer" action (or a view's
// clock) calls Fire, which fires OnTimer while enabled.
class TTimer : public TComponent {
 public:
  const char* ClassName() const override { return "TTimer"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  int Interval() const { return interval_; }
  void SetInterval(int ms) { interval_ = ms; }
  // One tick: fires OnTimer when enabled and the interval is not 0.
  virtual void Fire();
  TNotifyEvent OnTimer;

 private:
  bool enabled_ = true;
  int interval_ = 1000;
};

class TImage : public TGraphicControl {
 public:
  TImage();
  const char* ClassName() const override { return "TImage"; }
  TPicture& Picture() { return *picture_; }
  const TPicture& Picture() const { return *picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { stretch_ = value; }
  bool Center() const { return center_; }
  void SetCenter(bool value) { center_ = value; }
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value) { proportional_ = value; }
  void DumpProperties(DumpWriter& out) const override;

 private:
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
};

}  // namespace vcl

#pragma once
// The picture pane control. Its code is in qt/Image.cpp.
#include <memory>

#include "platform/vcl/Controls.h"

namespace vcl {

class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  // The pane's picture; made by the factory the picture module installs.
  std::unique_ptr<TPictureBase> Picture;
  static std::function<std::unique_ptr<TPictureBase>()> PictureFactory;

  bool Stretch = false;
  bool Transparent = false;

  QWidget* Handle() const override;
  // Marks the whole pane for repainting.
  void Invalidate();
  // Paints the pane into a canvas of its size (the paint event uses this too).
  void Paint(TCanvas& canvas);

  struct TImpl;

 private:
  void PictureChanged();
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vcl

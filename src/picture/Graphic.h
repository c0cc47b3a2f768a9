#pragma once
// The base of every picture kind: load from a stream, draw into a rectangle,
// report a size, and a transparency flag.
#include <functional>
#include <memory>

#include "platform/system/Streams.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TGraphic;

// What the picture-kind table stores for a kind: its class name, the kind it
// derives from (for removing a kind with its descendants) and how to make one.
struct TGraphicClassInfo {
  const char* ClassName;
  const TGraphicClassInfo* Parent;
  std::unique_ptr<TGraphic> (*Create)();

  bool InheritsFrom(const TGraphicClassInfo* ancestor) const {
    for (const TGraphicClassInfo* c = this; c; c = c->Parent)
      if (c == ancestor) return true;
    return false;
  }
};
using TGraphicClass = const TGraphicClassInfo*;

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual TGraphicClass ClassType() const = 0;

  // Reads the picture from the stream's current position to its end.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Reads the kind's own part of a stored picture record; by default the same.
  virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
  // Draws the picture into `rect` of the canvas.
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }

  // Called when the picture changes by itself (a palette made by decoding).
  std::function<void()> OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange();
  }

 private:
  bool transparent_ = false;
};

// Every kind declares `static const TGraphicClassInfo Class;` and makes one with this.
template <typename Kind>
std::unique_ptr<TGraphic> CreateGraphic() {
  return std::make_unique<Kind>();
}

}  // namespace vcl

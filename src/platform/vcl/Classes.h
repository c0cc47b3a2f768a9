#pragma once
// Component ownership and the abstract lists that controls hold.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TStream;
class TCanvas;
struct TRect;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component owns the components created with it as owner and frees them,
// last created first, when it is freed.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;
  TComponent* Owner() const { return owner_; }
  TComponent* FindComponent(const std::string& name) const;
  const std::vector<TComponent*>& Components() const { return components_; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// The lines of a text pane, as the program uses them. The text module makes
// the one implementation (see TMemo).
class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual void Clear() = 0;
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  // Many changes to come: a list may gather them and show them all at
  // EndUpdate, which must follow, also when a change fails.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// The picture of an image control, as the program uses it. The picture module
// makes the one implementation (see TImage).
class TPictureBase {
 public:
  virtual ~TPictureBase() = default;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  // Reads the stored picture record of the window description.
  virtual void ReadData(TStream& stream) = 0;
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  // True when the picture covers every pixel it is drawn into.
  virtual bool Opaque() const = 0;
  // Called by the picture when it changed (installed anew, or a new palette).
  std::function<void()> OnChange;
};

}  // namespace vcl

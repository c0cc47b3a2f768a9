// Velmora: a picture pane, a text pane and a menu.
#include "FormaGlowna.h"
#include "picture/JpegImage.h"
#include "picture/Picture.h"
#include "platform/Startup.h"
#include "text/MemoLines.h"

int main() {
  return vcl::RunProgram(
      [] {
        vcl::RegisterMemoLines();
        vcl::RegisterPicturePane();
        vcl::RegisterJPEGKind(vcl::ScreenColorBits());
        vcl::Application->CreateForm(Form1);
      },
      [] { vcl::UnregisterJPEGKind(); });
}

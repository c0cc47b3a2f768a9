// Velmora: a picture pane, a text pane and a menu.
#include "FormaGlowna.h"
#include "app/ProgramParts.h"
#include "platform/vcl/Startup.h"

int main() {
  return vcl::RunProgram(
      [] {
        vcl::RegisterProgramParts(vcl::ScreenColorBits());
        vcl::Application->CreateForm(Form1);
      },
      vcl::UnregisterProgramParts);
}

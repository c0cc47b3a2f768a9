#pragma once
// The program's window on Qt's offscreen platform, made as the program makes it,
// for the timing and soak tools.
#include <QApplication>

#include "FormaGlowna.h"
#include "app/ProgramParts.h"
#include "platform/encoding/CodePage.h"

// Registers the program's parts and creates and shows Form1.
inline void CreateOffscreenWindow(vcl::TApplication& application) {
  vcl::SetCodePage("UTF-8");
  vcl::RegisterProgramParts(24);
  application.CreateForm(Form1);
  Form1->Show();
  QApplication::processEvents();
}

#pragma once
// The program's window on Qt's offscreen platform, made as the program makes it,
// for the timing and soak tools.
#include <QApplication>

#include "FormaGlowna.h"
#include "picture/JpegImage.h"
#include "picture/Picture.h"
#include "platform/CodePage.h"
#include "text/MemoLines.h"

// Registers the text and picture modules and creates and shows Form1.
inline void CreateOffscreenWindow(vcl::TApplication& application) {
  vcl::SetCodePage("UTF-8");
  vcl::RegisterMemoLines();
  vcl::RegisterPicturePane();
  vcl::RegisterJPEGKind(24);
  application.CreateForm(Form1);
  Form1->Show();
  QApplication::processEvents();
}

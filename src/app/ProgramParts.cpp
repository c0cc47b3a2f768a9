/*
 * Passes the colour depth to the JPEG kind alone, the one registration undone at the end.
 */
#include "app/ProgramParts.h"

#include "picture/JpegImage.h"
#include "picture/Picture.h"
#include "text/MemoLines.h"

namespace vcl {

void RegisterProgramParts(int screenColorBits) {
  RegisterMemoLines();
  RegisterPicturePane();
  RegisterJPEGKind(screenColorBits);
}

void UnregisterProgramParts() { UnregisterJPEGKind(); }

}  // namespace vcl

/*
 * Asks fontconfig in this process which folders it uses, and sets the limits for a process that
 * reads one picture from the picture's size and, when text will be drawn, from those folders.
 */
#include "platform/confine/FontFolders.h"

#include "platform/confine/Confinement.h"

#include <fontconfig/fontconfig.h>

namespace vcl {

namespace {

// Copies each name before the list is closed; a null list adds nothing.
void AddAll(FcStrList* list, std::vector<std::string>& folders) {
  if (!list) return;
  while (const FcChar8* folder = FcStrListNext(list)) folders.emplace_back(reinterpret_cast<const char*>(folder));
  FcStrListDone(list);
}

}  // namespace

std::vector<std::string> FontFolders() {
  std::vector<std::string> folders;
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return folders;
  AddAll(FcConfigGetFontDirs(config), folders);
  AddAll(FcConfigGetCacheDirs(config), folders);
  AddAll(FcConfigGetConfigDirs(config), folders);
  // The configuration's own files, read again when the library checks
  // whether its fonts changed.
  folders.emplace_back("/etc/fonts");
  return folders;
}

TConfinement PictureReaderConfinement(std::size_t pictureBytes, bool drawsText) {
  constexpr std::uint64_t base = std::uint64_t{4} << 30;
  TConfinement confinement;
  confinement.ProcessorSeconds = PictureReaderSeconds;
  // A 1 MiB picture gets 4 GiB + 1 MiB; where the limit cannot work it stays 0, meaning none.
  if (AddressSpaceLimitWorks) confinement.AddressSpaceBytes = base + pictureBytes;
  if (drawsText) confinement.ReadOnlyFolders = FontFolders();
  return confinement;
}

}  // namespace vcl

/*
 * Maps extensions and class names to picture kinds through one ordered list of rows. Both lookups
 * walk it backwards, so a row added later wins over an earlier one with the same key, without
 * replacing it.
 */
#include "picture/FileFormats.h"

#include <memory>

#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"
#include "platform/encoding/CodePage.h"

namespace vcl {

TFileFormatsList::TFileFormatsList() {
  // Both metafile rows share one kind, so removing TMetafile drops both.
  Add("wmf", "Metafiles", &TMetafile::Class);
  Add("emf", "Enhanced Metafiles", &TMetafile::Class);
  Add("ico", "Icons", &TIcon::Class);
  Add("bmp", "Bitmaps", &TBitmap::Class);
}

void TFileFormatsList::Add(const std::string& extension, const std::string& description,
                           TGraphicClass kind) {
  rows_.push_back({AnsiLowerCase(extension), description, kind});
}

void TFileFormatsList::Remove(TGraphicClass kind) {
  // A null kind removes nothing: InheritsFrom stops at the chain's end without comparing it.
  std::erase_if(rows_, [kind](const TRow& row) { return row.Kind->InheritsFrom(kind); });
}

TGraphicClass TFileFormatsList::FindExt(const std::string& extension) const {
  // A row added with an empty extension is therefore never found here.
  if (extension.empty()) return nullptr;
  std::string lower = AnsiLowerCase(extension);
  for (auto row = rows_.rbegin(); row != rows_.rend(); ++row)
    if (row->Extension == lower) return row->Kind;
  return nullptr;
}

TGraphicClass TFileFormatsList::FindClassName(const std::string& className) const {
  for (auto row = rows_.rbegin(); row != rows_.rend(); ++row)
    if (className == row->Kind->ClassName) return row->Kind;
  return nullptr;
}

TFileFormatsList& GetFileFormats() {
  static TFileFormatsList list;
  return list;
}

std::string ExtractFileExtension(const std::string& fileName) {
  // File names are UTF-8, whose multi-byte characters never hold a "." or "/"
  // byte, so a plain scan from the end finds the last of either.
  std::size_t found = fileName.find_last_of("./");
  // "a.tar.gz" gives "gz"; "dir.d/file" stops at the slash and gives "".
  if (found == std::string::npos || fileName[found] != '.') return {};
  return fileName.substr(found + 1);
}

}  // namespace vcl

#pragma once
// The picture-kind table: which kind reads files of which extension.
#include <string>
#include <vector>

#include "picture/Graphic.h"

namespace vcl {

class TFileFormatsList {
 public:
  struct TRow {
    std::string Extension;  // lower-cased, without its dot
    std::string Description;
    TGraphicClass Kind;
  };

  // The built-in rows: wmf, emf, ico, bmp.
  TFileFormatsList();

  // Appends a row; the extension is lower-cased. Duplicates are allowed.
  void Add(const std::string& extension, const std::string& description, TGraphicClass kind);
  // Removes every row of the kind or of a kind derived from it.
  void Remove(TGraphicClass kind);
  // The kind of the last row with this extension (any letter case); none for "".
  TGraphicClass FindExt(const std::string& extension) const;
  // The kind of the last row whose class name is exactly `className`.
  TGraphicClass FindClassName(const std::string& className) const;

  const std::vector<TRow>& Rows() const { return rows_; }

 private:
  std::vector<TRow> rows_;
};

// The one table of the program, made on first use.
TFileFormatsList& GetFileFormats();

// The extension of a file name without its dot: what follows the last dot of the
// name's own part; "" when a "/" comes after the last dot or there is no dot.
std::string ExtractFileExtension(const std::string& fileName);

}  // namespace vcl

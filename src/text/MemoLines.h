#pragma once
// The three operations the text commands perform on the text pane: clear it,
// load a file's whole text into it, insert a line at its top.
#include <string>

#include "platform/vcl/Classes.h"

namespace vcl {

class TMemo;

class TMemoLines : public TStrings {
 public:
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}
  void Clear() override;
  // Only index 0 (the top) is used by the program; other indices insert there too.
  void Insert(int index, const std::string& s) override;
  void LoadFromFile(const std::string& fileName) override;
  // Lines inserted at the top in between reach the pane as one run.
  void BeginUpdate() override;
  void EndUpdate() override;

 private:
  TMemo& memo_;
};

// Makes every text pane's Lines a TMemoLines.
void RegisterMemoLines();

}  // namespace vcl

#pragma once
// The open-file dialog shared by the load commands, and the unused save dialog.
// Its code is in qt/OpenDialog.cpp; a filter's patterns are matched in
// FilterMatch.cpp.
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

namespace vcl {

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  std::string Filter;
  int FilterIndex = 1;
  std::string FileName;
  // Shows the dialog; true when the user confirmed a file.
  virtual bool Execute();
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
};

struct TFilterPair {
  std::string Description;
  std::string Patterns;  // one or more, separated by ";"
};
// Splits "desc|pattern|desc|pattern" into its pairs; a lone last description
// gets an empty pattern.
std::vector<TFilterPair> ParseFilter(const std::string& filter);
// Windows-like wildcard match of one file name against "*.txt;*.log": case-
// insensitive, "*" any run, "?" one character, "*.*" every name.
bool MatchesFilterPatterns(const std::string& fileName, const std::string& patterns);

}  // namespace vcl

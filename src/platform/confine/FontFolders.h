#pragma once
// The folders the font library reads: its fonts, its caches and its
// configuration, as the library in this process is set up to find them.
// What a process that draws text may read once it is confined.
#include <string>
#include <vector>

namespace vcl {

std::vector<std::string> FontFolders();

}  // namespace vcl

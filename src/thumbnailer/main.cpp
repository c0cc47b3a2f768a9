// velmora-thumbnailer SIZE INPUT OUTPUT: a file manager's thumbnail of a picture.
#include <string>
#include <vector>

#include "thumbnailer/Thumbnail.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return vcl::RunThumbnailer(arguments);
}

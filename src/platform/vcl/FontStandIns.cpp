/*
 * Looks a font family up in a small table by exact, case-sensitive name, and returns the name
 * unchanged when it isn't listed.
 */
#include "platform/vcl/FontStandIns.h"

#include <string_view>

namespace vcl {

namespace {

struct TStandIn {
  std::string_view Named;
  std::string_view AskFor;
};

constexpr TStandIn StandIns[] = {
    {"MS Sans Serif", "DejaVu Sans"},
};

}  // namespace

std::string StandInFamily(const std::string& family) {
  for (const TStandIn& s : StandIns)
    if (family == s.Named) return std::string(s.AskFor);
  return family;
}

}  // namespace vcl

/*
 * Picks the table entry with the smallest squared distance over the red, green and blue channels;
 * there is no cutoff, so every input gets a name.
 */
#include "widgets/colour_names.h"

#include <iterator>

namespace saltlab {

namespace {

struct Named {
  uint32_t rgb;
  std::string_view name;
};

constexpr Named kColours[] = {
    {0xFF0000, "red"},   {0x0000FF, "blue"},      {0xFFFF00, "yellow"}, {0xFFFFFF, "white"},
    {0xCCCCCC, "white"}, {0x000000, "black"},     {0x9A3A12, "red-brown"}, {0x00A000, "green"},
    {0xFF9900, "orange"}, {0x800080, "purple"},
};

int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

}  // namespace

std::string_view colourName(uint32_t rgb) {
  const Named* best = std::begin(kColours);
  long nearest = -1;
  for (const Named& c : kColours) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      long e = channel(rgb, shift) - channel(c.rgb, shift);
      d += e * e;
    }
    // Strictly less, so on a tie the entry listed earlier wins; -1 means nothing measured yet.
    if (nearest < 0 || d < nearest) {
      nearest = d;
      best = &c;
    }
  }
  return best->name;
}

}  // namespace saltlab

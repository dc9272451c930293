#pragma once
// Dark and clear polarity in SVG: what a clear object erases is put under a mask.

#include <string>
#include <vector>

namespace kestrow::preview {

/// One drawn element (or several) of a single polarity, as SVG text. Elements fill and stroke with the
/// inherited colour, so the same text draws dark objects and, inside a mask, erasing ones.
struct PolarityItem {
  bool dark = true;
  std::string svg;
};

/// Composes `items` in order: dark items add, clear items erase every earlier item (not later ones). Each
/// run of clear items becomes a mask `<id>-m<n>` appended to `defs`; the result is the body that draws it.
/// `next_mask` numbers the masks and is advanced.
std::string compose_polarity(const std::vector<PolarityItem>& items, const std::string& id, int& next_mask,
                             std::string& defs);

}  // namespace kestrow::preview

/*
 * Lists the grid positions of the format and version bits in reading order, so that a reader can
 * shift in one module after another.
 */
#include "qrcode/decoder/InformationModules.h"

namespace quillon {

std::array<TModulePosition, 15> FormatInformationModules(int copy, int dimension) {
  std::array<TModulePosition, 15> modules;
  size_t k = 0;
  if (copy == 0) {
    for (int i = 0; i < 6; ++i) modules[k++] = {i, 8};
    modules[k++] = {7, 8};
    modules[k++] = {8, 8};
    modules[k++] = {8, 7};
    for (int j = 5; j >= 0; --j) modules[k++] = {8, j};
  } else {
    // For dimension 21 this runs from (8, 20) up to (8, 14), then from (13, 8) to (20, 8).
    for (int j = dimension - 1; j >= dimension - 7; --j) modules[k++] = {8, j};
    for (int i = dimension - 8; i < dimension; ++i) modules[k++] = {i, 8};
  }
  return modules;
}

std::array<TModulePosition, 18> VersionInformationModules(int copy, int dimension) {
  std::array<TModulePosition, 18> modules;
  size_t k = 0;
  for (int a = 5; a >= 0; --a)
    for (int b = dimension - 9; b >= dimension - 11; --b)
      modules[k++] = copy == 0 ? TModulePosition{b, a} : TModulePosition{a, b};
  return modules;
}

}  // namespace quillon

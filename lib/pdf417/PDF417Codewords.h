#pragma once

#include <cstdint>

namespace quillon::pdf417 {

// One codeword read from its bars and spaces.
struct TCodeword {
  int value = -1;    // 0 .. 928; -1 when the pattern is no codeword
  int cluster = -1;  // 0, 1, 2 for clusters 0, 3, 6 (the row number modulo 3)
};

// The codeword whose 17-module pattern (first module in the most significant bit) is
// pattern, or value -1. Lookup in a table built once and shared.
TCodeword CodewordOfPattern(uint32_t pattern);

// The 17-module pattern of the 8 element widths (bar first) measured in any unit, each
// rounded to whole modules so that they add up to 17; 0 when an element would get no module
// or more than 6.
uint32_t PatternOfWidths(const float widths[8]);
// The same for count elements (at most 16) rounded to add up to modules, each at most
// maxModules.
uint32_t PatternOfWidths(const float* widths, int count, int modules, int maxModules);

// The MicroPDF417 row address number (0 .. 51) of a 10-module row address pattern of the
// left and right columns, or of the centre column; -1 when the pattern is none.
int SideRowAddress(uint32_t pattern);
int CentreRowAddress(uint32_t pattern);

// The modules' pattern of element widths in modules, bar first: total modules bits.
uint32_t PatternOfModules(const int* modules, int count);

}  // namespace quillon::pdf417

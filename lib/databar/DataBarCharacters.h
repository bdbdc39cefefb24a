#pragma once

#include <array>
#include <optional>
#include <span>

namespace quillon {

// The characters of the GS1 DataBar family: each is n modules in k bars and k spaces, and its
// value is the rank of its odd (1st, 3rd, ...) and even element widths among the width
// combinations its group allows. Pure functions over widths, shared by every DataBar reader.

// The kinds of character, each with its module count and value groups.
enum class TDataBarCharacter {
  OMNI_OUTER,  // 16 modules, 8 elements: the outer characters of DataBar
  OMNI_INNER,  // 15 modules, 8 elements: its inner characters
  EXPANDED,    // 17 modules, 8 elements: DataBar Expanded
  LIMITED,     // 26 modules, 14 elements: DataBar Limited
};

int ModulesOf(TDataBarCharacter kind);
int ElementsOf(TDataBarCharacter kind);

// The rank of widths among the combinations of their sum in widths.size() elements, each at
// most maxWidth wide; with noNarrow false only those that have an element of width 1 count.
int CombinationValue(std::span<const int> widths, int maxWidth, bool noNarrow);

// Element widths in pixels turned into module widths summing to modules, with the odd
// elements' sum of the parity the kind needs (rounding moved onto the elements it fits least).
// False when the widths cannot be such a character. REQUIRES: out.size() == pixels.size().
bool ToModules(std::span<const float> pixels, TDataBarCharacter kind, std::span<int> out);

// The value of a character from its module widths in reading order (from the end the
// character is read from), or nullopt when the widths are no character of that kind.
std::optional<int> CharacterValue(std::span<const int> modules, TDataBarCharacter kind);

// The finder patterns: 5 elements, 15 modules. The nine of DataBar and DataBar Expanded's six.
inline constexpr std::array<std::array<int, 5>, 9> kOmniFinders = {{{3, 8, 2, 1, 1},
                                                                    {3, 5, 5, 1, 1},
                                                                    {3, 3, 7, 1, 1},
                                                                    {3, 1, 9, 1, 1},
                                                                    {2, 7, 4, 1, 1},
                                                                    {2, 5, 6, 1, 1},
                                                                    {2, 3, 8, 1, 1},
                                                                    {1, 5, 7, 1, 1},
                                                                    {1, 3, 9, 1, 1}}};
inline constexpr std::array<std::array<int, 5>, 6> kExpandedFinders = {{{1, 8, 4, 1, 1},
                                                                        {3, 6, 4, 1, 1},
                                                                        {3, 4, 6, 1, 1},
                                                                        {3, 2, 8, 1, 1},
                                                                        {2, 6, 5, 1, 1},
                                                                        {2, 2, 9, 1, 1}}};

// A finder matched in five runs: which pattern, whether it lies reversed (its two narrow
// elements first), and how its widths differ from its modules', which the characters beside
// it share: the unit (pixels a module), the spread (how many pixels wider its bars are than
// their modules and its spaces narrower, from ink or blur), and its one-module bar and space
// as measured (blur narrows a one-module element's contrast and moves its edges further).
struct TFinderMatch {
  int pattern = -1;
  bool reversed = false;
  float spread = 0;
  float unit = 0;
  float narrowBar = 0;
  float narrowSpace = 0;

  // An element's width in pixels as it would measure printed and seen sharp: the measured
  // one-module width maps to one unit, widths of two modules and more lose the spread, and
  // those between follow the line between. Without a unit, the spread only.
  float Corrected(float width, bool bar) const;
};

// The pattern of finders that runs (5 pixel widths, the first a bar when firstBar) match,
// either way round, or nullopt.
std::optional<TFinderMatch> MatchFinder(std::span<const int> runs, bool firstBar,
                                        std::span<const std::array<int, 5>> finders);

}  // namespace quillon

#pragma once

#include <array>
#include <span>
#include <vector>

namespace quillon {

// What one line across a GS1 DataBar symbol shows: the pairs of characters around each
// finder pattern (DataBar, DataBar Expanded) or a whole DataBar Limited symbol. The runs are
// pixel widths from a bar on, colours alternating; positions are in the same pixels from
// the first run's start. Pure functions: a reader joins what several lines show.

// A pair of DataBar characters and its finder: the left half of a symbol (or its top row
// when stacked) or the right half, whichever way the line crossed it.
struct TOmniPair {
  bool left = false;
  int value = 0;     // outer character times 1597 plus inner character
  int finder = 0;    // the finder pattern, 0 to 8
  int checksum = 0;  // the pair's part of the modulo-79 checksum
  float outer = 0;   // positions of the pair's outer and inner ends
  float inner = 0;
};

// A pair of DataBar Expanded characters around finder `finder` (0 for A1, 1 for A2, 2 for B1
// ... 11 for F2); the right character is missing in the last pair of an odd count.
struct TExpandedPair {
  int finder = 0;
  int leftValue = 0;
  int rightValue = -1;
  int leftChecksum = 0;  // each character's part of the modulo-211 checksum
  int rightChecksum = 0;
  float start = 0;  // the ends of the pair in the order it reads
  float end = 0;
  bool operator==(const TExpandedPair& other) const {
    return finder == other.finder && leftValue == other.leftValue &&
           rightValue == other.rightValue;
  }
};

// A whole DataBar Limited symbol.
struct TLimitedSymbol {
  long long value = 0;  // left character times 2013571 plus right character
  float start = 0;      // its ends in reading order
  float end = 0;
};

// Appends what the runs hold (the first one a bar) to out; at gives the position of each run's
// start and of the last one's end. REQUIRES: at.size() == runs.size() + 1.
void FindOmniPairs(std::span<const int> runs, std::span<const float> at, std::vector<TOmniPair>& out);
void FindExpandedPairs(std::span<const int> runs, std::span<const float> at,
                       std::vector<TExpandedPair>& out);
void FindLimitedSymbols(std::span<const int> runs, std::span<const float> at,
                        std::vector<TLimitedSymbol>& out);

// The positions at for runs starting at offset. REQUIRES: at.size() == runs.size() + 1.
void RunPositions(std::span<const int> runs, float offset, std::span<float> at);

}  // namespace quillon

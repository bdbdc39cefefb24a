#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "aztec/AztecBitStream.h"
#include "aztec/AztecSymbol.h"
#include "core/BitMatrix.h"

namespace quillon {

// A module of a symbol by its offset from the bullseye's centre as the symbol reads upright
// (x right, y down); true for dark.
using AztecModules = std::function<bool(int x, int y)>;

// How a symbol lies in a square grid: turned clockwise by quarter turns, after a mirror
// image about the vertical axis when mirrored.
struct AztecOrientation {
  int quarterTurns = 0;
  bool mirrored = false;
  // The grid offset (from the centre) of the upright offset (x, y).
  void apply(int& x, int& y) const;
};

// The mode message and orientation a ring of modules shows, read through modules seen in
// each of the eight orientations. The bullseye within may be off in at most three modules
// (a rune's in one) and the orientation marks in two.
struct AztecRing {
  AztecModeMessage mode;
  AztecOrientation orientation;
};
std::optional<AztecRing> ReadAztecRing(const AztecModules& grid, bool compact);

// One Aztec symbol read from its modules.
struct AztecSymbolContent {
  AztecModeMessage mode;
  AztecMessage message;
  TByteArray rawBytes;   // the corrected data codewords as a bit string, most significant first
  int checkCodewords = 0;
  int totalCodewords = 0;
};

// The share of a full symbol's reference grid modules, outside the bullseye and the mode
// message, that differ from the grid: how far off a reading of the symbol is, before its
// costly correction. Nothing for a compact symbol, or one of too few grid modules (under
// five layers) for the share to tell.
constexpr int kMinGridModules = 100;
std::optional<double> AztecGridErrorShare(const AztecModules& modules, const AztecModeMessage& mode);

// Codewords of one symbol's readings that did not correct: a reading met again is not
// corrected again.
using AztecFailedReadings = std::vector<std::vector<int>>;

// The symbol whose modules are given upright: the data of the mode's layers corrected,
// unstuffed and decoded. Nothing when they do not correct or do not decode, when the
// reading is among `failed` (which gains it when it fails to correct), or when the reference
// grid is misread so often that the codewords cannot correct: more than half the check
// words' share of the codewords. (Misread modules in wholly garbled regions, half of them
// wrong, would put twice that share of codewords wrong, twice what the check words correct;
// symbols that read stayed below half that.)
std::optional<AztecSymbolContent> DecodeAztecModules(const AztecModules& modules, const AztecModeMessage& mode,
                                                     AztecFailedReadings* failed = nullptr);

// The symbol filling grid (odd size, one bit per module, in any of the eight orientations);
// nothing when it is no Aztec symbol or does not decode.
std::optional<AztecSymbolContent> DecodeAztecGrid(const TBitMatrix& grid);

}  // namespace quillon

#pragma once

#include "core/BitMatrix.h"

namespace quillon {

// One of the eight QR data mask patterns. The eight objects are shared and immutable.
class TDataMask {
 public:
  virtual ~TDataMask() = default;

  // The shared mask; a reference outside 0 .. 7 raises TInvalidArgumentError (empty message).
  static const TDataMask& forReference(int reference);

  // True when the module at row i, column j is inverted by this mask.
  virtual bool isMasked(int i, int j) const = 0;
  // Flips every masked module of the top-left dimension x dimension square; applying it
  // twice restores the grid. REQUIRES: dimension <= bits.width(), bits.height().
  virtual void unmaskBitMatrix(TBitMatrix& bits, int dimension) const = 0;
};

// The eight masks share one flipping loop over their inlined condition.
template <typename Condition>
class TDataMaskOf : public TDataMask {
 public:
  bool isMasked(int i, int j) const final { return Condition::masked(i, j); }
  void unmaskBitMatrix(TBitMatrix& bits, int dimension) const final {
    for (int i = 0; i < dimension; ++i)
      for (int j = 0; j < dimension; ++j)
        if (Condition::masked(i, j)) bits.flip(j, i);
  }
};

struct TMask000Condition { static bool masked(int i, int j) { return ((i + j) & 1) == 0; } };
struct TMask001Condition { static bool masked(int i, int) { return (i & 1) == 0; } };
struct TMask010Condition { static bool masked(int, int j) { return j % 3 == 0; } };
struct TMask011Condition { static bool masked(int i, int j) { return (i + j) % 3 == 0; } };
struct TMask100Condition {
  static bool masked(int i, int j) { return (((i / 2) + (j / 3)) & 1) == 0; }
};
struct TMask101Condition {
  static bool masked(int i, int j) { return (i * j) % 2 + (i * j) % 3 == 0; }
};
struct TMask110Condition {
  static bool masked(int i, int j) { return (((i * j) % 2 + (i * j) % 3) & 1) == 0; }
};
struct TMask111Condition {
  static bool masked(int i, int j) { return (((i + j) % 2 + (i * j) % 3) & 1) == 0; }
};

class TDataMask000 final : public TDataMaskOf<TMask000Condition> {};
class TDataMask001 final : public TDataMaskOf<TMask001Condition> {};
class TDataMask010 final : public TDataMaskOf<TMask010Condition> {};
class TDataMask011 final : public TDataMaskOf<TMask011Condition> {};
class TDataMask100 final : public TDataMaskOf<TMask100Condition> {};
class TDataMask101 final : public TDataMaskOf<TMask101Condition> {};
class TDataMask110 final : public TDataMaskOf<TMask110Condition> {};
class TDataMask111 final : public TDataMaskOf<TMask111Condition> {};

}  // namespace quillon

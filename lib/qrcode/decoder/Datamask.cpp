/*
 * Keeps one object for each of the eight data masks and hands them out by reference number.
 */
#include "qrcode/decoder/Datamask.h"

#include "core/Exceptions.h"

namespace quillon {

namespace {

struct TDataMasks {
  TDataMask000 m0;
  TDataMask001 m1;
  TDataMask010 m2;
  TDataMask011 m3;
  TDataMask100 m4;
  TDataMask101 m5;
  TDataMask110 m6;
  TDataMask111 m7;
  // Points at the members above in this same object, so a copied struct would still point into the
  // one it was copied from.
  const TDataMask* const DataMasks[8] = {&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7};
};

}  // namespace

const TDataMask& TDataMask::forReference(int reference) {
  // Built on the first call and kept until the program ends, so the returned references stay
  // valid.
  static const TDataMasks masks;
  if (reference < 0 || reference > 7) throw TInvalidArgumentError("");
  return *masks.DataMasks[reference];
}

}  // namespace quillon

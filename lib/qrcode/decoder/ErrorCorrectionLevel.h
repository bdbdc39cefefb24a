#pragma once

#include <string>

namespace quillon {

// One of the four QR error-correction levels. Exactly four objects exist, shared and
// immutable; they are compared by identity (address), never copied.
class TErrorCorrectionLevel {
 public:
  static const TErrorCorrectionLevel& L();
  static const TErrorCorrectionLevel& M();
  static const TErrorCorrectionLevel& Q();
  static const TErrorCorrectionLevel& H();

  // The level whose 2-bit format code is bits; bits outside 0 .. 3 raise
  // TInvalidArgumentError with an empty message.
  static const TErrorCorrectionLevel& forBits(int bits);

  TErrorCorrectionLevel(const TErrorCorrectionLevel&) = delete;
  TErrorCorrectionLevel& operator=(const TErrorCorrectionLevel&) = delete;

  int bits() const { return Fbits; }
  const std::string& Name() const { return Fname; }
  // Position in the order L, M, Q, H; indexes per-level tables.
  int ordinal() const { return Fordinal; }
  std::string ToString() const { return Fname; }

  bool operator==(const TErrorCorrectionLevel& other) const { return this == &other; }

 private:
  TErrorCorrectionLevel(int ordinal, int bits, std::string name)
      : Fbits(bits), Fname(std::move(name)), Fordinal(ordinal) {}
  struct TAll;
  static const TAll& all();

  int Fbits;
  std::string Fname;
  int Fordinal;
};

}  // namespace quillon

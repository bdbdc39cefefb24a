#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "oned/OneDReader.h"

namespace quillon {

// Base of the readers of symbologies whose characters are a fixed number of bars and spaces,
// each narrow or wide, with a gap between characters and a start and a stop character (Code
// 39, Codabar). It reads a row as run widths and accepts a symbol only with white before and
// after it, gaps narrower than a third of a character, every character within a third of the
// width of the one before and the symbology's minimum length; a subclass turns the
// characters into text. The run and text buffers are this instance's own, so one instance
// decodes one row at a time.
class TNarrowWideReader : public TOneDReader {
 public:
  struct TSymbology {
    int elements;      // bars and spaces of a character, a bar first
    bool spacesMixed;  // every character has narrow and wide spaces (else narrow and wide bars)
    std::span<const char> byPattern;  // character of each pattern (see narrowWidePattern), 0 none
    std::string_view startStop;       // the characters that start and stop a symbol
    int minLength;                    // characters between start and stop
    TBarcodeFormat format;
  };

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;

  // The wide elements of one character's widths as bits, the first element highest; -1 when
  // they do not split clearly into narrow and wide. Bars and spaces split separately, since
  // the binarizer's threshold widens one colour at the other's expense; the colour that
  // always holds both widths must, and the other is all narrow when its widths lie within
  // 1.5 of each other.
  static int narrowWidePattern(std::span<const int> widths, bool spacesMixed);

 protected:
  explicit TNarrowWideReader(const TSymbology& symbology) : symbology_(symbology) {}

  // The text of the characters read, start and stop included; false when they are not a
  // valid symbol under hints.
  virtual bool decodeText(std::string_view characters, const THintDictionary* hints,
                          std::string& text) const = 0;

 private:
  // Fills leading_ and runs_ from row; false when the row has too few runs for a symbol.
  bool measureRuns(const TBitArray& row);
  char characterAt(size_t run) const;
  // The symbol whose start character is the run at index start, x pixels into the row.
  std::unique_ptr<TReadResult> readFrom(size_t start, int x, int rowNumber,
                                        const THintDictionary* hints);

  const TSymbology& symbology_;
  int leading_ = 0;          // white before the first bar
  std::vector<int> runs_;    // widths from the first bar on, colours alternating; only grows
  size_t runCount_ = 0;      // of runs_ measured in the current row
  std::string characters_;
};

}  // namespace quillon

#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "oned/OneDReader.h"
#include "core/RowRuns.h"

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
  // The same on the runs of the row, measured already (the combined reader measures a row
  // once for all its readers of run widths).
  std::unique_ptr<TReadResult> decodeRuns(int rowNumber, const TRowRuns& runs,
                                          const THintDictionary* hints);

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
  // The AIM identifier of a symbol read under hints.
  virtual std::string symbologyIdentifier(const THintDictionary* hints) const = 0;

 private:
  char characterAt(std::span<const int> runs, size_t run) const;
  // The symbol whose start character is the run at index start, x pixels into the row.
  std::unique_ptr<TReadResult> readFrom(std::span<const int> runs, size_t start, int x,
                                        int rowNumber, const THintDictionary* hints);

  const TSymbology& symbology_;
  TRowRuns runs_;
  std::string characters_;
};

}  // namespace quillon

/*
 * Decodes the data bits of an Aztec symbol into text, bytes and flags. A structured append header,
 * if there is one, is taken off first. Then codes are read one by one and looked up in the table
 * of the current mode, where an entry gives either characters or an action: a mode change, a run
 * of raw bytes or a flag. Characters and bytes gather in an EciText, which yields the UTF-8 text
 * and the encoded bytes at the end.
 */
#include "aztec/AztecBitStream.h"

#include <array>
#include <string_view>

#include "common/EciText.h"

namespace quillon {

namespace {

enum class Mode { Upper, Lower, Mixed, Punct, Digit };

// What a code does when it stands for no character.
enum class Action { None, ShiftPunct, ShiftUpper, LatchUpper, LatchLower, LatchMixed, LatchPunct,
                    LatchDigit, BinaryShift, Flag };

// One table entry. A code can stand for two characters, such as a full stop and a space, hence a
// string; for an action the string is empty.
struct Code {
  std::string_view chars;
  Action action = Action::None;
};

using Table = std::array<Code, 32>;

constexpr Code C(std::string_view chars) { return {chars, Action::None}; }
constexpr Code A(Action action) { return {{}, action}; }

// The position in a table is the code's value, so the order of entries must not change: A is code
// 2, and the latch to mixed is code 29.
constexpr Table kUpper = {A(Action::ShiftPunct), C(" "), C("A"), C("B"), C("C"), C("D"), C("E"),
    C("F"), C("G"), C("H"), C("I"), C("J"), C("K"), C("L"), C("M"), C("N"), C("O"), C("P"),
    C("Q"), C("R"), C("S"), C("T"), C("U"), C("V"), C("W"), C("X"), C("Y"), C("Z"),
    A(Action::LatchLower), A(Action::LatchMixed), A(Action::LatchDigit), A(Action::BinaryShift)};
constexpr Table kLower = {A(Action::ShiftPunct), C(" "), C("a"), C("b"), C("c"), C("d"), C("e"),
    C("f"), C("g"), C("h"), C("i"), C("j"), C("k"), C("l"), C("m"), C("n"), C("o"), C("p"),
    C("q"), C("r"), C("s"), C("t"), C("u"), C("v"), C("w"), C("x"), C("y"), C("z"),
    A(Action::ShiftUpper), A(Action::LatchMixed), A(Action::LatchDigit), A(Action::BinaryShift)};
constexpr Table kMixed = {A(Action::ShiftPunct), C(" "), C("\x01"), C("\x02"), C("\x03"),
    C("\x04"), C("\x05"), C("\x06"), C("\x07"), C("\x08"), C("\x09"), C("\x0A"), C("\x0B"),
    C("\x0C"), C("\x0D"), C("\x1B"), C("\x1C"), C("\x1D"), C("\x1E"), C("\x1F"), C("@"), C("\\"),
    C("^"), C("_"), C("`"), C("|"), C("~"), C("\x7F"), A(Action::LatchLower),
    A(Action::LatchUpper), A(Action::LatchPunct), A(Action::BinaryShift)};
constexpr Table kPunct = {A(Action::Flag), C("\r"), C("\r\n"), C(". "), C(", "), C(": "), C("!"),
    C("\""), C("#"), C("$"), C("%"), C("&"), C("'"), C("("), C(")"), C("*"), C("+"), C(","),
    C("-"), C("."), C("/"), C(":"), C(";"), C("<"), C("="), C(">"), C("?"), C("["), C("]"),
    C("{"), C("}"), A(Action::LatchUpper)};
// Digit codes have 4 bits, so 16 entries are filled and the rest of the array is never indexed.
constexpr Table kDigit = {A(Action::ShiftPunct), C(" "), C("0"), C("1"), C("2"), C("3"), C("4"),
    C("5"), C("6"), C("7"), C("8"), C("9"), C(","), C("."), A(Action::LatchUpper),
    A(Action::ShiftUpper)};

const Table& TableOf(Mode mode) {
  switch (mode) {
    case Mode::Upper: return kUpper;
    case Mode::Lower: return kLower;
    case Mode::Mixed: return kMixed;
    case Mode::Punct: return kPunct;
    default: return kDigit;
  }
}

// Reads bits from the most significant down and keeps its place. It holds a reference, so the bits
// must outlive it.
class BitReader {
 public:
  explicit BitReader(const std::vector<bool>& bits) : bits_(bits) {}
  // Asked before each read, because read itself does not check the end.
  bool has(int count) const { return pos_ + static_cast<size_t>(count) <= bits_.size(); }
  // REQUIRES: has(count).
  int read(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | (bits_[pos_++] ? 1 : 0);
    return value;
  }

 private:
  const std::vector<bool>& bits_;
  size_t pos_ = 0;
};

constexpr int kMixedLatch = 29;  // M/L from upper; U/L from mixed has the same code

// Reads " ID " (optional) and the two letters of position and count after M/L U/L.
bool ReadStructuredAppend(BitReader& reader, AztecMessage& message) {
  // Reads one upper-case code and returns it: 1 for a space, 2 .. 27 for A .. Z. Missing bits and
  // other codes give -1, which fails the comparisons below.
  auto letter = [&]() -> int {
    if (!reader.has(5)) return -1;
    const int code = reader.read(5);
    return code >= 1 && code <= 27 ? code : -1;  // a space or A .. Z
  };
  int code = letter();
  // A leading space opens the identifier, and the loop gathers letters until the closing one.
  // Anything else that ends the loop makes the header unreadable.
  if (code == 1) {
    while ((code = letter()) > 1) message.saId += static_cast<char>('A' + code - 2);
    if (code != 1) return false;
    code = letter();
  }
  const int count = letter();
  if (code < 2 || count < 2) return false;
  // A is code 2 and means 1, so the letters A and D, codes 2 and 5, say symbol 1 of 4. A position
  // beyond the count is refused.
  message.saIndex = code - 1;
  message.saCount = count - 1;
  return message.saIndex <= message.saCount;
}

}  // namespace

std::optional<AztecMessage> DecodeAztecBits(const std::vector<bool>& bits) {
  AztecMessage message;
  BitReader reader(bits);
  if (bits.size() >= 10) {
    // A second reader looks ahead, so a message without the header is still read from its first
    // bit.
    BitReader probe(bits);
    if (probe.read(5) == kMixedLatch && probe.read(5) == kMixedLatch) {
      // The two latches lead to mixed and back to upper, so the main loop can still start in upper
      // case after the header.
      reader.read(10);
      if (!ReadStructuredAppend(reader, message)) return std::nullopt;
    }
  }
  EciText content;
  size_t charsWritten = 0;   // characters of content, for where an FNC1 stands
  bool leadingDigits = true;  // every character so far a digit
  bool leadingLetter = false;
  Mode latch = Mode::Upper;
  // A shift holds for one code and the latch until the next latch. In lower case, a shift to upper
  // and code 2 give "A", and the code after it is read as lower case again.
  std::optional<Mode> shift;
  for (;;) {
    const Mode mode = shift.value_or(latch);
    shift.reset();
    const int size = mode == Mode::Digit ? 4 : 5;
    if (!reader.has(size)) break;
    const Code& code = TableOf(mode)[static_cast<size_t>(reader.read(size))];
    // Inside this switch, continue goes on to the next code, while break leaves the switch and
    // reaches the break after it, which ends the message and keeps what was read.
    switch (code.action) {
      case Action::None:
        content.push(code.chars);
        // Counted per character, not per code, since a punctuation code may add two.
        for (char c : code.chars) {
          leadingDigits = leadingDigits && c >= '0' && c <= '9';
          leadingLetter = charsWritten == 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
          ++charsWritten;
        }
        continue;
      case Action::ShiftPunct: shift = Mode::Punct; continue;
      case Action::ShiftUpper: shift = Mode::Upper; continue;
      case Action::LatchUpper: latch = Mode::Upper; continue;
      case Action::LatchLower: latch = Mode::Lower; continue;
      case Action::LatchMixed: latch = Mode::Mixed; continue;
      case Action::LatchPunct: latch = Mode::Punct; continue;
      case Action::LatchDigit: latch = Mode::Digit; continue;
      case Action::BinaryShift: {
        if (!reader.has(5)) break;
        int length = reader.read(5);
        // A length of 0 announces a longer form: 11 more bits plus 31, so 5 bits cover 1 .. 31 and
        // the long form reaches 2047 + 31 = 2078 bytes.
        if (length == 0) {
          if (!reader.has(11)) break;
          length = reader.read(11) + 31;
        }
        for (; length > 0 && reader.has(8); --length) {
          content.push(static_cast<uint8_t>(reader.read(8)));
          // A raw byte ends the run of leading digits even if its value is a digit's.
          leadingDigits = false;
          ++charsWritten;
        }
        if (length > 0) break;  // the padding of the last codeword
        continue;
      }
      case Action::Flag: {
        if (!reader.has(3)) break;
        // The number after the flag chooses its meaning: 0 is an FNC1, 1 .. 6 is the count of ECI
        // digits that follow, and 7 is refused.
        const int n = reader.read(3);
        if (n == 7) return std::nullopt;
        if (n == 0) {
          // The place of an FNC1 decides its role. At the start or after the AIM prefix it sets a
          // flag and adds no character; elsewhere it separates fields and is stored as GS.
          if (charsWritten == 0) {
            message.gs1 = true;
          } else if ((charsWritten == 1 && leadingLetter) || (charsWritten == 2 && leadingDigits)) {
            message.aim = true;
          } else {
            content.push(static_cast<uint8_t>(0x1D));
            ++charsWritten;
          }
          continue;
        }
        int value = 0;
        for (int i = 0; i < n; ++i) {
          // A designator cut short fails the whole message, unlike a flag whose 3 bits are
          // missing, which counts as padding.
          if (!reader.has(4)) return std::nullopt;
          // Digits use the codes of the digit table, where 0 is code 2: codes 4 and 8 give 2 and
          // 6, so the value becomes 26.
          const int digit = reader.read(4) - 2;
          if (digit < 0 || digit > 9) return std::nullopt;
          value = value * 10 + digit;
        }
        // Must happen before further content is pushed, because the designated character set
        // applies to what follows.
        if (!content.designate(value)) return std::nullopt;
        continue;
      }
    }
    break;
  }
  message.eci = content.hasEci();
  message.text = content.utf8();
  message.bytes = content.bytes();
  return message;
}

}  // namespace quillon

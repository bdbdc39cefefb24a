/*
 * Decodes a codeword stream as a state machine: Run starts in ASCII mode and calls the method of
 * the current mode, which reads until it latches elsewhere, unlatches or ends the message, then
 * reports the next mode through its reference argument. All modes share one read position and one
 * upper shift flag, and their output goes through Put, which keeps the raw bytes and a segment
 * still to be converted. Flush turns that segment into UTF-8, at each ECI and once at the end. Any
 * method returning false makes the whole result empty.
 */
#include "datamatrix/Encodation.h"

#include "common/CharacterSet.h"
#include "common/CharacterSetECI.h"

namespace quillon::datamatrix {
namespace {

enum class Mode { kAscii, kC40, kText, kX12, kEdifact, kBase256, kDone };

constexpr int kGroupSeparator = 29;
// The literal is split because a hex escape takes in every hex digit that follows: joined up, the
// 0 would become part of the \x1E escape.
constexpr char kMacroHeader[] = "[)>\x1E" "0?\x1D";  // '?' becomes the macro's 5 or 6
constexpr char kMacroTrailer[] = "\x1E\x04";

// One pass over the codewords; every method returns false on a stream the rules forbid.
class Parser {
 public:
  // Keeps a reference to the codewords, so they must outlive the parser.
  Parser(const TByteArray& codewords, const std::string& defaultCharset)
      : cw_(codewords), charset_(defaultCharset.empty() ? "ISO-8859-1" : defaultCharset) {}

  // Moves the result out of the parser at the end, so each Parser serves a single run.
  std::optional<DecodedContent> Run() {
    Mode mode = Mode::kAscii;
    while (mode != Mode::kDone) {
      bool ok = false;
      switch (mode) {
        case Mode::kAscii: ok = Ascii(mode); break;
        case Mode::kC40: ok = Triples(false, mode); break;
        case Mode::kText: ok = Triples(true, mode); break;
        case Mode::kX12: ok = X12(mode); break;
        case Mode::kEdifact: ok = Edifact(mode); break;
        case Mode::kBase256: ok = Base256(mode); break;
        case Mode::kDone: break;
      }
      if (!ok) return std::nullopt;
    }
    if (macro_ != 0) {
      // The range covers the array's terminating zero as well, which the test keeps out of the
      // message. The trailer goes in before the last Flush so that it reaches the text too.
      for (const char c : kMacroTrailer) {
        if (c != '\0') Put(static_cast<uint8_t>(c));
      }
    }
    if (!Flush()) return std::nullopt;
    return std::move(out_);
  }

 private:
  size_t Left() const { return cw_.size() - pos_; }
  int Next() { return cw_[pos_++]; }

  // Every output byte passes through here, so out_.bytes, the pending segment and the character
  // count stay in step.
  void Put(int byte) {
    const uint8_t b = static_cast<uint8_t>(byte);
    segment_.push_back(b);
    out_.bytes.push_back(b);
    ++characters_;
  }
  // The upper shift covers one character: 235 followed by 66 gives 65 + 128 = 193, and the flag is
  // cleared.
  void PutShifted(int value) {
    Put(upperShift_ ? value + 128 : value);
    upperShift_ = false;
  }
  // Runs after the FNC1 codeword has been read, so pos_ is one past it: firstDataPos_ + 1 means it
  // came first, firstDataPos_ + 2 that exactly one codeword preceded it. Elsewhere it stands for a
  // separator in the data.
  void Fnc1() {
    // First position: GS1; after exactly one letter or one digit pair: the AIM form.
    if (pos_ == firstDataPos_ + 1 && characters_ == 0) {
      out_.gs1 = true;
    } else if (characters_ == 2 && pos_ == firstDataPos_ + 2 && firstWasDigitPair_) {
      out_.aim = true;
    } else if (characters_ == 1 && pos_ == firstDataPos_ + 2 && IsLetter(out_.bytes[0])) {
      out_.aim = true;
    } else {
      Put(kGroupSeparator);
    }
  }
  static bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  // Ends the bytes in the current character set.
  bool Flush() {
    if (segment_.empty()) return true;
    const std::optional<std::string> text = ConvertToUtf8(segment_, charset_);
    if (!text) return false;
    out_.text += *text;
    segment_.clear();
    return true;
  }

  // Only this mode latches into the others, and a pending upper shift is refused before any latch.
  // X12, EDIFACT and Base 256 therefore start without one and can use Put directly.
  bool Ascii(Mode& mode) {
    while (Left() > 0) {
      const size_t at = pos_;
      const int c = Next();
      if (c == 0) return false;
      if (c <= 128) {
        PutShifted(c - 1);
      } else if (c == 129) {  // pad: the message ends
        // Whatever follows the first pad is not looked at.
        mode = Mode::kDone;
        return !upperShift_;
      } else if (c <= 229) {
        if (upperShift_) return false;
        if (at == firstDataPos_) firstWasDigitPair_ = true;
        // 130 is "00" and 229 is "99"; 142 gives 12, so '1' and then '2'.
        Put('0' + (c - 130) / 10);
        Put('0' + (c - 130) % 10);
      } else {
        // A second 235 is let through here and refused in its own case.
        if (upperShift_ && c != 235) return false;
        switch (c) {
          // The latch codeword is consumed; Run then calls the method of the new mode.
          case 230: mode = Mode::kC40; return true;
          case 231: mode = Mode::kBase256; return true;
          case 232: Fnc1(); break;
          case 233: if (!StructuredAppend(at)) return false; break;
          case 234:
            // After the start has moved past the codeword, an FNC1 that follows still counts as
            // first.
            if (at != firstDataPos_ || characters_ != 0) return false;
            out_.readerProgramming = true;
            ++firstDataPos_;
            break;
          case 235: if (upperShift_) return false; upperShift_ = true; break;
          case 236:
          case 237:
            if (at != firstDataPos_ || characters_ != 0) return false;
            macro_ = c == 236 ? '5' : '6';
            // 236 writes seven bytes, the '?' replaced by '5'. macro_ stays set so that Run
            // appends the trailer. The loop skips the literal's terminating zero.
            for (const char h : kMacroHeader) {
              if (h != '\0') Put(h == '?' ? macro_ : h);
            }
            break;
          case 238: mode = Mode::kX12; return true;
          case 239: mode = Mode::kText; return true;
          case 240: mode = Mode::kEdifact; return true;
          case 241: if (!Eci(at)) return false; break;
          default: return false;  // 242..255 are not assigned
        }
      }
    }
    mode = Mode::kDone;
    return !upperShift_;
  }

  // The high four bits of the indicator hold the position less one, the low four 17 less the
  // count: 0x1C is symbol 2 of 5. The file id joins two codewords of 1..254, so 1 and 2 give 258.
  // Moving firstDataPos_ past the header would let a second one pass the position test; the
  // saSequence test stops it.
  bool StructuredAppend(size_t at) {
    // Only ahead of the message, once.
    if (at != firstDataPos_ || characters_ != 0 || out_.saSequence >= 0 || Left() < 3)
      return false;
    const int indicator = Next();
    const int id1 = Next();
    const int id2 = Next();
    const int position = (indicator >> 4) + 1;
    const int count = 17 - (indicator & 0x0F);
    if (count < 2 || position > count || id1 < 1 || id1 > 254 || id2 < 1 || id2 > 254)
      return false;
    out_.saSequence = position;
    out_.saCount = count;
    out_.saFileId = id1 << 8 | id2;
    firstDataPos_ = pos_;
    return true;
  }

  // The first codeword selects a length of one, two or three codewords, and the ranges join up:
  // 127 gives 126, 128 with 1 gives 127, and 192 with 1 and 1 gives 16383.
  bool Eci(size_t at) {
    if (Left() < 1) return false;
    const int c1 = Next();
    int value = 0;
    if (c1 >= 1 && c1 <= 127) {
      value = c1 - 1;
    } else if (c1 >= 128 && c1 <= 191) {
      if (Left() < 1) return false;
      value = (c1 - 128) * 254 + (Next() - 1) + 127;
    } else if (c1 >= 192 && c1 <= 254) {
      if (Left() < 2) return false;
      const int c2 = Next();
      const int c3 = Next();
      value = (c1 - 192) * 64516 + (c2 - 1) * 254 + (c3 - 1) + 16383;
    } else {
      return false;
    }
    const TCharacterSetECI* set = characterSetForECI(value);
    if (set == nullptr) return false;
    // Bytes so far belong to the old character set, so they must be converted before charset_
    // changes.
    if (!Flush()) return false;
    charset_ = set->name;
    out_.eci = true;
    // An ECI ahead of the message keeps a following FNC1 in the first position.
    if (at == firstDataPos_ && characters_ == 0) firstDataPos_ = pos_;
    return true;
  }

  // C40 and Text: three values of 0..39 in each pair of codewords; shifts reach across pairs.
  bool Triples(bool text, Mode& mode) {
    int shift = 0;
    while (true) {
      if (Left() == 0) {
        mode = Mode::kDone;
        return shift == 0 && !upperShift_;
      }
      // Tested only where a pair would start. No valid pair begins with 254, since Unpack accepts
      // nothing above 250 there.
      if (cw_[pos_] == 254) {  // unlatch
        ++pos_;
        mode = Mode::kAscii;
        return shift == 0;
      }
      if (Left() == 1) {  // a last single codeword is ASCII without the unlatch
        mode = Mode::kAscii;
        return shift == 0;
      }
      const int c1 = Next();
      const int c2 = Next();
      int values[3];
      if (!Unpack(c1, c2, values)) return false;
      for (const int v : values) {
        if (!TripleValue(text, v, shift)) return false;
      }
    }
  }

  // Splits a pair into base-40 digits: 25 and 207 give 6606, hence 4, 5 and 6, which is "012" in
  // C40. Fails for two zeros and for 64000 upwards.
  static bool Unpack(int c1, int c2, int values[3]) {
    const int v = c1 * 256 + c2 - 1;
    if (v < 0 || v >= 64000) return false;
    values[0] = v / 1600;
    values[1] = v / 40 % 40;
    values[2] = v % 40;
    return true;
  }

  // shift 0 is the basic set; values 0..2 there select set 1, 2 or 3 for the next value alone,
  // which is why each of those cases resets it first. An upper shift is separate and lasts until a
  // character is written: in C40, 1, 30, 14 gives 'A' + 128.
  bool TripleValue(bool text, int v, int& shift) {
    switch (shift) {
      case 0:
        if (v < 3) {
          shift = v + 1;
        } else if (v == 3) {
          PutShifted(' ');
        } else if (v < 14) {
          PutShifted('0' + v - 4);
        } else {
          PutShifted((text ? 'a' : 'A') + v - 14);
        }
        return true;
      case 1:
        shift = 0;
        if (v > 31) return false;
        PutShifted(v);
        return true;
      case 2:
        shift = 0;
        if (v <= 14) {
          // The punctuation of ASCII lies in separate runs: 0..14 is '!' to '/', 15..21 ':' to
          // '@', 22..26 '[' to '_'.
          PutShifted('!' + v);
        } else if (v <= 21) {
          PutShifted(':' + v - 15);
        } else if (v <= 26) {
          PutShifted('[' + v - 22);
        } else if (v == 27) {
          if (upperShift_) return false;
          Put(kGroupSeparator);
        } else if (v == 30) {
          if (upperShift_) return false;
          upperShift_ = true;
        } else {
          return false;
        }
        return true;
      default:
        shift = 0;
        if (v > 31) return false;
        // C40 takes 96..127 straight through. Text has lower case in its basic set, so capitals
        // replace it here, with '`' before them and '{' to 127 after.
        if (!text) {
          PutShifted(96 + v);
        } else if (v == 0) {
          PutShifted('`');
        } else if (v <= 26) {
          PutShifted('A' + v - 1);
        } else {
          PutShifted('{' + v - 27);
        }
        return true;
    }
  }

  bool X12(Mode& mode) {
    static constexpr char kSpecial[] = {'\r', '*', '>', ' '};
    while (true) {
      if (Left() == 0) {
        mode = Mode::kDone;
        return true;
      }
      if (cw_[pos_] == 254) {
        ++pos_;
        mode = Mode::kAscii;
        return true;
      }
      if (Left() == 1) {
        mode = Mode::kAscii;
        return true;
      }
      int values[3];
      // Read in its own statement because the order in which function arguments are evaluated is
      // unspecified, and the pair could be swapped.
      const int c1 = Next();
      if (!Unpack(c1, Next(), values)) return false;
      for (const int v : values) {
        if (v < 4) {
          Put(kSpecial[v]);
        } else if (v < 14) {
          Put('0' + v - 4);
        } else {
          Put('A' + v - 14);
        }
      }
    }
  }

  // Four values of six bits in every three codewords; 31 unlatches at the next codeword.
  bool Edifact(Mode& mode) {
    while (true) {
      // One or two codewords left at a group's start are ASCII without the unlatch.
      if (Left() <= 2) {
        mode = Left() == 0 ? Mode::kDone : Mode::kAscii;
        return true;
      }
      const uint32_t group = static_cast<uint32_t>(cw_[pos_]) << 16 |
                             static_cast<uint32_t>(cw_[pos_ + 1]) << 8 | cw_[pos_ + 2];
      // pos_ stays at the group's start until all four values are done, as the unlatch counts from
      // there: found as value 0, 1, 2 or 3, it uses up 1, 2, 3 or 3 codewords.
      for (int i = 0; i < 4; ++i) {
        const int v = static_cast<int>(group >> (18 - 6 * i)) & 0x3F;
        if (v == 0x1F) {
          // The rest of the codeword holding the unlatch is padding.
          pos_ += static_cast<size_t>((6 * i + 6 + 7) / 8);
          mode = Mode::kAscii;
          return true;
        }
        // Six bits cover 32..94: values with bit 5 set stand for themselves, so 48 is '0', and the
        // others gain 64, so 1 is 'A'.
        Put((v & 0x20) != 0 ? v : v | 0x40);
      }
      pos_ += 3;
    }
  }

  // A count of bytes, then the bytes, each codeword scrambled by its position.
  bool Base256(Mode& mode) {
    if (Left() == 0) return false;
    const int d1 = Unrandomised(Next());
    size_t count = 0;
    // Zero means everything up to the end of the symbol. From 250 on a second codeword joins in:
    // 250 and 44 make 250 + 44 = 294 bytes.
    if (d1 == 0) {
      count = Left();
    } else if (d1 < 250) {
      count = static_cast<size_t>(d1);
    } else {
      if (Left() == 0) return false;
      count = static_cast<size_t>(250 * (d1 - 249) + Unrandomised(Next()));
    }
    if (count > Left()) return false;
    for (size_t i = 0; i < count; ++i) Put(Unrandomised(Next()));
    // The count ends this mode, so no unlatch codeword is read.
    mode = Mode::kAscii;
    return true;
  }

  // Undoes the 255-state scrambling of the codeword just read (position is 1-based).
  int Unrandomised(int codeword) const {
    // Next has already advanced pos_ when this runs, which makes it the 1-based position. For the
    // third codeword, 447 % 255 + 1 = 193, so 200 becomes 7 and 5 wraps from -188 to 68.
    const int pseudo = static_cast<int>(149 * pos_ % 255) + 1;
    const int value = codeword - pseudo;
    return value < 0 ? value + 256 : value;
  }

  const TByteArray& cw_;
  size_t pos_ = 0;
  std::string charset_;
  // Bytes written since the last character set change, not yet in out_.text.
  TByteArray segment_;
  DecodedContent out_;
  size_t firstDataPos_ = 0;  // where the message starts after structured append and the like
  int characters_ = 0;
  bool firstWasDigitPair_ = false;
  // A member rather than a local, as it can outlast an unlatch from C40 or Text into ASCII.
  bool upperShift_ = false;
  char macro_ = 0;
};

}  // namespace

std::optional<DecodedContent> DecodeEncodation(const TByteArray& codewords,
                                               const std::string& defaultCharset) {
  return Parser(codewords, defaultCharset).Run();
}

}  // namespace quillon::datamatrix

#include "pdf417/PDF417Message.h"

#include "common/CharacterSet.h"
#include "common/CharacterSetECI.h"
#include "common/StringUtils.h"

namespace quillon::pdf417 {
namespace {

constexpr int kTextLatch = 900;
constexpr int kByteLatch = 901;
constexpr int kNumericLatch = 902;
constexpr int kByteShift = 913;
constexpr int kReaderInit = 921;
constexpr int kMacroTerminator = 922;
constexpr int kMacroOptionalField = 923;
constexpr int kByteLatchSix = 924;
constexpr int kEciUserDefined = 925;
constexpr int kEciGeneral = 926;
constexpr int kEciCharacterSet = 927;
constexpr int kMacroBlock = 928;

enum class TSubMode { ALPHA, LOWER, MIXED, PUNCT };

constexpr char kMixed[] = "0123456789&\r\t,:#-.$/+%*=^";
constexpr char kPunct[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

// Text compaction's state, kept across byte shifts and ECIs and reset by a text latch.
struct TTextState {
  TSubMode mode = TSubMode::ALPHA;
  bool shifted = false;  // the next value is read in shiftMode, then mode resumes
  TSubMode shiftMode = TSubMode::ALPHA;
};

// Appends the character of one 0..29 text value, or changes the state.
void TextValue(int v, TTextState& s, std::string& out) {
  const TSubMode mode = s.shifted ? s.shiftMode : s.mode;
  const bool shifted = s.shifted;
  s.shifted = false;
  switch (mode) {
    case TSubMode::ALPHA:
    case TSubMode::LOWER:
      if (v < 26) {
        out += static_cast<char>((mode == TSubMode::ALPHA ? 'A' : 'a') + v);
      } else if (v == 26) {
        out += ' ';
      } else if (shifted) {
        // A latch or shift cannot follow a shift; it is ignored like the encoders' padding.
      } else if (v == 27) {
        if (mode == TSubMode::ALPHA) {
          s.mode = TSubMode::LOWER;
        } else {
          s.shifted = true;
          s.shiftMode = TSubMode::ALPHA;
        }
      } else if (v == 28) {
        s.mode = TSubMode::MIXED;
      } else {
        s.shifted = true;
        s.shiftMode = TSubMode::PUNCT;
      }
      break;
    case TSubMode::MIXED:
      if (v < 25) {
        out += kMixed[v];
      } else if (v == 26) {
        out += ' ';
      } else if (shifted) {
      } else if (v == 25) {
        s.mode = TSubMode::PUNCT;
      } else if (v == 27) {
        s.mode = TSubMode::LOWER;
      } else if (v == 28) {
        s.mode = TSubMode::ALPHA;
      } else {
        s.shifted = true;
        s.shiftMode = TSubMode::PUNCT;
      }
      break;
    case TSubMode::PUNCT:
      if (v < 29) {
        out += kPunct[v];
      } else if (!shifted) {
        s.mode = TSubMode::ALPHA;
      }
      break;
  }
}

bool IsLatchOrControl(int c) { return c >= 900; }

// A number in base 10^9 limbs, least significant first, for numeric compaction's groups.
class TDecimal {
 public:
  void MultiplyAdd(int factor, int addend) {
    uint64_t carry = static_cast<uint64_t>(addend);
    for (auto& limb : limbs_) {
      const uint64_t v = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(v % 1000000000u);
      carry = v / 1000000000u;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }
  std::string ToString() const {
    if (limbs_.empty()) return "0";
    std::string out = std::to_string(limbs_.back());
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string part = std::to_string(limbs_[i]);
      out += std::string(9 - part.size(), '0') + part;
    }
    return out;
  }

 private:
  std::vector<uint32_t> limbs_;
};

// Digits of one numeric group of up to 15 codewords: the base-900 number without the
// leading 1 every group carries. Empty optional when that 1 is missing.
std::optional<std::string> NumericGroup(const std::vector<int>& cw, size_t begin, size_t end) {
  TDecimal number;
  for (size_t i = begin; i < end; ++i) number.MultiplyAdd(900, cw[i]);
  std::string digits = number.ToString();
  if (digits.size() < 2 || digits[0] != '1') return std::nullopt;
  return digits.substr(1);
}

// Numeric compaction from cw[i] up to the next control codeword; i is left on it.
bool NumericRun(const std::vector<int>& cw, size_t& i, std::string& out) {
  while (i < cw.size() && !IsLatchOrControl(cw[i])) {
    size_t end = i;
    while (end < cw.size() && end - i < 15 && !IsLatchOrControl(cw[end])) ++end;
    const auto digits = NumericGroup(cw, i, end);
    if (!digits) return false;
    out += *digits;
    i = end;
  }
  return true;
}

// Byte compaction from cw[i] up to the next control codeword; i is left on it. With latch
// 901 the run's last 1 to 5 codewords are one byte each, with 924 every 5 make 6 bytes.
bool ByteRun(const std::vector<int>& cw, size_t& i, bool sixes, TByteArray& out) {
  size_t end = i;
  while (end < cw.size() && !IsLatchOrControl(cw[end])) ++end;
  while (i < end) {
    const size_t left = end - i;
    if (left >= 5 && (sixes || left > 5)) {
      uint64_t value = 0;
      for (int k = 0; k < 5; ++k) value = value * 900 + static_cast<uint64_t>(cw[i + k]);
      if (value >> 48) return false;
      for (int k = 5; k >= 0; --k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
      i += 5;
    } else {
      if (cw[i] > 255) return false;
      out.push_back(static_cast<uint8_t>(cw[i]));
      ++i;
    }
  }
  return true;
}

// Text compaction from cw[i] up to the next control codeword; i is left on it.
void TextRun(const std::vector<int>& cw, size_t& i, TTextState& state, std::string& out) {
  for (; i < cw.size() && !IsLatchOrControl(cw[i]); ++i) {
    TextValue(cw[i] / 30, state, out);
    TextValue(cw[i] % 30, state, out);
  }
}

// The control block from the codeword after 928 to the end.
bool MacroBlock(const std::vector<int>& cw, size_t i, TMacroFields& macro) {
  if (i + 2 > cw.size() || IsLatchOrControl(cw[i]) || IsLatchOrControl(cw[i + 1])) return false;
  const auto index = NumericGroup(cw, i, i + 2);
  if (!index || index->size() != 5) return false;
  macro.segmentIndex = std::stoi(*index);
  for (i += 2; i < cw.size() && !IsLatchOrControl(cw[i]); ++i) {
    const std::string group = std::to_string(cw[i]);
    macro.fileId += std::string(3 - group.size(), '0') + group;
  }
  // Encoders that add the block to data they are given pad after it.
  size_t end = cw.size();
  while (end > i && cw[end - 1] == kTextLatch) --end;
  while (i < end) {
    if (cw[i] == kMacroTerminator) {
      macro.lastSegment = true;
      return i + 1 == end;
    }
    if (cw[i] != kMacroOptionalField || i + 1 >= end) return false;
    const int field = cw[i + 1];
    i += 2;
    if (field == 0 || field == 3 || field == 4) {
      TTextState state;
      std::string text;
      TextRun(cw, i, state, text);
      (field == 0 ? macro.fileName : field == 3 ? macro.sender : macro.addressee) = text;
    } else if (field == 1 || field == 2 || field == 5 || field == 6) {
      std::string digits;
      if (!NumericRun(cw, i, digits) || digits.empty() || digits.size() > 18) return false;
      const int64_t value = std::stoll(digits);
      if (field == 1) {
        if (value > 99999) return false;
        macro.segmentCount = static_cast<int>(value);
      } else if (field == 2) {
        macro.timeStamp = value;
      } else if (field == 5) {
        macro.fileSize = value;
      } else {
        if (value > 65535) return false;
        macro.checksum = static_cast<int>(value);
      }
    } else {
      return false;
    }
  }
  return true;
}

// Bytes under one character set; an empty name is guessed from the bytes.
struct TSegment {
  std::string charset;
  TByteArray bytes;
};

}  // namespace

std::optional<TMessage> DecodeMessage(const std::vector<int>& cw, size_t first,
                                      const THintDictionary* hints) {
  TMessage message;
  std::vector<TSegment> segments(1);
  TTextState text;
  bool hasEci = false;
  std::string chars;
  auto flushChars = [&] {
    segments.back().bytes.insert(segments.back().bytes.end(), chars.begin(), chars.end());
    chars.clear();
  };
  size_t i = first;
  if (first == 0 && i < cw.size() && cw[i] >= 903 && cw[i] <= 912) {
    // MicroPDF417's Code 128 emulation: a GS1 or AIM application's FNC1 or none.
    message.symbologyIdentifier = cw[i] == 903 || cw[i] == 905   ? "]L3"
                                  : cw[i] == 904 || cw[i] == 906 ? "]L4"
                                                                 : "]L5";
    ++i;
  }
  while (i < cw.size()) {
    const int code = cw[i];
    if (code < 0 || code >= 929) return std::nullopt;
    if (code < 900) {
      TextRun(cw, i, text, chars);
      continue;
    }
    ++i;
    switch (code) {
      case kTextLatch:
        text = TTextState{};
        break;
      case kByteLatch:
      case kByteLatchSix:
        flushChars();
        if (!ByteRun(cw, i, code == kByteLatchSix, segments.back().bytes)) return std::nullopt;
        break;
      case kNumericLatch:
        if (!NumericRun(cw, i, chars)) return std::nullopt;
        break;
      case kByteShift:
        if (i >= cw.size() || cw[i] > 255) return std::nullopt;
        chars += static_cast<char>(cw[i++]);
        break;
      case kReaderInit:
        message.readerInitialisation = true;
        break;
      case kEciCharacterSet:
      case kEciGeneral:
      case kEciUserDefined: {
        const size_t operands = code == kEciGeneral ? 2 : 1;
        if (i + operands > cw.size() || IsLatchOrControl(cw[i]) ||
            (operands == 2 && IsLatchOrControl(cw[i + 1])))
          return std::nullopt;
        if (code == kEciCharacterSet) {
          const TCharacterSetECI* set = characterSetForECI(cw[i]);
          if (set == nullptr) return std::nullopt;
          flushChars();
          segments.push_back(TSegment{set->name, {}});
        }
        hasEci = true;
        i += operands;
        break;
      }
      case kMacroBlock: {
        TMacroFields macro;
        if (!MacroBlock(cw, i, macro)) return std::nullopt;
        message.macro = macro;
        i = cw.size();
        break;
      }
      default:
        return std::nullopt;
    }
  }
  flushChars();
  for (const auto& segment : segments) {
    message.bytes.insert(message.bytes.end(), segment.bytes.begin(), segment.bytes.end());
    if (segment.bytes.empty()) continue;
    const std::string charset = segment.charset.empty()
                                    ? TStringUtils::guessEncoding(segment.bytes, hints)
                                    : segment.charset;
    auto converted = ConvertToUtf8(segment.bytes, charset);
    if (!converted) converted = ConvertToUtf8(segment.bytes, TStringUtils::ISO88591);
    message.text += converted.value_or(std::string());
  }
  if (message.symbologyIdentifier.empty()) message.symbologyIdentifier = hasEci ? "]L1" : "]L2";
  return message;
}

}  // namespace quillon::pdf417

#include "databar/DataBarReader.h"

#include <algorithm>
#include <array>
#include <string>

#include "databar/ExpandedBits.h"

namespace quillon {
namespace {

// The most pairs of each kind kept for one scan: a frame of clutter cannot make joining
// them costly.
constexpr size_t kMaxPairs = 96;
// The most combinations of Expanded pairs tried for one new pair.
constexpr int kMaxAssemblies = 256;
// How often a pair (or a Limited symbol) must be seen before it counts.
constexpr int kSightings = 2;

// The finders of an Expanded symbol of 2 to 11 pairs, in order (A1 = 0, A2 = 1, B1 = 2 ...).
constexpr std::array<std::array<int, 11>, 10> kSequences = {{
    {0, 1},
    {0, 3, 2},
    {0, 5, 2, 7},
    {0, 9, 2, 7, 4},
    {0, 9, 2, 7, 6, 11},
    {0, 9, 2, 7, 8, 11, 10},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {0, 1, 2, 3, 4, 5, 6, 9, 8},
    {0, 1, 2, 3, 4, 5, 6, 9, 10, 11},
    {0, 1, 2, 3, 4, 7, 6, 9, 8, 11, 10},
}};

bool Wants(const TBarcodeFormatList* formats, TBarcodeFormat format) {
  return formats == nullptr || Contains(*formats, format) || Contains(*formats, TBarcodeFormat::ALL_1D);
}

std::string Digits(long long value, int count) {
  std::string text(static_cast<size_t>(count), '0');
  for (int i = count - 1; i >= 0 && value > 0; --i, value /= 10)
    text[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  return text;
}

std::unique_ptr<TReadResult> Result(std::string text, TBarcodeFormat format, float x0, float y0,
                                    float x1, float y1) {
  auto result = std::make_unique<TReadResult>(
      std::move(text), TByteArray{},
      TResultPoints{std::make_shared<TResultPoint>(x0, y0), std::make_shared<TResultPoint>(x1, y1)},
      format);
  // Every DataBar symbol holds GS1 data.
  result->setSymbologyIdentifier("]e0");
  result->setGS1(true);
  return result;
}

// Keeps list within kMaxPairs by dropping the pair seen least (the oldest among equals).
template <typename List>
void Bound(List& list) {
  if (list.size() <= kMaxPairs) return;
  auto least = std::min_element(list.begin(), list.end(),
                                [](const auto& a, const auto& b) { return a.count < b.count; });
  list.erase(least);
}

}  // namespace

TDataBarReader::TDataBarReader(const THintDictionary* hints) {
  const TBarcodeFormatList* formats =
      HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
          ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
          : nullptr;
  omni_ = Wants(formats, TBarcodeFormat::DATABAR);
  expanded_ = Wants(formats, TBarcodeFormat::DATABAR_EXPANDED);
  limited_ = Wants(formats, TBarcodeFormat::DATABAR_LIMITED);
}

std::unique_ptr<TReadResult> TDataBarReader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TDataBarReader::Decode(TBinaryBitmap& image,
                                                    const THintDictionary* hints) {
  Reset();
  if (!Enabled()) return nullptr;
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  if (auto result = scanRows(image, tryHarder, false)) return result;
  if (!tryHarder || HasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) ||
      !image.RotateSupported())
    return nullptr;
  Reset();
  std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
  auto result = scanRows(*rotated, tryHarder, true);
  if (result) result->putMetadata(TResultMetadataType::ORIENTATION, 270);
  return result;
}

std::unique_ptr<TReadResult> TDataBarReader::scanRows(TBinaryBitmap& image, bool tryHarder,
                                                      bool rotated) {
  const int height = image.Height();
  // Nine rows about the middle (the line passes look further), or with tryHarder every row a
  // 256th of the height apart. Rows that showed pairs of a symbol not yet whole (the rows of
  // a stacked one) go on over the whole height.
  const int step = std::max(1, height / (tryHarder ? 256 : 24));
  TBitArray row(image.Width());
  const int middle = height / 2;
  for (int k = 0; tryHarder || k < 9 || Pending(); ++k) {
    const int offset = (k + 1) / 2 * (k % 2 == 1 ? -1 : 1);
    const int y = middle + step * offset;
    if (y < 0 || y >= height) break;
    if (!image.getBlackRow(y, row)) continue;
    // A row of the image turned counter-clockwise is a column of the upright one, read
    // downwards.
    const TRowPlacement placement = rotated ? TRowPlacement{static_cast<float>(height - y - 1), 0, 0, 1}
                                            : TRowPlacement{0, static_cast<float>(y), 1, 0};
    if (auto result = DecodeRow(row, placement)) return result;
  }
  return nullptr;
}

bool TDataBarReader::Pending() const {
  if (!omniPairs_.empty() || expandedPairs_.size() >= 2) return true;
  return std::any_of(expandedPairs_.begin(), expandedPairs_.end(),
                     [](const auto& seen) { return seen.pair.finder == 0; });
}

void TDataBarReader::Reset() {
  omniPairs_.clear();
  expandedPairs_.clear();
  limitedSeen_.clear();
  reported_.clear();
}

std::unique_ptr<TReadResult> TDataBarReader::Report(std::unique_ptr<TReadResult> result) {
  if (!result) return nullptr;
  for (const auto& [format, text] : reported_)
    if (format == result->BarcodeFormat() && text == result->Text()) return nullptr;
  reported_.emplace_back(result->BarcodeFormat(), result->Text());
  return result;
}

std::unique_ptr<TReadResult> TDataBarReader::DecodeRow(const TBitArray& row,
                                                       const TRowPlacement& placement) {
  runs_.Measure(row);
  return decodeRuns(placement);
}

std::unique_ptr<TReadResult> TDataBarReader::decodeRuns(const TRowPlacement& placement) {
  const std::span<const int> runs = runs_.widths();
  if (runs.size() < 13) return nullptr;  // fewer than a character and its finder
  positions_.resize(runs.size() + 1);
  RunPositions(runs, static_cast<float>(runs_.leading()), positions_);
  const std::span<const float> at(positions_);
  const auto x = [&](float t) { return placement.x + t * placement.dx; };
  const auto y = [&](float t) { return placement.y + t * placement.dy; };
  if (limited_) {
    limitedFound_.clear();
    FindLimitedSymbols(runs, at, limitedFound_);
    for (const TLimitedSymbol& symbol : limitedFound_) {
      long long value = symbol.value;
      // Past the GTINs a Limited symbol holds, the value says a composite component is linked.
      if (value >= 2015133531096LL) value -= 2015133531096LL;
      if (value >= 2000000000000LL) continue;
      // No finder and a modulo-89 check: a Limited symbol counts once two lines agree.
      auto seen = std::find_if(limitedSeen_.begin(), limitedSeen_.end(),
                               [&](const auto& entry) { return entry.first == value; });
      if (seen == limitedSeen_.end()) {
        limitedSeen_.emplace_back(value, 1);
        if (limitedSeen_.size() > kMaxPairs) limitedSeen_.erase(limitedSeen_.begin());
        continue;
      }
      if (++seen->second < kSightings) continue;
      if (auto result = Report(Result("01" + WithCheckDigit(Digits(value, 13)),
                                      TBarcodeFormat::DATABAR_LIMITED, x(symbol.start),
                                      y(symbol.start), x(symbol.end), y(symbol.end))))
        return result;
    }
  }
  if (omni_) {
    omniFound_.clear();
    FindOmniPairs(runs, at, omniFound_);
    for (const TOmniPair& pair : omniFound_)
      if (auto result = Report(addOmni(pair, placement))) return result;
  }
  if (expanded_) {
    expandedFound_.clear();
    FindExpandedPairs(runs, at, expandedFound_);
    for (const TExpandedPair& pair : expandedFound_)
      if (auto result = Report(addExpanded(pair, placement))) return result;
  }
  return nullptr;
}

std::unique_ptr<TReadResult> TDataBarReader::addOmni(const TOmniPair& pair,
                                                     const TRowPlacement& placement) {
  auto it = std::find_if(omniPairs_.begin(), omniPairs_.end(), [&](const auto& seen) {
    const TOmniPair& p = seen.pair;
    return p.left == pair.left && p.value == pair.value && p.finder == pair.finder &&
           p.checksum == pair.checksum;
  });
  if (it != omniPairs_.end()) {
    ++it->count;
  } else {
    omniPairs_.push_back({pair, 1, placement.x + pair.outer * placement.dx,
                          placement.y + pair.outer * placement.dy,
                          placement.x + pair.inner * placement.dx,
                          placement.y + pair.inner * placement.dy});
    it = omniPairs_.end() - 1;
  }
  // A misread pair passes the checksum with one partner in 79: pairs count once seen twice.
  const auto& seen = *it;
  if (seen.count < kSightings) return nullptr;
  for (const auto& other : omniPairs_) {
    if (other.pair.left == pair.left || other.count < kSightings) continue;
    const auto& left = pair.left ? seen : other;
    const auto& right = pair.left ? other : seen;
    // Two finder values stand for the checksum; the two combinations that would repeat the
    // first finder on both sides are left out.
    int checksum = (left.pair.checksum + right.pair.checksum) % 79;
    if (checksum >= 8) ++checksum;
    if (checksum >= 72) ++checksum;
    if (checksum != 9 * left.pair.finder + right.pair.finder) continue;
    long long value = static_cast<long long>(left.pair.value) * 4537077 + right.pair.value;
    if (value >= 10000000000000LL) value -= 10000000000000LL;  // a linked composite
    if (value >= 10000000000000LL) continue;
    auto result = Result("01" + WithCheckDigit(Digits(value, 13)), TBarcodeFormat::DATABAR,
                         left.startX, left.startY, right.startX, right.startY);
    // The symbol's pairs are done with: what stays waits for other symbols.
    const TOmniPair first = left.pair, second = right.pair;
    std::erase_if(omniPairs_, [&](const auto& p) {
      return (p.pair.left == first.left && p.pair.value == first.value && p.pair.finder == first.finder) ||
             (p.pair.left == second.left && p.pair.value == second.value && p.pair.finder == second.finder);
    });
    return result;
  }
  if (seen.count == kSightings) Bound(omniPairs_);
  return nullptr;
}

std::unique_ptr<TReadResult> TDataBarReader::addExpanded(const TExpandedPair& pair,
                                                         const TRowPlacement& placement) {
  for (auto& seen : expandedPairs_) {
    if (seen.pair == pair) {
      // Joined into symbols once seen twice, as DataBar pairs.
      if (++seen.count != kSightings) return nullptr;
      return assembleExpanded();
    }
  }
  expandedPairs_.push_back({pair, 1, placement.x + pair.start * placement.dx,
                            placement.y + pair.start * placement.dy,
                            placement.x + pair.end * placement.dx,
                            placement.y + pair.end * placement.dy});
  Bound(expandedPairs_);
  return nullptr;
}

std::unique_ptr<TReadResult> TDataBarReader::assembleExpanded() {
  // Candidates for each finder, the most often seen first.
  std::array<std::vector<const TSeen<TExpandedPair>*>, 12> byFinder;
  for (const auto& seen : expandedPairs_)
    if (seen.count >= kSightings) byFinder[seen.pair.finder].push_back(&seen);
  for (auto& list : byFinder)
    std::stable_sort(list.begin(), list.end(),
                     [](const auto* a, const auto* b) { return a->count > b->count; });
  int budget = kMaxAssemblies;
  std::array<const TSeen<TExpandedPair>*, 11> chosen{};
  for (const auto* first : byFinder[0]) {
    if (first->pair.rightValue < 0) continue;
    const int check = first->pair.leftValue;
    const int characters = check / 211 + 4;
    if (characters > 22) continue;
    const int pairs = (characters + 1) / 2;
    const auto& sequence = kSequences[static_cast<size_t>(pairs - 2)];
    const bool odd = characters % 2 == 1;
    chosen[0] = first;
    // Depth-first over the candidates of each position; true when a combination decodes.
    std::unique_ptr<TReadResult> result;
    const auto search = [&](auto& self, int position) -> bool {
      if (position == pairs) {
        int sum = 0;
        for (int j = 0; j < pairs; ++j) {
          sum += chosen[j]->pair.leftChecksum;
          if (!(odd && j == pairs - 1)) sum += chosen[j]->pair.rightChecksum;
        }
        if (sum % 211 != check % 211) return false;
        std::vector<bool> bits;
        for (int c = 1; c < characters; ++c) {
          const TExpandedPair& p = chosen[c / 2]->pair;
          const int value = c % 2 == 0 ? p.leftValue : p.rightValue;
          if (value < 0 || value >= 4096) return false;
          for (int b = 11; b >= 0; --b) bits.push_back((value >> b & 1) != 0);
        }
        auto text = DecodeExpandedBits(bits);
        if (!text) return false;
        const auto& last = *chosen[pairs - 1];
        result = Result(std::move(*text), TBarcodeFormat::DATABAR_EXPANDED, first->startX,
                        first->startY, last.endX, last.endY);
        return true;
      }
      const bool needsRight = !(odd && position == pairs - 1);
      for (const auto* candidate : byFinder[sequence[position]]) {
        if (needsRight != (candidate->pair.rightValue >= 0)) continue;
        if (--budget < 0) return false;
        chosen[position] = candidate;
        if (self(self, position + 1)) return true;
      }
      return false;
    };
    if (search(search, 1)) {
      expandedPairs_.clear();
      return result;
    }
    if (budget < 0) break;
  }
  return nullptr;
}

}  // namespace quillon

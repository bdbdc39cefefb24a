/*
 * Joins the texts of a symbol sequence in index order, after checking that the symbols belong
 * together and that none is missing.
 */
#include "quillon/StructuredAppend.h"

#include <map>

namespace quillon {

std::optional<std::string> JoinStructuredAppend(const std::vector<Barcode>& symbols) {
  if (symbols.empty() || symbols.front().structuredAppend.index < 0) return std::nullopt;
  const Barcode& first = symbols.front();
  std::map<int, const std::string*> texts;
  int count = -1;
  for (const Barcode& s : symbols) {
    const StructuredAppend& sa = s.structuredAppend;
    if (s.format != first.format || sa.id != first.structuredAppend.id || sa.index < 0)
      return std::nullopt;
    // Texts are held by pointer into symbols. A repeated index must carry the same text.
    const auto [it, added] = texts.emplace(sa.index, &s.text);
    if (!added && *it->second != s.text) return std::nullopt;
    if (sa.count > 0) {
      if (count > 0 && count != sa.count) return std::nullopt;
      count = sa.count;
    }
  }
  // Indexes are distinct and not negative, so size and last key prove completeness: 0, 1, 3 of 3
  // fails.
  if (count <= 0 || static_cast<int>(texts.size()) != count || texts.rbegin()->first != count - 1)
    return std::nullopt;
  std::string joined;
  for (const auto& [index, text] : texts) joined += *text;
  return joined;
}

}  // namespace quillon

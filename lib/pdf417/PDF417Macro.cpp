#include "pdf417/PDF417Macro.h"

#include <map>

namespace quillon::pdf417 {
namespace {

std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string MacroFieldsText(const TMacroFields& f) {
  std::string out = "segment=" + std::to_string(f.segmentIndex) + ";file=" + Escaped(f.fileId);
  if (f.segmentCount >= 0) out += ";count=" + std::to_string(f.segmentCount);
  if (f.lastSegment) out += ";last=1";
  if (!f.fileName.empty()) out += ";name=" + Escaped(f.fileName);
  if (f.timeStamp >= 0) out += ";time=" + std::to_string(f.timeStamp);
  if (!f.sender.empty()) out += ";sender=" + Escaped(f.sender);
  if (!f.addressee.empty()) out += ";addressee=" + Escaped(f.addressee);
  if (f.fileSize >= 0) out += ";size=" + std::to_string(f.fileSize);
  if (f.checksum >= 0) out += ";checksum=" + std::to_string(f.checksum);
  return out;
}

std::optional<std::string> JoinMacroSegments(const std::vector<TMacroSegment>& segments) {
  if (segments.empty()) return std::nullopt;
  const std::string& file = segments.front().fields.fileId;
  std::map<int, const std::string*> texts;
  int count = -1;
  for (const auto& s : segments) {
    if (s.fields.fileId != file) return std::nullopt;
    const auto [it, added] = texts.emplace(s.fields.segmentIndex, &s.text);
    if (!added && *it->second != s.text) return std::nullopt;
    if (s.fields.segmentCount > 0) {
      if (count >= 0 && count != s.fields.segmentCount) return std::nullopt;
      count = s.fields.segmentCount;
    }
    if (s.fields.lastSegment) {
      if (count >= 0 && count != s.fields.segmentIndex + 1) return std::nullopt;
      count = s.fields.segmentIndex + 1;
    }
  }
  if (count < 0 || static_cast<int>(texts.size()) != count || texts.rbegin()->first != count - 1)
    return std::nullopt;
  std::string joined;
  for (const auto& [index, text] : texts) joined += *text;
  return joined;
}

}  // namespace quillon::pdf417

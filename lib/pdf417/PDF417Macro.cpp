/*
 * Flattens a control block's fields into one line in a fixed order, escaping the string values so
 * that a reader can split at each unescaped ';'.
 */
#include "pdf417/PDF417Macro.h"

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
  // These two pairs are unconditional, so each later one can bring its own leading ';'.
  std::string out = "segment=" + std::to_string(f.segmentIndex) + ";file=" + Escaped(f.fileId);
  // Absent is -1, so a carried 0 is still written.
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

}  // namespace quillon::pdf417

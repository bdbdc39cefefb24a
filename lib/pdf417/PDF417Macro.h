#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pdf417/PDF417Message.h"

namespace quillon::pdf417 {

// The fields as one text of key=value pairs separated by ';', absent fields left out:
// "segment=0;file=123456;count=3;last=1;name=...;time=...;sender=...;addressee=...;
// size=...;checksum=...". Values keep ';' and '\' escaped by a '\'.
std::string MacroFieldsText(const TMacroFields& fields);

// One symbol of a Macro PDF417 file: its control block and message text.
struct TMacroSegment {
  TMacroFields fields;
  std::string text;
};

// The file's text when segments hold every segment of one file (the file id of the first):
// indexes 0 .. n-1 each present, n given by a segment count or by the last-segment marker;
// duplicates (the same symbol read twice) are allowed. Empty when a segment is missing or
// segments of another file are mixed in.
std::optional<std::string> JoinMacroSegments(const std::vector<TMacroSegment>& segments);

}  // namespace quillon::pdf417

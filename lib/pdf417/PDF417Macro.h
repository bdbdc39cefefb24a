#pragma once

#include <string>

#include "pdf417/PDF417Message.h"

namespace quillon::pdf417 {

// The fields as one text of key=value pairs separated by ';', absent fields left out:
// "segment=0;file=123456;count=3;last=1;name=...;time=...;sender=...;addressee=...;
// size=...;checksum=...". Values keep ';' and '\' escaped by a '\'.
std::string MacroFieldsText(const TMacroFields& fields);

}  // namespace quillon::pdf417

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// Full ASCII as Code 39 and Code 93 write it: each character outside their own sets is a pair
// of a shift and an upper-case letter (or, for ":", "Z"), with the same pairs in both
// symbologies; only the shift characters differ.
struct TFullAsciiShifts {
  char control;      // + "A".."Z": 1 .. 26
  char symbols;      // + "A".."E": ESC .. US, "F".."J": ";" .. "?", "K".."O": "[" .. "_",
                     //   "P".."T": "{" .. DEL, "U": NUL, "V": "@", "W": "`"
  char punctuation;  // + "A".."O": "!" .. "/", "Z": ":"
  char lower;        // + "A".."Z": "a" .. "z"
  bool delAliases;   // symbols + "X".."Z" also stand for DEL (Code 39's table has them)
};

// Code 39's shifts are the printable "$", "%", "/" and "+"; Code 93's are its four shift
// characters, here "a" to "d".
inline constexpr TFullAsciiShifts kCode39Shifts{'$', '%', '/', '+', true};
inline constexpr TFullAsciiShifts kCode93Shifts{'a', 'b', 'c', 'd', false};

// encoded with every pair replaced by its character; nothing when a shift is the last
// character or a pair stands for no character.
std::optional<std::string> ExpandFullAscii(std::string_view encoded,
                                           const TFullAsciiShifts& shifts);

}  // namespace quillon

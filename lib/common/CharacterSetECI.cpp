/*
 * Looks an ECI value up in a fixed table of character set names and hands out a pointer to the
 * table's own entry, which stays valid for the whole run and must not be freed.
 */
#include "common/CharacterSetECI.h"

namespace quillon {

namespace {

// The standard ECI assignments of character sets (AIM ECI).
constexpr TCharacterSetECI ECICharacterSets[] = {
    {0, "Cp437"},         {1, "ISO-8859-1"},    {2, "Cp437"},         {3, "ISO-8859-1"},
    {4, "ISO-8859-2"},    {5, "ISO-8859-3"},    {6, "ISO-8859-4"},    {7, "ISO-8859-5"},
    {8, "ISO-8859-6"},    {9, "ISO-8859-7"},    {10, "ISO-8859-8"},   {11, "ISO-8859-9"},
    {12, "ISO-8859-10"},  {13, "ISO-8859-11"},  {15, "ISO-8859-13"},  {16, "ISO-8859-14"},
    {17, "ISO-8859-15"},  {18, "ISO-8859-16"},  {20, "Shift_JIS"},    {21, "windows-1250"},
    {22, "windows-1251"}, {23, "windows-1252"}, {24, "windows-1256"}, {25, "UTF-16BE"},
    {26, "UTF-8"},        {27, "US-ASCII"},     {28, "Big5"},         {29, "GB18030"},
    {30, "EUC-KR"},       {170, "US-ASCII"},
};

}  // namespace

const TCharacterSetECI* characterSetForECI(int value) {
  if (value < 0 || value >= 900) return nullptr;
  // The table has gaps, so a value in range can still find nothing: 14 and 19 return null. Several
  // values may share a name, as 1 and 3 do.
  for (const TCharacterSetECI& entry : ECICharacterSets)
    if (entry.value == value) return &entry;
  return nullptr;
}

}  // namespace quillon

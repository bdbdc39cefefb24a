#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillon {

// Maps the first three digits of an EAN-13 product code to the country (or countries) whose
// numbering organisation issued the prefix. The table is a compile-time constant, so lookups
// from any thread are safe.
class TEANManufacturerOrgSupport {
 public:
  // An inclusive prefix range; first == last for a single prefix.
  struct TCountryRange {
    int first;
    int last;
    const char* identifier;
  };

  // The identifier for the code's prefix, or the empty text when no range holds it or the
  // code does not begin with three digits.
  std::string lookupCountryIdentifier(std::string_view productCode) const;

  // The ranges in ascending order, without overlaps.
  static std::span<const TCountryRange> ranges();
};

}  // namespace quillon

/*
 * Checks symbology lookup by name and format, then the selection of scan passes by name. The first
 * tests walk the whole table and compare the address a lookup returns with the row in hand, so a
 * row with equal contents stored elsewhere would not do. The pass test builds sets from single
 * names, groups and "all", and compares them with the list ScanPasses gives. Each test also tries
 * input that must find nothing or be refused.
 */
#include "scan/Symbologies.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Exceptions.h"
#include "scan/ScanPasses.h"

namespace quillon {
namespace {

// Every name of every row leads back to that row and to no other: a name two rows shared
// would read as whichever comes first.
TEST(SymbologyTableTest, EachNameStandsForOneRow) {
  std::set<uint32_t> values;
  for (const TSymbology& row : SymbologyTable()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(values.insert(static_cast<uint32_t>(row.format)).second) << "value repeated";
    // Compares addresses, so the table and the lookup have to share one storage.
    EXPECT_EQ(FindSymbology(row.format), &row);
    std::vector<std::string> names = {std::string(row.name), std::string(row.shortName)};
    // Splits the aliases at commas: "a,b" gives "a", then "b". With no comma left, substr takes
    // the remainder and the empty rest ends the loop, as it does for a row without aliases.
    for (std::string_view rest = row.aliases; !rest.empty();) {
      const size_t comma = rest.find(',');
      names.emplace_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
    }
    for (const std::string& name : names) EXPECT_EQ(FindSymbology(name), &row) << name;
    EXPECT_NE(row.aimLetter, 0);
    // A pass group names passes that exist; a row with passes has a reader to feed them.
    if (!row.passGroup.empty()) {
      EXPECT_NE(row.reader, nullptr);
      EXPECT_NO_THROW(ScanPassesNamed(row.passGroup));
    }
  }
  // ALL_1D and UPC_EAN_EXTENSION are values of the enum but have no row, so both their names and,
  // below, their values find nothing.
  for (const char* name : {"", "NONE", "ALL_1D", "UPC_EAN_EXTENSION", "qr2", "-"})
    EXPECT_EQ(FindSymbology(std::string_view(name)), nullptr) << name;
  EXPECT_EQ(FindSymbology(TBarcodeFormat::ALL_1D), nullptr);
  EXPECT_EQ(FindSymbology(TBarcodeFormat::UPC_EAN_EXTENSION), nullptr);
}

TEST(SymbologyTableTest, NamesAndLinearGroup) {
  struct Case {
    const char* name;
    TBarcodeFormat format;
    bool linear;
  };
  const Case cases[] = {
      {"qr", TBarcodeFormat::QR_CODE, false},
      {"Micro-QR", TBarcodeFormat::MICRO_QR, false},
      {"data matrix", TBarcodeFormat::DATA_MATRIX, false},
      {"PDF417", TBarcodeFormat::PDF417, false},
      {"micropdf417", TBarcodeFormat::MICRO_PDF417, false},
      {"aztec", TBarcodeFormat::AZTEC, false},
      {"maxicode", TBarcodeFormat::MAXICODE, false},
      {"gs1-128", TBarcodeFormat::CODE_128, true},
      {"ean13", TBarcodeFormat::EAN_13, true},
      {"RSS-14", TBarcodeFormat::DATABAR, true},
      {"databar_expanded", TBarcodeFormat::DATABAR_EXPANDED, true},
      {"databar-limited", TBarcodeFormat::DATABAR_LIMITED, true},
      {"i2of5", TBarcodeFormat::ITF, true},
      {"nw7", TBarcodeFormat::CODABAR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSymbology* row = FindSymbology(std::string_view(c.name));
    // ASSERT rather than EXPECT, since the next check dereferences row; a miss ends the whole test
    // here.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->format, c.format);
    EXPECT_EQ(IsLinear(c.format), c.linear);
  }
  EXPECT_FALSE(IsLinear(TBarcodeFormat::ALL_1D));
}

TEST(ScanPassSetTest, NamesGroupsAndAll) {
  const auto passes = ScanPasses();
  const TScanPassSet all = ScanPassesNamed("all");
  const TScanPassSet qr = ScanPassesNamed("qr");
  const TScanPassSet linear = ScanPassesNamed("linear");
  for (const TScanPass& pass : passes) {
    SCOPED_TRACE(std::string(pass.name));
    EXPECT_TRUE(all.contains(pass));
    EXPECT_EQ(qr.contains(pass), pass.group == "qr");
    EXPECT_EQ(linear.contains(pass), pass.group == "linear");
    const TScanPassSet one = ScanPassesNamed(pass.name);
    // Both references point into passes, so the address comparison asks whether this is the same
    // entry. A name that selected a second pass as well would fail here.
    for (const TScanPass& other : passes) EXPECT_EQ(one.contains(other), &other == &pass);
  }
  TScanPassSet both = qr;
  both |= linear;
  EXPECT_EQ(ParseScanPasses("qr,linear"), both);
  // An empty item in a list adds nothing, and an empty list gives an empty set, yet
  // ScanPassesNamed refuses the empty name below.
  EXPECT_EQ(ParseScanPasses("qr,,linear"), both);
  EXPECT_TRUE(ParseScanPasses("").empty());

  // Pass names are matched exactly: "QR" in capitals and "qr-shapes " with a space at its end are
  // both refused.
  for (const char* bad : {"bogus", "none", "QR", "qr-shapes ", ""}) {
    SCOPED_TRACE(bad);
    try {
      ScanPassesNamed(bad);
      ADD_FAILURE() << "accepted";
    } catch (const TInvalidArgumentError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("unknown scan pass '" + std::string(bad) + "'"), std::string::npos);
      for (const TScanPass& pass : passes)
        EXPECT_NE(message.find(pass.name), std::string::npos) << message;
      EXPECT_NE(message.find("or all"), std::string::npos) << message;
    }
  }
  // One unknown name fails the whole list, even after a good one.
  EXPECT_THROW(ParseScanPasses("qr,bogus"), TInvalidArgumentError);
}

}  // namespace
}  // namespace quillon

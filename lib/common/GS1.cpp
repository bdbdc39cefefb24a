/*
 * Splits the text of a GS1 symbol into elements, each an application identifier (AI) with its
 * data, and checks the data against a table of formats. ParseGS1 walks the text from the front:
 * FindEntry picks the table row, PredefinedLength and MaxLength decide where the data ends, and
 * CheckFormat tests it, calling InSet for the characters and CheckFails for check digits and
 * dates. A broken element does not stop the walk; its reason is kept in the element, and
 * TGS1Reading::valid looks at them all afterwards. The helpers under CheckFormat rely on its order
 * of tests, as they take their input to be digits already.
 */
#include "common/GS1.h"

#include <algorithm>
#include <array>

namespace quillon {
namespace {

// How an AI's data is made: components joined by '+', each a character set (N digits, X the
// 82 characters of GS1's invariant set, Y the 39 of a CPID, Z the 64 of base64url with '='),
// then a fixed length ("N6"), a maximum ("X..20") or a range ("N6..12"), then checks after a
// comma: csum (the last digit is the GS1 modulo-10 check), yymmdd, yymmd0 (a day of 00 means
// the month's end), yyyymmdd, yymmddhhmm, yymmddhh (minutes optional), hhmm, range digits.
struct TAIEntry {
  std::string_view ai;    // the AI, or for one that ends in a variable digit its first three
  // One more than the size of ai when lastMax is set, else equal to it; FindEntry tells the two
  // kinds of entry apart by this.
  int length;             // digits of the AI (4 for "310" standing for 3100 to 3105)
  // Compared as a character, so '5' admits '0' to '5'.
  char lastMax;           // highest variable last digit; 0 when the AI has none
  std::string_view name;  // the data title
  // Parsed again for each element by CheckFormat, and by MaxLength where the length is predefined.
  // Every component must open with its set letter, which is read without a test.
  std::string_view format;
};

// No ai here is the start of another, so at most one row can match and the order of rows does not
// matter. A new row has to keep that, or the earlier of two matching rows would win. Checks such
// as csum and the dates stand only on N components of fixed length, because CheckFails cuts digits
// out at fixed places.
constexpr TAIEntry kAIs[] = {
    {"00", 2, 0, "SSCC", "N18,csum"},
    {"01", 2, 0, "GTIN", "N14,csum"},
    {"02", 2, 0, "CONTENT", "N14,csum"},
    {"03", 2, 0, "MTO GTIN", "N14,csum"},
    {"10", 2, 0, "BATCH/LOT", "X..20"},
    {"11", 2, 0, "PROD DATE", "N6,yymmd0"},
    {"12", 2, 0, "DUE DATE", "N6,yymmd0"},
    {"13", 2, 0, "PACK DATE", "N6,yymmd0"},
    {"15", 2, 0, "BEST BEFORE or BEST BY", "N6,yymmd0"},
    {"16", 2, 0, "SELL BY", "N6,yymmd0"},
    {"17", 2, 0, "USE BY or EXPIRY", "N6,yymmd0"},
    {"20", 2, 0, "VARIANT", "N2"},
    {"21", 2, 0, "SERIAL", "X..20"},
    {"22", 2, 0, "CPV", "X..20"},
    {"235", 3, 0, "TPX", "X..28"},
    {"240", 3, 0, "ADDITIONAL ID", "X..30"},
    {"241", 3, 0, "CUST. PART No.", "X..30"},
    {"242", 3, 0, "MTO VARIANT", "N..6"},
    {"243", 3, 0, "PCN", "X..20"},
    {"250", 3, 0, "SECONDARY SERIAL", "X..30"},
    {"251", 3, 0, "REF. TO SOURCE", "X..30"},
    {"253", 3, 0, "GDTI", "N13,csum+X..17"},
    {"254", 3, 0, "GLN EXTENSION COMPONENT", "X..20"},
    {"255", 3, 0, "GCN", "N13,csum+N..12"},
    {"30", 2, 0, "VAR. COUNT", "N..8"},
    {"310", 4, '5', "NET WEIGHT (kg)", "N6"},
    {"311", 4, '5', "LENGTH (m)", "N6"},
    {"312", 4, '5', "WIDTH (m)", "N6"},
    {"313", 4, '5', "HEIGHT (m)", "N6"},
    {"314", 4, '5', "AREA (m2)", "N6"},
    {"315", 4, '5', "NET VOLUME (l)", "N6"},
    {"316", 4, '5', "NET VOLUME (m3)", "N6"},
    {"320", 4, '5', "NET WEIGHT (lb)", "N6"},
    {"321", 4, '5', "LENGTH (in)", "N6"},
    {"322", 4, '5', "LENGTH (ft)", "N6"},
    {"323", 4, '5', "LENGTH (yd)", "N6"},
    {"324", 4, '5', "WIDTH (in)", "N6"},
    {"325", 4, '5', "WIDTH (ft)", "N6"},
    {"326", 4, '5', "WIDTH (yd)", "N6"},
    {"327", 4, '5', "HEIGHT (in)", "N6"},
    {"328", 4, '5', "HEIGHT (ft)", "N6"},
    {"329", 4, '5', "HEIGHT (yd)", "N6"},
    {"330", 4, '5', "GROSS WEIGHT (kg)", "N6"},
    {"331", 4, '5', "LENGTH (m), log", "N6"},
    {"332", 4, '5', "WIDTH (m), log", "N6"},
    {"333", 4, '5', "HEIGHT (m), log", "N6"},
    {"334", 4, '5', "AREA (m2), log", "N6"},
    {"335", 4, '5', "VOLUME (l), log", "N6"},
    {"336", 4, '5', "VOLUME (m3), log", "N6"},
    {"337", 4, '5', "KG PER m2", "N6"},
    {"340", 4, '5', "GROSS WEIGHT (lb)", "N6"},
    {"341", 4, '5', "LENGTH (in), log", "N6"},
    {"342", 4, '5', "LENGTH (ft), log", "N6"},
    {"343", 4, '5', "LENGTH (yd), log", "N6"},
    {"344", 4, '5', "WIDTH (in), log", "N6"},
    {"345", 4, '5', "WIDTH (ft), log", "N6"},
    {"346", 4, '5', "WIDTH (yd), log", "N6"},
    {"347", 4, '5', "HEIGHT (in), log", "N6"},
    {"348", 4, '5', "HEIGHT (ft), log", "N6"},
    {"349", 4, '5', "HEIGHT (yd), log", "N6"},
    {"350", 4, '5', "AREA (in2)", "N6"},
    {"351", 4, '5', "AREA (ft2)", "N6"},
    {"352", 4, '5', "AREA (yd2)", "N6"},
    {"353", 4, '5', "AREA (in2), log", "N6"},
    {"354", 4, '5', "AREA (ft2), log", "N6"},
    {"355", 4, '5', "AREA (yd2), log", "N6"},
    {"356", 4, '5', "NET WEIGHT (t oz)", "N6"},
    {"357", 4, '5', "NET VOLUME (oz)", "N6"},
    {"360", 4, '5', "NET VOLUME (qt)", "N6"},
    {"361", 4, '5', "NET VOLUME (gal.)", "N6"},
    {"362", 4, '5', "VOLUME (qt), log", "N6"},
    {"363", 4, '5', "VOLUME (gal.), log", "N6"},
    {"364", 4, '5', "VOLUME (in3)", "N6"},
    {"365", 4, '5', "VOLUME (ft3)", "N6"},
    {"366", 4, '5', "VOLUME (yd3)", "N6"},
    {"367", 4, '5', "VOLUME (in3), log", "N6"},
    {"368", 4, '5', "VOLUME (ft3), log", "N6"},
    {"369", 4, '5', "VOLUME (yd3), log", "N6"},
    {"37", 2, 0, "COUNT", "N..8"},
    {"390", 4, '9', "AMOUNT", "N..15"},
    {"391", 4, '9', "AMOUNT", "N3+N..15"},
    {"392", 4, '9', "PRICE", "N..15"},
    {"393", 4, '9', "PRICE", "N3+N..15"},
    {"394", 4, '3', "PRCNT OFF", "N4"},
    {"395", 4, '5', "PRICE/UoM", "N6"},
    {"400", 3, 0, "ORDER NUMBER", "X..30"},
    {"401", 3, 0, "GINC", "X..30"},
    {"402", 3, 0, "GSIN", "N17,csum"},
    {"403", 3, 0, "ROUTE", "X..30"},
    {"410", 3, 0, "SHIP TO LOC", "N13,csum"},
    {"411", 3, 0, "BILL TO", "N13,csum"},
    {"412", 3, 0, "PURCHASE FROM", "N13,csum"},
    {"413", 3, 0, "SHIP FOR LOC", "N13,csum"},
    {"414", 3, 0, "LOC No.", "N13,csum"},
    {"415", 3, 0, "PAY TO", "N13,csum"},
    {"416", 3, 0, "PROD/SERV LOC", "N13,csum"},
    {"417", 3, 0, "PARTY", "N13,csum"},
    {"420", 3, 0, "SHIP TO POST", "X..20"},
    {"421", 3, 0, "SHIP TO POST", "N3+X..9"},
    {"422", 3, 0, "ORIGIN", "N3"},
    {"423", 3, 0, "COUNTRY - INITIAL PROCESS.", "N3+N..12"},
    {"424", 3, 0, "COUNTRY - PROCESS.", "N3"},
    {"425", 3, 0, "COUNTRY - DISASSEMBLY", "N3+N..12"},
    {"426", 3, 0, "COUNTRY - FULL PROCESS", "N3"},
    {"427", 3, 0, "ORIGIN SUBDIVISION", "X..3"},
    {"4300", 4, 0, "SHIP TO COMP", "X..35"},
    {"4301", 4, 0, "SHIP TO NAME", "X..35"},
    {"4302", 4, 0, "SHIP TO ADD1", "X..70"},
    {"4303", 4, 0, "SHIP TO ADD2", "X..70"},
    {"4304", 4, 0, "SHIP TO SUB", "X..70"},
    {"4305", 4, 0, "SHIP TO LOC", "X..70"},
    {"4306", 4, 0, "SHIP TO REG", "X..70"},
    {"4307", 4, 0, "SHIP TO COUNTRY", "X2"},
    {"4308", 4, 0, "SHIP TO PHONE", "X..30"},
    {"4309", 4, 0, "SHIP TO GEO", "N20"},
    {"4310", 4, 0, "RTN TO COMP", "X..35"},
    {"4311", 4, 0, "RTN TO NAME", "X..35"},
    {"4312", 4, 0, "RTN TO ADD1", "X..70"},
    {"4313", 4, 0, "RTN TO ADD2", "X..70"},
    {"4314", 4, 0, "RTN TO SUB", "X..70"},
    {"4315", 4, 0, "RTN TO LOC", "X..70"},
    {"4316", 4, 0, "RTN TO REG", "X..70"},
    {"4317", 4, 0, "RTN TO COUNTRY", "X2"},
    {"4318", 4, 0, "RTN TO POST", "X..20"},
    {"4319", 4, 0, "RTN TO PHONE", "X..30"},
    {"4320", 4, 0, "SRV DESCRIPTION", "X..35"},
    {"4321", 4, 0, "DANGEROUS GOODS", "N1"},
    {"4322", 4, 0, "AUTH TO LEAVE", "N1"},
    {"4323", 4, 0, "SIG REQUIRED", "N1"},
    {"4324", 4, 0, "NBEF DEL DT", "N10,yymmddhhmm"},
    {"4325", 4, 0, "NAFT DEL DT", "N10,yymmddhhmm"},
    {"4326", 4, 0, "REL DATE", "N6,yymmdd"},
    {"4330", 4, 0, "MAX TEMP F", "N6"},
    {"4331", 4, 0, "MAX TEMP C", "N6"},
    {"4332", 4, 0, "MIN TEMP F", "N6"},
    {"4333", 4, 0, "MIN TEMP C", "N6"},
    {"7001", 4, 0, "NSN", "N13"},
    {"7002", 4, 0, "MEAT CUT", "X..30"},
    {"7003", 4, 0, "EXPIRY TIME", "N10,yymmddhhmm"},
    {"7004", 4, 0, "ACTIVE POTENCY", "N..4"},
    {"7005", 4, 0, "CATCH AREA", "X..12"},
    {"7006", 4, 0, "FIRST FREEZE DATE", "N6,yymmdd"},
    {"7007", 4, 0, "HARVEST DATE", "N6..12"},
    {"7008", 4, 0, "AQUATIC SPECIES", "X..3"},
    {"7009", 4, 0, "FISHING GEAR TYPE", "X..10"},
    {"7010", 4, 0, "PROD METHOD", "X..2"},
    {"7011", 4, 0, "TEST BY DATE", "N6,yymmdd+N..4"},
    {"7020", 4, 0, "REFURB LOT", "X..20"},
    {"7021", 4, 0, "FUNC STAT", "X..20"},
    {"7022", 4, 0, "REV STAT", "X..20"},
    {"7023", 4, 0, "GIAI - ASSEMBLY", "X..30"},
    {"703", 4, '9', "PROCESSOR #", "N3+X..27"},
    {"7040", 4, 0, "UIC+EXT", "N1+X3"},
    {"710", 3, 0, "NHRN PZN", "X..20"},
    {"711", 3, 0, "NHRN CIP", "X..20"},
    {"712", 3, 0, "NHRN CN", "X..20"},
    {"713", 3, 0, "NHRN DRN", "X..20"},
    {"714", 3, 0, "NHRN AIM", "X..20"},
    {"715", 3, 0, "NHRN NDC", "X..20"},
    {"723", 4, '9', "CERT #", "X2+X..28"},
    {"7240", 4, 0, "PROTOCOL", "X..20"},
    {"7241", 4, 0, "AIDC MEDIA TYPE", "N2"},
    {"7242", 4, 0, "VCN", "X..25"},
    {"7250", 4, 0, "DOB", "N8,yyyymmdd"},
    {"7251", 4, 0, "DOB TIME", "N12"},
    {"7252", 4, 0, "BIO SEX", "N1"},
    {"7253", 4, 0, "FAMILY NAME", "X..40"},
    {"7254", 4, 0, "GIVEN NAME", "X..40"},
    {"7255", 4, 0, "SUFFIX", "X..10"},
    {"7256", 4, 0, "FULL NAME", "X..90"},
    {"7257", 4, 0, "PERSON ADDR", "X..70"},
    {"7258", 4, 0, "BIRTH SEQUENCE", "N1+X1+N1"},
    {"7259", 4, 0, "BABY", "X..40"},
    {"8001", 4, 0, "DIMENSIONS", "N14"},
    {"8002", 4, 0, "CMT No.", "X..20"},
    {"8003", 4, 0, "GRAI", "N14,csum+X..16"},
    {"8004", 4, 0, "GIAI", "X..30"},
    {"8005", 4, 0, "PRICE PER UNIT", "N6"},
    {"8006", 4, 0, "ITIP", "N14,csum+N2+N2"},
    {"8007", 4, 0, "IBAN", "X..34"},
    {"8008", 4, 0, "PROD TIME", "N8,yymmddhh+N..4"},
    {"8009", 4, 0, "OPTSEN", "X..50"},
    {"8010", 4, 0, "CPID", "Y..30"},
    {"8011", 4, 0, "CPID SERIAL", "N..12"},
    {"8012", 4, 0, "VERSION", "X..20"},
    {"8013", 4, 0, "GMN", "X..25"},
    {"8017", 4, 0, "GSRN - PROVIDER", "N18,csum"},
    {"8018", 4, 0, "GSRN - RECIPIENT", "N18,csum"},
    {"8019", 4, 0, "SRIN", "N..10"},
    {"8020", 4, 0, "REF No.", "X..25"},
    {"8026", 4, 0, "ITIP CONTENT", "N14,csum+N2+N2"},
    {"8030", 4, 0, "DIGSIG", "Z..90"},
    {"8110", 4, 0, "-", "X..70"},
    {"8111", 4, 0, "POINTS", "N4"},
    {"8112", 4, 0, "-", "X..70"},
    {"8200", 4, 0, "PRODUCT URL", "X..70"},
    {"90", 2, 0, "INTERNAL", "X..30"},
    {"91", 2, 0, "INTERNAL", "X..90"},
    {"92", 2, 0, "INTERNAL", "X..90"},
    {"93", 2, 0, "INTERNAL", "X..90"},
    {"94", 2, 0, "INTERNAL", "X..90"},
    {"95", 2, 0, "INTERNAL", "X..90"},
    {"96", 2, 0, "INTERNAL", "X..90"},
    {"97", 2, 0, "INTERNAL", "X..90"},
    {"98", 2, 0, "INTERNAL", "X..90"},
    {"99", 2, 0, "INTERNAL", "X..90"},
};

// The first two digits of the AIs whose data has a length fixed by those digits alone: no
// separator follows them, even when another element comes after.
bool PredefinedLength(std::string_view ai) {
  // Two digits are enough to decide: "31" covers 3100 to 3165 and "41" covers 410 to 417. The rows
  // of kAIs under these prefixes all have fixed formats, which lets ParseGS1 use MaxLength as
  // their exact length. 04, 14, 18 and 19 have no row, so ParseGS1 gives up on them before it asks
  // here.
  constexpr std::string_view kPrefixes[] = {"00", "01", "02", "03", "04", "11", "12", "13",
                                            "14", "15", "16", "17", "18", "19", "20", "31",
                                            "32", "33", "34", "35", "36", "41"};
  const std::string_view two = ai.substr(0, 2);
  return std::find(std::begin(kPrefixes), std::end(kPrefixes), two) != std::end(kPrefixes);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Finds the row whose AI data begins with, or null. The data after the AI is not looked at, so a
// match says nothing about whether it is valid.
const TAIEntry* FindEntry(std::string_view data) {
  for (const TAIEntry& entry : kAIs) {
    // The size test also guards the read of the variable digit below: for "310" it makes sure that
    // a fourth character exists.
    if (data.size() < static_cast<size_t>(entry.length) || !data.starts_with(entry.ai)) continue;
    if (entry.lastMax == 0 && static_cast<int>(entry.ai.size()) == entry.length) return &entry;
    // With "310" and lastMax '5', "3103" matches, while "3106" and "310A" do not and end as
    // unknown.
    const char last = data[entry.ai.size()];
    if (IsDigit(last) && last <= entry.lastMax) return &entry;
  }
  return nullptr;
}

bool InSet(char set, char c) {
  const auto inRange = [c](char lo, char hi) { return c >= lo && c <= hi; };
  switch (set) {
    case 'N': return IsDigit(c);
    case 'X':
      return inRange('0', '9') || inRange('A', 'Z') || inRange('a', 'z') ||
             std::string_view("!\"%&'()*+,-./:;<=>?_").find(c) != std::string_view::npos;
    case 'Y': return inRange('0', '9') || inRange('A', 'Z') || c == '#' || c == '-' || c == '/';
    case 'Z':
      return inRange('0', '9') || inRange('A', 'Z') || inRange('a', 'z') || c == '-' ||
             c == '_' || c == '=';
    // A set letter not listed above admits no character, so a mistyped format fails its data
    // instead of letting it through.
    default: return false;
  }
}

// Does not test its input: characters must be digits, and few enough for an int. An empty view
// gives 0. It is used for lengths in formats and for parts of dates and times, four digits at the
// longest.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Needs at least one digit, since n - 1 would wrap round on an empty view; the csum components
// have 13 digits or more.
bool ValidCheckDigit(std::string_view digits) {
  int sum = 0;
  const size_t n = digits.size();
  // Weights run 3, 1, 3, 1 leftwards from the digit before the check digit, so they do not depend
  // on the length. For 0000000000123 the 2 counts three times and the 1 once, which makes 7.
  for (size_t i = 0; i + 1 < n; ++i) sum += (digits[i] - '0') * ((n - 1 - i) % 2 == 1 ? 3 : 1);
  // A sum of 7 asks for the check digit 3. The outer remainder turns 10 into 0 when the sum is
  // already a multiple of ten.
  return (10 - sum % 10) % 10 == digits[n - 1] - '0';
}

// month must be 1 to 12, as it indexes the table; ValidDate tests it before calling.
int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A two-digit year is taken in the century that makes it a valid date where that matters
// (29 February): 2000 to 2099 covers every year a two-digit year can stand for today.
bool ValidDate(int year, int month, int day, bool dayZero) {
  if (month < 1 || month > 12) return false;
  // Day 00 is settled here and never reaches the month's length: 260200 passes under yymmd0 and
  // fails under yymmdd.
  if (day == 0) return dayZero;
  // 29 February depends on the full year: 2028 has it, 2026 does not, so 260229 is refused.
  return day <= DaysInMonth(year, month);
}

bool ValidTime(std::string_view hhmm) {
  // Takes hh or hhmm; the size test comes before the minutes are read, so two digits alone are
  // enough. "2359" passes, "2400" and "1260" do not.
  return Number(hhmm.substr(0, 2)) < 24 && (hhmm.size() < 4 || Number(hhmm.substr(2, 2)) < 60);
}

// The reason digits break the check named, or empty. digits are all digits already.
std::string_view CheckFails(std::string_view check, std::string_view digits) {
  if (check == "csum") return ValidCheckDigit(digits) ? "" : "check digit";
  const auto date = [&](int yearDigits, bool dayZero) {
    // Two digits are put in the 2000s, so 26 becomes 2026; four digits are taken as they stand.
    // The month and day follow right after the year, wherever that ends.
    const int year = Number(digits.substr(0, yearDigits)) + (yearDigits == 2 ? 2000 : 0);
    return ValidDate(year, Number(digits.substr(yearDigits, 2)),
                     Number(digits.substr(yearDigits + 2, 2)), dayZero);
  };
  if (check == "yymmdd" || check == "yymmd0")
    return date(2, check == "yymmd0") ? "" : "date";
  if (check == "yyyymmdd") return date(4, false) ? "" : "date";
  // The time starts after the six digits of the date: two digits are left for yymmddhh and four
  // for yymmddhhmm.
  if (check == "yymmddhhmm" || check == "yymmddhh")
    return date(2, false) && ValidTime(digits.substr(6)) ? "" : "date";
  // A check name without a branch above passes everything, so a new name in kAIs needs its branch
  // here.
  return "";
}

// The reason value breaks format, or empty. Components are taken greedily in order: a
// fixed one takes its length, a variable one (only ever the last) the rest.
std::string CheckFormat(std::string_view format, std::string_view value) {
  size_t at = 0;
  while (!format.empty()) {
    // Without a '+' the whole format is the last component, and format is then emptied, which ends
    // the loop.
    const size_t plus = format.find('+');
    std::string_view component = format.substr(0, plus);
    format = plus == std::string_view::npos ? std::string_view() : format.substr(plus + 1);
    std::string_view check;
    if (const size_t comma = component.find(','); comma != std::string_view::npos) {
      check = component.substr(comma + 1);
      component = component.substr(0, comma);
    }
    const char set = component[0];
    std::string_view lengths = component.substr(1);
    int minLength, maxLength;
    // Three spellings of a length: "..20" sets only the maximum, "6..12" sets both ends, and a
    // plain "6" makes them equal. The leading dots must be tested first, as the search in the next
    // branch would find them too and read an empty minimum.
    if (lengths.starts_with("..")) {
      minLength = 1;
      maxLength = Number(lengths.substr(2));
    } else if (const size_t dots = lengths.find(".."); dots != std::string_view::npos) {
      minLength = Number(lengths.substr(0, dots));
      maxLength = Number(lengths.substr(dots + 2));
    } else {
      minLength = maxLength = Number(lengths);
    }
    const size_t rest = value.size() - at;
    if (rest < static_cast<size_t>(minLength)) return "too short";
    // Takes as much as the component allows and leaves the rest to the next one. Under "N3+X..27"
    // a value of 10 characters splits into 3 and 7.
    const size_t take = std::min(rest, static_cast<size_t>(maxLength));
    const std::string_view part = value.substr(at, take);
    // Comes before the check because CheckFails does arithmetic on the characters without testing
    // that they are digits.
    for (char c : part)
      if (!InSet(set, c)) return "character outside its set";
    if (!check.empty())
      if (const std::string_view reason = CheckFails(check, part); !reason.empty())
        return std::string(reason);
    at += take;
  }
  // Characters remain after the last component, as with seven digits under "N6". This happens to
  // AIs that run to a separator; those of predefined length are cut to size by ParseGS1
  // beforehand.
  if (at != value.size()) return "too long";
  return {};
}

// The longest data an AI's format allows.
size_t MaxLength(std::string_view format) {
  size_t total = 0;
  while (!format.empty()) {
    const size_t plus = format.find('+');
    std::string_view component = format.substr(0, plus);
    format = plus == std::string_view::npos ? std::string_view() : format.substr(plus + 1);
    // Drops the set letter and any check: "N18,csum" has its comma at 3, so two characters from 1
    // on give "18". Without a comma the count is huge and substr stops at the end.
    component = component.substr(1, component.find(',') - 1);
    const size_t dots = component.rfind("..");
    // A variable component adds its maximum, so "N3+X..27" makes 3 + 27 = 30.
    total += Number(dots == std::string_view::npos ? component : component.substr(dots + 2));
  }
  return total;
}

}  // namespace

bool TGS1Reading::valid() const {
  // The test for emptiness is needed because all_of is true of no elements, and a reading of
  // nothing must not count as valid.
  return !elements.empty() &&
         std::all_of(elements.begin(), elements.end(), [](const TGS1Element& e) { return e.valid(); });
}

TGS1AI FindGS1AI(std::string_view data) {
  const TAIEntry* entry = FindEntry(data);
  if (!entry) return {};
  // The AI is cut from data, not from the row, since the row holds only "310" where data says
  // "3103".
  return {data.substr(0, entry->length), entry->name};
}

// Each pass takes at least one character off data, so the loop ends. With | for the separator,
// 010000000000012310AB|17260200 gives 01 with its 14 digits, then 10 with AB up to the separator,
// then 17 with 260200, and reads (01)00000000000123(10)AB(17)260200.
TGS1Reading ParseGS1(std::string_view data) {
  TGS1Reading reading;
  while (!data.empty()) {
    // The separator that ended the element before is also dropped here, because only its data was
    // removed. Repeated or trailing ones therefore produce no empty elements.
    if (data.front() == kGS1Separator) {  // a separator where none is needed
      data.remove_prefix(1);
      continue;
    }
    const size_t separator = data.find(kGS1Separator);
    // Nothing below looks past this field, so even an AI of predefined length cannot swallow a
    // separator and the element after it. Without a separator the field is all that is left.
    const std::string_view field = data.substr(0, separator);
    TGS1Element element;
    const TAIEntry* entry = FindEntry(field);
    // An unknown AI gives no length to go by, so the whole field becomes the value of an element
    // with no AI, and reading resumes at the separator. Elements before and after it are still
    // read.
    if (!entry) {
      element.value = std::string(field);
      element.error = "unknown application identifier";
      reading.humanReadable += element.value;
      data.remove_prefix(field.size());
      reading.elements.push_back(std::move(element));
      continue;
    }
    element.ai = std::string(field.substr(0, entry->length));
    element.name = std::string(entry->name);
    std::string_view rest = field.substr(entry->length);
    // An AI of predefined length ends where its length does; any other runs to the separator.
    const size_t length =
        PredefinedLength(element.ai) ? std::min(rest.size(), MaxLength(entry->format)) : rest.size();
    // May be shorter than the format asks when the field ends early: 17 followed by 2602 and a
    // separator keeps 2602, and CheckFormat then reports it as too short.
    element.value = std::string(rest.substr(0, length));
    element.error = CheckFormat(entry->format, element.value);
    reading.humanReadable += "(" + element.ai + ")" + element.value;
    // What follows a predefined length within the field stays in data and is read as the next AI.
    data.remove_prefix(entry->length + length);
    reading.elements.push_back(std::move(element));
  }
  return reading;
}

bool IsGS1Identifier(std::string_view identifier) {
  // The whole identifier must match, modifier included. ]z1 and ]z4 are those the Aztec reader
  // builds for FNC1 in first place, without and with an ECI.
  constexpr std::string_view kIdentifiers[] = {"]C1", "]e0", "]d2", "]d5", "]Q3",
                                               "]Q4", "]z1", "]z4", "]J1"};
  return std::find(std::begin(kIdentifiers), std::end(kIdentifiers), identifier) !=
         std::end(kIdentifiers);
}

}  // namespace quillon

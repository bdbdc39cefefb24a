/*
 * Keeps the further passes of a scan in one ordered table and runs them over a shared TScanState.
 * A set of passes is a 32-bit mask whose bit numbers are positions in that table, so names, groups
 * and flags are first turned into masks, which RunScanPasses tests as it walks the rows. The state
 * tells which groups the hints ask for and when the run may end.
 */
#include "scan/ScanPasses.h"

#include <string>

#include "core/Exceptions.h"
#include "scan/BullseyePasses.h"
#include "scan/DataMatrixPasses.h"
#include "scan/LinearPasses.h"
#include "scan/PDF417Passes.h"
#include "scan/QRImagePasses.h"
#include "scan/QRShapePasses.h"
#include "scan/Symbologies.h"

namespace quillon {

std::span<const TScanPass> ScanPasses() {
  // name, group, description; inverted, fast, ownGrey, run
  static constexpr TScanPass kPasses[] = {
      {"qr-shapes", "qr", "QR finder shapes of the grey image, where the rows found none",
       false, true, false, RunQRShapePass},
      {"linear-regions", "linear", "lines across patches of bars at their angle",
       false, true, false, ScanBarRegions},
      {"linear-grid", "linear", "with tryHarder: lines every 15 degrees",
       false, false, false, ScanLineGrid},
      {"pdf417-all", "pdf417", "every PDF417 and MicroPDF417 symbol, for scans that want them all",
       false, false, false, RunPDF417AllPass},
      {"qr-triples", "qr", "every plausible finder triple on every row",
       false, false, false, ScanQRTriples},
      {"qr-half", "qr", "the grey image shrunk by 2",
       false, false, false, ScanQRHalf},
      {"qr-shapes-half", "qr", "finder shapes of the grey image shrunk by 2",
       false, false, false, RunQRShapeHalfPass},
      {"qr-dark", "qr", "finder shapes of a dim photo with its dark tones lifted",
       false, false, true, RunQRDarkTonesPass},
      {"qr-quarter", "qr", "the grey image shrunk by 4",
       false, false, false, ScanQRQuarter},
      {"qr-inverted", "qr", "light-on-dark symbols",
       true, false, false, ScanQRInverted},
      {"aztec-all", "aztec", "every Aztec symbol when all are wanted",
       false, false, false, ScanAztecAll},
      {"datamatrix-all", "datamatrix", "every Data Matrix symbol, beyond the readers' first",
       false, false, false, ScanDataMatrixAll},
      {"datamatrix-inverted", "datamatrix", "light-on-dark Data Matrix symbols",
       true, false, false, ScanDataMatrixInverted},
      {"maxicode-all", "maxicode", "every MaxiCode symbol when all are wanted",
       false, false, false, ScanMaxiCodeAll},
  };
  // A bit is made by shifting 1u by the row's position; a 33rd row would shift by 32, which is
  // undefined for a 32-bit value.
  static_assert(std::size(kPasses) <= 32, "TScanPassSet holds 32 passes");
  return kPasses;
}

uint32_t TScanPassSet::bit(const TScanPass& pass) {
  // The distance from the first row is the bit number, so pass must be an element of the table
  // itself, not a copy: linear-grid, at position 2, gives 4.
  return 1u << (&pass - ScanPasses().data());
}

TScanPassSet ScanPassesNamed(std::string_view name) {
  TScanPassSet set;
  for (const TScanPass& pass : ScanPasses())
    if (name == pass.name || name == pass.group || name == "all") set.add(pass);
  // Still empty means no row matched, since "all" matches any row; the lists below serve the error
  // message.
  if (!set.empty()) return set;

  std::string names, groups;
  for (const TScanPass& pass : ScanPasses()) {
    names += (names.empty() ? "" : ", ") + std::string(pass.name);
    bool newGroup = true;
    // A group is listed at its first row: "qr" at position 0, then passed over at qr-triples,
    // where an earlier row already has it.
    for (const TScanPass* p = ScanPasses().data(); p != &pass; ++p)
      newGroup = newGroup && p->group != pass.group;
    if (newGroup) groups += (groups.empty() ? "" : ", ") + std::string(pass.group);
  }
  throw TInvalidArgumentError("unknown scan pass '" + std::string(name) + "' (passes: " + names +
                              "; groups: " + groups + "; or all)");
}

TScanPassSet ParseScanPasses(std::string_view list) {
  TScanPassSet set;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (comma != 0) set |= ScanPassesNamed(list.substr(0, comma));
    // The last item has no comma. Going on would add 1 to npos, which wraps to 0, and the loop
    // would not end.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return set;
}

TScanPassSet SlowPasses() {
  TScanPassSet slow;
  for (const TScanPass& pass : ScanPasses())
    if (!pass.fast) slow.add(pass);
  return slow;
}

TScanPassSet MatrixPasses() {
  TScanPassSet matrix;
  for (const TScanPass& pass : ScanPasses()) {
    bool linear = false;
    // A pass has no linear flag of its own: its group counts as linear once one symbology row of
    // that group is.
    for (const TSymbology& row : SymbologyTable())
      linear = linear || (row.passGroup == pass.group && row.linear);
    if (!linear && !pass.ownGrey) matrix.add(pass);
  }
  return matrix;
}

void RunScanPasses(TScanState& state, TScanPassSet skipped) {
  for (const TScanPass& pass : ScanPasses()) {
    // Tested before each pass, so a first-symbol scan that already has its result runs none. What
    // a pass added before raising stays in the state.
    if (state.Satisfied()) return;
    if (skipped.contains(pass) || !state.RequestsGroup(pass.group)) continue;
    try {
      pass.run(state);
    } catch (const TGeneralError&) {
      // Malformed data in what the pass took for a symbol: nothing found there.
    }
  }
}

}  // namespace quillon

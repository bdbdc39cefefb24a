#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ReadResult.h"
#include "scan/ScanState.h"

namespace quillon {

// The symbols of an every-symbol search made in the readers' path, but its first, kept for the
// symbology's every-symbol pass so that the image is searched once.
struct TKeptSearch {
  bool searched = false;
  std::vector<std::unique_ptr<TReadResult>> rest;

  // Marks the search done and keeps what it found but the first, which it returns (null when
  // it found nothing).
  std::unique_ptr<TReadResult> KeepAllButFirst(std::vector<std::unique_ptr<TReadResult>> found) {
    searched = true;
    rest = std::move(found);
    if (rest.empty()) return nullptr;
    std::unique_ptr<TReadResult> first = std::move(rest.front());
    rest.erase(rest.begin());
    return first;
  }
};

// The scan's kept search under `key`, made empty on first use.
inline TKeptSearch& KeptSearch(TScanState& state, const std::string& key) {
  return state.Memo<TKeptSearch>(key, [] { return std::make_unique<TKeptSearch>(); });
}

}  // namespace quillon

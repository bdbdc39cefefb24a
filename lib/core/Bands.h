#pragma once

#include <cstdint>
#include <functional>

namespace quillon {

// Images of fewer pixels are converted and binarized on one thread: threads would save less
// than they cost to start.
constexpr int64_t kBandedPixels = int64_t{4} << 20;

// The threads for an image of width x height: `threads` when it is large, else 1.
inline int BandThreads(int width, int height, int threads) {
  return int64_t{width} * height >= kBandedPixels ? threads : 1;
}

// Runs work on the caller's thread and on up to threads - 1 helpers (fewer when the system
// has no more to give), returning once all are done; work must not throw. A build without
// threads runs it on the caller's thread alone.
void RunOnThreads(int threads, const std::function<void()>& work);

// Runs work(begin, end) on the bands of [0, count) cut for `threads` threads, each band at
// least minBand long, over RunOnThreads; returns once every band is done. The work must give
// the same result however the range is cut; an exception of a band is rethrown once all
// have ended.
void ForEachBand(int count, int threads, int minBand, const std::function<void(int, int)>& work);

}  // namespace quillon

/*
 * Splits a range into bands that threads claim from a shared atomic counter, so a quick thread
 * takes more of them. The calling thread works too, which means every band gets done even if no
 * helper starts. Exceptions are parked per band, because one escaping a helper would terminate the
 * process.
 */
#include "core/Bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#ifndef QUILLON_NO_THREADS
#include <system_error>
#include <thread>
#endif

namespace quillon {

void RunOnThreads([[maybe_unused]] int threads, const std::function<void()>& work) {
#ifndef QUILLON_NO_THREADS
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those running share the work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
#else
  work();
#endif
}

void ForEachBand(int count, int threads, int minBand, const std::function<void(int, int)>& work) {
  // Rounding down keeps bands at least minBand long: 100 items with minBand 30 give at most 3.
  const int bands = std::clamp(count / std::max(minBand, 1), 1, std::max(threads, 1));
  if (bands == 1) {
    if (count > 0) work(0, count);
    return;
  }
  // Neighbouring bands share a boundary, leaving no gap: 10 items in 3 bands start at 0, 3 and 6.
  const auto begin = [&](int band) {
    return static_cast<int>(static_cast<long long>(count) * band / bands);
  };
  std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
  std::atomic<int> next{0};
  RunOnThreads(bands, [&] {
    for (int band; (band = next.fetch_add(1)) < bands;) {
      try {
        work(begin(band), begin(band + 1));
      } catch (...) {
        errors[band] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace quillon

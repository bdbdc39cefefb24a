#include "core/Bands.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quillon {

void ForEachBand(int count, int threads, int minBand, const std::function<void(int, int)>& work) {
  const int bands = std::clamp(count / std::max(minBand, 1), 1, std::max(threads, 1));
  if (bands == 1) {
    if (count > 0) work(0, count);
    return;
  }
  const auto begin = [&](int band) {
    return static_cast<int>(static_cast<long long>(count) * band / bands);
  };
  std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
  const auto run = [&](int band) {
    try {
      work(begin(band), begin(band + 1));
    } catch (...) {
      errors[band] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  int started = 1;
  for (; started < bands; ++started) {
    try {
      helpers.emplace_back(run, started);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: this one does the rest
    }
  }
  run(0);
  for (int band = started; band < bands; ++band) run(band);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace quillon

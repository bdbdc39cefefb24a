// The web build's sorting, included ahead of every source file by scripts/build-wasm.sh.
// std::sort, std::stable_sort and std::nth_element over contiguous elements that move as bytes
// go through one routine each that moves bytes and calls the comparator through a pointer, so
// the module holds three sorts instead of a few functions for every comparator (a tenth of its
// code). Results are as the standard's algorithms give them; numbers, other iterators and
// other element types keep the standard's own templates.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace quillon::compact_sort {

// Whether `a` goes before `b`; `compare` is the caller's comparator.
using Less = bool (*)(void* compare, const void* a, const void* b);

// A run of `count` elements of `size` bytes each.
struct Run {
  unsigned char* first;
  std::size_t count;
  std::size_t size;
  Less less;
  void* compare;

  unsigned char* at(std::ptrdiff_t i) const { return first + i * size; }
  bool lt(const void* a, const void* b) const { return less(compare, a, b); }
};

// Element sizes this routine takes; larger ones keep the standard's templates.
constexpr std::size_t kMaxSize = 128;

// Copies one element; the sizes most elements have are moved without a call.
inline void Move(unsigned char* to, const unsigned char* from, std::size_t size) {
  switch (size) {
    case 4: std::memcpy(to, from, 4); return;
    case 8: std::memcpy(to, from, 8); return;
    case 12: std::memcpy(to, from, 12); return;
    case 16: std::memcpy(to, from, 16); return;
    default: std::memcpy(to, from, size);
  }
}

inline void Swap(unsigned char* a, unsigned char* b, std::size_t size) {
  alignas(std::max_align_t) unsigned char t[kMaxSize];
  Move(t, a, size);
  Move(a, b, size);
  Move(b, t, size);
}

// Sorts [lo, hi) by insertion; stable.
inline void InsertionSort(const Run& r, std::size_t lo, std::size_t hi) {
  alignas(std::max_align_t) unsigned char x[kMaxSize];
  for (std::size_t i = lo + 1; i < hi; ++i) {
    if (!r.lt(r.at(i), r.at(i - 1))) continue;
    Move(x, r.at(i), r.size);
    std::size_t j = i;
    do {
      Move(r.at(j), r.at(j - 1), r.size);
      --j;
    } while (j > lo && r.lt(x, r.at(j - 1)));
    Move(r.at(j), x, r.size);
  }
}

inline void SiftDown(const Run& r, std::size_t lo, std::size_t root, std::size_t n) {
  for (std::size_t child; (child = 2 * root + 1) < n; root = child) {
    if (child + 1 < n && r.lt(r.at(lo + child), r.at(lo + child + 1))) ++child;
    if (!r.lt(r.at(lo + root), r.at(lo + child))) return;
    Swap(r.at(lo + root), r.at(lo + child), r.size);
  }
}

// Sorts [lo, hi) in O(n log n) whatever the input: the fallback when partitions go badly.
inline void HeapSort(const Run& r, std::size_t lo, std::size_t hi) {
  const std::size_t n = hi - lo;
  for (std::size_t i = n / 2; i-- > 0;) SiftDown(r, lo, i, n);
  for (std::size_t end = n; end-- > 1;) {
    Swap(r.at(lo), r.at(lo + end), r.size);
    SiftDown(r, lo, 0, end);
  }
}

// Partitions [lo, hi) (at least three elements) around the median of its first, middle and
// last elements. Returns p with every element of [lo, p) not after, and every one of [p, hi)
// not before, the pivot; lo < p < hi. The scans are bounded, so a comparator that is not a
// strict weak order gives an unspecified order, never an access outside the run.
inline std::size_t Partition(const Run& r, std::size_t lo, std::size_t hi) {
  const std::size_t mid = lo + (hi - lo) / 2;
  if (r.lt(r.at(mid), r.at(lo))) Swap(r.at(mid), r.at(lo), r.size);
  if (r.lt(r.at(hi - 1), r.at(mid))) {
    Swap(r.at(hi - 1), r.at(mid), r.size);
    if (r.lt(r.at(mid), r.at(lo))) Swap(r.at(mid), r.at(lo), r.size);
  }
  alignas(std::max_align_t) unsigned char pivot[kMaxSize];
  Move(pivot, r.at(mid), r.size);
  auto i = static_cast<std::ptrdiff_t>(lo) - 1, j = static_cast<std::ptrdiff_t>(hi);
  const auto first = static_cast<std::ptrdiff_t>(lo), last = static_cast<std::ptrdiff_t>(hi) - 1;
  for (;;) {
    do ++i; while (i < last && r.lt(r.at(i), pivot));
    do --j; while (j > first && r.lt(pivot, r.at(j)));
    if (i >= j) break;
    Swap(r.at(i), r.at(j), r.size);
  }
  return std::clamp(static_cast<std::size_t>(j) + 1, lo + 1, hi - 1);
}

__attribute__((noinline)) inline void Sort(const Run& r) {
  std::size_t lo = 0, hi = r.count;
  int depth = 0;
  for (std::size_t n = hi; n > 1; n >>= 1) depth += 2;
  // Sorts the smaller side by recursion and the larger by the loop: stack depth log2(n).
  for (;;) {
    if (hi - lo <= 16) return InsertionSort(r, lo, hi);
    if (depth-- == 0) return HeapSort(r, lo, hi);
    const std::size_t p = Partition(r, lo, hi);
    if (p - lo < hi - p) {
      Sort({r.at(lo), p - lo, r.size, r.less, r.compare});
      lo = p;
    } else {
      Sort({r.at(p), hi - p, r.size, r.less, r.compare});
      hi = p;
    }
  }
}

// Moves the element that belongs at `nth` there, with none after it before and none before it
// after.
__attribute__((noinline)) inline void NthElement(const Run& r, std::size_t nth) {
  std::size_t lo = 0, hi = r.count;
  int depth = 0;
  for (std::size_t n = hi; n > 1; n >>= 1) depth += 2;
  while (hi - lo > 16) {
    if (depth-- == 0) return HeapSort(r, lo, hi);
    const std::size_t p = Partition(r, lo, hi);
    if (nth < p) hi = p;
    else lo = p;
  }
  InsertionSort(r, lo, hi);
}

// Merges the sorted runs [lo, mid) and [mid, hi) of `from` into the same places of `to`.
inline void Merge(const Run& from, unsigned char* to, std::size_t lo, std::size_t mid,
                  std::size_t hi) {
  std::size_t i = lo, j = mid, k = lo;
  const std::size_t size = from.size;
  while (i < mid && j < hi) {
    const std::size_t take = from.lt(from.at(j), from.at(i)) ? j++ : i++;
    Move(to + k++ * size, from.at(take), size);
  }
  std::memcpy(to + k * size, from.at(i), (mid - i) * size);
  k += mid - i;
  std::memcpy(to + k * size, from.at(j), (hi - j) * size);
}

// Sorts runs of 16 by insertion, then merges them pairwise back and forth with a buffer as
// large as the input. Without memory for the buffer it sorts by insertion alone.
__attribute__((noinline)) inline void StableSort(const Run& r) {
  constexpr std::size_t kRun = 16;
  const std::size_t n = r.count;
  for (std::size_t lo = 0; lo < n; lo += kRun) InsertionSort(r, lo, std::min(n, lo + kRun));
  if (n <= kRun) return;
  auto* buffer = static_cast<unsigned char*>(::operator new(n * r.size, std::nothrow));
  if (buffer == nullptr) return InsertionSort(r, 0, n);
  Run from = r;
  unsigned char* to = buffer;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      Merge(from, to, lo, mid, hi);
    }
    unsigned char* was = from.first;
    from.first = to;
    to = was;
  }
  if (from.first != r.first) std::memcpy(r.first, from.first, n * r.size);
  ::operator delete(buffer);
}

// Element types whose bytes can be moved: the routines above only permute elements, so a
// type copied and destroyed trivially (std::pair of numbers, whose assignment is not trivial)
// qualifies, as do the smart pointers, whose bytes own what they point to wherever they lie.
template <class T>
constexpr bool kMovesAsBytes =
    std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>;
template <class T>
constexpr bool kMovesAsBytes<std::shared_ptr<T>> = true;
template <class T>
constexpr bool kMovesAsBytes<std::unique_ptr<T>> = true;

// Numbers keep the standard's templates: their few copies are where frames sort the most.
template <class T>
constexpr bool kTakes = kMovesAsBytes<T> && sizeof(T) <= kMaxSize && !std::is_arithmetic_v<T>;

template <class T, class Compare>
Run RunOf(T* first, T* last, Compare& compare) {
  const Less less = [](void* c, const void* a, const void* b) -> bool {
    return (*static_cast<Compare*>(c))(*static_cast<const T*>(a), *static_cast<const T*>(b));
  };
  return {reinterpret_cast<unsigned char*>(first), static_cast<std::size_t>(last - first),
          sizeof(T), less, &compare};
}

}  // namespace quillon::compact_sort

// More specialised than the standard's templates, so overload resolution picks these for the
// iterators they take. Natively none of this is compiled.
namespace std {

template <class T, class Compare>
  requires quillon::compact_sort::kTakes<T>
void sort(T* first, T* last, Compare compare) {
  quillon::compact_sort::Sort(quillon::compact_sort::RunOf(first, last, compare));
}
template <class T, class Compare>
  requires quillon::compact_sort::kTakes<T>
void sort(__wrap_iter<T*> first, __wrap_iter<T*> last, Compare compare) {
  std::sort(std::__to_address(first), std::__to_address(last), std::move(compare));
}
template <class T>
  requires quillon::compact_sort::kTakes<T>
void sort(__wrap_iter<T*> first, __wrap_iter<T*> last) {
  std::sort(std::__to_address(first), std::__to_address(last), less<>());
}

template <class T, class Compare>
  requires quillon::compact_sort::kTakes<T>
void stable_sort(T* first, T* last, Compare compare) {
  quillon::compact_sort::StableSort(quillon::compact_sort::RunOf(first, last, compare));
}
template <class T, class Compare>
  requires quillon::compact_sort::kTakes<T>
void stable_sort(__wrap_iter<T*> first, __wrap_iter<T*> last, Compare compare) {
  std::stable_sort(std::__to_address(first), std::__to_address(last), std::move(compare));
}

template <class T, class Compare>
  requires quillon::compact_sort::kTakes<T>
void nth_element(T* first, T* nth, T* last, Compare compare) {
  if (nth == last) return;
  quillon::compact_sort::NthElement(quillon::compact_sort::RunOf(first, last, compare),
                                    static_cast<size_t>(nth - first));
}
template <class T, class Compare>
  requires quillon::compact_sort::kTakes<T>
void nth_element(__wrap_iter<T*> first, __wrap_iter<T*> nth, __wrap_iter<T*> last,
                 Compare compare) {
  std::nth_element(std::__to_address(first), std::__to_address(nth), std::__to_address(last),
                   std::move(compare));
}
template <class T>
  requires quillon::compact_sort::kTakes<T>
void nth_element(__wrap_iter<T*> first, __wrap_iter<T*> nth, __wrap_iter<T*> last) {
  std::nth_element(std::__to_address(first), std::__to_address(nth), std::__to_address(last),
                   less<>());
}

}  // namespace std

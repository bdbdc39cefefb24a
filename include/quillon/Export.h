#pragma once

// Marks the declarations of the public API: the shared library exports these and hides
// every other symbol.
#if defined(__GNUC__) || defined(__clang__)
#define QUILLON_EXPORT __attribute__((visibility("default")))
#else
#define QUILLON_EXPORT
#endif

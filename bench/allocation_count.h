// Counts the heap allocations of the whole process and the bytes they asked for, so that a
// benchmark can report them per trap and a test can count the work of a load. Included by one
// source file of each program that uses it: it replaces operator new.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// GCC takes the malloc/free pair behind these replacements for a mismatch once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> allocatedBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

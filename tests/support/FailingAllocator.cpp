/*
 * Sends the replaced global operator new forms through one malloc-based function that checks a
 * one-shot flag, so an armed failure hits whichever of these allocations comes next, on whichever
 * thread.
 */
#include "FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gFailNext{false};

void* Allocate(std::size_t size) {
  if (gFailNext.exchange(false)) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhausted memory, so a zero size asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace testing_support {
void FailNextAllocation() { gFailNext = true; }
}  // namespace testing_support

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

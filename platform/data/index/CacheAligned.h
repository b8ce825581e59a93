#pragma once
// Arrays of an index on cache-line boundaries. A search reads an index's arrays in blocks of 64
// bytes, and a walk reads them front to back: an array that starts part-way into a line makes
// each block two lines, so that the cost of a search would move with where the heap placed it.
// Growing leaves new trivially constructible values unwritten, as PodVector does, whose allocator
// this one extends.
#include <cstddef>
#include <new>

#include "store/PodVector.h"

template <class T>
struct CacheAlignedAllocator : DefaultInitAllocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = CacheAlignedAllocator<U>;
  };
  static constexpr std::align_val_t kAlignment{64};

  CacheAlignedAllocator() = default;
  template <class U>
  CacheAlignedAllocator(const CacheAlignedAllocator<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  // Unsized: not every compiler enables sized deallocation by default (the fuzz build's clang).
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
  friend bool operator==(const CacheAlignedAllocator&, const CacheAlignedAllocator&) {
    return true;
  }
};

template <class T>
using CacheAlignedVector = std::vector<T, CacheAlignedAllocator<T>>;

#pragma once
// Arrays of an index on cache-line boundaries. A search reads an index's arrays in blocks of 64
// bytes, and a walk reads them front to back: an array that starts part-way into a line makes
// each block two lines, so that the cost of a search would move with where the heap placed it.
// As with PodVector, growing leaves new trivially constructible values unwritten.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct CacheAlignedAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};

  CacheAlignedAllocator() = default;
  template <class U>
  CacheAlignedAllocator(const CacheAlignedAllocator<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  // Unsized: clang does not declare the sized aligned form unless asked to.
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const CacheAlignedAllocator&, const CacheAlignedAllocator&) {
    return true;
  }
};

template <class T>
using CacheAlignedVector = std::vector<T, CacheAlignedAllocator<T>>;

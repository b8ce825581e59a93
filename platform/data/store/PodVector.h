#pragma once
// PodVector: a std::vector that does not zero what it grows by, so that loading a file is large
// reads into fresh memory, each page written once.
#include <memory>
#include <utility>
#include <vector>

// An allocator that default-initialises: resize() leaves trivially constructible values as they
// are, so a loader can resize and read into the memory without writing it twice.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using PodVector = std::vector<T, DefaultInitAllocator<T>>;

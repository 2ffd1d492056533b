#pragma once
// Captions, paragraphs and spans are made by the thousand and mostly live as long as their
// list. They come from the platform's pools of small blocks, where making and dropping one
// costs a few instructions and no search of the general heap; the block goes back to its
// pool whoever drops the last reference.
#include <memory>
#include <utility>

#include "kivcore/Memory.h"

namespace kivcaptioning {

template <class T, class... Args>
std::shared_ptr<T> MakeCaptionObject(Args&&... args) {
  return std::allocate_shared<T>(kivcore::allocator::STLAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace kivcaptioning

#pragma once
// A whole file written at once through a safe save, for the writers that build their bytes
// in memory first.
#include <cstddef>

#include "kivcore/File.h"

namespace kivcaptioning::detail {

// The bytes as the new content of `target`. A target that is write-protected or that has no
// folder to write in, a failed write (a full disk) or a failed commit throws kiv_exception
// with the system's message and leaves the target as it was.
inline bool SaveBytesSafely(const kivcore::filesupport::File& target, const void* bytes, std::size_t size) {
  kivcore::filesupport::SafeSave save(target);
  (void)save.Write(bytes, size);  // a failed write dooms the save, and Commit reports it
  save.Commit();
  return true;
}

}  // namespace kivcaptioning::detail

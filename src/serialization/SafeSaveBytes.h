#pragma once
// A whole file written at once through a safe save, for the writers that build their bytes
// in memory first.
#include <cstddef>
#include <memory>

#include "kivcore/Exception.h"
#include "kivcore/File.h"

namespace kivcaptioning::detail {

// The bytes as the new content of `target`. False, nothing written, when no temporary file can
// be made beside the target; a failed write (a full disk) or commit throws kiv_exception and
// leaves the target as it was.
inline bool SaveBytesSafely(const kivcore::filesupport::File& target, const void* bytes, std::size_t size) {
  std::unique_ptr<kivcore::filesupport::SafeSave> save;
  try {
    save = std::make_unique<kivcore::filesupport::SafeSave>(target);
  } catch (const kivcore::config::kiv_exception&) {
    return false;
  }
  if (!save->Write(bytes, size)) throw kivcore::config::kiv_exception("cannot write \"" + target.FullPath() + "\"");
  save->Commit();
  return true;
}

}  // namespace kivcaptioning::detail

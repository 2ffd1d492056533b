#pragma once
#include <string>

#include "kivcore/KivString.h"

namespace kivcore {

// The host's progress interface; the library never owns it and accepts a null pointer.
class ProgressCallbacks {
 public:
  virtual ~ProgressCallbacks() = default;
  virtual void BeginProgress(const UTF16String& label) = 0;
  virtual void UpdateProgress(int done, int total) = 0;
  virtual void EndProgress() = 0;
  virtual bool IsCancelRequested() = 0;
};

}  // namespace kivcore

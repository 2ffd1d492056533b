#pragma once
// Heap use of the code under measurement, counted by this program's own operator new and
// delete (the shared libraries allocate through them too).
#include <cstddef>
#include <cstdint>

namespace kivbench {

struct HeapCounts {
  std::uint64_t allocations = 0;
  std::size_t peakBytes = 0;  // above the bytes in use when the window opened
};

// Counts from here until StopHeapWindow. Windows do not nest.
void StartHeapWindow();
HeapCounts StopHeapWindow();

}  // namespace kivbench

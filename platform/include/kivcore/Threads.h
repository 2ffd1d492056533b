#pragma once
#include <cstddef>
#include <functional>

namespace kivcore::threads {

// Calls task(i) once for each i in [0, count), on up to the runner's thread count,
// and returns when all calls are done. An exception from a task is rethrown here after
// all tasks have finished (the first one wins).
void ExecuteCPUBoundTaskOnAllProcessors(const std::function<void(std::size_t)>& task, std::size_t count);

// The number of threads the runner uses at most; 0 (the default) means
// hardware_concurrency(). The host (and tests) set it; it returns the previous value.
std::size_t SetTaskRunnerThreadCount(std::size_t count);

}  // namespace kivcore::threads

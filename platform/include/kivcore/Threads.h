#pragma once
#include <cstddef>
#include <functional>

namespace kivcore::threads {

// Calls task(i) once for each i in [0, count), on up to hardware_concurrency() threads,
// and returns when all calls are done. An exception from a task is rethrown here after
// all tasks have finished (the first one wins).
void ExecuteCPUBoundTaskOnAllProcessors(const std::function<void(std::size_t)>& task, std::size_t count);

}  // namespace kivcore::threads

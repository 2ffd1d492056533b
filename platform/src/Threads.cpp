/*
 * Runs task for each index below count on several threads, the calling one included, and returns
 * when they are done. A shared counter hands out the indices, so tasks may overlap and finish in
 * any order. A task that throws does not stop the others; the first exception recorded is rethrown
 * at the end.
 */
#include "kivcore/Threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kivcore::threads {

namespace {
std::atomic<std::size_t> gThreadCount{0};
}  // namespace

std::size_t SetTaskRunnerThreadCount(std::size_t count) { return gThreadCount.exchange(count); }

void ExecuteCPUBoundTaskOnAllProcessors(const std::function<void(std::size_t)>& task, std::size_t count) {
  if (count == 0) return;
  const std::size_t configured = gThreadCount.load();
  const std::size_t available = configured != 0 ? configured : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min<std::size_t>(available, count);

  std::atomic<std::size_t> next{0};
  std::mutex errorMutex;
  std::exception_ptr firstError;
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!firstError) firstError = std::current_exception();
      }
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads; the calling thread still takes whatever is left
    }
  }
  work();
  // The workers use this call's locals by reference, so they must be joined before the rethrow
  // leaves the function.
  for (auto& thread : pool) thread.join();
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace kivcore::threads

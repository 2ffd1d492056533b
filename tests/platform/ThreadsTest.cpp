/*
 * Checks that ExecuteCPUBoundTaskOnAllProcessors runs a task once per index, passes on an
 * exception thrown by a task, keeps to the configured thread count and can be called from inside a
 * task. The tasks record their calls in atomics or under a mutex, and the expectations read the
 * results after the call has returned.
 */
#include "kivcore/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <memory>
#include <stdexcept>

namespace {

using kivcore::threads::ExecuteCPUBoundTaskOnAllProcessors;

TEST(ThreadsTest, EveryIndexRunsExactlyOnce) {
  for (std::size_t count : {0u, 1u, 7u, 1000u}) {
    // The extra last slot catches an index at or past count, so a stray call is counted instead of
    // writing outside the array.
    auto calls = std::make_unique<std::atomic<int>[]>(count + 1);
    ExecuteCPUBoundTaskOnAllProcessors([&](std::size_t i) { calls[i < count ? i : count]++; }, count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << "index " << i << " of " << count;
    EXPECT_EQ(calls[count].load(), 0) << "out-of-range index for count " << count;
  }
}

TEST(ThreadsTest, ExceptionIsRethrownAfterAllTasksRan) {
  std::atomic<int> done{0};
  auto task = [&](std::size_t i) {
    ++done;
    if (i == 3 || i == 200) throw std::runtime_error("task failed");
  };
  EXPECT_THROW(ExecuteCPUBoundTaskOnAllProcessors(task, 500), std::runtime_error);
  EXPECT_EQ(done.load(), 500);
  EXPECT_THROW(ExecuteCPUBoundTaskOnAllProcessors([](std::size_t) { throw 5; }, 3), int);
}

TEST(ThreadsTest, ThreadCountCapsTheThreadsUsed) {
  for (std::size_t threads : {1u, 2u, 8u}) {
    // The setter returns the earlier count, which is put back at the end of the pass.
    const std::size_t previous = kivcore::threads::SetTaskRunnerThreadCount(threads);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    ExecuteCPUBoundTaskOnAllProcessors(
        [&](std::size_t) {
          // Without the sleep one thread could finish all 64 indexes before the others start, and
          // the cap would go untested.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          std::lock_guard lock(mutex);
          seen.insert(std::this_thread::get_id());
        },
        64);
    EXPECT_LE(seen.size(), threads);
    EXPECT_EQ(kivcore::threads::SetTaskRunnerThreadCount(previous), threads);
  }
}

TEST(ThreadsTest, NestedCallsComplete) {
  std::atomic<int> total{0};
  ExecuteCPUBoundTaskOnAllProcessors(
      [&](std::size_t) { ExecuteCPUBoundTaskOnAllProcessors([&](std::size_t) { ++total; }, 10); }, 4);
  EXPECT_EQ(total.load(), 40);
}

}  // namespace

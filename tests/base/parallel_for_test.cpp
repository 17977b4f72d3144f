// The loop helper behind extraction, conversion and the merged unit: every index is visited once,
// and an error is the one a plain loop would have met first, whichever thread failed first in time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ParallelFor.h"

namespace brastok {
namespace {

TEST(ParallelFor, VisitsEveryIndexOnceOnEveryThreadCount) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> visits(5000);
    std::vector<std::atomic<int>> byWorker(threads);
    ParallelFor(visits.size(), threads, [&](size_t i, unsigned worker) {
      ++visits[i];
      ++byWorker.at(worker);
    });
    for (size_t i = 0; i < visits.size(); ++i) ASSERT_EQ(visits[i], 1) << i;
    int total = 0;
    for (auto& count : byWorker) total += count;
    EXPECT_EQ(total, 5000);
  }
}

TEST(ParallelFor, RaisesTheErrorOfTheLowestFailingIndex) {
  // Index 10 fails late, index 300 at once: the error of index 10 must come out, and once index 300
  // has failed, hardly any later index may start. Counting from the failure, not from the start:
  // a thread can be held up between taking index 300 and running it while the others run through
  // every index, which is no fault. The first later indexes take 10 ms each after the failure, so
  // the few that start while the failure is being recorded cannot pass for many (and a loop that
  // does not stop runs on fast and is counted).
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    std::atomic<bool> failed300{false};
    std::atomic<int> startedAfterFailure{0};
    try {
      ParallelFor(100000, threads, [&](size_t i, unsigned) {
        if (i > 300 && failed300.load() && ++startedAfterFailure < 20) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (i == 10) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          throw std::runtime_error("index 10");
        }
        if (i == 300) {
          failed300 = true;
          throw std::runtime_error("index 300");
        }
      });
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "index 10");
    }
    EXPECT_LT(startedAfterFailure.load(), 20);
  }
  EXPECT_NO_THROW(ParallelFor(0, 4, [](size_t, unsigned) { throw std::runtime_error("never called"); }));
}

}  // namespace
}  // namespace brastok

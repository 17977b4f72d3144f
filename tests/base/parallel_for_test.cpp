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
  // Index 10 fails late, index 300 at once: the error of index 10 must come out, and nothing far
  // beyond the first failure may run.
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    std::atomic<size_t> highestStarted{0};
    try {
      ParallelFor(100000, threads, [&](size_t i, unsigned) {
        size_t seen = highestStarted.load();
        while (i > seen && !highestStarted.compare_exchange_weak(seen, i)) {
        }
        if (i == 10) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          throw std::runtime_error("index 10");
        }
        if (i == 300) throw std::runtime_error("index 300");
      });
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "index 10");
    }
    EXPECT_LT(highestStarted.load(), 100000u / 2);
  }
  EXPECT_NO_THROW(ParallelFor(0, 4, [](size_t, unsigned) { throw std::runtime_error("never called"); }));
}

}  // namespace
}  // namespace brastok

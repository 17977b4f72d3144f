// Loops whose iterations touch nothing of each other, spread over the machine's cores: extracting
// the entries of a large archive, converting its class files, preparing and writing the blocks of
// a merged unit. Results stay where the iterations put them, so the callers keep their order.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace brastok {

// How many threads `items` iterations deserve when a thread pays off only for `itemsPerThread` of
// them: at least 1, at most the cores and `most`.
inline unsigned WorkerThreads(size_t items, size_t itemsPerThread, unsigned most = 4) {
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());  // asks the system
  const size_t byWork = std::max<size_t>(1, items / std::max<size_t>(1, itemsPerThread));
  return static_cast<unsigned>(std::min<size_t>({cores, most, byWork}));
}

// Calls body(i, worker) for every i below `count`, on up to `threads` threads (the caller's thread
// is worker 0); indexes are handed out in increasing order. Once an iteration throws, no later
// index is started, and after all threads are done the exception of the lowest failing index is
// raised again: the same error a plain loop would have met first. With one thread this is a loop.
template <class Body>
void ParallelFor(size_t count, unsigned threads, Body&& body) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> firstFailure{count};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto work = [&](unsigned worker) {
    for (size_t i = next.fetch_add(1); i < count && i < firstFailure.load(); i = next.fetch_add(1)) {
      try {
        body(i, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (i < firstFailure.load()) {
          failure = std::current_exception();
          firstFailure = i;
        }
        return;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned worker = 1; worker < threads; ++worker) {
    try {
      helpers.emplace_back(work, worker);
    } catch (...) {
      break;  // no more threads to be had: the ones running do the work
    }
  }
  work(0);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace brastok

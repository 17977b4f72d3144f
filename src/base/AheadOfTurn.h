// Work prepared ahead on helper threads and finished in order on the calling thread: a run converts
// its class files on every core while it logs and saves them one after the other, in their order,
// as soon as each is ready, so that its log and its progress move from the first file on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace brastok {

// Calls prepare(i, worker) for every i below `count`, on `helpers` helper threads (workers 1 to
// `helpers`), in increasing order of i and at most `lookahead` items past the last finished turn;
// and takeTurn(i) on the calling thread for every i in order, each once item i is prepared. An item
// no helper has started when its turn comes is prepared by the calling thread itself (worker 0), so
// that with no helpers (or none to be had) this is a plain loop. `prepare` must not throw; when
// `takeTurn` throws, no further item is started, the helpers are joined and the exception goes on.
//
// Threads are woken only when one waits for what happened: the calling thread when the item it
// waits for is ready, one idle helper when a turn makes room ahead. Waking every thread at every
// item costs more than the items themselves once a dozen threads share a few thousand small ones.
template <class Prepare, class TakeTurn>
void PrepareAheadTakeTurnsInOrder(size_t count, unsigned helpers, size_t lookahead, Prepare&& prepare,
                                  TakeTurn&& takeTurn) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::mutex mutex;
  std::condition_variable itemReady;
  std::condition_variable roomAhead;
  std::vector<char> ready(count, 0);  // guarded by mutex
  size_t next = 0;                    // the next item to start; guarded by mutex
  size_t turn = 0;                    // the item whose turn it is; guarded by mutex
  size_t awaited = kNone;             // the item the calling thread waits for; guarded by mutex
  unsigned idleHelpers = 0;           // helpers waiting for room ahead; guarded by mutex
  bool cancelled = false;             // guarded by mutex
  if (lookahead == 0) lookahead = 1;

  auto help = [&](unsigned worker) {
    for (;;) {
      size_t item = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        while (!cancelled && next < count && next >= turn + lookahead) {
          ++idleHelpers;
          roomAhead.wait(lock);
          --idleHelpers;
        }
        if (cancelled || next >= count) return;
        item = next++;
      }
      prepare(item, worker);
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready[item] = 1;
        wake = awaited == item;
      }
      if (wake) itemReady.notify_one();
    }
  };

  // Joins the helpers on every way out, an exception of takeTurn included.
  struct Helpers {
    std::vector<std::thread> threads;
    std::mutex& mutex;
    bool& cancelled;
    std::condition_variable& roomAhead;
    ~Helpers() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
      }
      roomAhead.notify_all();
      for (std::thread& thread : threads) thread.join();
    }
  } running{{}, mutex, cancelled, roomAhead};
  for (unsigned worker = 1; worker <= helpers; ++worker) {
    try {
      running.threads.emplace_back(help, worker);
    } catch (...) {
      break;  // no more threads to be had: the calling thread prepares what no helper started
    }
  }

  for (size_t item = 0; item < count; ++item) {
    bool prepareHere = false;
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (next == item) {  // no helper got to it yet
        ++next;
        prepareHere = true;
      } else {
        awaited = item;
        itemReady.wait(lock, [&] { return ready[item] != 0; });
        awaited = kNone;
      }
    }
    if (prepareHere) prepare(item, 0u);
    takeTurn(item);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      turn = item + 1;
      wake = idleHelpers > 0;
    }
    if (wake) roomAhead.notify_one();  // one turn makes room for one item
  }
}

}  // namespace brastok

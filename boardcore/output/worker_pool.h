#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "sync/sync.h"

namespace dova::boardcore {

// One worker thread and the job it runs next. The caller sets the job,
// posts start and later waits on done; the semaphores order everything
// written before a post before everything read after the matching wait.
struct worker_slot {
    platform::semaphore start;
    platform::semaphore done;
    std::thread thread;
    bool running = false;  // false: the thread could not be started
    int32_t index = 0;
    std::function<void()> job;   // empty: nothing to do
    std::exception_ptr failure;  // what the last job threw, for the caller
};

// A fixed set of worker threads that run batches of independent jobs, one
// job per slot. The threads sleep on their start semaphores between
// batches and are joined when the pool is destroyed.
class worker_pool {
public:
    // slots slots (at least 1), of which the first `threads` get a thread.
    // A thread that cannot be started leaves its slot without one.
    worker_pool(int32_t slots, int32_t threads);
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    int32_t slot_count() const { return static_cast<int32_t>(slots_.size()); }
    int32_t running_threads() const;

    // Runs jobs[i] on slot i and returns when every job has finished. The
    // jobs of slots without a thread, and jobs beyond the slot count, run on
    // the calling thread while the workers run theirs. A job that throws
    // does not stop the others; one failure is rethrown once all have
    // finished. Batches of several callers take turns.
    void run(std::span<const std::function<void()>> jobs);

private:
    void work(worker_slot& slot);

    std::vector<std::unique_ptr<worker_slot>> slots_;
    std::mutex batch_mutex_;
    std::atomic<bool> stopping_{false};
};

// Runs piece(i) for every i below `pieces` as `jobs` jobs of the pool (those
// beyond its threads on the calling thread), each job taking the next piece
// left until none is: a thread that starts late, or is taken off its
// processor, leaves its pieces to those already running instead of holding
// the whole batch up by a share of its own. Returns when all have run.
void run_pieces(worker_pool& pool, size_t jobs, size_t pieces, const std::function<void(size_t)>& piece);

// Pool slots at the least, whatever the worker count says.
inline constexpr int32_t min_worker_slots = 3;

// Slots that, with the calling thread, give every processor a share: a
// sub-layer's draw records are collected on all of them, as the painter
// draws them on all (the worker count limits computations only).
int32_t drawing_worker_slots();

// The process's pool, started on the first call: worker_thread_count is
// raised to at least 1 and stored back, and max(count, 3,
// drawing_worker_slots()) slots get a thread each (idle threads sleep).
// Later calls return the same pool, also after the count has changed, so
// callers use at most slot_count() slots. The threads are joined when
// boardcore is unloaded.
worker_pool& start_worker_pool();

// Slots a batch of the process's pool may use now: the worker count raised
// to at least 1, but never more than the pool has.
int32_t usable_worker_slots(const worker_pool& pool);

}  // namespace dova::boardcore

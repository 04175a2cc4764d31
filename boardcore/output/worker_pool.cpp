/*
 * Keeps threads asleep between batches and hands each slot one job at a time. run stores the jobs,
 * posts start, works through those without a thread itself and then waits on every done, while
 * work is the loop that answers on the worker's side. run_pieces shares finer work over such a
 * batch through one counter. start_worker_pool creates the process's pool once, and
 * usable_worker_slots bounds how much of it a batch takes.
 */
#include "output/worker_pool.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "document/bindings/polycalc_binding.h"

namespace dova::boardcore {

worker_pool::worker_pool(int32_t slots, int32_t threads) {
    const int32_t n = std::max(slots, 1);
    for (int32_t i = 0; i < n; ++i) {
        auto s = std::make_unique<worker_slot>();
        s->index = i;
        if (i < threads) {
            try {
                // The thread keeps this and the slot's address; slots are allocated singly, so
                // growing slots_ does not move them.
                s->thread = std::thread([this, p = s.get()] { work(*p); });
                s->running = true;
            } catch (const std::system_error&) {
                // No thread for this slot: its jobs run on the calling thread.
            }
        }
        slots_.push_back(std::move(s));
    }
}

worker_pool::~worker_pool() {
    // Set before the posts, so that a woken worker sees it and leaves instead of looking for a
    // job.
    stopping_.store(true);
    for (auto& s : slots_)
        if (s->running) s->start.post();
    for (auto& s : slots_)
        if (s->running) s->thread.join();
}

int32_t worker_pool::running_threads() const {
    return static_cast<int32_t>(std::count_if(slots_.begin(), slots_.end(), [](auto& s) { return s->running; }));
}

void worker_pool::work(worker_slot& slot) {
    for (;;) {
        slot.start.wait();
        if (stopping_.load()) return;
        try {
            if (slot.job) slot.job();
        } catch (...) {
            slot.failure = std::current_exception();
        }
        // Posted after a failure or an empty job too; otherwise run would wait forever.
        slot.done.post();
    }
}

void worker_pool::run(std::span<const std::function<void()>> jobs) {
    // Held until the batch ends, so a job must not call run on its own pool.
    std::lock_guard batch(batch_mutex_);
    // Everything that can fail to allocate happens before the first post,
    // so no worker is left running on a batch its caller has given up.
    std::vector<worker_slot*> posted;
    std::vector<const std::function<void()>*> here;
    posted.reserve(jobs.size());
    here.reserve(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        worker_slot* s = i < slots_.size() ? slots_[i].get() : nullptr;
        if (s && s->running) {
            s->job = jobs[i];
            s->failure = nullptr;
            posted.push_back(s);
        } else {
            here.push_back(&jobs[i]);
        }
    }
    for (worker_slot* s : posted) s->start.post();
    std::exception_ptr failure;
    for (const auto* job : here) {
        try {
            if (*job) (*job)();
        } catch (...) {
            // The first failure is kept, and one from the calling thread goes before any worker's.
            if (!failure) failure = std::current_exception();
        }
    }
    // The workers use what their jobs point at until they report back.
    for (worker_slot* s : posted) {
        s->done.wait();
        // Drops the job's copy, and what it captured, before the caller goes on.
        s->job = nullptr;
        if (s->failure && !failure) failure = s->failure;
        s->failure = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

void run_pieces(worker_pool& pool, size_t jobs, size_t pieces, const std::function<void(size_t)>& piece) {
    std::atomic<size_t> next{0};
    const auto take_pieces = [&] {
        // Each index is handed out once: with 5 pieces and 2 jobs, 0 to 4 are run, and 5 and 6 end
        // the loops.
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < pieces;
             i = next.fetch_add(1, std::memory_order_relaxed))
            piece(i);
    };
    const std::vector<std::function<void()>> batch(jobs, take_pieces);
    pool.run(batch);
}

int32_t drawing_worker_slots() {
    // An unknown processor count reads as 0 and is raised to 1 before the subtraction, giving 0
    // slots; 8 processors give 7.
    return static_cast<int32_t>(std::max(std::thread::hardware_concurrency(), 1u)) - 1;
}

worker_pool& start_worker_pool() {
    // Destroyed, and its threads joined, when the library is unloaded.
    static worker_pool pool = [] {
        const int32_t count = worker_threads_for_polycalc();
        const int32_t slots = std::max({count, min_worker_slots, drawing_worker_slots()});
        // Built directly in the static object, which matters because its threads hold this.
        return worker_pool(slots, slots);
    }();
    return pool;
}

int32_t usable_worker_slots(const worker_pool& pool) {
    return std::min(worker_threads_for_polycalc(), pool.slot_count());
}

}  // namespace dova::boardcore

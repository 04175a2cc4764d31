#include "workers.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

namespace dova::paint {

namespace {
// Below these the hand-over costs more than it saves. A layer with clear
// items spread among its dark ones comes as thousands of short arrays (one
// per polarity run, about a hundred items each for 1 % clear): each handed
// to every worker cost many times its own drawing (14x the all-dark layer),
// while drawn on the calling thread they cost what their items do. From a
// few hundred items on, the workers' share outweighs the hand-over.
constexpr uint32_t min_split_items = 512;
constexpr uint32_t min_items_per_worker = 5;
constexpr int32_t min_split_processors = 3;
// Hand-outs per drawing thread that an array is cut into: enough that the
// threads finish close together however unevenly the items cost, few enough
// that taking one costs nothing against drawing it.
constexpr uint32_t chunks_per_thread = 16;
constexpr uint32_t max_chunk_items = 4096;
// Records ahead of the one drawn whose shapes are fetched into the cache:
// shapes lie wherever their owners keep them (items, the apertures' turned
// outlines), so each is otherwise a wait on memory. A shape's record and its
// payload usually lie together: a turned rectangle's record, polygon and
// four points take 96 bytes, which cross three cache lines as often as two.
constexpr uint32_t prefetch_ahead = 8;
constexpr size_t cache_line = 64;
constexpr size_t prefetch_bytes = 96;
// How long a thread polls for the next hand-over before it sleeps. A layer
// with clear items spread among the dark ones comes as thousands of short
// arrays, one after the other: sleeping between them costs a wake-up of every
// thread per array, far more than drawing the array.
constexpr std::chrono::microseconds hand_over_spin{30};
}  // namespace

void draw_jobs(draw_object& o, int32_t t, const ints_item* items, uint32_t count, int32_t mode) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i + prefetch_ahead < count) {
            if (const shape_entry* ahead = items[i + prefetch_ahead].shape) {
                const char* from = reinterpret_cast<const char*>(ahead);
                __builtin_prefetch(from);
                __builtin_prefetch(from + cache_line);
                __builtin_prefetch(from + prefetch_bytes - 1);
            }
        }
        const ints_item& it = items[i];
        if (!it.shape) continue;
        if (it.positioned) {
            if (mode == DRAW_FILLED)
                job_fill_at(o, t, *it.shape, it.position);
            else if (mode == DRAW_OUTLINE)
                job_outline_at(o, t, *it.shape, it.position);
            else
                job_centreline_at(o, t, *it.shape, it.position);
        } else if (mode == DRAW_FILLED) {
            job_fill(o, t, *it.shape);
        } else if (mode == DRAW_OUTLINE) {
            job_outline(o, t, *it.shape);
        } else {
            job_centreline(o, t, *it.shape);
        }
    }
}

int32_t drawing_threads(int32_t processors) { return std::min(std::max(processors, 2), thread_slots); }

split_plan plan_split(int32_t processors, uint32_t count) {
    split_plan p;
    p.workers = drawing_threads(processors) - 1;
    const auto w = static_cast<uint32_t>(p.workers);
    p.split = processors >= min_split_processors && w >= 1 && count >= min_items_per_worker * w &&
              count >= min_split_items;
    if (p.split) p.chunk = std::clamp(count / ((w + 1) * chunks_per_thread), 1u, max_chunk_items);
    return p;
}

draw_pool::draw_pool(int32_t processors) : processors_(std::max(processors, 1)) {}

draw_pool::~draw_pool() {
    stopping_ = true;
    for (auto& w : workers_) {
        if (!w->running) continue;
        w->start.set();
        w->thread.join();
    }
}

int32_t draw_pool::running_workers() const {
    return static_cast<int32_t>(std::count_if(workers_.begin(), workers_.end(), [](auto& w) { return w->running; }));
}

void draw_pool::start_workers() {
    started_ = true;
    const int32_t n = drawing_threads(processors_) - 1;
    for (int32_t i = 0; i < n; ++i) {
        auto w = std::make_unique<worker>();
        w->index = i;
        try {
            w->thread = std::thread([this, p = w.get()] { run(*p); });
            w->running = true;
        } catch (const std::system_error&) {
            // Not started: the calling thread draws this worker's slices.
        }
        workers_.push_back(std::move(w));
    }
}

void draw_pool::run(worker& w) {
    for (;;) {
        if (!w.start.spin_until_set(hand_over_spin)) w.start.wait();
        if (stopping_) return;
        try {
            draw_chunks(w.index);
        } catch (...) {
            // An allocation failure loses this chunk's remaining items; the
            // canvas and the pool stay sound.
        }
        w.start.reset();
        w.done.set();
    }
}

void draw_pool::draw_chunks(int32_t t) {
    for (;;) {
        const uint64_t first = job_.next.fetch_add(job_.chunk, std::memory_order_relaxed);
        if (first >= job_.count) return;
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(job_.chunk, job_.count - first));
        draw_jobs(*job_.object, t, job_.items + first, n, job_.mode);
    }
}

void draw_pool::draw(draw_object& o, const ints_item* items, uint32_t count, int32_t mode) {
    if (count == 0 || !items) return;
    if (!started_) start_workers();
    const int32_t threads = drawing_threads(processors_);
    if (o.thread_planes < threads) o.thread_planes = std::max(o.thread_planes, o.raster->_xxa(o.canvas, threads));

    const split_plan plan = plan_split(processors_, count);
    if (!plan.split || o.thread_planes < plan.workers + 1) {
        draw_jobs(o, 0, items, count, mode);
        return;
    }
    job_.object = &o;
    job_.items = items;
    job_.count = count;
    job_.mode = mode;
    job_.chunk = plan.chunk;
    job_.next.store(0, std::memory_order_relaxed);
    // The event's lock orders the job's fields before the worker reads them.
    for (int32_t i = 0; i < plan.workers; ++i)
        if (workers_[i]->running) workers_[i]->start.set();
    std::exception_ptr failure;
    try {
        // Workers that could not be started take no chunks; the calling
        // thread draws what they leave.
        draw_chunks(plan.workers);
    } catch (...) {
        failure = std::current_exception();
    }
    // The workers use the object until they report back, also when the
    // calling thread's share failed.
    for (auto& w : workers_) {
        if (!w->running) continue;
        if (!w->done.spin_until_set(hand_over_spin)) w->done.wait();
        w->done.reset();
    }
    if (failure) std::rethrow_exception(failure);
}

draw_pool& shared_draw_pool() {
    static draw_pool pool(static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
    return pool;
}

}  // namespace dova::paint

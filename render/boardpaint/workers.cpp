#include "workers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "band_rows.h"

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
// Runs are drawn on bands when their short runs, which draw() leaves to the
// calling thread, hold at least this many records between them.
constexpr uint64_t min_band_records = min_split_items;
// Records per block of a run: a block is skipped by a band its records
// miss. Few enough that a block of a board's items, which lie near each
// other in the file, seldom reaches across two bands; enough that the
// bands' walk over the blocks costs nothing against their drawing.
constexpr uint32_t block_items = 64;
constexpr size_t blocks_per_take = 16;
// Behind a canvas row, as its layout has it.
constexpr size_t row_spare_bytes = 64;

void prefetch_shape(const ints_item* items, uint32_t i, uint32_t count) {
    if (i + prefetch_ahead >= count) return;
    if (const shape_entry* ahead = items[i + prefetch_ahead].shape) {
        const char* from = reinterpret_cast<const char*>(ahead);
        __builtin_prefetch(from);
        __builtin_prefetch(from + cache_line);
        __builtin_prefetch(from + prefetch_bytes - 1);
    }
}
}  // namespace

void draw_jobs(draw_object& o, int32_t t, const ints_item* items, uint32_t count, int32_t mode) {
    for (uint32_t i = 0; i < count; ++i) {
        prefetch_shape(items, i, count);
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
    if (starter_.joinable()) starter_.join();
    stopping_ = true;
    for (auto& w : workers_) {
        if (!w->running) continue;
        w->start.set();
        w->thread.join();
    }
}

int32_t draw_pool::running_workers() {
    const std::lock_guard lock(start_mutex_);
    if (starter_.joinable()) {
        starter_.join();
        started_ = true;
    }
    return static_cast<int32_t>(std::count_if(workers_.begin(), workers_.end(), [](auto& w) { return w->running; }));
}

void draw_pool::start_workers_ahead() {
    const std::lock_guard lock(start_mutex_);
    if (started_ || starter_.joinable()) return;
    try {
        starter_ = std::thread([this] { start_workers(); });
    } catch (const std::system_error&) {
        // Not started ahead: the first draw starts the workers itself.
    }
}

void draw_pool::ensure_workers() {
    if (started_.load(std::memory_order_acquire)) return;
    const std::lock_guard lock(start_mutex_);
    if (starter_.joinable())
        starter_.join();
    else if (!started_)
        start_workers();
    started_.store(true, std::memory_order_release);
}

void draw_pool::start_workers() {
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
    // The C library makes a thread's heap at its first allocation: a few
    // address-space calls that take the process's mapping lock. Made here,
    // at the start ahead, rather than in the first draw's jobs, where every
    // worker made its own at the same moment and they queued on that lock
    // while the window waited for the picture.
    void* volatile first_block = std::malloc(1);
    std::free(first_block);
    for (;;) {
        if (!w.start.spin_until_set(hand_over_spin)) w.start.wait();
        if (stopping_) return;
        try {
            (this->*task_)(w.index);
        } catch (...) {
            // An allocation failure loses this chunk's remaining items; the
            // canvas and the pool stay sound.
        }
        w.start.reset();
        w.done.set();
    }
}

void draw_pool::draw_chunks(int32_t t) {
    job& j = job_;
    for (;;) {
        uint64_t first = j.next.fetch_add(j.chunk, std::memory_order_relaxed);
        if (first >= j.count) return;
        const uint64_t end = std::min<uint64_t>(first + j.chunk, j.count);
        // A chunk may reach on into the next arrays.
        auto r = static_cast<size_t>(std::upper_bound(j.ends.begin(), j.ends.end(), first) - j.ends.begin());
        for (; first < end; ++r) {
            const uint64_t start = r == 0 ? 0 : j.ends[r - 1];
            const uint64_t stop = std::min(end, j.ends[r]);
            if (stop > first)
                draw_jobs(*j.object, t, j.runs[r].items + (first - start), static_cast<uint32_t>(stop - first), j.mode);
            first = std::max(first, stop);
        }
    }
}

void draw_pool::draw(draw_object& o, const ints_item* items, uint32_t count, int32_t mode) {
    if (count == 0 || !items) return;
    single_ = {items, count, 0};
    draw_arrays(o, &single_, 1, mode);
}

void draw_pool::draw_arrays(draw_object& o, const ints_run* runs, uint32_t count, int32_t mode) {
    job_.ends.clear();
    uint64_t total = 0;
    for (uint32_t r = 0; r < count; ++r) {
        if (runs[r].items) total += runs[r].count;
        job_.ends.push_back(total);
    }
    if (total == 0) return;
    ensure_workers();
    const int32_t threads = drawing_threads(processors_);
    if (o.thread_planes < threads) o.thread_planes = std::max(o.thread_planes, o.raster->_xxa(o.canvas, threads));

    const split_plan plan = plan_split(processors_, static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX)));
    if (!plan.split || o.thread_planes < plan.workers + 1) {
        for (uint32_t r = 0; r < count; ++r)
            if (runs[r].items) draw_jobs(o, 0, runs[r].items, runs[r].count, mode);
        return;
    }
    job_.object = &o;
    job_.runs = runs;
    job_.count = total;
    job_.mode = mode;
    job_.chunk = plan.chunk;
    job_.next.store(0, std::memory_order_relaxed);
    run_task(&draw_pool::draw_chunks);
}

void draw_pool::run_task(task_fn task) {
    task_ = task;
    // The event's lock orders the job's fields before the worker reads them.
    for (auto& w : workers_)
        if (w->running) w->start.set();
    std::exception_ptr failure;
    try {
        // Workers that could not be started take no share; the calling
        // thread draws what they leave.
        (this->*task)(static_cast<int32_t>(workers_.size()));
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

void draw_pool::draw_runs(draw_object& o, const ints_run* runs, uint32_t count, int32_t mode) {
    on_bands_ = false;
    if (!runs || count == 0) return;
    uint64_t total = 0, in_short_runs = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!runs[i].items) continue;
        total += runs[i].count;
        if (runs[i].count < min_split_items) in_short_runs += runs[i].count;
    }
    const split_plan plan = plan_split(processors_, static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX)));
    if (plan.split && in_short_runs >= min_band_records) {
        ensure_workers();
        const int32_t threads = drawing_threads(processors_);
        if (o.thread_planes < threads) o.thread_planes = std::max(o.thread_planes, o.raster->_xxa(o.canvas, threads));
    }
    if (!plan.split || in_short_runs < min_band_records || o.thread_planes < plan.workers + 1) {
        // Runs of one colour one after the other are drawn as one array: a
        // layer collected in slices comes as a run per slice, and each run
        // handed over alone cost a wake-up and a wait for every thread.
        for (uint32_t i = 0; i < count;) {
            uint32_t end = i + 1;
            while (end < count && runs[end].colour == runs[i].colour) ++end;
            o.raster->_setC(o.canvas, runs[i].colour);
            draw_arrays(o, runs + i, end - i, mode);
            i = end;
        }
        return;
    }
    // Every colour is put in the palette here, in the order the runs would
    // put them, so the bands only look colours up; the last run's stays
    // selected, as after drawing the runs one by one.
    std::vector<uint32_t> selected;
    for (uint32_t i = 0; i < count; ++i) {
        if (std::find(selected.begin(), selected.end(), runs[i].colour) != selected.end()) continue;
        selected.push_back(runs[i].colour);
        o.raster->_setC(o.canvas, runs[i].colour);
    }
    o.raster->_setC(o.canvas, runs[count - 1].colour);

    runs_job& j = runs_job_;
    j.object = &o;
    j.runs = runs;
    j.mode = mode;
    j.blocks.clear();
    for (uint32_t r = 0; r < count; ++r) {
        if (!runs[r].items) continue;
        for (uint32_t first = 0; first < runs[r].count; first += block_items)
            j.blocks.push_back({r, first, std::min(block_items, runs[r].count - first), 1, 0});
    }
    j.next_block.store(0, std::memory_order_relaxed);
    run_task(&draw_pool::measure_blocks);
    set_band_rows(o, plan.workers + 1);
    j.next_band.store(0, std::memory_order_relaxed);
    run_task(&draw_pool::draw_bands);
    on_bands_ = true;
}

void draw_pool::measure_blocks(int32_t) {
    runs_job& j = runs_job_;
    const view_transform& v = j.object->view;
    const size_t n = j.blocks.size();
    // Little is done per record here, so its shape is asked for further
    // ahead than the painters ask, and its payload once the shape is in.
    constexpr uint32_t entry_ahead = 32, payload_ahead = 16;
    for (size_t from = j.next_block.fetch_add(blocks_per_take, std::memory_order_relaxed); from < n;
         from = j.next_block.fetch_add(blocks_per_take, std::memory_order_relaxed)) {
        for (size_t b = from; b < std::min(n, from + blocks_per_take); ++b) {
            run_block& block = j.blocks[b];
            const ints_item* items = j.runs[block.run].items + block.first;
            // A block's records run on into the next block's of its run.
            const uint32_t readable = j.runs[block.run].count - block.first;
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            for (uint32_t i = 0; i < block.count; ++i) {
                if (i + entry_ahead < readable && items[i + entry_ahead].shape)
                    __builtin_prefetch(items[i + entry_ahead].shape);
                if (i + payload_ahead < readable && items[i + payload_ahead].shape)
                    __builtin_prefetch(items[i + payload_ahead].shape->payload);
                const row_span rows = record_rows(v, items[i]);
                if (rows.lo > rows.hi) continue;
                lo = std::min(lo, rows.lo);
                hi = std::max(hi, rows.hi);
            }
            block.lo = lo;
            block.hi = hi;
        }
    }
}

// Bands of about equal numbers of records, so the threads finish close
// together where the board is crowded in a few places.
void draw_pool::set_band_rows(draw_object& o, int32_t bands) {
    runs_job& j = runs_job_;
    const int32_t height = o.canvas->height;
    std::vector<uint64_t> weight(static_cast<size_t>(height), 0);
    uint64_t total = 0;
    for (const run_block& b : j.blocks) {
        if (b.lo > b.hi) continue;
        const int32_t middle = std::clamp(b.lo / 2 + b.hi / 2, 0, height - 1);
        weight[static_cast<size_t>(middle)] += b.count;
        total += b.count;
    }
    while (j.bands.size() < static_cast<size_t>(bands)) j.bands.push_back(std::make_unique<band>());
    j.band_count = static_cast<size_t>(bands);
    uint64_t running = 0;
    int32_t row = 0;
    for (int32_t k = 0; k < bands; ++k) {
        band& b = *j.bands[static_cast<size_t>(k)];
        b.lo = row;
        const uint64_t share = total * static_cast<uint64_t>(k + 1) / static_cast<uint64_t>(bands);
        while (row < height && (running < share || k + 1 == bands)) running += weight[static_cast<size_t>(row++)];
        b.hi = row;
    }
}

void draw_pool::prepare_band(band& b, const draw_object& o) {
    const raster_canvas& c = *o.canvas;
    b.spare.resize(static_cast<size_t>(c.stride) + row_spare_bytes);
    const auto view_rows = [&b](const raster_canvas& from, std::vector<uint8_t*>& rows) {
        rows.assign(static_cast<size_t>(from.height), b.spare.data());
        for (int32_t y = std::max(b.lo, 0); y < std::min(b.hi, from.height); ++y)
            rows[static_cast<size_t>(y)] = from.row_table[y];
        return rows.data();
    };
    b.canvas = c;
    b.canvas.row_table = view_rows(c, b.rows);
    b.canvas.temp_layer = nullptr;
    if (c.temp_layer) {
        b.temp = *c.temp_layer;
        b.temp.row_table = view_rows(*c.temp_layer, b.temp_rows);
        b.canvas.temp_layer = &b.temp;
    }
    draw_object& d = b.object;
    d.view = o.view;
    d.canvas = &b.canvas;
    d.draw_mode = o.draw_mode;
    d.exact_zoom = o.exact_zoom;
    d.raster = o.raster;
    d.thread_planes = o.thread_planes;
}

void draw_pool::draw_bands(int32_t t) {
    runs_job& j = runs_job_;
    for (size_t k = j.next_band.fetch_add(1, std::memory_order_relaxed); k < j.band_count;
         k = j.next_band.fetch_add(1, std::memory_order_relaxed)) {
        band& b = *j.bands[k];
        if (b.lo >= b.hi) continue;
        prepare_band(b, *j.object);
        bool coloured = false;
        uint32_t colour = 0;
        for (const run_block& block : j.blocks) {
            if (block.lo > block.hi || block.hi < b.lo || block.lo >= b.hi) continue;
            const ints_run& run = j.runs[block.run];
            if (!coloured || run.colour != colour) {
                b.object.raster->_setC(&b.canvas, run.colour);
                colour = run.colour;
                coloured = true;
            }
            draw_jobs(b.object, t, run.items + block.first, block.count, j.mode);
        }
    }
}

void draw_pool::draw_made(draw_object& o, uint32_t pieces, ints_piece_maker make, void* context, int32_t mode) {
    made_job& j = made_job_;
    j.object = &o;
    j.make = make;
    j.context = context;
    j.pieces = pieces;
    j.mode = mode;
    j.next.store(0, std::memory_order_relaxed);
    if (processors_ >= min_split_processors) {
        ensure_workers();
        const int32_t threads = drawing_threads(processors_);
        if (o.thread_planes < threads) o.thread_planes = std::max(o.thread_planes, o.raster->_xxa(o.canvas, threads));
        if (o.thread_planes >= threads) {
            run_task(&draw_pool::make_and_draw);
            return;
        }
    }
    // The maker still runs for every piece: what it makes is the caller's.
    make_and_draw(0);
}

namespace {
// What a piece maker hands its records to: the drawing thread's canvas and
// index. A failure to draw (an allocation) is kept and raised once the
// maker has returned, as a failure of the thread's share.
struct made_painter {
    draw_object* object;
    int32_t t;
    int32_t mode;
    std::exception_ptr failure;
};

void draw_made_records(void* painter, const ints_item* items, uint32_t count) noexcept {
    auto& p = *static_cast<made_painter*>(painter);
    if (p.failure || !items || count == 0) return;
    try {
        draw_jobs(*p.object, p.t, items, count, p.mode);
    } catch (...) {
        p.failure = std::current_exception();
    }
}
}  // namespace

void draw_pool::make_and_draw(int32_t t) {
    made_job& j = made_job_;
    made_painter painter{j.object, t, j.mode, nullptr};
    for (uint32_t p = j.next.fetch_add(1, std::memory_order_relaxed); p < j.pieces;
         p = j.next.fetch_add(1, std::memory_order_relaxed)) {
        // Every piece is made, also after a failure to draw: what the maker
        // makes is the caller's.
        j.make(j.context, p, draw_made_records, &painter);
    }
    if (painter.failure) std::rethrow_exception(painter.failure);
}

draw_pool& shared_draw_pool() {
    static draw_pool pool(static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
    return pool;
}

}  // namespace dova::paint

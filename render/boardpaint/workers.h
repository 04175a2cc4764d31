#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "draw_object.h"
#include "painters.h"
#include "sync/sync.h"

namespace dova::paint {

// Draws items in array order on the current thread with thread index t.
// mode 0 fills, 1 outlines, any other value draws centre lines; positioned
// items are outlined in every mode but 0.
void draw_jobs(draw_object& o, int32_t t, const ints_item* items, uint32_t count, int32_t mode);

// How an array is shared between the workers and the calling thread: when
// split, every drawing thread takes chunks of `chunk` items in array order
// from a shared counter until none is left, so a thread that meets costly
// items (pours, long tracks) takes fewer chunks than one that meets pads.
struct split_plan {
    bool split = false;
    uint32_t chunk = 0;   // items per hand-out
    int32_t workers = 0;  // W; the calling thread draws as thread index W
};

// Drawing threads (min(max(processors, 2), 32)) for a processor count; the
// workers are one fewer, the calling thread being the last.
int32_t drawing_threads(int32_t processors);
split_plan plan_split(int32_t processors, uint32_t count);

// A pool of drawing workers that share one array's drawing with the calling
// thread. Each array carries its draw object, and the thread indices are
// named per canvas when first needed, so any number of draw objects may be
// drawn one after the other. Calls do not overlap.
class draw_pool {
public:
    explicit draw_pool(int32_t processors);
    ~draw_pool();
    draw_pool(const draw_pool&) = delete;
    draw_pool& operator=(const draw_pool&) = delete;

    void draw(draw_object& o, const ints_item* items, uint32_t count, int32_t mode);
    // Each run as raster _setC of its colour and draw() of its records
    // would draw it, in order. Many short runs (clear items spread among
    // dark ones) are shared out by canvas rows: every drawing thread draws
    // all runs in order into its own band of rows (on_bands true), so the
    // picture is the one-thread picture whatever the runs overlap.
    void draw_runs(draw_object& o, const ints_run* runs, uint32_t count, int32_t mode);
    bool drew_on_bands() const { return on_bands_; }
    // Pieces that make() makes on the drawing threads, drawn in the
    // selected colour by the thread that makes each as the maker hands its
    // records over (_draw_drawObjINTS_made).
    void draw_made(draw_object& o, uint32_t pieces, ints_piece_maker make, void* context, int32_t mode);
    int32_t processors() const { return processors_; }
    // Starts the workers on a thread of its own and returns at once, so that
    // the thread that will draw (the window's) does not pay for their start
    // at its first draw; that draw waits only for a start still under way.
    void start_workers_ahead();
    // Workers started so far (0 before the first array with items or a
    // start ahead); a start ahead counts once its thread has ended.
    int32_t running_workers();

private:
    // The arrays being drawn as one (one array, or runs of one colour);
    // workers read them between their start and done. Array r holds the
    // records [ends[r - 1], ends[r]) of the whole, the first from 0.
    struct job {
        draw_object* object = nullptr;
        const ints_run* runs = nullptr;
        std::vector<uint64_t> ends;
        uint64_t count = 0;
        int32_t mode = 0;
        uint32_t chunk = 1;
        std::atomic<uint64_t> next{0};  // first item not yet handed out; wide, so it never wraps
    };
    struct worker {
        platform::manual_reset_event start;
        platform::manual_reset_event done;
        std::thread thread;
        bool running = false;
        int32_t index = 0;
    };
    // A block of up to block_items records of one run, with the canvas rows
    // its records may ink.
    struct run_block {
        uint32_t run;
        uint32_t first;
        uint32_t count;
        int32_t lo;
        int32_t hi;
    };
    // A band of canvas rows [lo, hi) and a view of the canvas (and of its
    // temporary layer) whose other rows all lie on one spare row, so that a
    // painter draws exactly what it draws on the whole canvas and only the
    // band's rows reach the picture.
    struct band {
        draw_object object;
        raster_canvas canvas{};
        raster_canvas temp{};
        std::vector<uint8_t*> rows, temp_rows;
        std::vector<uint8_t> spare;
        int32_t lo = 0;
        int32_t hi = 0;
    };
    // The runs being drawn on bands.
    struct runs_job {
        draw_object* object = nullptr;
        const ints_run* runs = nullptr;
        int32_t mode = 0;
        std::vector<run_block> blocks;
        std::atomic<size_t> next_block{0};
        std::atomic<size_t> next_band{0};
        std::vector<std::unique_ptr<band>> bands;
        size_t band_count = 0;
    };
    // The pieces being made and drawn.
    struct made_job {
        draw_object* object = nullptr;
        ints_piece_maker make = nullptr;
        void* context = nullptr;
        uint32_t pieces = 0;
        int32_t mode = 0;
        std::atomic<uint32_t> next{0};
    };
    using task_fn = void (draw_pool::*)(int32_t t);

    void start_workers();
    // Before a draw hands out work: the workers are started (or their start
    // ahead has ended).
    void ensure_workers();
    void run(worker& w);
    // Runs `task` on the workers and on the calling thread (index W) and
    // returns when all are done; a failure of the calling thread's share is
    // rethrown then.
    void run_task(task_fn task);
    // Draws the records of `count` arrays in the selected colour as draw()
    // draws one array: shared out in one hand-over for all of them.
    void draw_arrays(draw_object& o, const ints_run* runs, uint32_t count, int32_t mode);
    // Takes chunks of the job and draws them with thread index t until none is left.
    void draw_chunks(int32_t t);
    // Takes blocks and finds their rows; takes bands and draws them.
    void measure_blocks(int32_t t);
    void draw_bands(int32_t t);
    // Takes pieces and makes them, drawing what the maker hands over with
    // thread index t, until none is left.
    void make_and_draw(int32_t t);
    void set_band_rows(draw_object& o, int32_t bands);
    void prepare_band(band& b, const draw_object& o);

    int32_t processors_;
    // Both under start_mutex_: started_ is set once the workers are known
    // (started by the drawing thread, or the starter joined).
    std::mutex start_mutex_;
    std::atomic<bool> started_{false};
    std::thread starter_;
    std::atomic<bool> stopping_{false};
    job job_;
    ints_run single_{};  // draw()'s array
    task_fn task_ = &draw_pool::draw_chunks;
    runs_job runs_job_;
    made_job made_job_;
    bool on_bands_ = false;
    std::vector<std::unique_ptr<worker>> workers_;
};

// The pool of the process, sized by the machine's processors.
draw_pool& shared_draw_pool();

}  // namespace dova::paint

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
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
    int32_t processors() const { return processors_; }
    // Workers started so far (0 before the first array with items).
    int32_t running_workers() const;

private:
    // The array being drawn; workers read it between their start and done.
    struct job {
        draw_object* object = nullptr;
        const ints_item* items = nullptr;
        uint32_t count = 0;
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
    void start_workers();
    void run(worker& w);
    // Takes chunks of the job and draws them with thread index t until none is left.
    void draw_chunks(int32_t t);

    int32_t processors_;
    bool started_ = false;
    std::atomic<bool> stopping_{false};
    job job_;
    std::vector<std::unique_ptr<worker>> workers_;
};

// The pool of the process, sized by the machine's processors.
draw_pool& shared_draw_pool();

}  // namespace dova::paint

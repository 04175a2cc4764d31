#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Long work the user can see and stop. The work runs on a thread of its
// own while the user-interface thread keeps its event loop: windows repaint,
// input to every window but the progress strip is held back, and after a
// short delay the strip shows the title, the percentage and a Cancel button.
// Cancel, Esc and the strip's close box ask the work to stop; the work sees
// that through LongWorkProgress answering stop, the answer the libraries'
// progress callbacks take. What the work made is applied by the caller after
// run_long_work returns, on the user-interface thread, so nothing the
// windows read changes under them half way.

// The progress callback to hand to the libraries from inside long work:
// records the percentage and answers boardcore_progress_stop once the user
// asked to stop, boardcore_progress_go_on otherwise. Safe on any thread; outside long work it
// records nothing and answers 1.
int32_t LongWorkProgress(int32_t percent) noexcept;

struct long_work_options {
    // Empty: the strip keeps the title it has. A strip the caller shows
    // already stays shown after the work; one the work showed is reset,
    // unless the caller keeps it for the works that follow.
    std::u16string title;
    // Work that ends sooner never shows the strip.
    std::chrono::milliseconds show_after{300};
    // How often the user-interface thread looks at the work's percentage.
    std::chrono::milliseconds look_every{30};
    // The strip the work showed stays after it, to be reset by the caller:
    // works run in a row share one strip rather than hiding it between them.
    bool keep_strip = false;
};

// One thread for long works run in a row (the files of one open, each read
// as a long work of its own): each work handed to run_long_work with it runs
// there, so the row starts one thread, not one per work (starting a thread
// takes the user-interface thread a millisecond on a virtual machine). The
// thread starts with the first work and ends with the object, which must go
// before anything its works reached (the libraries they called) is unloaded.
// A start that knows files will be read starts the thread ahead with a job
// of its own (its heap's set-up), so that the thread's start is no wait of
// the first read.
class long_work_thread {
public:
    long_work_thread() = default;
    ~long_work_thread();
    long_work_thread(const long_work_thread&) = delete;
    long_work_thread& operator=(const long_work_thread&) = delete;

    // Runs job on the thread; false when no thread could be started. A job
    // given while an earlier one still runs follows it.
    bool start(std::function<void()> job);
    // Returns once every job given has returned.
    void wait();
    std::thread::id id() const { return thread_.get_id(); }

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;  // given, not yet taken, in order
    int pending_ = 0;                          // given and not yet returned
    bool stopping_ = false;
    std::thread thread_;
};

// Runs work on a worker thread and returns when it has ended: true when it
// ran to its end unasked, false when the user asked it to stop (the work
// itself decides how soon it stops). One long work at a time; a call while
// another runs does nothing and returns false. Exceptions of the work are
// swallowed on its thread; the work reports its own failure. The work runs
// on `on` when given, else on a thread made for it.
bool run_long_work(const std::function<void()>& work, const long_work_options& options = {},
                   long_work_thread* on = nullptr);

// Whether long work is running now (commands must wait).
bool long_work_running();
// Whether the user asked the running long work to stop; false outside it.
// Work made of several steps looks between them.
bool long_work_cancelled();
// Asks the running long work to stop, as Cancel does.
void cancel_long_work();

/*
 * Runs a job on a worker thread while the calling thread keeps an event loop going, and ties the
 * two together through a work_state on the caller's stack. The worker stores its percentage there
 * and reads the stop flag; a timer on the calling side copies the percentage to the strip. The
 * global pointer to that state is set before the worker starts and cleared after it has been
 * waited for, which is what keeps the progress callback from touching a dead state.
 */
#include "services/long_work.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <system_error>
#include <thread>

#include "common/progress_stop.h"
#include "memory/thread_heap.h"
#include "services/progress_window.h"

namespace {

// What the worker and the user-interface thread share: atomics only.
struct work_state {
    std::atomic<int32_t> percent{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
};

// The running work's state; null outside long work. Set and cleared on the
// user-interface thread while no worker runs.
std::atomic<work_state*> running{nullptr};

// Paint, timer and close events are not in the list, so windows still repaint and the timer of
// run_long_work still fires.
bool is_user_input(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Holds back input to every window but the strip while work runs; Esc,
// wherever it is pressed, asks the work to stop.
class input_guard : public QObject {
public:
    explicit input_guard(QWidget* strip) : strip_(strip) { qApp->installEventFilter(this); }
    ~input_guard() override { qApp->removeEventFilter(this); }
    input_guard(const input_guard&) = delete;
    input_guard& operator=(const input_guard&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!is_user_input(event->type())) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel_long_work();
            return true;
        }
        const auto* w = qobject_cast<QWidget*>(receiver);
        return !(strip_ && w && w->window() == strip_->window());
    }

private:
    QWidget* strip_;
};

}  // namespace

int32_t LongWorkProgress(int32_t percent) noexcept {
    work_state* s = running.load(std::memory_order_acquire);
    if (!s) return boardcore_progress_go_on;
    // Stored as given, without clamping. Relaxed order is enough, since no other data is published
    // through the percentage or the stop flag.
    s->percent.store(percent, std::memory_order_relaxed);
    return s->cancelled.load(std::memory_order_relaxed) ? boardcore_progress_stop : boardcore_progress_go_on;
}

bool long_work_running() { return running.load(std::memory_order_acquire) != nullptr; }

bool long_work_cancelled() {
    const work_state* s = running.load(std::memory_order_acquire);
    return s != nullptr && s->cancelled.load(std::memory_order_relaxed);
}

void cancel_long_work() {
    if (work_state* s = running.load(std::memory_order_acquire)) s->cancelled.store(true, std::memory_order_relaxed);
}

// serve leaves its loop only when no job is queued, so jobs already given still run before join
// returns.
long_work_thread::~long_work_thread() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// The job is queued before the thread is made, so a new thread finds it at once. If the thread
// cannot be made, nobody can have taken the job, and pop_back removes exactly that one. thread_ is
// used outside the mutex, so start must not be called from two threads at once.
bool long_work_thread::start(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++pending_;
    }
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex_);
            jobs_.pop_back();
            --pending_;
            return false;
        }
    }
    changed_.notify_all();
    return true;
}

void long_work_thread::wait() {
    std::unique_lock lock(mutex_);
    // Tests pending_ rather than jobs_, because jobs_ is already empty while the last job is still
    // running.
    changed_.wait(lock, [this] { return pending_ == 0; });
}

void long_work_thread::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked while the job runs, so that start can queue another one meanwhile.
        lock.unlock();
        job();
        lock.lock();
        --pending_;
        changed_.notify_all();
    }
}

bool run_long_work(const std::function<void()>& work, const long_work_options& options, long_work_thread* on) {
    if (long_work_running()) return false;
    work_state state;
    running.store(&state, std::memory_order_release);

    progress_strip& strip = process_progress();
    strip.CreateProgressWindow();
    dlg_prc* window = strip.window();
    // A strip the caller shows already stays, with its title, after the work.
    const bool shown_by_caller = window && window->isVisible();
    if (window) {
        window->set_cancel_handler([] { cancel_long_work(); });
        if (!options.title.empty()) strip.SetProgressTitle(options.title.c_str());
    }
    // Commands arriving meanwhile are turned away as while the strip paints.
    const progress_busy_scope busy;

    QEventLoop loop;
    const auto job = [&] {
        // Reading a board fills this thread's heap with megabytes of items.
        dova::platform::advise_thread_heap_large_pages();
        try {
            work();
        } catch (...) {
        }
        state.ended.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    };
    std::thread own;
    // on stays set only if the job was queued there; the end of the function uses it to choose
    // between wait and join.
    if (on == nullptr || !on->start(job)) {
        on = nullptr;
        own = std::thread(job);
    }

    {
        const input_guard guard(window);
        QTimer look;
        const auto started = std::chrono::steady_clock::now();
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (state.ended.load(std::memory_order_acquire)) return loop.quit();
            if (!window) return;
            if (!window->isVisible()) {
                if (std::chrono::steady_clock::now() - started < options.show_after) return;
                strip.ShowProgressWindow();
            }
            strip.SetProgressPos(state.percent.load(std::memory_order_relaxed));
        });
        look.start(static_cast<int>(options.look_every.count()));
        // Work that has already ended needs no loop. If it ends just after this test, the queued
        // quit or the next timer tick still ends exec.
        if (!state.ended.load(std::memory_order_acquire)) loop.exec();
    }
    // The job still names the loop and the state until it returns.
    if (on != nullptr) on->wait();
    else own.join();
    running.store(nullptr, std::memory_order_release);
    if (window) {
        window->set_cancel_handler({});
        if (!shown_by_caller && !options.keep_strip) strip.ResetProgress();
    }
    // A stop request that came after the work last looked still gives false, even though the work
    // ran to its end.
    return !state.cancelled.load(std::memory_order_relaxed);
}

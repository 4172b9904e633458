#include "app/window/WorkerPool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace holdout::window {
namespace {

// How long a roused worker watches for a job before it sleeps again.
constexpr auto kWatch = std::chrono::milliseconds(2);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#else
    std::this_thread::yield();
#endif
}

} // namespace

int WorkerPool::DefaultWorkers(int most) {
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(hardware - 1, 0, std::max(most, 0));
}

WorkerPool::WorkerPool(int workers) {
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerPool::Wake() {
    if (threads_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        ++rouse_;
    }
    wake_.notify_all();
}

void WorkerPool::Run(int count, const std::function<void(int)>& piece) {
    if (count <= 0) return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            piece(i);
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // A worker still leaving the last job must be out of it before its counters start again.
        while (busy_ > 0) {
            lock.unlock();
            CpuRelax();
            lock.lock();
        }
        piece_ = &piece;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        unfinished_.store(count, std::memory_order_relaxed);
        ++job_;
        posted_.store(job_, std::memory_order_release);
    }
    wake_.notify_all();
    TakePieces(piece, count);
    while (unfinished_.load(std::memory_order_acquire) > 0)
        CpuRelax();
}

void WorkerPool::TakePieces(const std::function<void(int)>& piece, int count) {
    for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next_.fetch_add(1, std::memory_order_relaxed)) {
        piece(i);
        unfinished_.fetch_sub(1, std::memory_order_release);
    }
}

void WorkerPool::Work() {
    // As the pool began: a job or a call to Wake made before this thread got going is still news to it.
    uint64_t seenJob = 0, seenRouse = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || job_ != seenJob || rouse_ != seenRouse; });
        if (stop_) return;
        seenRouse = rouse_;
        if (job_ == seenJob) {
            // Roused ahead of a job: watch for it rather than wait for the scheduler to bring it.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kWatch;
            while (posted_.load(std::memory_order_acquire) == seenJob && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
            if (job_ == seenJob || stop_) continue;
        }
        seenJob = job_;
        const std::function<void(int)>* piece = piece_;
        const int count = count_;
        ++busy_;
        lock.unlock();
        TakePieces(*piece, count);
        lock.lock();
        --busy_;
    }
}

} // namespace holdout::window

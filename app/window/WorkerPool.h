#pragma once
// A few threads that share out the pieces of one job with the thread that hands it over: the frame
// builder gathers its models on them. With no workers a job runs on the caller alone.
// Workers sleep between jobs; Wake() rouses them a little ahead of a job so that it starts at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace holdout::window {

class WorkerPool {
public:
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int workers() const { return static_cast<int>(threads_.size()); }
    // Rouses sleeping workers to watch for a job for a short while.
    void Wake();
    // Calls piece(i) for every i in [0, count), on the workers and on this thread, and returns when all
    // have returned. Pieces must not throw.
    void Run(int count, const std::function<void(int)>& piece);

    // One fewer than the hardware's threads, at most `most`.
    static int DefaultWorkers(int most = 3);

private:
    void Work();
    void TakePieces(const std::function<void(int)>& piece, int count);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    uint64_t job_ = 0, rouse_ = 0;
    const std::function<void(int)>* piece_ = nullptr;
    int count_ = 0;
    int busy_ = 0; // workers that took the current job and have not let go of it
    bool stop_ = false;
    // Read without the lock.
    std::atomic<uint64_t> posted_{0};
    std::atomic<int> next_{0}, unfinished_{0};
};

} // namespace holdout::window

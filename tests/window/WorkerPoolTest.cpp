// The threads that help the frame builder: every piece of every job runs once, and the job is over when
// Run returns, whether the workers were roused, asleep or absent.
#include "app/window/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using holdout::window::WorkerPool;

TEST(WorkerPoolTest, EveryPieceRunsOnceAndIsDoneWhenRunReturns) {
    for (int workers : {0, 1, 3}) {
        WorkerPool pool(workers);
        for (int job = 0; job < 400; ++job) {
            if (job % 3 == 0) pool.Wake();
            // Now and then long enough for the workers to stop watching and fall asleep.
            if (job % 100 == 50) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const int count = 1 + job % 37;
            std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
            std::vector<int> values(static_cast<size_t>(count), 0);
            pool.Run(count, [&](int i) {
                hits[static_cast<size_t>(i)].fetch_add(1);
                values[static_cast<size_t>(i)] = i * 2 + 1; // plain writes, read after Run
            });
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1) << workers << " workers, job " << job;
                ASSERT_EQ(values[static_cast<size_t>(i)], i * 2 + 1);
            }
        }
    }
}

TEST(WorkerPoolTest, WorkersTakePiecesAndNoWorkersMeansTheCaller) {
    for (int workers : {0, 3}) {
        WorkerPool pool(workers);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        pool.Run(24, [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        if (workers == 0) {
            EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
        } else {
            EXPECT_GT(threads.size(), 1u) << "sleeping pieces leave time for the workers to take some";
        }
    }
}

TEST(WorkerPoolTest, NothingToDoAndStoppingWhileRoused) {
    WorkerPool pool(2);
    bool ran = false;
    pool.Run(0, [&](int) { ran = true; });
    EXPECT_FALSE(ran);
    pool.Wake(); // the workers are watching for a job when the pool goes: they must still stop
}

} // namespace

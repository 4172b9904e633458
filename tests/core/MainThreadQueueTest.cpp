/*
 * Checks the queue that carries work from other threads to the frame loop. Tests post lambdas,
 * step the fixture's scene and look at what ran, in which order and on which thread. The queue is
 * static, so its contents outlive a test unless the fixture empties it.
 */
#include "engine/core/MainThreadQueue.h"
#include "tests/support/SceneFixture.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace engine;

namespace {

class MainThreadQueueTest : public testing_support::SceneFixture {
protected:
    // Cleared at both ends: leftover actions would hold references to locals of a finished test.
    MainThreadQueueTest() { MainThreadQueue::Clear(); }
    ~MainThreadQueueTest() override { MainThreadQueue::Clear(); }
};

struct Recorder : Component {
    std::vector<std::string>* events = nullptr;
    void Update() override { events->push_back("update"); }
};

TEST_F(MainThreadQueueTest, PostedActionsRunAtTheStartOfTheNextFrameInPostOrder) {
    std::vector<std::string> events;
    Create("r").AddComponent<Recorder>().events = &events;
    Step(); // starts the recorder
    // Leaves out whatever the first frame recorded, so the next frame is compared alone.
    events.clear();

    MainThreadQueue::Post([&] { events.push_back("a"); });
    MainThreadQueue::Post([&] { events.push_back("b"); });
    EXPECT_EQ(MainThreadQueue::Pending(), 2u);
    EXPECT_TRUE(events.empty()) << "nothing runs on the posting call";

    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "update"}));
    EXPECT_TRUE(MainThreadQueue::Empty());
}

TEST_F(MainThreadQueueTest, AnActionPostedWhileDrainingWaitsForTheNextFrame) {
    int runs = 0;
    MainThreadQueue::Post([&] {
        ++runs;
        // Draining this in the same frame would make runs 11 after the first step; waiting gives
        // 1, then 1 + 10.
        MainThreadQueue::Post([&] { runs += 10; });
    });
    Step();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    Step();
    EXPECT_EQ(runs, 11);
}

TEST_F(MainThreadQueueTest, ClearDropsPendingActionsUnrun) {
    bool ran = false;
    MainThreadQueue::Post([&] { ran = true; });
    MainThreadQueue::Post(nullptr); // ignored, not a crash at drain
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    MainThreadQueue::Clear();
    Step();
    EXPECT_FALSE(ran);
}

// Several threads post while the frame loop keeps stepping: every action runs exactly once, on the frame
// loop's thread, and each thread's actions run in the order it posted them. Run under ThreadSanitizer by
// `make tsan`.
TEST_F(MainThreadQueueTest, ManyThreadsPostWhileFramesDrain) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 2000;
    const std::thread::id loop = std::this_thread::get_id();
    // Starts at -1 so that a thread's first action, i = 0, passes the i - 1 check.
    std::vector<int> lastSeen(kThreads, -1); // touched only by actions, on the loop's thread
    int ran = 0;
    bool inOrder = true;
    bool onLoopThread = true;
    std::atomic<int> finished{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                MainThreadQueue::Post([&, t, i] {
                    if (std::this_thread::get_id() != loop) onLoopThread = false;
                    if (lastSeen[t] != i - 1) inOrder = false;
                    lastSeen[t] = i;
                    ++ran;
                });
                if (i % 128 == 0) (void)MainThreadQueue::Pending();
            }
            // Counted after the thread's last post, so once the loop below sees 6, the posting is
            // complete.
            finished.fetch_add(1);
        });
    while (finished.load() < kThreads) Step();
    for (auto& th : threads) th.join();
    // Takes whatever was posted after the loop's last drain; without it ran could fall short of 6
    // * 2000 = 12000.
    Step();

    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(onLoopThread);
    EXPECT_TRUE(MainThreadQueue::Empty());
}

} // namespace

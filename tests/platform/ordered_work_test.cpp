// SPDX-License-Identifier: GPL-2.0-or-later
// Ordered work on threads: results used in order, each once, never more than the window ahead,
// and the first failure on either side stops the run and comes back to the caller.
#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lumvault {
namespace {

// Uneven work, so that items finish out of order.
void Busy(std::size_t item) {
    std::this_thread::sleep_for(std::chrono::microseconds(item * 7919 % 300));
}

TEST(RunInOrder, UsesEveryResultOnceInOrderWithinTheWindow) {
    const struct {
        std::size_t Count;
        unsigned Threads;
        std::size_t Ahead;
    } cases[] = {
        {0, 2, 4}, {1, 2, 4}, {100, 2, 1}, {100, 4, 3}, {37, 3, 8}, {50, 0, 2}, {20, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + " items, " + std::to_string(c.Threads) +
                     " threads, " + std::to_string(c.Ahead) + " ahead");
        const std::size_t window = c.Ahead == 0 ? 1 : c.Ahead;
        std::atomic<std::size_t> made{0};
        std::atomic<std::size_t> used{0};
        std::atomic<bool> tooFarAhead{false};
        std::atomic<bool> badWorker{false};
        std::vector<std::string> results;
        RunInOrder<std::string>(
            c.Count, c.Threads, c.Ahead,
            [&](unsigned worker, std::size_t i, std::string& result) {
                // Item i may start only once item i - window has been used.
                if (i >= window && used.load() < i + 1 - window) tooFarAhead = true;
                if (worker >= std::max(c.Threads, 1u)) badWorker = true;
                Busy(i);
                ++made;
                result = std::to_string(i * i);
            },
            [&](std::size_t i, std::string& result) {
                results.push_back(std::to_string(i) + ":" + result);
                ++used;
            });
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.Count; ++i) {
            expected.push_back(std::to_string(i) + ":" + std::to_string(i * i));
        }
        EXPECT_EQ(results, expected);
        EXPECT_EQ(made.load(), c.Count);
        EXPECT_FALSE(tooFarAhead.load());
        EXPECT_FALSE(badWorker.load());
    }
}

TEST(RunInOrder, StopsAtTheFirstFailureOnEitherSide) {
    const struct {
        bool InMake;  // else in use
        std::size_t At;
        unsigned Threads;
    } cases[] = {
        {true, 0, 2},  {true, 5, 2},  {true, 39, 4},  {true, 7, 0},
        {false, 0, 2}, {false, 5, 3}, {false, 39, 4}, {false, 7, 0},
    };
    constexpr std::size_t kCount = 40;
    constexpr std::size_t kAhead = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.InMake ? "make" : "use") + " fails at " + std::to_string(c.At) +
                     ", " + std::to_string(c.Threads) + " threads");
        std::atomic<std::size_t> furthestMade{0};
        std::atomic<int> running{0};
        std::vector<std::size_t> usedItems;
        std::string error;
        try {
            RunInOrder<std::size_t>(
                kCount, c.Threads, kAhead,
                [&](unsigned, std::size_t i, std::size_t& result) {
                    ++running;
                    std::size_t furthest = furthestMade.load();
                    while (i > furthest && !furthestMade.compare_exchange_weak(furthest, i)) {
                    }
                    Busy(i);
                    --running;
                    if (c.InMake && i == c.At)
                        throw std::runtime_error("make " + std::to_string(i));
                    result = i;
                },
                [&](std::size_t i, const std::size_t& result) {
                    if (!c.InMake && i == c.At)
                        throw std::runtime_error("use " + std::to_string(i));
                    usedItems.push_back(result);
                });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, std::string(c.InMake ? "make " : "use ") + std::to_string(c.At));
        // Whatever was used came in order and stopped before the failed item.
        ASSERT_LE(usedItems.size(), c.At);
        for (std::size_t i = 0; i < usedItems.size(); ++i) EXPECT_EQ(usedItems[i], i);
        if (!c.InMake) {
            EXPECT_EQ(usedItems.size(), c.At);
        }
        // Nothing was started beyond the window of the failed item, and nothing still runs.
        EXPECT_LT(furthestMade.load(), c.At + kAhead);
        EXPECT_EQ(running.load(), 0);
    }
}

}  // namespace
}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Numbered items made on worker threads in any order and used on the calling thread strictly in
// order, with a bounded number made ahead:
//
//   worker threads:  Make(0)   Make(2)   Make(4) ...       each takes the next free number,
//                    Make(1)   Make(3)   Make(5) ...       at most `ahead` past the last used
//   calling thread:  Use(0) Use(1) Use(2) Use(3) ...       waits for each in turn
//
// The first exception, thrown by Make or by Use, stops the workers from taking new numbers (one
// already started is finished) and is rethrown on the calling thread after every worker has been
// joined: no thread outlives the call.
#include <cstddef>
#include <functional>
#include <vector>

namespace lumvault {

// The untyped engine of RunInOrder. make(worker, i) runs on worker thread number worker
// (0 .. threads - 1), so per-thread state can be kept by that number. make(worker, i) and use(i)
// may share a ring of `ahead` slots (slot i % ahead): make(worker, i) starts only after
// use(i - ahead) has returned, and use(i) only after make(worker, i) has returned. With
// threads == 0, or when no thread can be started, make(0, i) and use(i) alternate on the calling
// thread.
void RunNumberedInOrder(std::size_t count, unsigned threads, std::size_t ahead,
                        const std::function<void(unsigned, std::size_t)>& make,
                        const std::function<void(std::size_t)>& use);

// make(worker, i, Result&) fills a slot that use(i, Result&) then takes. There are `ahead` slots
// (at least 1), each reused, so the memory a result holds is reused too; all of it is released
// when the call returns.
template <typename Result, typename Make, typename Use>
void RunInOrder(std::size_t count, unsigned threads, std::size_t ahead, Make make, Use use) {
    if (ahead == 0) ahead = 1;
    std::vector<Result> ring(ahead);
    RunNumberedInOrder(
        count, threads, ahead,
        [&](unsigned worker, std::size_t i) { make(worker, i, ring[i % ahead]); },
        [&](std::size_t i) { use(i, ring[i % ahead]); });
}

}  // namespace lumvault

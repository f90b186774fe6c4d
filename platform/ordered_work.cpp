// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ordered_work.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace lumvault {
namespace {

// What the workers and the calling thread share, guarded by one mutex.
class Schedule final {
  public:
    Schedule(std::size_t count, std::size_t ahead) : count_(count), ahead_(ahead), made_(ahead) {}

    // The next number for a worker once the window has room for it; false when there is none
    // left or the run has failed.
    bool Take(std::size_t& number) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < used_ + ahead_; });
        if (stopped_ || next_ >= count_) return false;
        number = next_++;
        return true;
    }

    void Made(std::size_t number) {
        {
            const std::lock_guard lock(mutex_);
            made_[number % ahead_] = true;
        }
        changed_.notify_all();
    }

    // Waits until number has been made; false when the run has failed instead.
    bool AwaitMade(std::size_t number) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || made_[number % ahead_]; });
        return !stopped_;
    }

    void Used(std::size_t number) {
        {
            const std::lock_guard lock(mutex_);
            made_[number % ahead_] = false;
            used_ = number + 1;
        }
        changed_.notify_all();
    }

    // Keeps the first failure; every later one is a consequence or a duplicate.
    void Fail(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    // Lets idle workers return: called on the way out, whatever happened.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    std::exception_ptr Failure() {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    const std::size_t count_;
    const std::size_t ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    std::size_t used_ = 0;
    std::vector<bool> made_;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

void Work(Schedule& schedule, unsigned worker,
          const std::function<void(unsigned, std::size_t)>& make) {
    std::size_t number = 0;
    while (schedule.Take(number)) {
        try {
            make(worker, number);
        } catch (...) {
            schedule.Fail(std::current_exception());
            return;
        }
        schedule.Made(number);
    }
}

// Stops and joins the workers however the calling thread leaves.
class Workers final {
  public:
    explicit Workers(Schedule& schedule) : schedule_(schedule) {}
    ~Workers() {
        schedule_.Stop();
        for (std::thread& thread : threads_) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // As many as the system gives, up to count.
    void Start(unsigned count, const std::function<void(unsigned, std::size_t)>& make) {
        try {
            threads_.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                threads_.emplace_back([this, i, &make] { Work(schedule_, i, make); });
            }
        } catch (const std::system_error&) {
            // Fewer threads only make it slower.
        } catch (const std::bad_alloc&) {
        }
    }
    bool None() const { return threads_.empty(); }

  private:
    Schedule& schedule_;
    std::vector<std::thread> threads_;
};

void RunInline(std::size_t count, const std::function<void(unsigned, std::size_t)>& make,
               const std::function<void(std::size_t)>& use) {
    for (std::size_t i = 0; i < count; ++i) {
        make(0, i);
        use(i);
    }
}

}  // namespace

void RunNumberedInOrder(std::size_t count, unsigned threads, std::size_t ahead,
                        const std::function<void(unsigned, std::size_t)>& make,
                        const std::function<void(std::size_t)>& use) {
    if (ahead == 0) ahead = 1;
    if (threads == 0 || count == 0) return RunInline(count, make, use);
    Schedule schedule(count, ahead);
    {
        Workers workers(schedule);
        workers.Start(threads, make);
        if (workers.None()) return RunInline(count, make, use);
        try {
            for (std::size_t i = 0; i < count && schedule.AwaitMade(i); ++i) {
                use(i);
                schedule.Used(i);
            }
        } catch (...) {
            schedule.Fail(std::current_exception());
        }
    }
    if (const std::exception_ptr failure = schedule.Failure()) std::rethrow_exception(failure);
}

}  // namespace lumvault

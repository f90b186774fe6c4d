// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/settings_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "container/content_check.h"
#include "crypto/cipher_registry.h"
#include "crypto/key_setup.h"
#include "platform/processors.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// How often the searching thread reports progress while the workers run.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// One seed candidate's container bytes and the pairs still to try on them.
struct PairTask {
    std::vector<CipherPair> Pairs;
    std::vector<std::uint8_t> Carried;  // CarriedSize bytes, read when the task runs
    std::size_t CarriedSize = 0;        // HiddenSize, or the padded cmECB length when it fits
    std::size_t PlainSize = 0;
    std::size_t PaddedSize = 0;
    std::uint32_t Check = 0;
    std::int64_t Work = 0;  // bytes the pairs decrypt in all

    std::size_t Length(TCipherMode mode) const {
        return mode == TCipherMode::cmECB ? PaddedSize : PlainSize;
    }
};

// What the workers of one task share.
class PairRun {
  public:
    PairRun(const PairTask& task, const std::array<std::uint8_t, 32>& key,
            std::atomic<std::int64_t>& done, const std::stop_token& stop)
        : task_(task), key_(key), done_(done), stop_(stop) {}

    void Work() {
        try {
            Loop();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            found_.store(0, std::memory_order_relaxed);  // the others stop too
        }
    }

    // The lowest matching pair, or kNone.
    std::size_t Found() const { return failure_ ? kNone : found_.load(); }
    std::exception_ptr Failure() const { return failure_; }
    // The revealed bytes of the pair found; the caller owns and wipes them.
    std::vector<std::uint8_t> TakePlain() { return std::move(plain_); }
    ~PairRun() { SecureZero(plain_.data(), plain_.size()); }

  private:
    // A pair after the one found, or any pair once a stop was asked, is abandoned.
    bool Abandoned(std::size_t index) const {
        return stop_.stop_requested() || index > found_.load(std::memory_order_relaxed);
    }

    void Loop() {
        std::unique_ptr<TCipher> cipher;
        const CipherClass* loaded = nullptr;
        bool refused = false;
        std::vector<std::uint8_t> buffer(task_.CarriedSize);
        struct Wipe {
            std::vector<std::uint8_t>& bytes;
            ~Wipe() { SecureZero(bytes.data(), bytes.size()); }
        } wipe{buffer};

        for (;;) {
            const std::size_t index = next_.fetch_add(1);
            if (index >= task_.Pairs.size() || Abandoned(index)) return;
            const CipherPair& pair = task_.Pairs[index];
            const std::size_t length = task_.Length(pair.Mode);
            if (pair.Class != loaded) {
                // The key is the stretched password cut to the cipher's size, as SetPassword
                // loads it; the password itself is not digested again.
                cipher = pair.Class->Create();
                loaded = pair.Class;
                try {
                    cipher->LoadKey(key_.data(), std::min<std::int32_t>(32, cipher->MaxKeySize()));
                    refused = false;
                } catch (const ECipherException&) {
                    refused = true;  // a cipher that takes no such key cannot have hidden it
                }
            }
            if (refused) {
                done_.fetch_add(static_cast<std::int64_t>(length), std::memory_order_relaxed);
                continue;
            }
            cipher->ChainMode = pair.Mode;
            std::copy_n(task_.Carried.begin(), length, buffer.begin());
            if (!DecryptChunks(*cipher, buffer.data(), length, index)) return;
            if (ContentCheck(key_, buffer.data(), task_.PlainSize) != task_.Check) continue;
            std::lock_guard lock(mutex_);
            if (index < found_.load()) {
                SecureZero(plain_.data(), plain_.size());
                plain_.assign(buffer.begin(),
                              buffer.begin() + static_cast<std::ptrdiff_t>(task_.PlainSize));
                found_.store(index);
            }
        }
    }

    // The chunk run of the manager's DecryptStream, in memory and without a progress report
    // per chunk, so that the workers share nothing but the count of bytes done. False when
    // abandoned part way.
    bool DecryptChunks(TCipher& cipher, std::uint8_t* data, std::size_t size, std::size_t index) {
        cipher.ChunkStart(ProtectionAction::ActDecode);
        for (std::size_t at = 0; at < size; at += TProtection::ChunkSize) {
            if (Abandoned(index)) return false;
            const std::size_t n = std::min(TProtection::ChunkSize, size - at);
            cipher.ChunkProcess(data + at, static_cast<std::int64_t>(n),
                                ProtectionAction::ActDecode);
            done_.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
        }
        cipher.ChunkEnd(ProtectionAction::ActDecode);
        return true;
    }

    const PairTask& task_;
    const std::array<std::uint8_t, 32>& key_;
    std::atomic<std::int64_t>& done_;
    const std::stop_token& stop_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> found_{kNone};
    std::mutex mutex_;
    std::vector<std::uint8_t> plain_;
    std::exception_ptr failure_;
};

// Runs the task's pairs on `workers` threads while this thread reports progress.
void RunWorkers(PairRun& run, unsigned workers, const WorkControl& control,
                const std::atomic<std::int64_t>& done, std::int64_t total) {
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        {
            std::lock_guard lock(mutex);
            ++running;
        }
        try {
            threads.emplace_back([&] {
                run.Work();
                std::lock_guard lock(mutex);
                --running;
                finished.notify_all();
            });
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex);
            --running;
            break;  // fewer threads than asked for; at worst none, and this one works
        }
    }
    if (threads.empty()) {
        run.Work();
        control.Report(done.load(), total);
        return;
    }
    std::unique_lock lock(mutex);
    while (running > 0) {
        finished.wait_for(lock, kProgressInterval);
        if (running == 0) break;
        lock.unlock();
        control.Report(done.load(std::memory_order_relaxed), total);
        lock.lock();
    }
    lock.unlock();
    threads.clear();  // joins
    control.Report(done.load(), total);
}

// The pairs to try under one candidate; the bytes are read only when their turn comes, so that
// one candidate's container is in memory at a time.
PairTask PlanTask(ConstPixelRows bitmap, const SeedCandidate& candidate,
                  const ContainerSettings& configured, const SearchOptions& options) {
    const std::size_t pixels =
        static_cast<std::size_t>(bitmap.Width) * static_cast<std::size_t>(bitmap.Height);
    PairTask task;
    task.PlainSize = candidate.Header.HiddenSize;
    task.PaddedSize =
        static_cast<std::size_t>(CarriedLength(candidate.Header.HiddenSize, TCipherMode::cmECB));
    task.Check = candidate.Header.Check;
    // cmECB carries whole chunks; a picture without room for them was not hidden in cmECB.
    const bool ecbFits = task.PaddedSize <= pixels - static_cast<std::size_t>(kHeaderSize);
    const auto order = CipherSearchOrder(configured.CipherName, configured.Mode);
    // The first pair of the order is the configured one.
    const bool skipFirst = options.ConfiguredTried && candidate.Seed == configured.Seed;
    for (std::size_t i = skipFirst ? 1 : 0; i < order.size(); ++i) {
        const CipherPair& pair = order[i];
        if (pair.Mode == TCipherMode::cmECB && !ecbFits) continue;
        task.Pairs.push_back(pair);
        task.Work += static_cast<std::int64_t>(task.Length(pair.Mode));
    }
    task.CarriedSize = ecbFits ? task.PaddedSize : task.PlainSize;
    return task;
}

// Keeps the tasks' pairs, in order, while their work stays within maxWork (0: all of them);
// true when any were left out.
bool KeepWithin(std::vector<PairTask>& tasks, std::int64_t maxWork) {
    if (maxWork <= 0) return false;
    std::int64_t left = maxWork;
    for (std::size_t c = 0; c < tasks.size(); ++c) {
        PairTask& task = tasks[c];
        if (task.Work <= left) {
            left -= task.Work;
            continue;
        }
        std::size_t kept = 0;
        std::int64_t work = 0;
        while (kept < task.Pairs.size()) {
            const auto length = static_cast<std::int64_t>(task.Length(task.Pairs[kept].Mode));
            if (work + length > left) break;
            work += length;
            ++kept;
        }
        task.Pairs.resize(kept);
        task.Work = work;
        tasks.resize(kept > 0 ? c + 1 : c);
        return true;
    }
    return false;
}

}  // namespace

std::int64_t ChanceMatchOneIn(std::int64_t pairsTried) {
    constexpr std::int64_t kChecks = std::int64_t{1} << 24;
    return pairsTried > 0 ? std::max<std::int64_t>(1, kChecks / pairsTried) : 0;
}

std::vector<CipherPair> CipherSearchOrder(std::string_view configuredCipher,
                                          TCipherMode configuredMode) {
    const CipherClass* first = FindCipherClass(configuredCipher);
    if (first == nullptr) first = &DefaultCipherClass();
    std::vector<CipherPair> order;
    order.push_back({first, configuredMode});
    for (const TCipherMode mode : kFileModes) {
        if (mode != configuredMode) order.push_back({first, mode});
    }
    for (const CipherEntry& entry : CipherEntries()) {
        if (entry.Class == first) continue;
        for (const TCipherMode mode : kFileModes) order.push_back({entry.Class, mode});
    }
    return order;
}

SettingsSearchResult SearchSettings(ConstPixelRows bitmap, std::string_view password,
                                    const ContainerSettings& configured, const WorkControl& control,
                                    const SearchOptions& options) {
    SettingsSearchResult result;
    const std::vector<SeedCandidate> candidates =
        FindSeedCandidates(bitmap, configured.Seed, configured.Magic);
    if (candidates.empty()) return result;

    result.Settings = configured;
    // The check is 0 under every seed or under none: the seeds differ only in bits it lacks.
    if (candidates.front().Header.Check == 0) {
        result.Outcome = SearchOutcome::NoCheck;
        result.Settings.Seed = candidates.front().Seed;
        result.Header = candidates.front().Header;
        return result;
    }

    std::vector<PairTask> tasks;
    tasks.reserve(candidates.size());
    for (const SeedCandidate& candidate : candidates) {
        tasks.push_back(PlanTask(bitmap, candidate, configured, options));
    }
    const bool bounded = KeepWithin(tasks, options.MaxWork);
    std::int64_t total = 0;
    for (const PairTask& task : tasks) total += task.Work;
    auto key = StretchedPasswordDigest(password);
    struct WipeKey {
        std::array<std::uint8_t, 32>& key;
        ~WipeKey() { SecureZero(key.data(), key.size()); }
    } wipeKey{key};

    const unsigned workers =
        options.Workers > 0 ? options.Workers : static_cast<unsigned>(UsableProcessors());
    std::atomic<std::int64_t> done{0};
    result.Outcome = SearchOutcome::NotFound;
    for (std::size_t c = 0; c < tasks.size(); ++c) {
        PairTask& task = tasks[c];
        if (options.OnSeed) options.OnSeed(c, tasks.size(), candidates[c].Seed);
        task.Carried.resize(task.CarriedSize);
        ExtractContainerBytes(bitmap, candidates[c].Seed, kHeaderSize, task.CarriedSize,
                              task.Carried.data());
        PairRun run(task, key, done, control.StopToken());
        RunWorkers(run, workers, control, done, total);
        if (run.Failure()) std::rethrow_exception(run.Failure());
        ++result.SeedsTried;
        std::vector<std::uint8_t>().swap(task.Carried);
        const std::size_t found = run.Found();
        result.PairsTried +=
            static_cast<std::int64_t>(found != kNone ? found + 1 : task.Pairs.size());
        if (found != kNone) {
            const CipherPair& pair = tasks[c].Pairs[found];
            result.Outcome = SearchOutcome::Found;
            result.Settings.Seed = candidates[c].Seed;
            result.Settings.CipherName = CipherNameOf(*pair.Class);
            result.Settings.Mode = pair.Mode;
            result.Header = candidates[c].Header;
            result.Plain = run.TakePlain();
            return result;
        }
        if (control.StopRequested()) {
            result.Outcome = SearchOutcome::Stopped;
            return result;
        }
    }
    if (bounded) result.Outcome = SearchOutcome::Bounded;
    return result;
}

std::string SeedText(const BitSeed& seed) {
    std::string text;
    for (std::size_t j = 0; j < seed.size(); ++j) {
        if (j > 0) text += ',';
        text += std::to_string(seed[j]);
    }
    return text;
}

std::string DescribeSettings(const ContainerSettings& settings) {
    std::string text = "seed " + SeedText(settings.Seed);
    text += "  magic " + std::to_string(settings.Magic);
    text += "  cipher " + settings.CipherName;
    text += "  mode ";
    text += FileModeWord(settings.Mode);
    return text;
}

}  // namespace lumvault

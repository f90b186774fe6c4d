// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/work_beside.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <stop_token>
#include <system_error>

#include "container/content_check.h"
#include "platform/file_error.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// How far the check moves between hand-overs: large enough that waking the other side is
// rare, small enough that neither side waits long for the other to start.
constexpr std::size_t kStep = 64 * 1024;

}  // namespace

// The buffer as the cipher run sees it: reads wait for the check in PlainBeforeCipher, writes
// move the check on in PlainAfterCipher.
class CheckBesideCipher::GatedStream final : public ByteStream {
  public:
    GatedStream(CheckBesideCipher& owner, std::uint8_t* data, std::size_t size,
                std::size_t capacity)
        : owner_(owner), data_(data), size_(size), capacity_(capacity) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void Seek(std::int64_t position) override {
        position_ = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, Size()));
    }

    std::int64_t Read(std::uint8_t* buffer, std::int64_t count) override {
        const std::size_t n =
            std::min(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), size_ - position_);
        if (owner_.side_ == Side::PlainBeforeCipher) {
            WaitFor(owner_.checkedUpTo_, std::min(position_ + n, owner_.plainSize_));
        }
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return static_cast<std::int64_t>(n);
    }

    void Write(const std::uint8_t* buffer, std::int64_t count) override {
        const auto n = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
        if (n > capacity_ - position_) {
            throw EFileError("The container buffer is too small for the cipher's output.");
        }
        std::memcpy(data_ + position_, buffer, n);
        const std::size_t before = position_;
        position_ += n;
        size_ = std::max(size_, position_);
        // The check moves a step at a time: waking it for less than a step would only send it
        // back to sleep.
        if (owner_.side_ == Side::PlainAfterCipher &&
            (position_ / kStep != before / kStep || position_ >= owner_.plainSize_)) {
            Raise(owner_.writtenUpTo_, position_);
        }
    }

    void Truncate() override { size_ = position_; }

  private:
    CheckBesideCipher& owner_;
    std::uint8_t* data_;
    std::size_t size_;
    std::size_t capacity_;
    std::size_t position_ = 0;
};

CheckBesideCipher::CheckBesideCipher(const std::array<std::uint8_t, 32>& stretchedKey,
                                     std::uint8_t* data, std::size_t plainSize,
                                     std::size_t capacity, Side side)
    : key_(stretchedKey),
      data_(data),
      plainSize_(plainSize),
      side_(side),
      stream_(std::make_unique<GatedStream>(*this, data,
                                            side == Side::PlainBeforeCipher ? plainSize : capacity,
                                            std::max(capacity, plainSize))) {
    try {
        worker_ = std::thread([this] { Compute(/*onWorker=*/true); });
    } catch (const std::system_error&) {
        // No second thread: the check reads the plain bytes now, or after the cipher run.
        if (side_ == Side::PlainBeforeCipher) Compute(/*onWorker=*/false);
    }
}

CheckBesideCipher::~CheckBesideCipher() {
    if (worker_.joinable()) {
        abandoned_.store(true, std::memory_order_relaxed);
        Raise(writtenUpTo_, std::numeric_limits<std::size_t>::max());
        worker_.join();
    }
    SecureZero(key_.data(), key_.size());
}

ByteStream& CheckBesideCipher::CipherStream() {
    return *stream_;
}

std::uint32_t CheckBesideCipher::Result() {
    if (worker_.joinable()) worker_.join();
    if (!computed_) Compute(/*onWorker=*/false);
    return result_;
}

void CheckBesideCipher::Compute(bool onWorker) {
    ContentCheckHash hash(key_);
    for (std::size_t done = 0; done < plainSize_;) {
        const std::size_t next = std::min(plainSize_, done + kStep);
        if (side_ == Side::PlainAfterCipher && onWorker) {
            WaitFor(writtenUpTo_, next);
            if (abandoned_.load(std::memory_order_relaxed)) return;
        }
        hash.Absorb(data_ + done, next - done);
        done = next;
        if (side_ == Side::PlainBeforeCipher) Raise(checkedUpTo_, done);
    }
    result_ = hash.Result();
    computed_ = true;
    Raise(checkedUpTo_, std::numeric_limits<std::size_t>::max());
}

void CheckBesideCipher::WaitFor(const std::atomic<std::size_t>& mark, std::size_t needed) {
    for (std::size_t seen = mark.load(std::memory_order_acquire); seen < needed;
         seen = mark.load(std::memory_order_acquire)) {
        mark.wait(seen, std::memory_order_acquire);
    }
}

void CheckBesideCipher::Raise(std::atomic<std::size_t>& mark, std::size_t value) {
    mark.store(value, std::memory_order_release);
    mark.notify_all();
}

std::optional<PreparedContainer> PrepareContainerBeside(
    const std::string& filePath, std::string_view password, const ContainerSettings& settings,
    TCipherManager& manager, const std::function<void()>& meanwhile,
    const std::function<bool()>& stillWanted, const WorkControl& control) {
    std::optional<PreparedContainer> prepared;
    std::exception_ptr failure;
    // The worker stops on the caller's request as well as on this function's own.
    std::stop_source stop;
    const std::stop_callback forward(control.StopToken(), [&stop] { stop.request_stop(); });
    const WorkControl workerControl(control.ProgressTarget(), stop.get_token());
    std::jthread worker;
    try {
        worker = std::jthread([&] {
            try {
                prepared = PrepareContainer(filePath, password, settings, manager, workerControl);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        meanwhile();
        if (!stillWanted()) return std::nullopt;
        return PrepareContainer(filePath, password, settings, manager, control);
    }
    // The worker is stopped and joined on every way out, before what it uses goes away.
    const auto stopWorker = [&] {
        stop.request_stop();
        worker.join();
        if (prepared) SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
    };
    try {
        meanwhile();
        if (!stillWanted()) {
            stopWorker();
            return std::nullopt;
        }
    } catch (...) {
        stopWorker();
        throw;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return prepared;
}

}  // namespace lumvault

#include "container/content_check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include "crypto/errors.h"
#include "crypto/hash.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// How far the check moves between hand-overs: large enough that waking the other side is
// rare, small enough that neither side waits long for the other to start.
constexpr std::size_t kStep = 64 * 1024;

std::uint32_t CheckOfDigest(THash_RipeMD256& hash) {
    hash.Finish();
    const std::uint8_t* d = hash.DigestBytes();
    const std::uint32_t check = d[0] | (d[1] << 8) | (d[2] << 16);
    return check == 0 ? 1 : check;
}

}  // namespace

std::uint32_t ContentCheck(const std::array<std::uint8_t, 32>& stretchedKey,
                           const std::uint8_t* plain, std::size_t size) {
    THash_RipeMD256 hash;
    hash.Start();
    hash.Absorb(stretchedKey.data(), static_cast<std::int64_t>(stretchedKey.size()));
    hash.Absorb(plain, static_cast<std::int64_t>(size));
    return CheckOfDigest(hash);
}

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
    THash_RipeMD256 hash;
    hash.Start();
    hash.Absorb(key_.data(), static_cast<std::int64_t>(key_.size()));
    for (std::size_t done = 0; done < plainSize_;) {
        const std::size_t next = std::min(plainSize_, done + kStep);
        if (side_ == Side::PlainAfterCipher && onWorker) {
            WaitFor(writtenUpTo_, next);
            if (abandoned_.load(std::memory_order_relaxed)) return;
        }
        hash.Absorb(data_ + done, static_cast<std::int64_t>(next - done));
        done = next;
        if (side_ == Side::PlainBeforeCipher) Raise(checkedUpTo_, done);
    }
    result_ = CheckOfDigest(hash);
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

}  // namespace lumvault

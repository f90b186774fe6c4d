#pragma once
// The 24-bit check of key and content stored in a container's header, and a way to compute it
// on a second core while the cipher runs over the same bytes in place.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/byte_stream.h"

namespace lumvault {

// The first three bytes, little-endian, of RIPEMD-256 over the 32 stretched password bytes
// followed by the plain bytes; 0 becomes 1 so that 0 keeps meaning "none".
std::uint32_t ContentCheck(const std::array<std::uint8_t, 32>& stretchedKey,
                           const std::uint8_t* plain, std::size_t size);

// Computes ContentCheck of data[0, plainSize) on a worker thread, in step with a cipher run
// that reads and writes the same buffer in place through CipherStream():
// - PlainBeforeCipher (hiding): the buffer holds the plain bytes; the stream hands a range to
//   the cipher only once the check has read it, so the check sees every byte unencrypted.
// - PlainAfterCipher (revealing): the cipher writes the plain bytes; the check reads a range
//   only once the stream has been written past it.
// Hiding, the stream starts plainSize bytes long and may be written up to capacity (the padded
// tail of cmECB); revealing, it is all capacity bytes, of which the first plainSize are the
// file. When no thread can be started the check runs on the calling thread instead.
class CheckBesideCipher {
  public:
    enum class Side { PlainBeforeCipher, PlainAfterCipher };

    CheckBesideCipher(const std::array<std::uint8_t, 32>& stretchedKey, std::uint8_t* data,
                      std::size_t plainSize, std::size_t capacity, Side side);
    // Waits for the worker; a cipher run that failed part way releases it first.
    ~CheckBesideCipher();
    CheckBesideCipher(const CheckBesideCipher&) = delete;
    CheckBesideCipher& operator=(const CheckBesideCipher&) = delete;

    ByteStream& CipherStream();
    // The check, once the worker has read all plain bytes. For PlainAfterCipher, call it after
    // the cipher run has written them.
    std::uint32_t Result();

  private:
    class GatedStream;

    void Compute(bool onWorker);
    static void WaitFor(const std::atomic<std::size_t>& mark, std::size_t needed);
    static void Raise(std::atomic<std::size_t>& mark, std::size_t value);

    std::array<std::uint8_t, 32> key_;
    const std::uint8_t* data_;
    std::size_t plainSize_;
    Side side_;
    std::atomic<std::size_t> checkedUpTo_{0};  // plain bytes the check has read
    std::atomic<std::size_t> writtenUpTo_{0};  // bytes the cipher has written
    std::atomic<bool> abandoned_{false};       // the cipher run ended without finishing
    std::uint32_t result_ = 0;
    bool computed_ = false;
    std::unique_ptr<GatedStream> stream_;
    std::thread worker_;
};

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Work that runs on a second core beside other work. The threads of a hide and of a reveal:
//
//   hide, command line (PrepareContainerBeside)
//     calling thread   decode the cover ...................... join -- embed -- save
//     preparation      read the file -- encrypt chunk by chunk --'
//     check                            hash each 64 KiB before the cipher may read it
//
//   reveal (DecodeContainer)
//     calling thread   find -- decrypt chunk by chunk -- join -- write the file
//     check                   hash each 64 KiB once the cipher has written it
//
// The desktop program runs each stage (PrepareContainer, FindContainer, DecodeContainer) on a
// worker thread of its own while the window's thread keeps painting; the check runs beside
// the cipher there as well. The cipher works in place on one buffer and the check hashes the
// plain bytes of that same buffer; the two hand ranges over through two atomic marks, so no
// byte is copied. Every thread is joined on every way out, before the buffer it reads goes
// away.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "container/hidden_file.h"
#include "container/work_control.h"
#include "crypto/cipher_manager.h"
#include "platform/byte_stream.h"

namespace lumvault {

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

// PrepareContainer on a second thread while `meanwhile` runs on this one (decoding the cover,
// say), so that the two take the time of the longer. Once `meanwhile` has returned,
// `stillWanted` says whether the container is needed after all (the file may turn out too
// large for the picture); when it is not, the encryption is stopped and nothing is returned.
// A failure of `meanwhile` stops the encryption and travels on; a failure of the preparation
// travels on otherwise. Runs the two one after the other when no thread can be started. The
// control's progress is reported on the second thread, and its stop ends the preparation with
// WorkStopped.
std::optional<PreparedContainer> PrepareContainerBeside(
    const std::string& filePath, std::string_view password, const ContainerSettings& settings,
    TCipherManager& manager, const std::function<void()>& meanwhile,
    const std::function<bool()>& stillWanted, const WorkControl& control = {});

}  // namespace lumvault

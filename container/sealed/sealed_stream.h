// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sealed container's secret stream, whichever way its bits are carried: the stream's
// header, the first message (what the file is) and the file's messages of 64 KiB.
#include <cstdint>
#include <optional>
#include <vector>

#include "container/sealed/sealed_container.h"

namespace lumvault {

// The whole stream of a file under the encryption key, its first message naming the format
// version. The stream's header is random.
std::vector<std::uint8_t> SealStream(const SealedInput& input, const SealedKey& encryption,
                                     std::uint8_t version);

// Where a reader takes the stream's bytes from, in order.
class StreamSource {
  public:
    virtual ~StreamSource() = default;
    // The next count bytes; false when the picture cannot hold them.
    virtual bool Read(std::uint8_t* bytes, std::size_t count) = 0;
    // Told the whole stream's length once the first message is read, before the file's bytes
    // are asked for; false when the picture cannot hold that much.
    virtual bool Expect(std::uint64_t streamBytes) = 0;
};

// The file the stream holds, or nothing when any message fails to authenticate, the first one
// names another version or a size over maxSize. The control hears the stream bytes read.
std::optional<SealedFile> OpenStream(StreamSource& source, const SealedKey& encryption,
                                     std::uint8_t version, std::uint64_t maxSize,
                                     const WorkControl& control);

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Our side of a comparison: a registered cipher class in cmCBC through EncryptBytes and
// DecryptBytes, exactly as a file run drives it.
#include <functional>
#include <string_view>

#include "bench/chained_cipher.h"
#include "crypto/cipher.h"

namespace lumvault::bench {

// tune runs on the fresh object before its key is loaded (a round count, for example).
CipherFactory OurCipher(std::string_view registeredName, std::function<void(TCipher&)> tune = {});

}  // namespace lumvault::bench

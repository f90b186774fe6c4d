// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The checks on the values of command-line options, and the usage error they throw.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/bit_carrier.h"
#include "crypto/cipher.h"
#include "crypto/cipher_mode.h"

namespace lumvault::cli {

// A wrong word on the command line: exit status 1.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The registered cipher of that display or class name; an unknown name is a usage error that
// lists every valid one.
const CipherClass& ParseCipher(const std::string& name);

std::vector<std::uint8_t> ParseHex(const std::string& text, const std::string& what);
// A file mode's word (crypto/cipher_mode.h); any other word is a usage error naming the valid
// ones.
TCipherMode ParseMode(const std::string& text);
BitSeed ParseSeed(const std::string& text);
std::int32_t ParseInt32(const std::string& text, const std::string& what);

}  // namespace lumvault::cli

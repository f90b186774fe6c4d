#pragma once
// Command-line words: "--name value" options, "--flag" switches, and the checks on their values.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/bit_carrier.h"
#include "crypto/cipher_mode.h"

namespace lumvault::cli {

// A wrong word on the command line: exit status 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Arguments {
public:
    // valueOptions take a value, flags do not; anything else is a usage error.
    Arguments(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
              const std::vector<std::string>& flags);

    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    std::optional<std::string> Get(const std::string& name) const;
    std::string Require(const std::string& name) const;
    std::vector<std::string> All(const std::string& name) const;

private:
    std::multimap<std::string, std::string> values_;
};

std::vector<std::uint8_t> ParseHex(const std::string& text, const std::string& what);
TCipherMode ParseMode(const std::string& text);
const char* ModeName(TCipherMode mode);
BitSeed ParseSeed(const std::string& text);
std::int32_t ParseInt32(const std::string& text, const std::string& what);

}  // namespace lumvault::cli

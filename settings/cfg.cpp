// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/cfg.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "platform/ignore_case.h"
#include "platform/safe_file.h"

namespace lumvault {
namespace {

constexpr const char* kNil = "/nil";

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw std::runtime_error(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

// The index of the first line whose name (the text before its first "=") matches.
std::ptrdiff_t FindLine(const std::vector<std::string>& lines, const std::string& name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto eq = lines[i].find('=');
        if (eq != std::string::npos &&
            EqualsIgnoreCase(std::string_view(lines[i]).substr(0, eq), name)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits; nothing
// else. Decimal values must lie in [minimum, maximum]; a hexadecimal value is a bit pattern of the
// target width (so "$FFFFFFFF" is -1 as a 32-bit number).
bool ParseInteger(const std::string& text, int bits, std::int64_t& out) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    const bool hex = text[i] == '$';
    if (hex) ++i;
    if (i >= text.size()) return false;
    const unsigned base = hex ? 16 : 10;
    const std::uint64_t patternLimit =
        bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << bits) - 1;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (hex && std::isxdigit(c))
            digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        else
            return false;
        if (value > (patternLimit - digit) / base) return false;
        value = value * base + digit;
    }
    std::int64_t result;
    if (hex) {
        // Reinterpret the pattern at the target width.
        if (bits == 64) {
            result = static_cast<std::int64_t>(value);
        } else {
            const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
            result = static_cast<std::int64_t>((value ^ sign)) - static_cast<std::int64_t>(sign);
        }
        if (negative) {
            if (result == std::numeric_limits<std::int64_t>::min()) return false;
            result = -result;
        }
    } else {
        const std::uint64_t maxMagnitude = (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);
        if (value > maxMagnitude) return false;
        result = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    }
    if (bits < 64) {
        const std::int64_t lo = -(std::int64_t{1} << (bits - 1));
        const std::int64_t hi = (std::int64_t{1} << (bits - 1)) - 1;
        if (result < lo || result > hi) return false;
    }
    out = result;
    return true;
}

void SaveLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    // Through a temporary file renamed over the old one: a failed save leaves it as it was.
    WriteFileReplacing(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

TCFG::TCFG(std::string fileName) : fileName_(std::move(fileName)) {
    std::ifstream in(fileName_, std::ios::binary);
    if (!in) {
        const int error = errno;
        // A folder on the way that may not be searched is a reason to name, not a missing file.
        std::error_code ec;
        const auto status = std::filesystem::status(fileName_, ec);
        if (error == ENOENT || (!ec && !std::filesystem::exists(status))) {
            SaveLines(fileName_, lines_);
            return;
        }
        Fail("Cannot open file", fileName_, error != 0 ? error : ec.value());
    }
    // A folder opens as a stream on Linux and fails only when read, with an exception of the
    // stream library's own that does not name the file.
    if (std::filesystem::is_directory(fileName_)) Fail("Cannot open file", fileName_, EISDIR);
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception&) {
        Fail("Cannot read file", fileName_, errno != 0 ? errno : EIO);
    }
    if (in.bad()) Fail("Cannot read file", fileName_, EIO);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines_.push_back(line);
}

std::string TCFG::GetRaw(const std::string& name) const {
    const auto at = FindLine(lines_, name);
    if (at < 0) return {};
    const std::string& line = lines_[static_cast<std::size_t>(at)];
    std::string value = line.substr(line.find('=') + 1);
    return value == kNil ? std::string() : value;
}

void TCFG::PutRaw(const std::string& name, const std::string& value) {
    if (committed_) throw std::logic_error("settings batch already committed");
    const std::string line = name + "=" + (value.empty() ? std::string(kNil) : value);
    const auto at = FindLine(lines_, name);
    if (at >= 0) {
        lines_[static_cast<std::size_t>(at)] = line;
    } else {
        lines_.push_back(line);
    }
}

std::int32_t TCFG::GetInt(const std::string& name, std::int32_t defaultValue) const {
    std::int64_t value;
    return ParseInteger(GetRaw(name), 32, value) ? static_cast<std::int32_t>(value) : defaultValue;
}

void TCFG::PutInt(const std::string& name, std::int32_t value) {
    PutRaw(name, std::to_string(value));
}

std::int64_t TCFG::GetInt64(const std::string& name, std::int64_t defaultValue) const {
    std::int64_t value;
    return ParseInteger(GetRaw(name), 64, value) ? value : defaultValue;
}

void TCFG::PutInt64(const std::string& name, std::int64_t value) {
    PutRaw(name, std::to_string(value));
}

std::string TCFG::GetStr(const std::string& name, const std::string& defaultValue) const {
    return FindLine(lines_, name) < 0 ? defaultValue : GetRaw(name);
}

void TCFG::PutStr(const std::string& name, const std::string& value) {
    PutRaw(name, value);
}

void TCFG::Commit() {
    if (committed_) throw std::logic_error("settings batch already committed");
    std::stable_sort(lines_.begin(), lines_.end(), LessIgnoreCase);
    SaveLines(fileName_, lines_);
    committed_ = true;
    lines_.clear();
}

}  // namespace lumvault

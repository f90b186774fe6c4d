// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings file: lines of name "=" value, read and written in one batch per object.
#include <cstdint>
#include <string>
#include <vector>

namespace lumvault {

class TCFG {
  public:
    // Loads the file, or creates it empty when it does not exist. Throws std::runtime_error
    // (message naming the file) when it can be neither read nor created.
    explicit TCFG(std::string fileName);

    std::string GetRaw(const std::string& name) const;
    void PutRaw(const std::string& name, const std::string& value);
    std::int32_t GetInt(const std::string& name, std::int32_t defaultValue) const;
    void PutInt(const std::string& name, std::int32_t value);
    std::int64_t GetInt64(const std::string& name, std::int64_t defaultValue) const;
    void PutInt64(const std::string& name, std::int64_t value);
    std::string GetStr(const std::string& name, const std::string& defaultValue) const;
    void PutStr(const std::string& name, const std::string& value);

    // Sorts the lines ignoring case and saves them (through a temporary file renamed over the
    // old one, so a failure leaves the file as it was). The object is spent afterwards.
    void Commit();

    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    std::string fileName_;
    std::vector<std::string> lines_;
    bool committed_ = false;
};

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Command-line defaults for a shared, noisy machine: several repetitions of every benchmark,
// interleaved at random so that a burst of load from elsewhere hits every side alike, and the
// medians shown. Flags given on the command line win.
#include <string>
#include <vector>

namespace lumvault::bench {

// Returns argv with the defaults added in front of the user's own flags; the strings live as
// long as the returned object.
class BenchFlags {
  public:
    BenchFlags(int argc, char** argv, const std::vector<std::string>& defaults);
    int& Argc() { return argc_; }
    char** Argv() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

}  // namespace lumvault::bench

// SPDX-License-Identifier: GPL-2.0-or-later
// Neither program may leave a core dump: it would hold the password and the key in plain.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fault_injection.h"
#include "platform/core_dumps.h"

namespace lumvault::faults {
namespace {

TEST(CoreDumps, AreForbiddenForTheRestOfTheProcess) {
    const Outcome outcome = RunUnderFault({}, [] {
        ForbidCoreDumps();
        if (!CoreDumpsForbidden()) throw std::runtime_error("still allowed");
    });
    ASSERT_TRUE(outcome.Finished) << "died of signal " << outcome.Signal;
    EXPECT_FALSE(outcome.Threw) << outcome.Message;
}

}  // namespace
}  // namespace lumvault::faults

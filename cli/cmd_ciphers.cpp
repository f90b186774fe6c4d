// SPDX-License-Identifier: GPL-2.0-or-later
// ciphers and selftest: the registry and its reference vectors.
#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "crypto/cipher_registry.h"
#include "crypto/hash.h"

namespace lumvault::cli {
namespace {

// Lists the registered ciphers and recomputes their reference vectors. Both commands walk the same
// registry through CipherEntries and take no options, so this empty struct only fills the options
// parameter that the setup and run functions share. The listing always returns 0, while the
// self-test turns its results into the exit code.
struct NoOptions {};

OptionTable SetupCiphers(NoOptions&) {
    return OptionTable("ciphers", "list the registered ciphers",
                       "One line per registered cipher, in registry order: display name, class "
                       "name,\nblock bytes, largest key size in bytes and description, separated "
                       "by tabs.\n");
}

int RunCiphers(NoOptions&) {
    for (const auto& entry : CipherEntries()) {
        const CipherSizes& sizes = entry.Class->Sizes;
        std::cout << entry.Name << '\t' << entry.Class->ClassName << '\t' << sizes.BlockBytes
                  << '\t' << sizes.MaxKeySize << '\t' << entry.Description << '\n';
    }
    return 0;
}

OptionTable SetupSelftest(NoOptions&) {
    return OptionTable("selftest", "recompute every stored reference vector",
                       "Recomputes the reference vector of every registered cipher and of "
                       "RIPEMD-256\nand prints one line per check ending in 'ok' or 'FAIL'. Exits "
                       "0 only when all pass.\n");
}

int RunSelftest(NoOptions&) {
    bool allPassed = true;
    // Prints one result and folds it into allPassed, which never returns to true after a failure,
    // so the later checks still run and print.
    auto report = [&](const std::string& what, bool ok) {
        std::cout << what << '\t' << (ok ? "ok" : "FAIL") << '\n';
        allPassed = allPassed && ok;
    };
    for (const auto& entry : CipherEntries()) {
        bool ok = false;
        // A cipher that throws counts as a failed check instead of ending the run, so the ciphers
        // after it are still tested.
        try {
            const auto computed = ComputeReferenceVector(*entry.Class);
            // Compares as many bytes as were computed, so the stored vector must be at least that
            // long.
            ok = std::equal(computed.begin(), computed.end(), entry.Class->ReferenceVector);
        } catch (const std::exception&) {
            ok = false;
        }
        report(entry.Class->ClassName, ok);
    }
    // The hash is not a cipher entry, so the loop above does not reach it.
    const HashClass& ripemd = THash_RipeMD256::StaticClass();
    const auto digest = RipeMD256(SharedTestData.data(), SharedTestData.size());
    report(ripemd.ClassName, std::equal(digest.begin(), digest.end(), ripemd.ReferenceVector));
    return allPassed ? 0 : 2;
}

}  // namespace

Command CiphersCommand() {
    return MakeCommand(SetupCiphers, RunCiphers);
}

Command SelftestCommand() {
    return MakeCommand(SetupSelftest, RunSelftest);
}

}  // namespace lumvault::cli

#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "crypto/cipher_registry.h"
#include "crypto/hash.h"

namespace lumvault::cli {

int RunCiphers(const std::vector<std::string>& words) {
    Arguments args(words, {}, {});
    for (const auto& entry : CipherEntries()) {
        const CipherSizes& sizes = entry.Class->Sizes;
        std::cout << entry.Name << '\t' << entry.Class->ClassName << '\t' << sizes.BlockBytes << '\t'
                  << sizes.MaxKeySize << '\t' << entry.Description << '\n';
    }
    return 0;
}

int RunSelftest(const std::vector<std::string>& words) {
    Arguments args(words, {}, {});
    bool allPassed = true;
    auto report = [&](const std::string& what, bool ok) {
        std::cout << what << '\t' << (ok ? "ok" : "FAIL") << '\n';
        allPassed = allPassed && ok;
    };
    for (const auto& entry : CipherEntries()) {
        bool ok = false;
        try {
            const auto computed = ComputeReferenceVector(*entry.Class);
            ok = std::equal(computed.begin(), computed.end(), entry.Class->ReferenceVector);
        } catch (const std::exception&) {
            ok = false;
        }
        report(entry.Class->ClassName, ok);
    }
    const HashClass& ripemd = THash_RipeMD256::StaticClass();
    const auto digest = RipeMD256(SharedTestData.data(), SharedTestData.size());
    report(ripemd.ClassName, std::equal(digest.begin(), digest.end(), ripemd.ReferenceVector));
    return allPassed ? 0 : 2;
}

}  // namespace lumvault::cli

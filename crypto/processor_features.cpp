// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/processor_features.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace lumvault {
namespace {

// Decides whether an instruction-set extension may be used, from a switch and a table. The
// environment sets the switch at start-up and SetPlainCryptoCode can change it later; the table of
// processor answers is filled on the first query that gets past the switch. Since the switch is
// read first on each query, it can be turned on and off without asking the processor again.
bool PlainRequestedByEnvironment() {
    const char* value = std::getenv("LUMVAULT_PLAIN_CRYPTO");
    // Unset, empty and exactly "0" leave the extensions on; any other text, even "00" or "no",
    // asks for the plain code.
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

std::atomic<bool> gPlain{PlainRequestedByEnvironment()};

bool ProcessorHas(ProcessorFeature feature) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (feature) {
        case ProcessorFeature::Sse2:
            return __builtin_cpu_supports("sse2");
        case ProcessorFeature::Ssse3:
            return __builtin_cpu_supports("ssse3");
        case ProcessorFeature::Avx2:
            return __builtin_cpu_supports("avx2");
        case ProcessorFeature::Aes:
            return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
        case ProcessorFeature::Avx512Vbmi:
            return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512f");
    }
#else
    (void)feature;
#endif
    return false;
}

// The processor's answers, asked once.
struct Features {
    // Indexed by the numeric value of ProcessorFeature, so the initialiser below must follow the
    // order of the enum, and a new feature needs a larger array.
    bool Has[5];
};

const Features& ProcessorFeatures() {
    static const Features features = {{
        ProcessorHas(ProcessorFeature::Sse2),
        ProcessorHas(ProcessorFeature::Ssse3),
        ProcessorHas(ProcessorFeature::Avx2),
        ProcessorHas(ProcessorFeature::Aes),
        ProcessorHas(ProcessorFeature::Avx512Vbmi),
    }};
    return features;
}

}  // namespace

bool UseProcessorFeature(ProcessorFeature feature) {
    // Relaxed order is enough because the flag guards no other data.
    if (gPlain.load(std::memory_order_relaxed)) return false;
    return ProcessorFeatures().Has[static_cast<int>(feature)];
}

void SetPlainCryptoCode(bool on) {
    gPlain.store(on, std::memory_order_relaxed);
}

bool PlainCryptoCode() {
    return gPlain.load(std::memory_order_relaxed);
}

}  // namespace lumvault

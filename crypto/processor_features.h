// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which instruction-set extensions the cipher code (and the container's syndrome-trellis writer)
// may use: those the processor reports at run time, unless the plain code has been asked for.
// Every path that uses an extension has a plain twin giving the same bytes;
// LUMVAULT_PLAIN_CRYPTO=1 in the environment, or SetPlainCryptoCode(true), makes every cipher
// and the trellis writer take the plain twin, so that both can be tested on the same processor.
namespace lumvault {

enum class ProcessorFeature { Sse2, Ssse3, Avx2, Aes, Avx512Vbmi };

// True when the processor has the feature and the plain code has not been asked for.
bool UseProcessorFeature(ProcessorFeature feature);

// Forces the plain code (on) or returns to the processor's features (off); for tests and
// comparisons. Takes effect for the next call into a cipher.
void SetPlainCryptoCode(bool on);
bool PlainCryptoCode();

}  // namespace lumvault

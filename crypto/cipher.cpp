// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/cipher.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// Supplies the key handling, chaining modes and chunk processing around a block transform that the
// cipher classes provide. LoadKey wipes the old state, has the schedule built and sets the IV;
// EncryptBytes and DecryptBytes then pick a routine by ChainMode. All modes share feedback_, which
// carries the chain from one call to the next, and scratch_, a work block. RestartChain takes the
// chain back to the IV. Data calls throw until a key is loaded, and since they change shared
// buffers, one object must not be used by two threads at once.
std::atomic<bool> gStrictKeyLength{false};

// Ciphertext saved per batch while decrypting: a few cache lines on the stack, enough for 128
// blocks of 8 bytes and at least one of the largest block (128 bytes).
constexpr std::size_t kDecryptBatchBytes = 1024;
// The largest block whose cmCFB decryption is batched: every block in the catalogue.
constexpr std::size_t kMaxWindowBytes = 128;

// Used both for the allocation and for rounding buffer sizes; the aligned delete in the destructor
// must be given the same value as the aligned new.
constexpr std::size_t kStorageAlignment = 64;

// Rounds up to a multiple of 64: 8 gives 64, 64 stays 64, 65 gives 128, and 0 stays 0.
std::size_t RoundUp(std::size_t n) {
    return (n + kStorageAlignment - 1) / kStorageAlignment * kStorageAlignment;
}

// Shifts F one byte towards its start and appends a new last byte.
inline void ShiftFeedback(std::uint8_t* feedback, std::size_t n, std::uint8_t last) {
    // The ranges overlap, so this must be memmove. With n = 4, the bytes 1 2 3 4 and last = 9
    // become 2 3 4 9; with n = 1 nothing moves and the byte is simply replaced.
    std::memmove(feedback, feedback + 1, n - 1);
    feedback[n - 1] = last;
}

}  // namespace

// The setting is shared by all ciphers in the process and is read when a key is loaded, so a
// change does not affect keys already in place.
void SetStrictKeyLength(bool on) {
    gStrictKeyLength = on;
}
bool StrictKeyLength() {
    return gStrictKeyLength;
}

// One allocation holds the IV, feedback, scratch block and schedule, in that order. With 16-byte
// blocks and a 200-byte schedule they start at offsets 0, 64, 128 and 192, and the total is 3 * 64
// + 256 = 448 bytes.
TCipher::TCipher(const CipherClass& cipherClass)
    : TProtection(nullptr), class_(cipherClass), keyHashClass_(&THash_RipeMD256::StaticClass()) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const auto scheduleSize = static_cast<std::size_t>(std::max(0, ScheduleSize()));
    // Each buffer starts on its own 64-byte boundary so that schedules can be read as words.
    storageSize_ = 3 * RoundUp(n) + RoundUp(scheduleSize);
    storage_ = static_cast<std::uint8_t*>(
        ::operator new (storageSize_, std::align_val_t{kStorageAlignment}));
    iv_ = storage_;
    feedback_ = iv_ + RoundUp(n);
    scratch_ = feedback_ + RoundUp(n);
    // Without a schedule the pointer stays null, because the offset would lie at the very end of
    // the allocation.
    schedule_ = scheduleSize > 0 ? scratch_ + RoundUp(n) : nullptr;
    Wipe();
}

TCipher::~TCipher() {
    // Not Wipe: its WipeOwnState would no longer reach the derived class, whose own state wipes
    // itself (Secret, SecretBytes). The buffers are zeroed whole instead.
    SetStateBit(KeyFromPasswordBit, false);
    SetStateBit(KeyLoadedBit, false);
    // Clears storageSize_ bytes, so the padding between the buffers is covered too, and must come
    // before the memory is given back.
    SecureZero(storage_, storageSize_);
    ::operator delete (storage_, std::align_val_t{kStorageAlignment});
    if (keyHash_ != nullptr) keyHash_->Release();
}

void TCipher::SetStateBit(int bit, bool on) {
    // Shifting 1u by a negative count or by 32 and more is undefined, so such bit numbers are
    // ignored.
    if (bit < 0 || bit > 31) return;
    if (on) {
        stateBits_ |= 1u << bit;
    } else {
        stateBits_ &= ~(1u << bit);
    }
}

// Overwrites the buffers with two alternating bit patterns and then with their resting values. The
// resting values matter: EndKeyLoad derives the default IV from the 0xFF bytes left in iv_, so
// another fill would change the ciphertext of every key loaded without an IV.
void TCipher::Wipe() {
    SetStateBit(KeyFromPasswordBit, false);
    SetStateBit(KeyLoadedBit, false);
    const auto n = static_cast<std::size_t>(BlockBytes());
    const auto s = static_cast<std::size_t>(std::max(0, ScheduleSize()));
    for (int fill : {0xAA, 0x55}) {
        SecureFill(iv_, fill, n);
        SecureFill(feedback_, fill, n);
        SecureFill(scratch_, fill, n);
        SecureFill(schedule_, fill, s);
    }
    SecureFill(iv_, 0xFF, n);
    SecureFill(feedback_, 0xFF, n);
    SecureFill(scratch_, 0x00, n);
    SecureFill(schedule_, 0x00, s);
    WipeOwnState();
}

// Drops the old key before the new length is checked, so a rejected key leaves the cipher with no
// key instead of the previous one. size is a reference because the caller must go on with the
// corrected length: with a maximum of 16, a length of 20 becomes 16, or throws when strict lengths
// are on. A negative length counts as 0.
void TCipher::BeginKeyLoad(std::int32_t& size) {
    SetStateBit(KeyLoadedBit, false);
    Wipe();
    if (size < 0) size = 0;
    if (size > MaxKeySize()) {
        if (StrictKeyLength()) {
            char message[256];
            std::snprintf(message, sizeof message,
                          "Length from Encryptionkey is invalid.\r\nKeysize for %s must be to "
                          "%d-%d bytes",
                          class_.ClassName, 0, MaxKeySize());
            throw ECipherException(CipherFailure::KeyTooLong, message);
        }
        size = MaxKeySize();
    }
    // This check does not depend on the strict setting: a long key can be cut, but a short one has
    // no bytes to add.
    if (size < MinKeySize()) {
        char message[256];
        std::snprintf(message, sizeof message, "%s needs a key of %d to %d bytes.",
                      class_.ClassName, MinKeySize(), MaxKeySize());
        throw ECipherException(CipherFailure::KeyTooShort, message);
    }
}

// Must run after the schedule is built, since the default IV is the encryption of the 0xFF block
// that Wipe left in iv_. A given iv must have BlockBytes bytes.
void TCipher::EndKeyLoad(const std::uint8_t* iv) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    if (iv != nullptr) {
        std::memcpy(iv_, iv, n);
    } else {
        EncryptBlock(iv_);
    }
    std::memcpy(feedback_, iv_, n);
    SetStateBit(KeyLoadedBit, true);
}

// PrepareKeyLoad runs first, while the previous key is still in place; KeyLoaded runs last, when
// the IV and the loaded bit are set. SetupSchedule receives the length as BeginKeyLoad corrected
// it.
void TCipher::LoadKey(const std::uint8_t* key, std::int32_t size, const std::uint8_t* iv) {
    PrepareKeyLoad(key, size);
    BeginKeyLoad(size);
    try {
        SetupSchedule(key, size);
    } catch (...) {
        // A schedule that failed halfway still holds key material, so it is wiped before the
        // exception goes on; the loaded bit stays clear.
        Wipe();
        throw;
    }
    EndKeyLoad(iv);
    KeyLoaded();
}

// Before the feedback is reset, its final value is kept in scratch_, where it can still be read
// after the chain has ended. If the chain already stands at the IV, scratch_ is left alone, so a
// second restart in a row does not overwrite that value.
void TCipher::RestartChain() {
    const auto n = static_cast<std::size_t>(BlockBytes());
    if (std::memcmp(iv_, feedback_, n) != 0) {
        std::memcpy(scratch_, feedback_, n);
        std::memcpy(feedback_, iv_, n);
    }
    RestartOwnState();
}

void TCipher::CheckReady() const {
    if (!IsReady()) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "%s is not initialized call Init() or InitKey() before.", class_.ClassName);
        throw ECipherException(CipherFailure::NoKey, message);
    }
}

void TCipher::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    for (std::size_t i = 0; i < blocks; ++i) EncryptBlock(data + i * n);
}

void TCipher::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    for (std::size_t i = 0; i < blocks; ++i) DecryptBlock(data + i * n);
}

// Each source block is read before its dest block is written, so source may equal dest. With a
// one-byte block for illustration, F = 0x0F and P = 0x35 give 0x3A to encrypt; if that yields C =
// 0x90, the next F is 0x9F with cts and 0x90 without.
void TCipher::EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                           std::uint8_t* feedback, bool cts) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    for (std::size_t at = 0; at < blocks * n; at += n) {
        std::uint8_t* c = dest + at;
        XorBytes(c, source + at, feedback, n);
        EncryptBlock(c);
        if (cts) {
            XorBytes(feedback, feedback, c, n);
        } else {
            std::memcpy(feedback, c, n);
        }
    }
}

void TCipher::DecryptChain(std::uint8_t* data, std::size_t blocks, std::uint8_t* feedback,
                           std::uint8_t* lastCipher, bool cts) {
    // Decryption blocks do not depend on each other, only the XOR with the chain does: a batch
    // of ciphertext is saved on the stack, decrypted in one DecryptBlocks call, and then chained.
    const auto n = static_cast<std::size_t>(BlockBytes());
    const std::size_t whole = blocks * n;
    alignas(64) std::uint8_t saved[kDecryptBatchBytes];
    // Blocks of 8 bytes give batches of 128, blocks of 16 bytes batches of 64.
    const std::size_t batch = std::max<std::size_t>(1, sizeof saved / n);
    for (std::size_t at = 0; at < whole;) {
        const std::size_t count = std::min(batch, (whole - at) / n);
        const std::size_t bytes = count * n;
        std::uint8_t* p = data + at;
        std::memcpy(saved, p, bytes);  // the ciphertext blocks feed the chain
        DecryptBlocks(p, count);
        if (cts) {
            for (std::size_t i = 0; i < bytes; i += n) {
                // The plain block needs the old feedback, so this XOR must come before the
                // feedback takes in the ciphertext block.
                XorBytes(p + i, p + i, feedback, n);
                XorBytes(feedback, feedback, saved + i, n);
            }
        } else {
            // In cmCBC the first block is XORed with the feedback and block i with ciphertext
            // block i - 1, which one XOR over the saved batch shifted by a block achieves. For a
            // single block, bytes - n is 0 and the second call does nothing.
            XorBytes(p, p, feedback, n);
            XorBytes(p + n, p + n, saved, bytes - n);
            std::memcpy(feedback, saved + bytes - n, n);
        }
        at += bytes;
        if (at == whole) std::memcpy(lastCipher, saved + bytes - n, n);
    }
}

// The key check comes before the size check, so even an empty call throws without a key. The MAC
// modes only advance feedback_ and leave dest unwritten.
void TCipher::EncryptBytes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size) {
    CheckReady();
    if (size <= 0) return;
    switch (ChainMode) {
        case TCipherMode::cmCTS:
        case TCipherMode::cmCBC:
        case TCipherMode::cmECB:
            EncryptBlockModes(source, dest, size);
            break;
        case TCipherMode::cmCTSMAC:
        case TCipherMode::cmCBCMAC:
            MacBlocks(source, size);
            break;
        case TCipherMode::cmCFB:
        case TCipherMode::cmOFB:
        case TCipherMode::cmCFBMAC:
            ByteModes(source, dest, size, false);
            break;
        default:
            break;
    }
}

void TCipher::DecryptBytes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size) {
    CheckReady();
    if (size <= 0) return;
    switch (ChainMode) {
        case TCipherMode::cmCTS:
        case TCipherMode::cmCBC:
        case TCipherMode::cmECB:
            DecryptBlockModes(source, dest, size);
            break;
        case TCipherMode::cmCTSMAC:
        case TCipherMode::cmCBCMAC:
            MacBlocks(source, size);
            break;
        case TCipherMode::cmCFB:
        case TCipherMode::cmOFB:
        case TCipherMode::cmCFBMAC:
            ByteModes(source, dest, size, true);
            break;
        default:
            break;
    }
}

// The tail rule of the chained block modes: the L bytes are XORed with the first L bytes of
// K = E(F), and F := K xor F. It is its own inverse, so it serves both directions.
void TCipher::ChainTail(const std::uint8_t* source, std::uint8_t* dest, std::size_t length) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    // The key stream comes from the feedback alone, never from the data, which is why source may
    // equal dest and both directions reach the same feedback.
    std::memcpy(scratch_, feedback_, n);
    EncryptBlock(scratch_);
    XorBytes(dest, source, scratch_, length);
    XorBytes(feedback_, feedback_, scratch_, n);
}

// A trailing partial block in cmECB cannot go through the block transform without growing, so
// it takes the chained tail rule instead: the output keeps the input's length and decryption
// restores it.
void TCipher::EcbTail(const std::uint8_t* source, std::uint8_t* dest, std::size_t length,
                      bool /*decrypting*/) {
    ChainTail(source, dest, length);
}

// With 8-byte blocks, 20 bytes make two whole blocks and a tail of 4. The tail step runs in every
// call that ends off a block boundary, so a stream cut into several calls gives the same output
// only if every piece but the last is a multiple of the block size.
void TCipher::EncryptBlockModes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const auto total = static_cast<std::size_t>(size);
    const std::size_t blocks = total / n;
    const std::size_t whole = blocks * n;
    if (ChainMode == TCipherMode::cmECB) {
        if (source != dest) std::memmove(dest, source, total);
        EncryptBlocks(dest, blocks);
        if (whole < total) EcbTail(dest + whole, dest + whole, total - whole, false);
        return;
    }
    EncryptChain(source, dest, blocks, feedback_, ChainMode == TCipherMode::cmCTS);
    if (whole < total) ChainTail(source + whole, dest + whole, total - whole);
}

void TCipher::DecryptBlockModes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const auto total = static_cast<std::size_t>(size);
    const std::size_t blocks = total / n;
    const std::size_t whole = blocks * n;
    // Decryption works in place on dest; memmove allows the two buffers to overlap.
    if (source != dest) std::memmove(dest, source, total);
    if (ChainMode == TCipherMode::cmECB) {
        DecryptBlocks(dest, blocks);
        if (whole < total) EcbTail(dest + whole, dest + whole, total - whole, true);
        return;
    }
    if (blocks > 0) {
        DecryptChain(dest, blocks, feedback_, scratch_, ChainMode == TCipherMode::cmCTS);
    }
    if (whole < total) ChainTail(dest + whole, dest + whole, total - whole);
}

// Leaves feedback_ as encrypting the same data in cmCTS or cmCBC would, but builds each cipher
// block in scratch_, so the source stays unchanged.
void TCipher::MacBlocks(const std::uint8_t* source, std::int64_t size) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const auto total = static_cast<std::size_t>(size);
    const std::size_t whole = total / n * n;
    const bool cts = ChainMode == TCipherMode::cmCTSMAC;
    for (std::size_t at = 0; at < whole; at += n) {
        XorBytes(scratch_, source + at, feedback_, n);
        EncryptBlock(scratch_);
        if (cts) {
            XorBytes(feedback_, feedback_, scratch_, n);
        } else {
            std::memcpy(feedback_, scratch_, n);
        }
    }
    if (whole < total) {
        std::memcpy(scratch_, feedback_, n);
        EncryptBlock(scratch_);
        XorBytes(feedback_, feedback_, scratch_, n);
    }
}

// cmCFB decryption: the feedback before each byte is the last BlockBytes bytes of the IV and
// the ciphertext so far, all known in advance, so the key stream of a batch of bytes comes from
// one EncryptBlocks call on the windows over the ciphertext. It computes what the byte loop
// computes, ChainScratch included.
void TCipher::CfbDecryptBatches(const std::uint8_t* source, std::uint8_t* dest, std::size_t size) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const std::size_t batch = std::max<std::size_t>(1, kDecryptBatchBytes / n);
    // The feedback, then the batch's ciphertext: window j starts at byte j.
    alignas(64) std::uint8_t line[kDecryptBatchBytes + kMaxWindowBytes];
    alignas(64) std::uint8_t windows[kDecryptBatchBytes + kMaxWindowBytes];
    for (std::size_t at = 0; at < size;) {
        const std::size_t count = std::min(batch, size - at);
        std::memcpy(line, feedback_, n);
        std::memcpy(line + n, source + at, count);
        // With 8-byte blocks, window 0 is the old feedback F0..F7 and window 1 is F1..F7 followed
        // by the first ciphertext byte C0.
        for (std::size_t j = 0; j < count; ++j) std::memcpy(windows + j * n, line + j, n);
        EncryptBlocks(windows, count);
        // Only the first byte of each encrypted window is key stream. The ciphertext comes from
        // line, not source, so dest may be the same buffer.
        for (std::size_t j = 0; j < count; ++j) dest[at + j] = line[n + j] ^ windows[j * n];
        // The last n bytes of feedback plus ciphertext become the next feedback, even when count
        // is smaller than n.
        std::memcpy(feedback_, line + count, n);
        at += count;
        if (at == size) std::memcpy(scratch_, windows + (count - 1) * n, n);
    }
    SecureZero(windows, sizeof windows);
}

void TCipher::ByteModes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size,
                        bool decrypting) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const TCipherMode mode = ChainMode;
    if (mode == TCipherMode::cmCFB && decrypting && n <= kMaxWindowBytes) {
        CfbDecryptBatches(source, dest, static_cast<std::size_t>(size));
        return;
    }
    for (std::int64_t i = 0; i < size; ++i) {
        // Read before dest[i] is written, since source and dest may be the same buffer and cmCFB
        // decryption needs the ciphertext byte for the feedback.
        const std::uint8_t x = source[i];
        std::memcpy(scratch_, feedback_, n);
        EncryptBlock(scratch_);
        const std::uint8_t k = scratch_[0];
        const std::uint8_t y = x ^ k;
        switch (mode) {
            case TCipherMode::cmCFB:
                // Both directions must shift in the ciphertext byte: that is the input when
                // decrypting and the output when encrypting.
                ShiftFeedback(feedback_, n, decrypting ? x : y);
                dest[i] = y;
                break;
            case TCipherMode::cmOFB:
                ShiftFeedback(feedback_, n, k);
                dest[i] = y;
                break;
            default:  // cmCFBMAC
                ShiftFeedback(feedback_, n, y);
                break;
        }
    }
}

// ActCalculate continues the chain where it stands, ActWipe starts from feedback scrambled with a
// time seed, and the other actions start at the IV. iv_ is not touched by the scrambling, so a
// later restart still finds the right start value.
void TCipher::ChunkStart(ProtectionAction action) {
    CheckReady();
    switch (action) {
        case ProtectionAction::ActCalculate:
            break;
        case ProtectionAction::ActWipe:
            ScrambleWithSeed(TimeSeed(), feedback_, BlockBytes());
            break;
        default:
            RestartChain();
            break;
    }
    TProtection::ChunkStart(action);
}

void TCipher::ChunkEnd(ProtectionAction action) {
    TProtection::ChunkEnd(action);
    switch (action) {
        case ProtectionAction::ActCalculate:
            break;
        case ProtectionAction::ActWipe:
            ScrambleWithSeed(TimeSeed(), feedback_, BlockBytes());
            break;
        default:
            RestartChain();
            break;
    }
}

// Decoding removes this cipher's layer before the base step, and the other actions add it after
// the base step, so the two orders mirror each other.
void TCipher::ChunkProcess(std::uint8_t* buffer, std::int64_t size, ProtectionAction action) {
    if (action == ProtectionAction::ActDecode) {
        if (IsEnabled(action)) DecryptBytes(buffer, buffer, size);
        TProtection::ChunkProcess(buffer, size, action);
        return;
    }
    TProtection::ChunkProcess(buffer, size, action);
    if (IsEnabled(action)) EncryptBytes(buffer, buffer, size);
}

// The hash object is created on first use and held by one reference, which SetKeyHashClass or the
// destructor releases; do not keep the returned reference across either.
THash& TCipher::KeyHash() {
    if (keyHash_ == nullptr) {
        if (keyHashClass_ == nullptr) keyHashClass_ = &THash_RipeMD256::StaticClass();
        keyHash_ = keyHashClass_->Create();
        keyHash_->AddRef();
    }
    return *keyHash_;
}

void TCipher::SetKeyHashClass(const HashClass* hashClass) {
    if (hashClass == keyHashClass_) return;
    if (keyHash_ != nullptr) {
        keyHash_->Release();
        keyHash_ = nullptr;
    }
    keyHashClass_ = hashClass != nullptr ? hashClass : &THash_RipeMD256::StaticClass();
}

// An empty password loads no key, so the caller must load one before processing data.
std::unique_ptr<TCipher> CreateCipher(const CipherClass& cipherClass, std::string_view password) {
    auto cipher = cipherClass.Create();
    if (!password.empty()) cipher->KeyFromPassword(password);
    return cipher;
}

// The key is the class name itself, cut to the largest key size, and the IV is the default one.
// The result thus depends on the name, the default IV and the cmCTS chain as well as the block
// transform; changing any of them changes the vector. A 12-byte block splits the 32 bytes into two
// blocks and a tail of 8.
std::array<std::uint8_t, 32> ComputeReferenceVector(const CipherClass& cipherClass) {
    auto cipher = cipherClass.Create();
    const std::string_view name = cipherClass.ClassName;
    const auto keyLength =
        static_cast<std::int32_t>(std::min<std::size_t>(name.size(), cipherClass.Sizes.MaxKeySize));
    cipher->LoadKey(reinterpret_cast<const std::uint8_t*>(name.data()), keyLength, nullptr);
    cipher->ChainMode = TCipherMode::cmCTS;
    std::array<std::uint8_t, 32> out{};
    cipher->EncryptBytes(SharedTestData.data(), out.data(), 32);
    return out;
}

}  // namespace lumvault

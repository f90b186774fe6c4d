// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The object the programs talk to: the chosen cipher class and mode, one cipher object of that
// class, loaded from a password, coding whole files.
#include <memory>
#include <string>
#include <string_view>

#include "crypto/cipher.h"
#include "crypto/protection.h"

namespace lumvault {

class TCipherManager {
  public:
    TCipherManager() = default;
    ~TCipherManager() = default;
    TCipherManager(const TCipherManager&) = delete;
    TCipherManager& operator=(const TCipherManager&) = delete;

    // The display name of the current class; setting an unknown name falls back to the default
    // class.
    std::string Algorithm() const;
    void SetAlgorithm(std::string_view name);

    const CipherClass& CurrentClass() const;
    // Choosing the class in use keeps the object and its key; another class drops them.
    void SetCipherClass(const CipherClass* cipherClass);

    TCipherMode Mode() const { return mode_; }
    void SetMode(TCipherMode mode);

    // The rights-holder note, ", " when there is one, then the key size in bits and "bit Key".
    std::string Description() const;

    void SetPassword(std::string_view password, const std::uint8_t* iv = nullptr);
    // Each run reports to its own progress target, if any, as TProtection::OnProgress does.
    void EncryptFile(const std::string& sourceName, const std::string& destName,
                     const TProgressEvent& progress = {});
    void DecryptFile(const std::string& sourceName, const std::string& destName,
                     const TProgressEvent& progress = {});
    // The same 4096-byte chunk runs over streams (in memory, for example); dest may be source.
    void EncryptStream(ByteStream& source, ByteStream& dest, const TProgressEvent& progress = {});
    void DecryptStream(ByteStream& source, ByteStream& dest, const TProgressEvent& progress = {});

    // The cipher object, created on demand with no key.
    TCipher& CipherInstance();

  private:
    template <class Run>
    void WithProgress(const TProgressEvent& progress, Run&& run);

    const CipherClass* cipherClass_ = nullptr;
    std::unique_ptr<TCipher> instance_;
    TCipherMode mode_ = TCipherMode::cmCTS;
};

}  // namespace lumvault

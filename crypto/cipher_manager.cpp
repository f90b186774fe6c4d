// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/cipher_manager.h"

#include "crypto/cipher_registry.h"

namespace lumvault {

// Keeps one cipher object for the chosen class and mode, and passes it passwords, files and
// streams. The object is built without a key when CipherInstance is first called, so the password
// has to be set after the class is chosen and before coding. Switching to a different class
// destroys the object together with its key, while a new mode is handed on to the existing object.
// As long as no class is chosen, the registry's default stands in.
const CipherClass& TCipherManager::CurrentClass() const {
    return cipherClass_ != nullptr ? *cipherClass_ : DefaultCipherClass();
}

std::string TCipherManager::Algorithm() const {
    return CipherNameOf(CurrentClass());
}

void TCipherManager::SetAlgorithm(std::string_view name) {
    SetCipherClass(FindCipherClass(name));
}

void TCipherManager::SetCipherClass(const CipherClass* cipherClass) {
    const CipherClass* effective = cipherClass != nullptr ? cipherClass : &DefaultCipherClass();
    // The comparison uses the effective class, so going from null to an explicit default, or back,
    // keeps the object and its key and changes only the stored pointer.
    if (effective == &CurrentClass()) {
        cipherClass_ = cipherClass;
        return;
    }
    // The next CipherInstance call builds an object of the new class with no key, so SetPassword
    // has to run again.
    instance_.reset();
    cipherClass_ = cipherClass;
}

void TCipherManager::SetMode(TCipherMode mode) {
    mode_ = mode;
    if (instance_) instance_->ChainMode = mode;
}

TCipher& TCipherManager::CipherInstance() {
    if (!instance_) {
        instance_ = CurrentClass().Create();
        instance_->ChainMode = mode_;
    }
    return *instance_;
}

std::string TCipherManager::Description() const {
    std::string text;
    if (const CipherEntry* entry = FindCipherEntry(CurrentClass())) text = entry->Description;
    if (!text.empty()) text += ", ";
    // MaxKeySize counts bytes: Blowfish's 56 gives "448bit Key".
    text += std::to_string(CurrentClass().Sizes.MaxKeySize * 8);
    text += "bit Key";
    return text;
}

void TCipherManager::SetPassword(std::string_view password, const std::uint8_t* iv) {
    CipherInstance().KeyFromPassword(password, iv);
}

template <class Run>
void TCipherManager::WithProgress(const TProgressEvent& progress, Run&& run) {
    TCipher& cipher = CipherInstance();
    // The destructor clears the callback even when run throws. The cipher outlives the call and
    // would otherwise keep a progress target that may be gone.
    struct ProgressScope {
        TCipher& cipher;
        ~ProgressScope() { cipher.OnProgress = nullptr; }
    } scope{cipher};
    cipher.OnProgress = progress;
    run(cipher);
}

void TCipherManager::EncryptFile(const std::string& sourceName, const std::string& destName,
                                 const TProgressEvent& progress) {
    WithProgress(progress, [&](TCipher& c) {
        c.ProcessFile(sourceName, destName, ProtectionAction::ActEncode, mode_);
    });
}

void TCipherManager::DecryptFile(const std::string& sourceName, const std::string& destName,
                                 const TProgressEvent& progress) {
    WithProgress(progress, [&](TCipher& c) {
        c.ProcessFile(sourceName, destName, ProtectionAction::ActDecode, mode_);
    });
}

void TCipherManager::EncryptStream(ByteStream& source, ByteStream& dest,
                                   const TProgressEvent& progress) {
    WithProgress(progress, [&](TCipher& c) {
        c.ProcessStream(&source, &dest, -1, ProtectionAction::ActEncode, mode_);
    });
}

void TCipherManager::DecryptStream(ByteStream& source, ByteStream& dest,
                                   const TProgressEvent& progress) {
    WithProgress(progress, [&](TCipher& c) {
        c.ProcessStream(&source, &dest, -1, ProtectionAction::ActDecode, mode_);
    });
}

}  // namespace lumvault

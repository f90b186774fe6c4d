#include "crypto/cipher_manager.h"

#include "crypto/cipher_registry.h"

namespace lumvault {

const CipherClass& TCipherManager::CurrentClass() const {
    return cipherClass_ != nullptr ? *cipherClass_ : DefaultCipherClass();
}

std::string TCipherManager::Algorithm() const { return CipherNameOf(CurrentClass()); }

void TCipherManager::SetAlgorithm(std::string_view name) { SetCipherClass(FindCipherClass(name)); }

void TCipherManager::SetCipherClass(const CipherClass* cipherClass) {
    const CipherClass* effective = cipherClass != nullptr ? cipherClass : &DefaultCipherClass();
    if (effective == &CurrentClass()) {
        cipherClass_ = cipherClass;
        return;
    }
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
    text += std::to_string(CurrentClass().Sizes.MaxKeySize * 8);
    text += "bit Key";
    return text;
}

void TCipherManager::SetPassword(std::string_view password, const std::uint8_t* iv) {
    CipherInstance().KeyFromPassword(password, iv);
}

void TCipherManager::RunFile(const std::string& sourceName, const std::string& destName,
                             ProtectionAction action) {
    struct HandlerScope {
        explicit HandlerScope(const TProgressEvent& handler) { SetProgressHandler(handler); }
        ~HandlerScope() { SetProgressHandler(nullptr); }
    } scope(OnProgress);
    CipherInstance().ProcessFile(sourceName, destName, action, mode_);
}

void TCipherManager::EncryptFile(const std::string& sourceName, const std::string& destName) {
    RunFile(sourceName, destName, ProtectionAction::ActEncode);
}

void TCipherManager::DecryptFile(const std::string& sourceName, const std::string& destName) {
    RunFile(sourceName, destName, ProtectionAction::ActDecode);
}

}  // namespace lumvault

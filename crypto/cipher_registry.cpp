// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/cipher_registry.h"

#include <algorithm>

#include "crypto/ciphers/blowfish.h"
#include "platform/ignore_case.h"

namespace lumvault {
namespace {

// Holds the process-wide list of cipher classes and answers look-ups by name or by class address.
// The list is built on the first call, so registration can run at any point of start-up, and the
// finders scan from the front, so the earliest match wins. Entries point to CipherClass objects
// without owning them, and those must outlive the list. A new entry can move the others, so a
// pointer from FindCipherEntry holds only until the next registration.
std::vector<CipherEntry>& Entries() {
    static std::vector<CipherEntry> entries;
    return entries;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    // A blank string has to leave here: substr would get npos as its start and throw.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string_view AfterFirstUnderscore(std::string_view s) {
    const auto at = s.find('_');
    // Only the first underscore counts: "TCipher_A_B" gives "A_B".
    return at == std::string_view::npos ? s : s.substr(at + 1);
}

}  // namespace

std::string_view CipherClass::ShortName() const {
    return AfterFirstUnderscore(ClassName);
}

std::string_view ClassShortName(const CipherClass& cipherClass) {
    return cipherClass.ShortName();
}

bool AddCipherClass(const CipherClass* cipherClass, std::string_view name,
                    std::string_view description) {
    if (cipherClass == nullptr) return false;
    std::string displayName(Trim(name));
    if (displayName.empty()) {
        std::string_view className = cipherClass->ClassName;
        // This matters only for names without an underscore, such as "TFoo", which becomes "Foo";
        // the cut below removes the prefix of "TCipher_Gost" anyway.
        if (!className.empty() && className.front() == 'T') className.remove_prefix(1);
        displayName = AfterFirstUnderscore(className);
    }
    auto& entries = Entries();
    for (auto& entry : entries) {
        if (entry.Class == cipherClass) {
            entry.Name = displayName;
            entry.Description = description;
            return true;
        }
    }
    entries.push_back(CipherEntry{displayName, std::string(description), cipherClass});
    return true;
}

void ListCipherNames(CipherNameList& list) {
    for (const auto& entry : Entries()) list.emplace_back(entry.Name, entry.Class);
}

const CipherClass* FindCipherClass(std::string_view name) {
    // "TCipher_Gost" and "gost" both search for "gost". The short names of all entries are tried
    // before any display name, so a short name wins a clash.
    const std::string_view shortName = AfterFirstUnderscore(name);
    for (const auto& entry : Entries()) {
        if (EqualsIgnoreCase(entry.Class->ShortName(), shortName)) return entry.Class;
    }
    for (const auto& entry : Entries()) {
        if (EqualsIgnoreCase(entry.Name, name)) return entry.Class;
    }
    return nullptr;
}

const CipherEntry* FindCipherEntry(const CipherClass& cipherClass) {
    for (const auto& entry : Entries()) {
        if (entry.Class == &cipherClass) return &entry;
    }
    return nullptr;
}

std::string CipherNameOf(const CipherClass& cipherClass) {
    if (const CipherEntry* entry = FindCipherEntry(cipherClass)) return entry->Name;
    return std::string(cipherClass.ShortName());
}

const std::vector<CipherEntry>& CipherEntries() {
    return Entries();
}

const CipherClass& DefaultCipherClass() {
    return TCipher_Blowfish::StaticClass();
}

}  // namespace lumvault

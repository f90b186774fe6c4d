// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The process-wide list of cipher classes by display name, in registration order.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/cipher.h"

namespace lumvault {

struct CipherEntry {
    std::string Name;         // display name
    std::string Description;  // may be empty
    const CipherClass* Class;
};

// Enters a class, or replaces its entry in place when it is already registered. An empty name
// becomes the class name less its leading "T" and everything up to the first "_".
bool AddCipherClass(const CipherClass* cipherClass, std::string_view name,
                    std::string_view description = {});

// Appends every display name with its class, in registration order; the list is not cleared.
using CipherNameList = std::vector<std::pair<std::string, const CipherClass*>>;
void ListCipherNames(CipherNameList& list);

// By ClassShortName first (the part after the first "_" of name), then by display name; both
// without regard to letter case. Null when nothing matches.
const CipherClass* FindCipherClass(std::string_view name);

// The display name, or the ClassShortName of a class that is not registered.
std::string CipherNameOf(const CipherClass& cipherClass);

// The class's name less everything up to and including its first "_".
std::string_view ClassShortName(const CipherClass& cipherClass);

const std::vector<CipherEntry>& CipherEntries();
const CipherEntry* FindCipherEntry(const CipherClass& cipherClass);

// Enters the whole catalogue in its order; safe to call more than once.
void RegisterCatalogue();

// The class a manager uses while none is chosen or an unknown name was set.
const CipherClass& DefaultCipherClass();

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_sodium.h"

#include <sodium.h>

#include <stdexcept>

namespace lumvault {

void EnsureSodium() {
    // sodium_init is safe to call again and from several threads; 1 means "already done".
    static const int status = sodium_init();
    if (status < 0) throw std::runtime_error("The cryptography library could not start.");
}

}  // namespace lumvault

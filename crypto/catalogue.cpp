// SPDX-License-Identifier: GPL-2.0-or-later
// The catalogue of registered ciphers, in the order the settings dialog lists them. Rows 1 to 17
// are entered first, then rows 18 to 39. An empty name takes the display name from the class
// name.
#include "crypto/cipher_registry.h"
#include "crypto/ciphers/blowfish.h"
#include "crypto/ciphers/cast128.h"
#include "crypto/ciphers/cast256.h"
#include "crypto/ciphers/des.h"
#include "crypto/ciphers/diamond2.h"
#include "crypto/ciphers/frog.h"
#include "crypto/ciphers/gost.h"
#include "crypto/ciphers/idea.h"
#include "crypto/ciphers/mars.h"
#include "crypto/ciphers/misty1.h"
#include "crypto/ciphers/newdes.h"
#include "crypto/ciphers/q128.h"
#include "crypto/ciphers/rc2.h"
#include "crypto/ciphers/rc4.h"
#include "crypto/ciphers/rc5.h"
#include "crypto/ciphers/rc6.h"
#include "crypto/ciphers/rijndael.h"
#include "crypto/ciphers/safer.h"
#include "crypto/ciphers/sapphire.h"
#include "crypto/ciphers/scop.h"
#include "crypto/ciphers/shark.h"
#include "crypto/ciphers/skipjack.h"
#include "crypto/ciphers/square.h"
#include "crypto/ciphers/tea.h"
#include "crypto/ciphers/threeway.h"
#include "crypto/ciphers/twofish.h"

namespace lumvault {
namespace {

// Enters 39 cipher classes into the registry, one AddCipherClass call per row. Each call passes
// the address of a class descriptor, a display name that may be empty and, for some rows, a short
// note. No cipher object is created and no key is touched here. The order of the calls is the only
// place where the row order is written down.
constexpr const char* kNonCommercial = "free for non-commercial";
// The notes are pointers to string literals, which live as long as the program, so a callee may
// keep the pointer.
constexpr const char* kPatented = "Patented";
constexpr const char* kKeyScheduling = "Keyscheduling";
constexpr const char* kRsaNote = "RSA Security";

}  // namespace

// A row's number follows from its position alone: a call inserted or moved shifts the rows after
// it, and the row ranges in the comments below must then be adjusted.
void RegisterCatalogue() {
    // Rows 1 to 17.
    AddCipherClass(&TCipher_3Way::StaticClass(), "");
    AddCipherClass(&TCipher_Blowfish::StaticClass(), "");
    AddCipherClass(&TCipher_Gost::StaticClass(), "");
    AddCipherClass(&TCipher_IDEA::StaticClass(), "", kNonCommercial);
    AddCipherClass(&TCipher_Q128::StaticClass(), "");
    // The name is spelled out because it contains a hyphen, which a C++ class name cannot supply.
    AddCipherClass(&TCipher_SAFER_K40::StaticClass(), "SAFER-K40");
    // Each SK row directly follows the K row of the same size and differs from it in class, name
    // and note.
    AddCipherClass(&TCipher_SAFER_SK40::StaticClass(), "SAFER-SK40", kKeyScheduling);
    AddCipherClass(&TCipher_SAFER_K64::StaticClass(), "SAFER-K64");
    AddCipherClass(&TCipher_SAFER_SK64::StaticClass(), "SAFER-SK64", kKeyScheduling);
    AddCipherClass(&TCipher_SAFER_K128::StaticClass(), "SAFER-K128");
    AddCipherClass(&TCipher_SAFER_SK128::StaticClass(), "SAFER-SK128", kKeyScheduling);
    AddCipherClass(&TCipher_SCOP::StaticClass(), "");
    AddCipherClass(&TCipher_Shark::StaticClass(), "");
    AddCipherClass(&TCipher_Square::StaticClass(), "");
    AddCipherClass(&TCipher_TEA::StaticClass(), "TEA");
    AddCipherClass(&TCipher_TEAN::StaticClass(), "TEA extended");
    AddCipherClass(&TCipher_Twofish::StaticClass(), "");
    // Rows 18 to 39.
    AddCipherClass(&TCipher_Cast128::StaticClass(), "Cast 128");
    AddCipherClass(&TCipher_Cast256::StaticClass(), "Cast 256", kPatented);
    // The six DES rows differ in both the number of passes and the byte count, so each needs its
    // full name to be told apart in a list.
    AddCipherClass(&TCipher_1DES::StaticClass(), "DES Single 8byte");
    AddCipherClass(&TCipher_2DES::StaticClass(), "DES Double 8byte");
    AddCipherClass(&TCipher_2DDES::StaticClass(), "DES Double 16byte");
    AddCipherClass(&TCipher_3DES::StaticClass(), "DES Triple 8byte");
    AddCipherClass(&TCipher_3DDES::StaticClass(), "DES Triple 16byte");
    AddCipherClass(&TCipher_3TDES::StaticClass(), "DES Triple 24byte");
    AddCipherClass(&TCipher_DESX::StaticClass(), "DESX", kRsaNote);
    AddCipherClass(&TCipher_Diamond2::StaticClass(), "Diamond II");
    AddCipherClass(&TCipher_Diamond2Lite::StaticClass(), "Diamond II Lite");
    AddCipherClass(&TCipher_FROG::StaticClass(), "");
    AddCipherClass(&TCipher_Mars::StaticClass(), "", kPatented);
    AddCipherClass(&TCipher_Misty::StaticClass(), "Misty 1", kNonCommercial);
    AddCipherClass(&TCipher_NewDES::StaticClass(), "");
    AddCipherClass(&TCipher_RC2::StaticClass(), "");
    AddCipherClass(&TCipher_RC4::StaticClass(), "", kRsaNote);
    AddCipherClass(&TCipher_RC5::StaticClass(), "", kRsaNote);
    AddCipherClass(&TCipher_RC6::StaticClass(), "", kRsaNote);
    AddCipherClass(&TCipher_Rijndael::StaticClass(), "");
    AddCipherClass(&TCipher_Sapphire::StaticClass(), "Sapphire II");
    // This is row 39; a new last row goes after it and extends the range given above.
    AddCipherClass(&TCipher_Skipjack::StaticClass(), "");
}

}  // namespace lumvault

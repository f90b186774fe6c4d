// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/pairings.h"

#include <crypto++/3way.h>
#include <crypto++/aes.h>
#include <crypto++/blowfish.h>
#include <crypto++/cast.h>
#include <crypto++/des.h>
#include <crypto++/gost.h>
#include <crypto++/idea.h>
#include <crypto++/mars.h>
#include <crypto++/rc2.h>
#include <crypto++/rc5.h>
#include <crypto++/rc6.h>
#include <crypto++/safer.h>
#include <crypto++/shark.h>
#include <crypto++/skipjack.h>
#include <crypto++/square.h>
#include <crypto++/tea.h>
#include <crypto++/twofish.h>

#include "bench/botan_cipher.h"
#include "bench/cryptopp_cipher.h"
#include "bench/our_cipher.h"
#include "crypto/ciphers/tea.h"

namespace lumvault::bench {
namespace {

// Both peers run TEA and XTEA for 32 cycles; ours is set to the same count (its default is 16).
void ThirtyTwoCycles(TCipher& cipher) {
    // The cast is unchecked: pass this only with a name whose class is TCipher_TEA or derives from
    // it. OurCipher calls it before LoadKey, so the key is loaded with the new count already set.
    static_cast<TCipher_TEA&>(cipher).RoundCount = 32;
}

// Builds a row in which one key length serves both sides, so keyBytes fills KeyBytes and
// PeerKeyBytes alike. Rows that need a tune function or two different lengths are written out as a
// Pairing instead. The two peer factories have the same type, so swapping them compiles; Crypto++
// comes first, and {} marks a peer without the algorithm.
Pairing Same(std::string label, std::string_view ours, std::size_t keyBytes, CipherFactory cryptopp,
             CipherFactory botan, std::string note = {}) {
    return {std::move(label),    keyBytes,         OurCipher(ours), keyBytes,
            std::move(cryptopp), std::move(botan), std::move(note)};
}

}  // namespace

// OurCipher looks its name up at once, so a name that is not registered throws while this table is
// being built, not when its row is run.
std::vector<Pairing> AllPairings() {
    using namespace CryptoPP;
    std::vector<Pairing> p;
    // Labels give the key size in bits, the argument gives it in bytes: 12 bytes are the 96 bits
    // of the label.
    p.push_back(Same("3Way/96", "3Way", 12, CryptoppCbc<ThreeWay>(), {}));
    p.push_back(
        Same("Blowfish/448", "Blowfish", 56, CryptoppCbc<Blowfish>(), BotanCbc("Blowfish")));
    p.push_back(Same("Gost/256", "Gost", 32, CryptoppCbc<GOST>(), BotanCbc("GOST-28147-89")));
    p.push_back(Same("IDEA/128", "IDEA", 16, CryptoppCbc<IDEA>(), BotanCbc("IDEA")));

    // Used by the four SAFER rows with equal key lengths: 6 rounds go with the 8-byte keys and 10
    // with the 16-byte ones. The count is passed explicitly so that the peer's own default cannot
    // decide it.
    const std::string saferNote = "round count set on the peer to ours";
    // Same cannot express this row, since our key is 5 bytes and the peer's 8. The rounds are
    // pinned at 5 because the peer cannot infer a 40-bit variant from a 64-bit key.
    Pairing k40{"SAFER-K40/40",
                5,
                OurCipher("SAFER-K40"),
                8,
                CryptoppCbc<SAFER_K>({.Rounds = 5}),
                {},
                "5 rounds on both sides; the peer has no 40-bit key, so it takes 64 bits"};
    p.push_back(std::move(k40));
    Pairing sk40{"SAFER-SK40/40",
                 5,
                 OurCipher("SAFER-SK40"),
                 8,
                 CryptoppCbc<SAFER_SK>({.Rounds = 5}),
                 {},
                 "5 rounds on both sides; the peer has no 40-bit key, so it takes 64 bits"};
    p.push_back(std::move(sk40));
    p.push_back(
        Same("SAFER-K64/64", "SAFER-K64", 8, CryptoppCbc<SAFER_K>({.Rounds = 6}), {}, saferNote));
    p.push_back(Same("SAFER-SK64/64", "SAFER-SK64", 8, CryptoppCbc<SAFER_SK>({.Rounds = 6}), {},
                     saferNote));
    p.push_back(Same("SAFER-K128/128", "SAFER-K128", 16, CryptoppCbc<SAFER_K>({.Rounds = 10}), {},
                     saferNote));
    p.push_back(Same("SAFER-SK128/128", "SAFER-SK128", 16, CryptoppCbc<SAFER_SK>({.Rounds = 10}),
                     {}, saferNote));

    p.push_back(Same("Shark/128", "Shark", 16, CryptoppCbc<SHARK>(), {},
                     "our key schedule differs; 6 rounds on both sides"));
    p.push_back(Same("Square/128", "Square", 16, CryptoppCbc<Square>(), {}));

    // Without the tune function ours would run 16 cycles against the peer's 32, half the work per
    // block, and the speeds could not be compared.
    Pairing tea{"TEA/128",
                16,
                OurCipher("TEA", ThirtyTwoCycles),
                16,
                CryptoppCbc<TEA>(),
                {},
                "our grouping of the round terms; 32 cycles on both sides (our default is 16)"};
    p.push_back(std::move(tea));
    Pairing tean{"TEA extended/128",
                 16,
                 OurCipher("TEA extended", ThirtyTwoCycles),
                 16,
                 CryptoppCbc<XTEA>(),
                 BotanCbc("XTEA"),
                 "XTEA arrangement with our grouping of the terms; 32 cycles on every side (our "
                 "default is 16)"};
    p.push_back(std::move(tean));
    p.push_back(Same("Twofish/256", "Twofish", 32, CryptoppCbc<Twofish>(), BotanCbc("Twofish"),
                     "our round-subkey step differs; same work per block"));

    p.push_back(Same("Cast 128/128", "Cast 128", 16, CryptoppCbc<CAST128>(), BotanCbc("CAST-128")));
    p.push_back(Same("Cast 256/256", "Cast 256", 32, CryptoppCbc<CAST256>(), BotanCbc("CAST-256")));
    p.push_back(
        Same("DES Single 8byte/64", "DES Single 8byte", 8, CryptoppCbc<DES>(), BotanCbc("DES")));
    // Botan uses the one name TripleDES for two-key and three-key EDE and tells them apart by key
    // length, 16 or 24 bytes. Crypto++ has a class for each, so the class and the key length must
    // be changed together.
    p.push_back(Same("DES Double 8byte/128", "DES Double 8byte", 16, CryptoppCbc<DES_EDE2>(),
                     BotanCbc("TripleDES"), "two-key triple DES (EDE)"));
    // The wide-block rows match per byte, not per block: a 16-byte block here stands against two
    // 8-byte EDE blocks of the peers, and the 24-byte block further down against three.
    p.push_back(Same("DES Double 16byte/128", "DES Double 16byte", 16, CryptoppCbc<DES_EDE2>(),
                     BotanCbc("TripleDES"),
                     "ours runs two DES lanes on a 16-byte block: the same work per byte as EDE"));
    Pairing des3{"DES Triple 8byte/192",        24,
                 OurCipher("DES Triple 8byte"), 24,
                 CryptoppCbc<DES_EDE3>(),       BotanCbc("TripleDES"),
                 "three-key triple DES (EDE)"};
    p.push_back(std::move(des3));
    p.push_back(Same("DES Triple 16byte/192", "DES Triple 16byte", 24, CryptoppCbc<DES_EDE3>(),
                     BotanCbc("TripleDES"),
                     "ours runs two DES lanes on a 16-byte block: the same work per byte as EDE"));
    p.push_back(
        Same("DES Triple 24byte/192", "DES Triple 24byte", 24, CryptoppCbc<DES_EDE3>(),
             BotanCbc("TripleDES"),
             "ours runs three DES lanes on a 24-byte block: the same work per byte as EDE"));
    // The peers' 24 bytes are an 8-byte DES key and two 8-byte whitening keys. Ours takes 16 and
    // derives the last part, hence the separate peer length.
    Pairing desx{"DESX/128",
                 16,
                 OurCipher("DESX"),
                 24,
                 CryptoppCbc<DES_XEX3>(),
                 BotanCbc("DESX"),
                 "ours derives the output whitening from a 16-byte key; the peers take 24 bytes"};
    p.push_back(std::move(desx));

    p.push_back(Same("Mars/256", "Mars", 32, CryptoppCbc<MARS>(), {},
                     "our older key expansion; same work per block"));
    // The empty factory stands in the Crypto++ place here, so Botan is the only peer of this row.
    p.push_back(Same("Misty 1/128", "Misty 1", 16, {}, BotanCbc("MISTY1"),
                     "our byte order differs; same work per block"));
    p.push_back(Same("RC2/128", "RC2", 16, CryptoppCbc<RC2>(), {},
                     "effective key length differs; same work per block"));
    // RC4 is a stream cipher with no block to chain, so the peers come from their own factories
    // instead of the CBC helpers.
    p.push_back(Same("RC4/128", "RC4", 16, CryptoppArc4(), BotanRc4(),
                     "ours runs its key stream in block form under CBC; the peers run the plain "
                     "stream"));
    // The count is given because Crypto++ would otherwise run its default of 16 rounds.
    p.push_back(Same("RC5/128", "RC5", 16, CryptoppCbc<RC5>({.Rounds = 12}), {},
                     "RC5-32/12 on both sides"));
    p.push_back(Same("RC6/256", "RC6", 32, CryptoppCbc<RC6>(), {}));
    // Our name and the Crypto++ class stay the same for the three sizes, and the key length picks
    // the variant: 16, 24 or 32 bytes for 10, 12 or 14 rounds. Botan needs a name for each size,
    // which must agree with the length beside it.
    p.push_back(Same("Rijndael/128", "Rijndael", 16, CryptoppCbc<AES>(), BotanCbc("AES-128")));
    p.push_back(Same("Rijndael/192", "Rijndael", 24, CryptoppCbc<AES>(), BotanCbc("AES-192")));
    p.push_back(Same("Rijndael/256", "Rijndael", 32, CryptoppCbc<AES>(), BotanCbc("AES-256"),
                     "our 32-byte key expansion differs from AES-256; 14 rounds on every side"));
    p.push_back(Same("Skipjack/80", "Skipjack", 10, CryptoppCbc<SKIPJACK>(), {}));
    return p;
}

}  // namespace lumvault::bench

#include "cli/commands.h"

namespace lumvault::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"ciphers", "list the registered ciphers",
         "Usage: lumvault-cli ciphers\n\nOne line per registered cipher, in registry order: display "
         "name, class name,\nblock bytes, largest key size in bytes and description, separated by "
         "tabs.\n",
         RunCiphers},
        {"selftest", "recompute every stored reference vector",
         "Usage: lumvault-cli selftest\n\nRecomputes the reference vector of every registered "
         "cipher and of RIPEMD-256\nand prints one line per check ending in 'ok' or 'FAIL'. Exits 0 "
         "only when all pass.\n",
         RunSelftest},
        {"encrypt", "encrypt a file with a cipher and mode",
         "Usage: lumvault-cli encrypt [--cipher NAME] [--mode cts|cbc|cfb|ofb|ecb]\n"
         "         (--key HEX [--iv HEX] | --password-file FILE) [--in FILE] [--out FILE]\n\n"
         "Runs the file through the cipher in 4096-byte chunks, exactly as a hidden file is\n"
         "encrypted (cmECB pads to whole chunks). --key loads a raw key; --iv takes exactly\n"
         "one block. --password-file takes the file's bytes, less one trailing newline, as\n"
         "the password. Standard input and output are used when --in or --out is missing.\n"
         "Default cipher Gost, default mode cts.\n",
         RunEncrypt},
        {"decrypt", "decrypt a file with a cipher and mode",
         "Usage: lumvault-cli decrypt [--cipher NAME] [--mode cts|cbc|cfb|ofb|ecb]\n"
         "         (--key HEX [--iv HEX] | --password-file FILE) [--in FILE] [--out FILE]\n\n"
         "The inverse of encrypt with the same options.\n",
         RunDecrypt},
        {"capacity", "how much a picture can hide",
         "Usage: lumvault-cli capacity --image IMG\n\nPrints the picture's capacity (width x height "
         "- 24) and the largest file that\nfits (capacity - 24), one per line.\n",
         RunCapacity},
        {"hide", "hide a file in a picture",
         "Usage: lumvault-cli hide --cover IMG --file FILE --out OUT [options]\n\n"
         "Encrypts FILE and hides it in the pixels of IMG, then saves the picture as OUT\n"
         "(.bmp, .tif, .tiff or .png; lossy formats would destroy the hidden bits).\n\n"
         "Options (defaults from the desktop program's settings file, else built in):\n"
         "  --password-file FILE   the password (else asked on the terminal without echo)\n"
         "  --cipher NAME          cipher display name or class name\n"
         "  --mode MODE            cts, cbc, cfb, ofb or ecb\n"
         "  --seed a,b,c,d,e,f,g,h bit seed, a permutation of 0..7\n"
         "  --magic N              magic number, a signed 32-bit number\n"
         "  --compression NAME     lzw, deflate, adobe-deflate or pixarlog (TIFF output)\n"
         "  --settings FILE        read defaults from this settings file\n",
         RunHide},
        {"reveal", "get a hidden file back from a picture",
         "Usage: lumvault-cli reveal --image IMG --out FILE|FOLDER [options]\n\n"
         "Reads the hidden file from IMG, decrypts it and writes it to FILE, or into FOLDER\n"
         "under its stored short name. A wrong password, cipher or mode is reported and\n"
         "nothing is written. Options as for hide: --password-file, --cipher, --mode,\n"
         "--seed, --magic, --settings.\n",
         RunReveal},
        {"bench", "measure cipher and pixel-walk speed",
         "Usage: lumvault-cli bench [--cipher NAME]... [--mode MODE] [--mib N] [--pixels]\n\n"
         "Encrypts and decrypts N MiB (default 64) in memory with each named cipher (all\n"
         "when none is named) in the mode (default cbc) and prints: name, mode, encryption\n"
         "MiB/s, decryption MiB/s. With --pixels, measures the pixel walks on a 6000 x 4000\n"
         "picture against a plain memory copy instead.\n",
         RunBench},
    };
    return commands;
}

}  // namespace lumvault::cli

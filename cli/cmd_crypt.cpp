// encrypt and decrypt: the framework's chunked run over a file or standard input.
#include <unistd.h>

#include <iostream>
#include <iterator>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/password.h"
#include "crypto/byte_stream.h"
#include "crypto/cipher_registry.h"
#include "crypto/safe_file.h"
#include "crypto/secure_wipe.h"

namespace lumvault::cli {
namespace {

const CipherClass& CipherByName(const std::string& name) {
    if (const CipherClass* cls = FindCipherClass(name)) return *cls;
    std::string valid;
    for (const auto& entry : CipherEntries()) {
        valid += valid.empty() ? "" : ", ";
        valid += entry.Name;
    }
    throw UsageError("unknown cipher '" + name + "'; valid names: " + valid);
}

std::vector<std::uint8_t> ReadInput(const std::optional<std::string>& path) {
    if (path) return ReadWholeFile(*path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) throw EFileError("Cannot read standard input");
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void WriteOutput(const std::optional<std::string>& path, const std::vector<std::uint8_t>& bytes) {
    if (path) {
        WriteFileReplacing(*path, bytes);
        return;
    }
    std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw EFileError("Cannot write standard output");
}

int RunCrypt(const std::vector<std::string>& words, ProtectionAction action) {
    const Arguments args(words, {"cipher", "mode", "key", "iv", "password-file", "in", "out"}, {});
    const CipherClass& cls = CipherByName(args.Get("cipher").value_or("Gost"));
    const TCipherMode mode = ParseMode(args.Get("mode").value_or("cts"));
    if (args.Has("key") == args.Has("password-file")) {
        throw UsageError("give exactly one of --key HEX and --password-file FILE");
    }
    if (args.Has("iv") && !args.Has("key")) throw UsageError("--iv goes with --key");

    auto cipher = cls.Create();
    cipher->ChainMode = mode;
    if (auto keyHex = args.Get("key")) {
        auto key = ParseHex(*keyHex, "--key");
        std::vector<std::uint8_t> iv;
        if (auto ivHex = args.Get("iv")) {
            iv = ParseHex(*ivHex, "--iv");
            if (iv.size() != static_cast<std::size_t>(cls.Sizes.BlockBytes)) {
                throw UsageError("--iv must be exactly " + std::to_string(cls.Sizes.BlockBytes) +
                                 " bytes for " + cls.ClassName);
            }
        }
        cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()),
                        iv.empty() ? nullptr : iv.data());
        SecureZero(key.data(), key.size());
    } else {
        std::string password = ReadPassword(args);
        cipher->KeyFromPassword(password);
        SecureZero(password.data(), password.size());
    }

    MemoryStream data(ReadInput(args.Get("in")));
    cipher->ProcessStream(&data, &data, -1, action, mode);
    WriteOutput(args.Get("out"), data.Bytes());
    return 0;
}

}  // namespace

int RunEncrypt(const std::vector<std::string>& words) {
    return RunCrypt(words, ProtectionAction::ActEncode);
}

int RunDecrypt(const std::vector<std::string>& words) {
    return RunCrypt(words, ProtectionAction::ActDecode);
}

}  // namespace lumvault::cli

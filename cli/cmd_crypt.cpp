// SPDX-License-Identifier: GPL-2.0-or-later
// encrypt and decrypt: the framework's chunked run over a file or standard input.
#include <unistd.h>

#include <iostream>
#include <iterator>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/password.h"
#include "cli/value_lists.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"
#include "platform/byte_stream.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

// Encrypts or decrypts a whole file or standard input with a chosen cipher and mode. Two setup
// functions fill the same CryptOptions and differ in the Action they store, and RunCrypt serves
// both commands by reading it. RunCrypt first settles conflicts between options and checks the
// output, then loads the key or asks for the password, and only then reads the data. The data is
// held in memory, transformed there, and written once the cipher has finished.
struct CryptOptions {
    // An unset cipher or mode gets its default in RunCrypt; an unset key means that a password is
    // used.
    std::optional<std::string> Cipher;
    std::optional<TCipherMode> Mode;
    std::optional<std::string> Key;
    std::optional<std::string> Iv;
    PasswordOptions Password;
    std::optional<std::string> In;
    std::optional<std::string> Out;
    bool Force = false;
    // Not an option of its own: SetupEncrypt and SetupDecrypt set it, and it decides both the
    // direction of the cipher and how the password is asked for.
    ProtectionAction Action = ProtectionAction::ActEncode;
};

void AddCryptOptions(OptionTable& table, CryptOptions& o) {
    table.Optional(o.Cipher, "cipher", "NAME", "cipher display name or class name (default Gost)");
    table.Choice(o.Mode, "mode", ModeWords(), "chaining mode (default cts)");
    table.Optional(o.Key, "key", "HEX", "a raw key");
    table.Optional(o.Iv, "iv", "HEX", "with --key: the initial vector, exactly one block");
    AddPasswordOption(table, o.Password);
    table.Optional(o.In, "in", "FILE", "the input (default standard input)");
    table.Optional(o.Out, "out", "FILE", "the output (default standard output)");
    AddForceOption(table, o.Force);
}

constexpr const char* kCryptUsage =
    "[--cipher NAME] [--mode MODE] [--key HEX [--iv HEX] | --password-file FILE]\n"
    "         [--in FILE] [--out FILE] [--force]";

OptionTable SetupEncrypt(CryptOptions& o) {
    OptionTable table(
        "encrypt", "encrypt a file with a cipher and mode",
        "Runs the file through the cipher in 4096-byte chunks, exactly as a hidden file is\n"
        "encrypted (cmECB pads to whole chunks).\n",
        kCryptUsage);
    AddCryptOptions(table, o);
    o.Action = ProtectionAction::ActEncode;
    return table;
}

OptionTable SetupDecrypt(CryptOptions& o) {
    OptionTable table("decrypt", "decrypt a file with a cipher and mode",
                      "The inverse of encrypt with the same options.\n", kCryptUsage);
    AddCryptOptions(table, o);
    o.Action = ProtectionAction::ActDecode;
    return table;
}

std::vector<std::uint8_t> ReadInput(const std::optional<std::string>& path) {
    if (path) return ReadWholeFile(*path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        // A pipe or terminal may deliver fewer bytes than asked for, so a short read is not the
        // end. Just the bytes received are appended, and 0 alone ends the loop; empty input gives
        // an empty vector.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) throw EFileError("Cannot read standard input");
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void WriteOutput(const std::optional<std::string>& path, const std::vector<std::uint8_t>& bytes,
                 bool force) {
    if (path) {
        WriteFileReplacing(*path, bytes, PendingFile::Unnamed, WhenItExists(force));
        return;
    }
    std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
    // Output may still sit in the stream's buffer after write, and a full disk or closed pipe can
    // show up only when it is flushed. Testing the stream before this line could miss that
    // failure.
    std::cout.flush();
    if (!std::cout) throw EFileError("Cannot write standard output");
}

int RunCrypt(CryptOptions& o) {
    const CipherClass& cls = ParseCipher(o.Cipher.value_or("Gost"));
    const TCipherMode mode = o.Mode.value_or(TCipherMode::cmCTS);
    // Rejects both sources together. With neither given, the run goes on to ReadPassword below.
    if (o.Key.has_value() && o.Password.File.has_value()) {
        throw UsageError("give exactly one of --key HEX and --password-file FILE");
    }
    if (o.Iv && !o.Key) throw UsageError("--iv goes with --key");
    // Standard input can be read to its end just once, and without --in the data comes from there
    // too.
    if (PasswordFromStandardInput(o.Password) && !o.In) {
        throw UsageError(
            "standard input cannot carry both the password and the data: give --in FILE");
    }
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> iv;
    if (const auto& keyHex = o.Key) {
        key = ParseHex(*keyHex, "--key");
        if (const auto& ivHex = o.Iv) {
            iv = ParseHex(*ivHex, "--iv");
            // The length depends on the cipher: one with 8-byte blocks needs 16 hex digits, one
            // with 16-byte blocks needs 32.
            if (iv.size() != static_cast<std::size_t>(cls.Sizes.BlockBytes)) {
                // The guard that wipes the key is declared further down and does not exist yet, so
                // this exit clears the key itself.
                SecureZero(key.data(), key.size());
                throw UsageError("--iv must be exactly " + std::to_string(cls.Sizes.BlockBytes) +
                                 " bytes for " + cls.ClassName);
            }
        }
    }
    // Holds a reference to the key, not a copy, so from here on the key's own bytes are cleared on
    // return and when an exception leaves the function.
    struct WipeKey {
        std::vector<std::uint8_t>& bytes;
        ~WipeKey() { SecureZero(bytes.data(), bytes.size()); }
    } wipeKey{key};
    // Checked before a password is asked or any work is done.
    if (o.Out) {
        // The files the command reads are handed over by option name so that the output can be
        // checked against them. A password from standard input has no file to list.
        std::vector<NamedInput> inputs;
        if (o.In) inputs.push_back({"--in", *o.In});
        if (o.Password.File && !PasswordFromStandardInput(o.Password)) {
            inputs.push_back({"--password-file", *o.Password.File});
        }
        CheckOutput(*o.Out, o.Force, inputs);
    }

    auto cipher = cls.Create();
    cipher->ChainMode = mode;
    if (o.Key) {
        // Without --iv a null pointer is passed instead of a block of zeros, which leaves the
        // starting vector to LoadKey.
        cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()),
                        iv.empty() ? nullptr : iv.data());
    } else {
        // Encrypting sets a new password, decrypting repeats one that already exists, and the
        // prompt is told which.
        std::string password = ReadPassword(o.Password, o.Action == ProtectionAction::ActEncode
                                                            ? PasswordUse::New
                                                            : PasswordUse::Existing);
        cipher->KeyFromPassword(password);
        SecureZero(password.data(), password.size());
    }

    MemoryStream data(ReadInput(o.In));
    // The same stream is source and destination, so the result replaces the input in memory. If
    // the cipher throws, WriteOutput is not reached and the output file has not been touched.
    cipher->ProcessStream(&data, &data, -1, o.Action, mode);
    WriteOutput(o.Out, data.Bytes(), o.Force);
    return 0;
}

}  // namespace

Command EncryptCommand() {
    return MakeCommand(SetupEncrypt, RunCrypt);
}

Command DecryptCommand() {
    return MakeCommand(SetupDecrypt, RunCrypt);
}

}  // namespace lumvault::cli

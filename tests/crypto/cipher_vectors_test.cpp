// SPDX-License-Identifier: GPL-2.0-or-later
// Runs every known-answer case of tests/data/ciphers/*.vec.
//
// Without "Mode": the key (and "IV" when given) is loaded and In is put through EncryptBlock one
// block after another; then a fresh load puts Out through DecryptBlock and must give In back.
// With "Mode" (cts cbc cfb ofb ecb ctsmac cbcmac cfbmac): EncryptBytes and DecryptBytes in that
// mode; the MAC modes compare the final feedback with Out instead. An Out shorter than In
// compares a prefix only (and skips the way back). "ChainIV" checks the start of the IV made by
// the key load.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "crypto/cipher_registry.h"
#include "tests/support/hex.h"
#include "tests/support/vector_file.h"

namespace lumvault {
namespace {

using test::VectorCase;

const CipherClass* ClassByName(const std::string& className) {
    RegisterCatalogue();
    for (const auto& entry : CipherEntries()) {
        if (className == entry.Class->ClassName) return entry.Class;
    }
    return nullptr;
}

TCipherMode ModeByName(const std::string& name) {
    static const std::map<std::string, TCipherMode> modes = {
        {"cts", TCipherMode::cmCTS},       {"cbc", TCipherMode::cmCBC},
        {"cfb", TCipherMode::cmCFB},       {"ofb", TCipherMode::cmOFB},
        {"ecb", TCipherMode::cmECB},       {"ctsmac", TCipherMode::cmCTSMAC},
        {"cbcmac", TCipherMode::cmCBCMAC}, {"cfbmac", TCipherMode::cmCFBMAC}};
    return modes.at(name);
}

std::unique_ptr<TCipher> Loaded(const CipherClass& cls, const VectorCase& c) {
    auto cipher = cls.Create();
    const auto key = c.Bytes("Key");
    std::vector<std::uint8_t> iv;
    if (c.Has("IV")) iv = c.Bytes("IV");
    cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()),
                    iv.empty() ? nullptr : iv.data());
    if (c.Has("Mode")) cipher->ChainMode = ModeByName(c.Fields.at("Mode"));
    return cipher;
}

class CipherVectors : public ::testing::TestWithParam<VectorCase> {};

TEST_P(CipherVectors, Reproduced) {
    const VectorCase& c = GetParam();
    SCOPED_TRACE(c.File + ":" + std::to_string(c.Line));
    const CipherClass* cls = ClassByName(c.ClassName);
    ASSERT_NE(cls, nullptr) << c.ClassName << " is not registered";
    const auto in = c.Bytes("In");
    const auto out = c.Bytes("Out");
    const std::size_t n = static_cast<std::size_t>(cls->Sizes.BlockBytes);
    const bool prefixOnly = out.size() < in.size();

    auto cipher = Loaded(*cls, c);
    if (c.Has("ChainIV")) {
        const auto iv = c.Bytes("ChainIV");
        EXPECT_EQ(test::ToHex(cipher->ChainIV(), iv.size()), test::ToHex(iv));
    }
    std::vector<std::uint8_t> got = in;
    const bool withMode = c.Has("Mode");
    const bool mac = withMode && c.Fields.at("Mode").find("mac") != std::string::npos;
    if (withMode) {
        cipher->EncryptBytes(got.data(), got.data(), static_cast<std::int64_t>(got.size()));
    } else {
        ASSERT_EQ(in.size() % n, 0u) << "In must be whole blocks";
        for (std::size_t at = 0; at < got.size(); at += n) cipher->EncryptBlock(got.data() + at);
    }
    if (mac) {
        EXPECT_EQ(test::ToHex(cipher->ChainFeedback(), out.size()), test::ToHex(out));
        return;
    }
    EXPECT_EQ(test::ToHex(got.data(), out.size()), test::ToHex(out));
    if (prefixOnly) return;

    auto decipher = Loaded(*cls, c);
    std::vector<std::uint8_t> back = out;
    if (withMode) {
        decipher->DecryptBytes(back.data(), back.data(), static_cast<std::int64_t>(back.size()));
    } else {
        for (std::size_t at = 0; at < back.size(); at += n)
            decipher->DecryptBlock(back.data() + at);
    }
    EXPECT_EQ(test::ToHex(back), test::ToHex(in));
}

std::string CaseName(const ::testing::TestParamInfo<VectorCase>& info) {
    std::string name = info.param.ClassName + "_line" + std::to_string(info.param.Line);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, CipherVectors,
                         ::testing::ValuesIn(test::ReadAllVectorFiles(test::TestDataDir() /
                                                                      "ciphers")),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CipherVectors);

}  // namespace
}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
// Chunked runs over streams and files, chains of protections, and the small shared helpers.
#include "crypto/protection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/ciphers/gost.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Records the hooks it sees; can be told to fail in a chunk.
class Recorder final : public TProtection {
  public:
    // The log is borrowed and must outlive the recorder, whose destructor still writes to it;
    // tests therefore declare the log first. A null log is accepted by the destructor only, not by
    // the hooks.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    ~Recorder() override {
        if (log_) log_->push_back("destroyed");
    }
    void ChunkStart(ProtectionAction) override { log_->push_back("start"); }
    void ChunkEnd(ProtectionAction) override { log_->push_back("end"); }
    void ChunkProcess(std::uint8_t*, std::int64_t size, ProtectionAction) override {
        log_->push_back("chunk " + std::to_string(size));
        // The chunk is logged before the throw, so a failing chunk still shows in the log.
        if (failAt_ >= 0 && ++chunks_ > failAt_) throw std::runtime_error("chunk failed");
    }
    // Number of chunks that succeed before one throws; negative means no failure. With 1, the
    // first chunk passes (1 > 1 is false) and the second throws (2 > 1).
    int failAt_ = -1;

  private:
    std::vector<std::string>* log_;
    int chunks_ = 0;
};

// Installs itself as the progress hook of the watched object. The callback holds this, so a
// ProgressLog must not be copied or moved and must stay alive during every run of that object.
struct ProgressLog {
    // Pairs of current position and total size, in call order.
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    explicit ProgressLog(TProtection& watched) {
        watched.OnProgress = [this](TProtection*, std::int64_t c, std::int64_t m) {
            calls.emplace_back(c, m);
        };
    }
};

// The seed is fixed, so every call gives the same key; one object can decode what another encoded.
std::unique_ptr<TCipher_Gost> KeyedGost(TCipherMode mode) {
    auto c = std::make_unique<TCipher_Gost>();
    const auto key = test::SeededBytes(32, 8);
    c->LoadKey(key.data(), 32);
    c->ChainMode = mode;
    return c;
}

// The bytes are scrambled in place and the return value is the updated seed. A null buffer or a
// zero size leaves the seed as it was.
TEST(Protection, ScrambleWithSeedKnownAnswer) {
    std::uint8_t abc[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(ScrambleWithSeed(0, abc, 3), 0xB9DDB3CFu);
    EXPECT_EQ(test::ToHex(abc, 3), "0B6FB9");
    EXPECT_EQ(ScrambleWithSeed(77, nullptr, 3), 77u);
    EXPECT_EQ(ScrambleWithSeed(77, abc, 0), 77u);
}

TEST(Protection, CyclesAreRefusedAndTheOldLinkStays) {
    std::vector<std::string> log;
    // Allocated with new because the last Release deletes the object. Each test reference is taken
    // by hand, and the link adds a second one to b.
    auto* a = new Recorder(&log);
    auto* b = new Recorder(&log);
    a->AddRef();
    b->AddRef();
    a->SetNextProtection(b);
    // An object linked to itself is the shortest cycle; linking b back to a below would be the
    // next one. Both attempts must leave the existing links alone.
    EXPECT_THROW(a->SetNextProtection(a), EProtection);
    try {
        b->SetNextProtection(a);
        FAIL();
    } catch (const EProtection& e) {
        EXPECT_STREQ(e.what(), "Circular Protection detected, Protection Object is invalid.");
    }
    EXPECT_EQ(a->NextProtection(), b);
    EXPECT_EQ(b->NextProtection(), nullptr);
    // The link keeps b alive after its own reference is gone.
    b->Release();
    EXPECT_TRUE(log.empty());
    // Drops the last reference to a, whose destruction gives up the link and with it the last
    // reference to b. Hence two entries in the log.
    a->Release();
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed", "destroyed"}));
}

TEST(Protection, AFailingChunkStillEndsTheRun) {
    std::vector<std::string> log;
    Recorder r(&log);
    r.failAt_ = 1;
    MemoryStream data(std::vector<std::uint8_t>(10000, 1));
    // The 10000 bytes would split into chunks of 4096, 4096 and 1808. The second throws, so the
    // third is never seen, yet ChunkEnd runs before the exception reaches the caller.
    EXPECT_THROW(
        r.ProcessStream(&data, nullptr, -1, ProtectionAction::ActEncode, TCipherMode::cmCTS),
        std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "chunk 4096", "chunk 4096", "end"}));
}

TEST(Protection, EmptyStreamRunsStartAndEndAndReportsZero) {
    std::vector<std::string> log;
    Recorder r(&log);
    ProgressLog progress(r);
    MemoryStream empty;
    r.ProcessStream(&empty, nullptr, -1, ProtectionAction::ActEncode, TCipherMode::cmCTS);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));
    // The first pair is the opening report, position 0 of 0; the second is the closing reset that
    // ends every run. Without chunks there is nothing between them.
    EXPECT_EQ(progress.calls, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {0, 0}}));
}

TEST(Protection, ProgressRunsPerChunkAndEcbPadsToWholeChunks) {
    struct Case {
        std::size_t size;
        TCipherMode mode;
        std::size_t expectedOut;
    };
    // In ECB a short last chunk grows to 4096 bytes: 10000 is 8192 + 1808, so the output is 12288.
    // The 1808 bytes are already whole 8-byte blocks, so the padding goes by chunk and not by
    // cipher block. Exact multiples and empty input gain nothing.
    const Case cases[] = {{10000, TCipherMode::cmCTS, 10000}, {10000, TCipherMode::cmECB, 12288},
                          {4096, TCipherMode::cmECB, 4096},   {8192, TCipherMode::cmECB, 8192},
                          {0, TCipherMode::cmECB, 0},         {1, TCipherMode::cmCFB, 1}};
    for (const auto& c : cases) {
        auto cipher = KeyedGost(c.mode);
        const auto plain = test::SeededBytes(c.size, 9);
        MemoryStream source(plain), dest;
        ProgressLog progress(*cipher);
        cipher->ProcessStream(&source, &dest, -1, ProtectionAction::ActEncode, c.mode);
        EXPECT_EQ(dest.Size(), static_cast<std::int64_t>(c.expectedOut)) << c.size;
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_EQ(progress.calls.front(), (std::pair<std::int64_t, std::int64_t>(0, c.size)));
        EXPECT_EQ(progress.calls.back(), (std::pair<std::int64_t, std::int64_t>(0, 0)));
        // Decoding the padded stream gives the file back at its start.
        MemoryStream back(dest.Bytes());
        // A null destination means the stream is coded in place.
        cipher->ProcessStream(&back, nullptr, -1, ProtectionAction::ActDecode, c.mode);
        // Cuts off the ECB padding, which the stream does not record; the caller has to know the
        // real size. In the other modes this changes nothing.
        back.Bytes().resize(c.size);
        EXPECT_EQ(back.Bytes(), plain) << c.size;
    }
    auto cipher = KeyedGost(TCipherMode::cmCTS);
    MemoryStream source(std::vector<std::uint8_t>(10000)), dest;
    ProgressLog progress(*cipher);
    cipher->ProcessStream(&source, &dest, -1, ProtectionAction::ActEncode, TCipherMode::cmCTS);
    // Positions are running totals, so the short third chunk moves from 8192 to 10000. The last
    // pair is the reset.
    EXPECT_EQ(progress.calls,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{
                  {0, 10000}, {4096, 10000}, {8192, 10000}, {10000, 10000}, {0, 0}}));
}

TEST(Protection, ProcessFileInPlaceToAnotherFileAndCalculate) {
    test::TempDir dir;
    // 9000 bytes span three chunks, so CBC chaining must carry over from one chunk to the next.
    const auto plain = test::SeededBytes(9000, 10);
    const auto a = (dir / "a.bin").string();
    const auto b = (dir / "b.bin").string();
    WriteFileBytes(a, plain);
    auto cipher = KeyedGost(TCipherMode::cmCBC);

    // To another file, which loses any older, longer content.
    WriteFileBytes(b, std::vector<std::uint8_t>(20000, 0xAB));
    cipher->ProcessFile(a, b, ProtectionAction::ActEncode, TCipherMode::cmCBC);
    const auto encrypted = ReadFileBytes(b);
    EXPECT_EQ(encrypted.size(), plain.size());
    EXPECT_EQ(ReadFileBytes(a), plain);

    // The same name, and an empty destination name, code in place.
    cipher->ProcessFile(a, a, ProtectionAction::ActEncode, TCipherMode::cmCBC);
    // Equal to the first result although the same cipher object has already run once, so each run
    // starts its chain afresh.
    EXPECT_EQ(ReadFileBytes(a), encrypted);
    // A destination of only spaces counts as empty.
    cipher->ProcessFile(a, "  ", ProtectionAction::ActDecode, TCipherMode::cmCBC);
    EXPECT_EQ(ReadFileBytes(a), plain);

    // A calculating run writes nothing.
    cipher->ProcessFile(a, "", ProtectionAction::ActCalculate, TCipherMode::cmCBCMAC);
    EXPECT_EQ(ReadFileBytes(a), plain);
}

// Needs a file system that tells case apart. If ProcessFile compared names without regard to case,
// it would take this for an in-place run and overwrite the source.
TEST(Protection, NamesDifferingInCaseAreDifferentFilesHere) {
    test::TempDir dir;
    const auto plain = test::SeededBytes(100, 11);
    const auto lower = (dir / "file.bin").string();
    const auto upper = (dir / "FILE.bin").string();
    WriteFileBytes(lower, plain);
    auto cipher = KeyedGost(TCipherMode::cmCTS);
    cipher->ProcessFile(lower, upper, ProtectionAction::ActEncode, TCipherMode::cmCTS);
    EXPECT_EQ(ReadFileBytes(lower), plain);
    EXPECT_EQ(ReadFileBytes(upper).size(), plain.size());
    EXPECT_NE(ReadFileBytes(upper), plain);
}

TEST(Protection, MissingSourceNamesTheFileAndCreatesNothing) {
    test::TempDir dir;
    auto cipher = KeyedGost(TCipherMode::cmCTS);
    const auto missing = (dir / "missing.bin").string();
    try {
        cipher->ProcessFile(missing, (dir / "out.bin").string(), ProtectionAction::ActEncode,
                            TCipherMode::cmCTS);
        FAIL();
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos);
    }
    // A failed open of the source must not leave an output file that could pass for a result.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
}

TEST(Protection, CipherWithoutKeyFailsBeforeReading) {
    test::TempDir dir;
    const auto a = (dir / "a.bin").string();
    WriteFileBytes(a, std::vector<std::uint8_t>(50, 1));
    TCipher_Gost cipher;
    try {
        cipher.ProcessFile(a, (dir / "b.bin").string(), ProtectionAction::ActEncode,
                           TCipherMode::cmCTS);
        FAIL();
    } catch (const ECipherException& e) {
        // Code 3 is what a cipher reports when it is used before a key is loaded.
        EXPECT_EQ(e.FailureCode(), 3);
    }
    EXPECT_EQ(ReadFileBytes(dir / "b.bin").size(), 0u);
}

TEST(Protection, ProcessBufferCodesInPlaceAndReturnsTheSize) {
    // Two objects with the same key, so decoding cannot lean on state left over in the encoder.
    // The 37 bytes are four Gost blocks and a 5-byte tail, which cmCTS codes without growing the
    // buffer.
    auto enc = KeyedGost(TCipherMode::cmCTS), dec = KeyedGost(TCipherMode::cmCTS);
    auto data = test::SeededBytes(37, 12);
    const auto plain = data;
    EXPECT_EQ(enc->ProcessBuffer(data.data(), 37, ProtectionAction::ActEncode), 37);
    EXPECT_NE(data, plain);
    dec->ProcessBuffer(data.data(), 37, ProtectionAction::ActDecode);
    EXPECT_EQ(data, plain);
}

// The round trip needs the two directions to walk the chain in opposite orders, because the layer
// put on last must come off first. The 5000 bytes also cross a chunk edge, so both layers have to
// keep their chaining state between chunks.
TEST(Protection, ChainsEncodeFromTheLastObjectAndDecodeFromTheFirst) {
    auto outer = KeyedGost(TCipherMode::cmCBC);
    // release() gives up the unique_ptr's ownership; otherwise both it and the link would delete
    // the object.
    auto* inner = KeyedGost(TCipherMode::cmOFB).release();
    outer->SetNextProtection(inner);  // the link holds the only reference
    const auto plain = test::SeededBytes(5000, 13);
    MemoryStream data(plain);
    outer->ProcessStream(&data, nullptr, -1, ProtectionAction::ActEncode, TCipherMode::cmCBC);
    EXPECT_NE(data.Bytes(), plain);
    MemoryStream back(data.Bytes());
    outer->ProcessStream(&back, nullptr, -1, ProtectionAction::ActDecode, TCipherMode::cmCBC);
    EXPECT_EQ(back.Bytes(), plain);
}

}  // namespace
}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
// Compares the quantised DCT coefficients of a JPEG cover and of a picture a file was hidden in:
// whether the frame was kept (size, sampling, quantisation tables, form) and how many
// coefficients the hide changed, and how. For bench/jpeg_carrier, which reads the "label: value"
// lines it prints; a label never changes its meaning, so new lines may be added freely.
//
//   lumvault-bench-jpeg-diff COVER STEGO [FILE_BYTES]
//
// With the size of the hidden file, also the least a hide of its sealed stream can change under
// the cover's UERD costs (embedding_bound.h), against the changes and their cost in STEGO.
//
// Exits with 1 when a file cannot be read, 2 for a wrong command line; two files whose blocks do
// not line up are still a result ("same dimensions: no"), with the counts left out.
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/embedding_bound.h"
#include "container/sealed/jpeg_samples.h"
#include "container/sealed/sealed_container.h"
#include "picture/raster/jpeg_coefficients.h"
#include "picture/raster/jpeg_planes.h"

namespace lumvault::bench {
namespace {

struct Counts {
    long long Coefficients = 0;
    long long Ac = 0;
    long long NonZeroAc = 0;  // of the cover
    long long Changed = 0;
    long long ChangedDc = 0;
    long long ChangedByMoreThanOne = 0;
    long long MadeNonZero = 0;  // a zero of the cover that is not zero any more
    long long MadeZero = 0;
    std::vector<long long> ChangedPerComponent;
};

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

// Same picture size and the same components with the same blocks, so that every coefficient
// of one file has its counterpart in the other.
bool SameDimensions(const JpegCoefficients& a, const JpegCoefficients& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.Components.size() != b.Components.size())
        return false;
    for (std::size_t i = 0; i < a.Components.size(); ++i) {
        const JpegComponent& x = a.Components[i];
        const JpegComponent& y = b.Components[i];
        if (x.WidthInBlocks != y.WidthInBlocks || x.HeightInBlocks != y.HeightInBlocks)
            return false;
    }
    return true;
}

bool SameSampling(const JpegCoefficients& a, const JpegCoefficients& b) {
    if (a.Components.size() != b.Components.size()) return false;
    for (std::size_t i = 0; i < a.Components.size(); ++i) {
        const JpegComponent& x = a.Components[i];
        const JpegComponent& y = b.Components[i];
        if (x.HorizontalSampling != y.HorizontalSampling ||
            x.VerticalSampling != y.VerticalSampling)
            return false;
    }
    return true;
}

// Compares each component's steps, not the slots they sit in: a writer may number the tables
// differently and still quantise every coefficient the same.
bool SameQuantTables(const JpegCoefficients& a, const JpegCoefficients& b) {
    if (a.Components.size() != b.Components.size()) return false;
    for (std::size_t i = 0; i < a.Components.size(); ++i) {
        if (a.Components[i].Quant != b.Components[i].Quant) return false;
    }
    return true;
}

Counts Compare(const JpegCoefficients& cover, const JpegCoefficients& stego) {
    Counts counts;
    for (std::size_t c = 0; c < cover.Components.size(); ++c) {
        const std::vector<std::int16_t>& before = cover.Components[c].Coefficients;
        const std::vector<std::int16_t>& after = stego.Components[c].Coefficients;
        long long changedHere = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool dc = i % kJpegBlockCoefficients == 0;
            const int from = before[i];
            const int to = after[i];
            if (!dc) {
                ++counts.Ac;
                if (from != 0) ++counts.NonZeroAc;
            }
            if (from == to) continue;
            ++changedHere;
            if (dc) ++counts.ChangedDc;
            if (std::abs(to - from) > 1) ++counts.ChangedByMoreThanOne;
            if (from == 0) ++counts.MadeNonZero;
            if (to == 0) ++counts.MadeZero;
        }
        counts.Coefficients += static_cast<long long>(before.size());
        counts.Changed += changedHere;
        counts.ChangedPerComponent.push_back(changedHere);
    }
    return counts;
}

void PrintCounts(const Counts& counts) {
    std::printf("coefficients: %lld\n", counts.Coefficients);
    std::printf("AC coefficients: %lld\n", counts.Ac);
    std::printf("non-zero AC coefficients of the cover: %lld\n", counts.NonZeroAc);
    std::printf("changed coefficients: %lld\n", counts.Changed);
    std::printf("changed DC coefficients: %lld\n", counts.ChangedDc);
    std::printf("changed by more than 1: %lld\n", counts.ChangedByMoreThanOne);
    std::printf("zeros made non-zero: %lld\n", counts.MadeNonZero);
    std::printf("non-zeros made zero: %lld\n", counts.MadeZero);
    for (std::size_t c = 0; c < counts.ChangedPerComponent.size(); ++c) {
        std::printf("changed in component %zu: %lld\n", c, counts.ChangedPerComponent[c]);
    }
}

// The cost of the changes STEGO made, by the cover's costs, against the bound for the stream.
void PrintBound(JpegCoefficients cover, const JpegCoefficients& stego, long long fileBytes) {
    const std::vector<CoefficientPlane> planes = CoefficientPlanesOf(cover);
    const JpegSamples samples(planes);
    const CoefficientCosts costs(planes);
    std::vector<float> table(samples.Count());
    for (std::uint64_t s = 0; s < samples.Count(); ++s) table[s] = costs(s);
    double spent = 0;
    long long wetChanged = 0;
    std::uint64_t sample = 0;
    for (std::size_t c = 0; c < cover.Components.size(); ++c) {
        const std::vector<std::int16_t>& before = cover.Components[c].Coefficients;
        const std::vector<std::int16_t>& after = stego.Components[c].Coefficients;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i % kJpegBlockCoefficients == 0) continue;
            if (before[i] != after[i]) {
                if (std::isfinite(table[sample])) {
                    spent += table[sample];
                } else {
                    ++wetChanged;
                }
            }
            ++sample;
        }
    }
    const double bits = 8.0 * static_cast<double>(SealedStreamBytes(fileBytes));
    const EmbeddingBound bound = BoundFor(table, bits);
    std::printf("stream bits: %.0f\n", bits);
    std::printf("changes at the cost bound: %.0f\n", bound.Changes);
    std::printf("cost at the bound: %.1f\n", bound.Cost);
    std::printf("cost of the changes made: %.1f\n", spent);
    std::printf("wet coefficients changed: %lld\n", wetChanged);
}

int Run(const char* coverPath, const char* stegoPath, long long fileBytes) {
    const JpegCoefficients cover = ReadJpegCoefficients(QString::fromLocal8Bit(coverPath));
    const JpegCoefficients stego = ReadJpegCoefficients(QString::fromLocal8Bit(stegoPath));
    const bool sameDimensions = SameDimensions(cover, stego);
    std::printf("same dimensions: %s\n", YesNo(sameDimensions));
    std::printf("same quant tables: %s\n", YesNo(SameQuantTables(cover, stego)));
    std::printf("same sampling: %s\n", YesNo(SameSampling(cover, stego)));
    std::printf("same form: %s (cover %s)\n", YesNo(cover.Progressive == stego.Progressive),
                cover.Progressive ? "progressive" : "sequential");
    if (sameDimensions) PrintCounts(Compare(cover, stego));
    if (sameDimensions && fileBytes >= 0) PrintBound(cover, stego, fileBytes);
    return 0;
}

}  // namespace
}  // namespace lumvault::bench

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s COVER.jpg STEGO.jpg [FILE_BYTES]\n", argv[0]);
        return 2;
    }
    try {
        return lumvault::bench::Run(argv[1], argv[2], argc == 4 ? std::atoll(argv[3]) : -1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

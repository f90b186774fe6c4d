// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The numbered samples a sealed stream is carried in, whatever they are: the channel bytes of a
// picture (PixelSamples) or the DCT coefficients of a JPEG (jpeg_samples.h). Each sample holds
// a low bit, which a change flips by moving the sample one step up or down, never by setting it.
#include <cstddef>
#include <cstdint>

#include "container/sealed/sample_steps.h"
#include "container/sealed/sealed_samples.h"

namespace lumvault {

class CarrierSamples {
  public:
    virtual ~CarrierSamples() = default;
    virtual std::uint64_t Count() const = 0;
    // Where each of samples[0..n) lies (a handle for Step) and its low bit. Asks for the
    // samples' memory all at once before reading any, since the positions are scattered.
    virtual void Locate(const std::uint64_t* samples, std::size_t n, std::ptrdiff_t* where,
                        std::uint8_t* bits) const = 0;
    // Flips the low bit of the sample at where by one step. Only a writable carrier may.
    virtual void Step(std::ptrdiff_t where, Coins& coins) const = 0;

    std::uint8_t Bit(std::uint64_t sample) const {
        std::ptrdiff_t where = 0;
        std::uint8_t bit = 0;
        Locate(&sample, 1, &where, &bit);
        return bit;
    }
    // Gives the sample the wanted low bit, stepping only when it differs.
    void Match(std::uint64_t sample, unsigned bit, Coins& coins) const {
        std::ptrdiff_t where = 0;
        std::uint8_t held = 0;
        Locate(&sample, 1, &where, &held);
        if (held != bit) Step(where, coins);
    }
};

// A picture's samples as SampleLayout counts them.
class PixelSamples final : public CarrierSamples {
  public:
    PixelSamples(PixelRows picture, const SampleLayout& layout)
        : read_(picture.Data), write_(picture.Data), layout_(layout) {}
    // Read only: Step must not be called.
    PixelSamples(ConstPixelRows picture, const SampleLayout& layout)
        : read_(picture.Data), layout_(layout) {}

    std::uint64_t Count() const override { return layout_.Count(); }
    void Locate(const std::uint64_t* samples, std::size_t n, std::ptrdiff_t* where,
                std::uint8_t* bits) const override {
        // Local copies: the stores through where and bits could alias the members, which the
        // compiler would then load again for every sample.
        const SampleLayout layout = layout_;
        const std::uint8_t* data = read_;
        for (std::size_t k = 0; k < n; ++k) {
            where[k] = layout.Offset(samples[k]);
            __builtin_prefetch(data + where[k]);
        }
        for (std::size_t k = 0; k < n; ++k) bits[k] = data[where[k]] & 1u;
    }
    void Step(std::ptrdiff_t where, Coins& coins) const override {
        StepSample(write_, layout_, where, coins);
    }

  private:
    const std::uint8_t* read_;
    std::uint8_t* write_ = nullptr;
    const SampleLayout& layout_;
};

}  // namespace lumvault

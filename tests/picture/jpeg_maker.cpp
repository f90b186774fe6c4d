// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/picture/jpeg_maker.h"

#include <gtest/gtest.h>

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <cmath>
#include <csetjmp>
#include <cstdint>

namespace lumvault::test {
namespace {

// Paints a synthetic picture and has libjpeg compress it to a file with the sampling, scans and
// entropy coding a test asks for. WriteTestJpeg computes the samples, opens the file and creates
// the compressor; Encode then sets the jump point and the parameters and feeds in the segments and
// rows. A fatal libjpeg error jumps back into Encode, which returns false so that WriteTestJpeg
// can report the message and still release everything. base must stay the first member, because
// Jump casts libjpeg's pointer to it back to the whole struct.
struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void Jump(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

// Smooth waves with a fine grain, different in every channel, so that blocks hold both low and
// high frequencies.
std::vector<JSAMPLE> Texture(int width, int height, int channels) {
    std::vector<JSAMPLE> samples(static_cast<std::size_t>(width) * height * channels);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double wave = 70 * std::sin(x * (0.11 + 0.05 * c)) * std::cos(y * 0.17);
                // The grain is 0 to 22 and the rounded wave 48 to 188, so a sample lies between 48
                // and 210 and needs no clamping.
                const int grain = (x * 7 + y * 13 + c * 5) % 23;
                samples[at++] = static_cast<JSAMPLE>(std::lround(118 + wave) + grain);
            }
        }
    }
    return samples;
}

void SetLayout(jpeg_compress_struct& info, const JpegLayout& layout) {
    info.image_width = static_cast<JDIMENSION>(layout.Width);
    info.image_height = static_cast<JDIMENSION>(layout.Height);
    info.input_components = layout.Components;
    info.in_color_space = layout.Components == 1   ? JCS_GRAYSCALE
                          : layout.Components == 4 ? JCS_CMYK
                                                   : JCS_RGB;
    // The defaults derive the file's colour space from in_color_space, so that is set first. They
    // also reset the sampling factors, so those are set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, layout.Quality, TRUE);
    // With 2 x 2 here and 1 x 1 elsewhere, a 61 x 45 picture stores 31 x 23 chroma samples.
    info.comp_info[0].h_samp_factor = layout.LumaH;
    info.comp_info[0].v_samp_factor = layout.LumaV;
    for (int c = 1; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.restart_interval = static_cast<unsigned>(layout.RestartInterval);
    info.arith_code = layout.Arithmetic;
    info.optimize_coding = layout.OptimalTables && !layout.Arithmetic;
    if (layout.Progressive) jpeg_simple_progression(&info);
}

// The encoding, apart so that no C++ object lives in the frame libjpeg may jump out of.
bool Encode(jpeg_compress_struct& info, Errors& errors, const JpegLayout& layout,
            const std::vector<JpegSegment>& segments, const std::vector<JSAMPLE>& samples,
            std::FILE* out) {
    if (setjmp(errors.jump)) return false;
    jpeg_stdio_dest(&info, out);
    SetLayout(info, layout);
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes markers only between the start of compression and the first row.
    for (const JpegSegment& s : segments) {
        jpeg_write_marker(&info, s.Code, reinterpret_cast<const JOCTET*>(s.Data.data()),
                          static_cast<unsigned>(s.Data.size()));
    }
    const std::size_t rowSamples = static_cast<std::size_t>(layout.Width) * layout.Components;
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which therefore picks the row as well as
        // ending the loop: at 61 RGB pixels a row, row 2 starts at sample 366.
        auto* row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * rowSamples);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool WriteTestJpeg(const std::filesystem::path& path, const JpegLayout& layout,
                   const std::vector<JpegSegment>& segments) {
    const std::vector<JSAMPLE> samples = Texture(layout.Width, layout.Height, layout.Components);
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (out == nullptr) {
        ADD_FAILURE() << "cannot create " << path;
        return false;
    }
    jpeg_compress_struct info{};
    Errors errors{};
    // This fills in every handler, so error_exit can be replaced only afterwards.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = Jump;
    jpeg_create_compress(&info);
    const bool made = Encode(info, errors, layout, segments, samples, out);
    if (!made) {
        char message[JMSG_LENGTH_MAX];
        // The message is formatted from the code and parameters the error left in errors.base.
        errors.base.format_message(reinterpret_cast<j_common_ptr>(&info), message);
        ADD_FAILURE() << "libjpeg: " << message;
    }
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return made;
}

}  // namespace lumvault::test

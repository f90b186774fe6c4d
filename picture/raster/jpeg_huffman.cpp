// SPDX-License-Identifier: GPL-2.0-or-later
// The standard tables are taken from libjpeg itself (jpeg_set_defaults installs them in a
// compressor), so they are never typed here.
#include "picture/raster/jpeg_huffman.h"

#include <algorithm>
#include <csetjmp>

#include "picture/raster/jpeg_decoder.h"

namespace lumvault {
namespace {

// Tells whether a JPEG kept libjpeg's default Huffman tables by comparing its tables, slot by
// slot, with those that libjpeg installs in a throwaway compressor. Two tables are equal when they
// have as many codes of each length and the same symbols in the same order. Entries past the sum
// of the counts are ignored.
bool SameTable(const JHUFF_TBL& a, const JHUFF_TBL& b) {
    int symbols = 0;
    for (int length = 1; length <= 16; ++length) {
        if (a.bits[length] != b.bits[length]) return false;
        symbols += a.bits[length];
    }
    // The sixteen counts could add up to 4080, but huffval has 256 entries, so the comparison
    // stops there.
    return std::equal(a.huffval, a.huffval + std::min(symbols, 256), b.huffval);
}

struct StandardTables {
    jpeg_compress_struct Info{};
    jpeg_error_mgr Errors{};
    StandardTables() {
        Info.err = jpeg_std_error(&Errors);
        // This clears Info but keeps err, which is set first because creation already reports its
        // errors through it.
        jpeg_create_compress(&Info);
        Info.in_color_space = JCS_RGB;
        Info.input_components = 3;
        jpeg_set_defaults(&Info);
    }
    ~StandardTables() { jpeg_destroy_compress(&Info); }
    StandardTables(const StandardTables&) = delete;
    StandardTables& operator=(const StandardTables&) = delete;
};

}  // namespace

bool UsesStandardHuffmanTables(const jpeg_decompress_struct& info) {
    const StandardTables standard;
    bool any = false;
    for (int slot = 0; slot < NUM_HUFF_TBLS; ++slot) {
        const JHUFF_TBL* dc = info.dc_huff_tbl_ptrs[slot];
        const JHUFF_TBL* ac = info.ac_huff_tbl_ptrs[slot];
        for (const auto& [table, reference] :
             {std::pair{dc, slot < 2 ? standard.Info.dc_huff_tbl_ptrs[slot] : nullptr},
              std::pair{ac, slot < 2 ? standard.Info.ac_huff_tbl_ptrs[slot] : nullptr}}) {
            if (table == nullptr) continue;
            if (reference == nullptr || !SameTable(*table, *reference)) return false;
            any = true;
        }
    }
    return any;
}

}  // namespace lumvault

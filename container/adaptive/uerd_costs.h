// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// UERD costs (Guo, Ni, Su, Tang and Shi 2015, uniform embedding distortion): what changing each
// quantised DCT coefficient of a JPEG component by one costs. A change of one step in mode
// (k, l) changes the pixels by about q_kl, and is the harder to see the more energy the block
// and its neighbours hold:
//   cost = q_kl / (D_b + 0.25 * (sum of D over the 8 neighbouring blocks)),
//   D_b = sum over the block's 63 AC modes of |c_kl| * q_kl,
// blocks past the component's edges taken by mirroring it (..., b, a | a, b, ...). The paper
// also changes DC coefficients (with q_00 replaced by the mean of q_01 and q_10); here they are
// wet (+infinity), since a DC change shifts a whole block's brightness. Also wet: every AC
// coefficient of a block whose neighbourhood holds no energy at all (the paper's q / 0), and
// coefficients of magnitude 1023 or more, whose change could leave the range an 8-bit JPEG can
// code.
#include <cstdint>
#include <span>

namespace lumvault {

// The costs of one component's widthInBlocks x heightInBlocks blocks into costs, index for
// index: blocks row by row, each block's 64 coefficients in natural (row-major) order, (0, 0)
// the DC, as JpegComponent holds them; quant the component's quantisation steps in the same
// order. Memory beside the costs: 16 bytes a block. Wrong sizes, negative block counts or a
// quantisation step of 0 throw std::invalid_argument; no blocks write nothing.
void UerdCosts(std::span<const std::int16_t> coefficients, int widthInBlocks, int heightInBlocks,
               std::span<const std::uint16_t, 64> quant, std::span<float> costs);

}  // namespace lumvault

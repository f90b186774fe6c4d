// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The decoders' target: one QImage::Format_RGB888 bitmap allocated once, in memory the kernel may
// back with huge pages, so a 24-megapixel picture costs a few hundred page faults instead of
// eighteen thousand. On a machine with a second processor, a large bitmap's pages are faulted in
// on a thread of their own while the decoder fills the rows.
#include <QImage>

namespace lumvault {

// A width x height RGB888 bitmap with Qt's own row length (3 x width rounded up to 4 bytes); its
// pixels are not set. A null image when the memory cannot be had. The image owns its memory and
// behaves as any other QImage: a copy is shallow until one side is changed.
QImage NewWorkingBitmap(int width, int height);

}  // namespace lumvault

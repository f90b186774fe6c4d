#pragma once
// The decoders' target: one QImage::Format_RGB888 bitmap allocated once, in memory the kernel may
// back with huge pages, so a 24-megapixel picture costs a few hundred page faults instead of
// eighteen thousand.
#include <QImage>

namespace lumvault {

// A width x height RGB888 bitmap with Qt's own row length (3 x width rounded up to 4 bytes); its
// pixels are not set. A null image when the memory cannot be had. The image owns its memory and
// behaves as any other QImage: a copy is shallow until one side is changed.
QImage NewWorkingBitmap(int width, int height);

}  // namespace lumvault

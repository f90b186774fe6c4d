// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QImage>

namespace lumvault {

// The 450 x 340 picture the view shows before the first load: the product name in red on black.
QImage MakeStartPicture();

}  // namespace lumvault

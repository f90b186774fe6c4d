// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/start_picture.h"

#include <QFont>
#include <QPainter>

#include "app/app_defaults.h"

namespace lumvault {

// Paints the product name, centred, into a new image in memory and returns it.
QImage MakeStartPicture() {
    QImage picture(450, 340, QImage::Format_RGB888);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont lettering(QStringLiteral("Arial"));
    // The hint steers Qt to another sans-serif face where Arial is not installed.
    lettering.setStyleHint(QFont::SansSerif);
    lettering.setBold(true);
    // Set in pixels, not points, so the lettering fills the same share of the picture whatever the
    // screen's resolution.
    lettering.setPixelSize(72);
    painter.setFont(lettering);
    painter.setPen(QColor(220, 0, 0));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromLatin1(kProductName));
    return picture;
}

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/picture_view.h"

#include <QPainter>

namespace lumvault {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::SetPicture(const QImage& picture) {
    // A deep copy: the working picture changes in place while a file is hidden in it, and the
    // view must not show half-written pixels before the walk is done.
    picture_ = picture.copy();
    update();
}

QRect PictureView::TargetRect() const {
    if (picture_.isNull()) return {};
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(TargetRect(), picture_);
}

}  // namespace lumvault

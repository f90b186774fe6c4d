// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shows a copy of a picture scaled to fit, aspect ratio kept, centred on black.
#include <QImage>
#include <QWidget>

namespace lumvault {

class PictureView final : public QWidget {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Where the picture is drawn within the widget.
    QRect TargetRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace lumvault

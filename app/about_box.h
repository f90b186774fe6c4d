// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The about box: the product name and the product's web address, which opens when clicked.
#include <QDialog>
#include <functional>

class QLabel;

namespace lumvault {

class Tsimplyabout final : public QDialog {
    Q_OBJECT
  public:
    Tsimplyabout(QString webAddress, std::function<void(const QString&)> openWeb, QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Colour(QLabel* label, const QColor& colour);

    QString webAddress_;
    std::function<void(const QString&)> openWeb_;
    QLabel* nameLabel_ = nullptr;
    QLabel* webLabel_ = nullptr;
};

}  // namespace lumvault

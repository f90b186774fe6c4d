// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/about_box.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app/app_defaults.h"
#include "lumvault_version.h"

namespace lumvault {

// The labels are children of the dialog, so Qt deletes them with it. The member initialisers fill
// webAddress_ before the body runs, which the link text relies on. Positions are fixed pixels
// rather than a layout, so a change to the box size must be carried into the geometry below.
Tsimplyabout::Tsimplyabout(QString webAddress, std::function<void(const QString&)> openWeb,
                           QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      webAddress_(std::move(webAddress)),
      openWeb_(std::move(openWeb)) {
    setObjectName(QStringLiteral("simplyabout"));
    setWindowTitle(QStringLiteral("Information and copyright"));
    // One line taller than the classic box, for the version.
    setFixedSize(328, 105);

    nameLabel_ = new QLabel(QString::fromLatin1(kProductName), this);
    nameLabel_->setObjectName(QStringLiteral("Label1"));
    QFont title(QStringLiteral("Arial"));
    title.setStyleHint(QFont::SansSerif);
    title.setBold(true);
    title.setPixelSize(32);
    nameLabel_->setFont(title);
    nameLabel_->setAlignment(Qt::AlignCenter);
    nameLabel_->setGeometry(0, 8, 329, 37);

    webLabel_ = new QLabel(QStringLiteral("WEB: ") + webAddress_, this);
    webLabel_->setObjectName(QStringLiteral("Label2"));
    QFont link = webLabel_->font();
    link.setBold(true);
    link.setPixelSize(16);
    webLabel_->setFont(link);
    webLabel_->adjustSize();
    // The address is a setting and may be long: it shrinks to fit the fixed box rather than run
    // off its edge.
    constexpr int kRoom = 328 - 2 * 8;
    // Starts at 16 pixels and takes one off per turn until the text fits in 312 or the font
    // reaches 9, where it stops even if the text is still wider. adjustSize must follow each
    // setFont, because the loop tests the label's width.
    while (webLabel_->width() > kRoom && link.pixelSize() > 9) {
        link.setPixelSize(link.pixelSize() - 1);
        webLabel_->setFont(link);
        webLabel_->adjustSize();
    }
    webLabel_->move(8, 56);
    // A QLabel has no hover or click signals for plain text, so its events are routed through
    // eventFilter below.
    webLabel_->installEventFilter(this);
    // No address is built in: without one in the settings there is nothing to show or open.
    webLabel_->setVisible(!webAddress_.isEmpty());

    auto* versionLabel = new QLabel(QStringLiteral("Version ") + QString::fromLatin1(kVersion) +
                                        QStringLiteral(" · ") + QString::fromLatin1(kLicence),
                                    this);
    versionLabel->setObjectName(QStringLiteral("Version"));
    versionLabel->setGeometry(8, 80, 312, 18);

    // The same black that eventFilter restores when the mouse leaves.
    Colour(nameLabel_, Qt::black);
    Colour(webLabel_, Qt::black);
}

// Changes a copy of the palette and sets it back; without a colour group named, the colour holds
// for the active, inactive and disabled states alike.
void Tsimplyabout::Colour(QLabel* label, const QColor& colour) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

// Enter and Leave only recolour the labels and then go on to the base class, so the label still
// receives them.
bool Tsimplyabout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == webLabel_) {
        switch (event->type()) {
            case QEvent::Enter:
                Colour(webLabel_, Qt::red);
                Colour(nameLabel_, Qt::green);
                break;
            case QEvent::Leave:
                Colour(webLabel_, Qt::black);
                Colour(nameLabel_, Qt::black);
                break;
            case QEvent::MouseButtonRelease:
                // An empty std::function throws when called, so openWeb_ is tested first.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && openWeb_ &&
                    !webAddress_.isEmpty()) {
                    openWeb_(webAddress_);
                }
                // The release of any button over the link ends here and does not reach the label.
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumvault

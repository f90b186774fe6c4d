#include "app/label_button.h"

#include <QMouseEvent>

namespace lumvault {

LabelButton::LabelButton(const QString& objectName, const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {
    setObjectName(objectName);
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(19);
    setFont(face);
    setAutoFillBackground(false);
    SetTextColour(Qt::white);
}

void LabelButton::SetTextColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, colour);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    setPalette(colours);
}

void LabelButton::enterEvent(QEnterEvent* event) {
    SetTextColour(Qt::yellow);
    QLabel::enterEvent(event);
}

void LabelButton::leaveEvent(QEvent* event) {
    SetTextColour(Qt::white);
    QLabel::leaveEvent(event);
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release over the label, as with a push button.
void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && isEnabled()) emit clicked();
}

}  // namespace lumvault

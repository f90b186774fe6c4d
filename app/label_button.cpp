// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/label_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace lumvault {
namespace {

// A label button is announced as a push button with a press action, not as static text.
class LabelButtonAccessible final : public QAccessibleWidget {
  public:
    explicit LabelButtonAccessible(LabelButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    // A name set on the widget wins over its caption; other kinds of text come from the base
    // class.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && !widget()->accessibleName().isEmpty()) {
            return widget()->accessibleName();
        }
        if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    // A disabled button offers no action, in step with Press, which would ignore it.
    QStringList actionNames() const override {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) static_cast<LabelButton*>(widget())->Press();
    }
};

// The string must match the class name with its namespace as Qt's meta-object reports it, so
// renaming either means changing it here. Null tells Qt that this factory does not handle the
// object.
QAccessibleInterface* LabelButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("lumvault::LabelButton") && object->isWidgetType()) {
        return new LabelButtonAccessible(static_cast<LabelButton*>(object));
    }
    return nullptr;
}

}  // namespace

LabelButton::LabelButton(const QString& objectName, const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {
    // A static local is initialised once, so the first button installs the factory and later ones
    // do not add it again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LabelButtonFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(objectName);
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(19);
    setFont(face);
    setAutoFillBackground(false);
    // A plain QLabel takes no focus; without this the keys and the focus frame would not work.
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    // Set once here: SetTextColour starts from a copy of the current palette and leaves this group
    // alone, so hovering does not undo it.
    colours.setColor(QPalette::Disabled, QPalette::WindowText, DisabledColour());
    setPalette(colours);
    SetTextColour(Qt::white);
}

// Mouse, keyboard and accessibility presses all come through here, so the enabled test holds for
// each of them.
void LabelButton::Press() {
    if (isEnabled()) emit clicked();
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
    // Pressing another button clears the flag, so a left press followed by a right one no longer
    // counts as a click.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release over the label, as with a push button.
void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before Press, since a slot on clicked may open a dialog and let further events in
    // before it returns.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) Press();
}

void LabelButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        Press();
        return;
    }
    // Other keys, and these with a modifier such as Ctrl, are left to the base class.
    QLabel::keyPressEvent(event);
}

void LabelButton::paintEvent(QPaintEvent* event) {
    // The label is painted first so that the frame lies on top of it.
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A two-pixel frame: plain to see on black, and unlike the hover's change of text colour.
    QPainter painter(this);
    QPen pen(FocusColour());
    pen.setWidth(2);
    painter.setPen(pen);
    // The pen is centred on the line, so one pixel of inset keeps both its pixels inside: at a
    // width of 100 the sides run at 1 and 99 and cover 0 to 2 and 98 to 100.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace lumvault

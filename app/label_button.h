// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A text label that acts as a button: white text, yellow while the mouse is over it. It takes the
// keyboard focus (Tab), shows a focus frame while it has it, and runs on Return, Enter or Space;
// screen readers see it as a push button.
#include <QColor>
#include <QLabel>

namespace lumvault {

class LabelButton final : public QLabel {
    Q_OBJECT
  public:
    // The frame drawn round the focused button and the text of a disabled one. Both stand out
    // from the black background (contrast 3:1 or more) and from the white of an enabled button.
    static QColor FocusColour() { return QColor(0, 200, 255); }
    static QColor DisabledColour() { return QColor(128, 128, 128); }

    LabelButton(const QString& objectName, const QString& caption, QWidget* parent);

    // Runs the button as a click would, when it is enabled.
    void Press();

  signals:
    void clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The active and inactive groups take the given colour; the disabled group keeps
    // DisabledColour.
    void SetTextColour(const QColor& colour);

    bool pressed_ = false;
};

}  // namespace lumvault

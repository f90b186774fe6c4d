#pragma once
// A text label that acts as a button: white text, yellow while the mouse is over it.
#include <QLabel>

namespace lumvault {

class LabelButton final : public QLabel {
    Q_OBJECT
  public:
    LabelButton(const QString& objectName, const QString& caption, QWidget* parent);

  signals:
    void clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Only the active and inactive groups are coloured, so a disabled label keeps the
    // toolkit's own disabled look.
    void SetTextColour(const QColor& colour);

    bool pressed_ = false;
};

}  // namespace lumvault

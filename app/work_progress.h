#pragma once
// Progress of a long command: a bar that appears once the work takes a while, fed from the
// framework's file-run reports and from the pixel walks, and the event pumping that keeps the
// window painting meanwhile.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>

#include "container/bit_carrier.h"
#include "crypto/cipher_manager.h"
#include "crypto/protection.h"

namespace lumvault {

class WorkProgress final {
  public:
    explicit WorkProgress(QWidget* owner);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // A new stage starts the bar again from zero with its own label.
    void SetStage(const QString& label);
    void Report(std::int64_t current, std::int64_t maximal);

    RowProgress Rows();
    TProgressEvent Bytes();

    // Offers a Cancel button for the work that follows; Cancelled() tells when it was pressed.
    void AllowCancel();
    bool Cancelled() const { return cancelled_; }

    // The highest fraction reported so far in this stage, in thousandths.
    int Permille() const { return permille_; }

  private:
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer sincePump_;
    QElapsedTimer sinceStage_;
    int permille_ = 0;
    bool cancelled_ = false;
};

// Points the manager's progress reports at a target for as long as it lives.
class ManagerProgress final {
  public:
    ManagerProgress(TCipherManager& manager, TProgressEvent target) : manager_(manager) {
        manager_.OnProgress = std::move(target);
    }
    ~ManagerProgress() { manager_.OnProgress = nullptr; }
    ManagerProgress(const ManagerProgress&) = delete;
    ManagerProgress& operator=(const ManagerProgress&) = delete;

  private:
    TCipherManager& manager_;
};

}  // namespace lumvault

#include "app/work_progress.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace lumvault {
namespace {

// Pumping on every report would make a walk over a large picture crawl; a few dozen times a
// second keeps the window painting just as well.
constexpr qint64 kPumpIntervalMs = 30;
// Short work shows no bar at all.
constexpr qint64 kShowAfterMs = 400;
constexpr int kSteps = 1000;

}  // namespace

WorkProgress::WorkProgress(QWidget* owner) : dialog_(new QProgressDialog(owner)) {
    dialog_->setObjectName(QStringLiteral("progress"));
    dialog_->setWindowTitle(QCoreApplication::applicationName());
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Shown by Report once the stage has run a while; the dialog's own timer would also pop it
    // up while a command merely waits for the user.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setRange(0, kSteps);
    dialog_->hide();
    sincePump_.start();
    sinceStage_.start();
}

WorkProgress::~WorkProgress() {
    if (!dialog_) return;
    // The dialog outlives this object until its deferred deletion; it must not call back.
    QObject::disconnect(dialog_, nullptr, nullptr, nullptr);
    dialog_->deleteLater();
}

void WorkProgress::SetStage(const QString& label) {
    permille_ = 0;
    sinceStage_.restart();
    if (!dialog_) return;
    dialog_->setLabelText(label);
    dialog_->setValue(0);
}

void WorkProgress::Report(std::int64_t current, std::int64_t maximal) {
    if (maximal > 0) {
        const std::int64_t share = std::min<std::int64_t>(current, maximal) * kSteps / maximal;
        permille_ = std::max(permille_, static_cast<int>(share));
    }
    if (sincePump_.elapsed() < kPumpIntervalMs) return;
    sincePump_.restart();
    if (dialog_) {
        if (!dialog_->isVisible() && sinceStage_.elapsed() >= kShowAfterMs && permille_ < kSteps) {
            dialog_->show();
        }
        dialog_->setValue(permille_);
    }
    // The window stays disabled for commands while this runs (see DeriveEnabling), so the
    // events handled here can repaint and move it but not start another command.
    QCoreApplication::processEvents();
}

void WorkProgress::AllowCancel() {
    if (!dialog_) return;
    dialog_->setCancelButtonText(QStringLiteral("Cancel"));
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] { cancelled_ = true; });
}

RowProgress WorkProgress::Rows() {
    return [this](int rowsDone, int rowsTotal) { Report(rowsDone, rowsTotal); };
}

TProgressEvent WorkProgress::Bytes() {
    return [this](TProtection*, std::int64_t current, std::int64_t maximal) {
        Report(current, maximal);
    };
}

}  // namespace lumvault

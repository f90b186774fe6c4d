// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/work_progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace lumvault {
namespace {

// The bar moves a few dozen times a second.
constexpr int kRefreshIntervalMs = 30;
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
    // Shown by Refresh once the stage has run a while; the dialog's own timer would also pop it
    // up while a command merely waits for the user.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setRange(0, kSteps);
    dialog_->hide();
    sinceStage_.start();
}

WorkProgress::~WorkProgress() {
    if (!dialog_) return;
    // The dialog outlives this object until its deferred deletion; it must not call back.
    QObject::disconnect(dialog_, nullptr, nullptr, nullptr);
    dialog_->deleteLater();
}

void WorkProgress::Run(const QString& stage, const std::function<void()>& work) {
    permille_ = -1;
    sinceStage_.restart();
    if (dialog_) {
        dialog_->setLabelText(stage);
        dialog_->setRange(0, kSteps);
        dialog_->setValue(0);
    }
    std::exception_ptr failure;
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer refresh;
    refresh.setInterval(kRefreshIntervalMs);
    QObject::connect(&refresh, &QTimer::timeout, [this] { Refresh(); });
    refresh.start();
    worker->start();
    // The window keeps painting and stays movable; its commands are disabled meanwhile and
    // closing it is refused, so nothing here can start other work on the same picture.
    loop.exec();
    worker->wait();
    refresh.stop();
    if (dialog_) dialog_->hide();
    if (failure) std::rethrow_exception(failure);
}

void WorkProgress::Refresh() {
    if (!dialog_ || Cancelled()) return;  // a cancelled dialog stays hidden while the work ends
    const int permille = permille_.load();
    if (!dialog_->isVisible()) {
        if (sinceStage_.elapsed() < kShowAfterMs || permille >= kSteps) return;
        dialog_->show();
    }
    if (permille < 0) {
        dialog_->setRange(0, 0);  // moving to and fro: busy, amount unknown
    } else {
        dialog_->setRange(0, kSteps);
        dialog_->setValue(permille);
    }
}

void WorkProgress::Report(std::int64_t current, std::int64_t maximal) {
    if (maximal <= 0) return;
    const int share =
        static_cast<int>(std::clamp<std::int64_t>(current, 0, maximal) * kSteps / maximal);
    int seen = permille_.load();
    while (share > seen && !permille_.compare_exchange_weak(seen, share)) {
    }
}

void WorkProgress::AllowCancel() {
    if (!dialog_) return;
    dialog_->setCancelButtonText(QStringLiteral("Cancel"));
    // The work runs on its own thread; it sees the request through Control() and ends early.
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_,
                     [this] { stop_.request_stop(); });
}

WorkControl WorkProgress::Control() {
    return WorkControl([this](std::int64_t done, std::int64_t total) { Report(done, total); },
                       stop_.get_token());
}

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Long work off the window's thread: each stage runs on a worker thread while the window's event
// loop keeps it painting, and a bar appears once a stage takes a while. The bar follows the
// reports of the hide and reveal runs and of the pixel walks; work that reports nothing (a
// picture being read or written) shows a moving bar instead.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>

#include "container/work_control.h"

namespace lumvault {

class WorkProgress final {
  public:
    explicit WorkProgress(QWidget* owner);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Runs work on a worker thread under the stage's label and returns when it is done,
    // rethrowing what it threw. The caller keeps everything work touches away from other code
    // meanwhile (the window runs no other command while one runs, see DeriveEnabling).
    void Run(const QString& stage, const std::function<void()>& work);

    // Safe from any thread.
    void Report(std::int64_t current, std::int64_t maximal);
    // The control of a hide or reveal run: its reports move this bar, and Cancel stops it.
    WorkControl Control();

    // Offers a Cancel button for the work that follows. Pressing it (or Escape) asks the work
    // to stop through Control(), which the work checks on its own thread; Cancelled() tells
    // whether it was pressed.
    void AllowCancel();
    bool Cancelled() const { return stop_.stop_requested(); }

    // The highest fraction reported so far in this stage, in thousandths; -1 before any report.
    int Permille() const { return permille_.load(); }

  private:
    // On the window's thread: shows the bar once the stage has run a while, and moves it.
    void Refresh();

    QPointer<QProgressDialog> dialog_;
    QElapsedTimer sinceStage_;
    std::atomic<int> permille_{-1};
    std::stop_source stop_;
};

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
// Long work runs off the window's thread: the bar appears only for work that takes a while, the
// event queue keeps moving meanwhile, what the work throws reaches the caller, and Cancel asks
// the work to stop.
#include "app/work_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace lumvault {
namespace {

QProgressDialog* BarOf(QWidget& owner) {
    return owner.findChild<QProgressDialog*>(QStringLiteral("progress"));
}

TEST(WorkProgressTest, ShortWorkShowsNoBarAndRunsOffTheWindowThread) {
    QWidget owner;
    WorkProgress progress(&owner);
    QThread* ranOn = nullptr;
    progress.Run(QStringLiteral("Encrypting..."), [&] {
        ranOn = QThread::currentThread();
        progress.Control().Report(1, 2);
        progress.Control().Report(2, 2);
    });
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
    ASSERT_NE(BarOf(owner), nullptr);
    EXPECT_FALSE(BarOf(owner)->isVisible());
    EXPECT_EQ(progress.Permille(), 1000);
}

TEST(WorkProgressTest, LongWorkShowsTheBarWhileTheWindowKeepsItsEvents) {
    QWidget owner;
    owner.show();
    WorkProgress progress(&owner);
    int timerRuns = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++timerRuns; });
    ticking.start(10);
    bool barSeen = false;
    int valueSeen = -1;
    // The bar is looked at from the window's thread while the work runs.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QProgressDialog* bar = BarOf(owner);
        if (bar && bar->isVisible()) {
            barSeen = true;
            valueSeen = bar->value();
            EXPECT_EQ(bar->labelText(), QStringLiteral("Writing pixels..."));
        }
    });
    probe.start(50);
    progress.Run(QStringLiteral("Writing pixels..."), [&] {
        progress.Control().Report(1, 4);
        QThread::msleep(700);
    });
    EXPECT_GT(timerRuns, 5) << "the event queue moved while the work ran";
    EXPECT_TRUE(barSeen);
    EXPECT_EQ(valueSeen, 250) << "a quarter of the rows";
    EXPECT_FALSE(BarOf(owner)->isVisible());
}

TEST(WorkProgressTest, WorkThatReportsNothingShowsAMovingBar) {
    QWidget owner;
    owner.show();
    WorkProgress progress(&owner);
    bool busySeen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QProgressDialog* bar = BarOf(owner);
        if (bar && bar->isVisible() && bar->minimum() == 0 && bar->maximum() == 0) busySeen = true;
    });
    probe.start(50);
    progress.Run(QStringLiteral("Saving the picture..."), [] { QThread::msleep(700); });
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(progress.Permille(), -1);
}

TEST(WorkProgressTest, WhatTheWorkThrowsReachesTheCaller) {
    QWidget owner;
    WorkProgress progress(&owner);
    EXPECT_THROW(progress.Run(QStringLiteral("Loading..."),
                              [] { throw std::runtime_error("damaged picture"); }),
                 std::runtime_error);
    // The next stage runs as usual.
    bool ran = false;
    progress.Run(QStringLiteral("Loading..."), [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(WorkProgressTest, CancelStopsTheWorkThroughItsControl) {
    QWidget owner;
    owner.show();
    WorkProgress progress(&owner);
    progress.AllowCancel();
    const WorkControl control = progress.Control();
    bool cancelShown = false;
    // Pressed from the window's thread once the bar shows, as the user would.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        QProgressDialog* bar = BarOf(owner);
        if (!bar || !bar->isVisible()) return;
        const auto buttons = bar->findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->text() == QStringLiteral("Cancel")) {
                cancelShown = true;
                button->click();
            }
        }
    });
    presser.start(50);
    bool stoppedEarly = false;
    progress.Run(QStringLiteral("Searching the settings..."), [&] {
        // Gives up after ten seconds so that a missed Cancel fails the test instead of hanging.
        for (int i = 0; i < 1000 && !control.StopRequested(); ++i) QThread::msleep(10);
        stoppedEarly = control.StopRequested();
    });
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(stoppedEarly);
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_FALSE(BarOf(owner)->isVisible());
}

TEST(WorkProgressTest, WithoutCancelTheBarOffersNone) {
    QWidget owner;
    WorkProgress progress(&owner);
    ASSERT_NE(BarOf(owner), nullptr);
    for (QPushButton* button : BarOf(owner)->findChildren<QPushButton*>()) {
        EXPECT_NE(button->text(), QStringLiteral("Cancel"));
    }
    EXPECT_FALSE(progress.Cancelled());
}

}  // namespace
}  // namespace lumvault

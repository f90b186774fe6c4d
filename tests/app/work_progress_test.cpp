// Progress of long work: the bar appears only for work that takes a while, and the event queue
// keeps moving meanwhile.
#include "app/work_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace lumvault {
namespace {

TEST(WorkProgressTest, ShortWorkShowsNoBar) {
    QWidget owner;
    WorkProgress progress(&owner);
    progress.SetStage(QStringLiteral("Encrypting..."));
    progress.Rows()(1, 2);
    progress.Rows()(2, 2);
    auto* dialog = owner.findChild<QProgressDialog*>(QStringLiteral("progress"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(progress.Permille(), 1000);
}

TEST(WorkProgressTest, LongWorkShowsTheBarAndKeepsEventsMoving) {
    QWidget owner;
    owner.show();
    WorkProgress progress(&owner);
    progress.SetStage(QStringLiteral("Decrypting..."));
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QThread::msleep(450);
    progress.Bytes()(nullptr, 250, 1000);
    EXPECT_TRUE(timerRan) << "reports pump the event queue";
    auto* dialog = owner.findChild<QProgressDialog*>(QStringLiteral("progress"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Decrypting..."));
    EXPECT_EQ(dialog->value(), 250);
    // A new stage starts from zero.
    progress.SetStage(QStringLiteral("Writing pixels..."));
    EXPECT_EQ(progress.Permille(), 0);
}

TEST(WorkProgressTest, ManagerReportsReachTheTargetOnlyWhileItLives) {
    TCipherManager manager;
    int calls = 0;
    {
        const ManagerProgress target(manager,
                                     [&](TProtection*, std::int64_t, std::int64_t) { ++calls; });
        ASSERT_TRUE(manager.OnProgress);
        manager.OnProgress(nullptr, 1, 2);
    }
    EXPECT_FALSE(manager.OnProgress);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lumvault

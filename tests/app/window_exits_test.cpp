// SPDX-License-Identifier: GPL-3.0-or-later
// Every way out of the window asks before unsaved readings are lost, and none ends the run while
// long work holds the log.

#include "log/log_table.h"
#include "window_fixture.h"

#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace kx::app::testing {
namespace {

// Adds helpers that put one unsaved reading in the log and find the menu bar's exit item.
class WindowExits : public WindowFixture {
protected:
    void logAReading()
    {
        // Setting the display text and calling INDataToTable logs one reading; the assertion makes
        // sure it is unsaved, so every exit has something to ask about.
        window->meter().state.DisplayText = "1.000";
        window->INDataToTable();
        ASSERT_TRUE(window->T38BDB().hasUnsavedRecords());
    }
    QAction *exitItem()
    {
        // Only the menu bar's top-level actions are searched, by the object name EXIT1; nullptr if
        // none has it.
        for (QAction *item : window->menuBar()->actions())
            if (item->objectName() == "EXIT1")
                return item;
        return nullptr;
    }
};

TEST_F(WindowExits, WhileTheLogIsSavedTheRunGoesOnAndNothingChangesTheLog)
{
    log::testing::FakeWatcher watcher;
    // The watcher is set before open(), which passes workWatcher to the window's services.
    workWatcher = &watcher;
    open();
    logAReading();
    const QString saved = dir.filePath(QStringLiteral("run.db"));
    // Nine commands, four exits and five that would replace, reload, save or print the log, each
    // expected to be refused during the save.
    const std::function<void()> refused[] = {
        [&] { exitItem()->trigger(); },
        [&] { child<QPushButton>("BitBtn1")->click(); },
        [&] { child<QPushButton>("BtExit")->click(); },
        [&] { window->close(); },
        [&] { child<QToolButton>("RecordNew")->click(); },
        [&] { window->findChild<QAction *>(QStringLiteral("New1"))->trigger(); },
        [&] { child<QToolButton>("OpenDataFiles")->click(); },
        [&] { child<QToolButton>("saveas")->click(); },
        [&] { child<QToolButton>("BtPrint")->click(); },
    };
    // whileRunning runs while the save's long work is under way, so every command and the extra
    // reading reach the window mid-save.
    watcher.whileRunning = [&](log::WorkProgress &) {
        for (const auto &command : refused)
            command();
        // The meter is read and logged meanwhile.
        window->meter().state.DisplayText = "2.000";
        window->INDataToTable();
    };
    // The save dialog is answered with this path before the save starts.
    dialogs.answers = {saved};
    child<QToolButton>("saveas")->click();
    // One refusal box for each of the nine commands and no question: none of them got as far as
    // asking about unsaved readings.
    EXPECT_EQ(boxes.shown, QStringList(std::size(refused), QStringLiteral("Not now: the log is being saved. Try again when that is done.")));
    EXPECT_EQ(boxes.questions, 0);
    EXPECT_TRUE(window->isVisible());
    // Both readings stay in the open log: the one before the save and the one logged during it.
    EXPECT_EQ(window->T38BDB().count(), 2);

    // The reading logged during the save is not in it, and leaving asks about it.
    log::LogTable check;
    ASSERT_TRUE(check.open(saved).ok());
    // The saved file holds only the reading that was logged before the save started.
    EXPECT_EQ(check.count(), 1);
    check.close();
    // With the watcher cleared, closing is no longer refused; it asks once, because the reading
    // logged during the save is still unsaved.
    watcher.whileRunning = nullptr;
    boxes.answer = log::MessageBoxes::Answer::Discard;
    window->close();
    EXPECT_EQ(boxes.questions, 1);
    EXPECT_FALSE(window->isVisible());
}

// With Cancel as the answer, each of the four exits asks once, so four questions in all, and none
// closes the window or the log.
TEST_F(WindowExits, EachExitAsksAndCancelKeepsTheWindowAndItsLog)
{
    open();
    logAReading();
    boxes.answer = log::MessageBoxes::Answer::Cancel;
    const std::function<void()> exits[] = {
        [&] { exitItem()->trigger(); },
        [&] { child<QPushButton>("BitBtn1")->click(); },
        [&] { child<QPushButton>("BtExit")->click(); },
        [&] { window->close(); },
    };
    for (const auto &exit : exits)
        exit();
    EXPECT_EQ(boxes.questions, 4);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->T38BDB().isOpen());
    EXPECT_EQ(window->T38BDB().count(), 1);
}

// Answering Discard to one exit closes both the window and the log.
TEST_F(WindowExits, DiscardEndsTheRunAndClosesTheLog)
{
    open();
    logAReading();
    boxes.answer = log::MessageBoxes::Answer::Discard;
    child<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(boxes.questions, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->T38BDB().isOpen());
}

// With nothing logged, closing neither asks nor is held back.
TEST_F(WindowExits, NothingIsAskedWithoutUnsavedReadings)
{
    open();
    window->close();
    EXPECT_EQ(boxes.questions, 0);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace kx::app::testing

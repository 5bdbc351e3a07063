// SPDX-License-Identifier: GPL-3.0-or-later
// Two meters on one bench: two copies of the program in one working directory log at once, each
// the meter on its own port into a log table of its own, and each saves what it logged, nothing of
// the other's.
#include "process_rig.h"

#include <QRegularExpression>

namespace kx::process::testing {

namespace {

using TwoCopies = ProcessTest;

TEST_F(TwoCopies, EachLogsItsOwnMeterIntoItsOwnTable)
{
    // Two kinds of meter, so that a reading of the one in the other's log could not pass unseen.
    const Build *builds[] = {&kBuild4k, &kBuild40k};
    std::vector<std::unique_ptr<WindowRun>> copies;
    for (int i = 0; i < 2; ++i) {
        startSimulator(*builds[i], path(QStringLiteral("sim%1.log").arg(i)));
        copies.push_back(window(*builds[i], QStringLiteral("copy%1").arg(i)));
        // The first saves once the second has logged for a while: both log at once till then.
        copies.back()->start({QStringLiteral("bench"), QString::number(i == 0 ? 12000 : 6000),
                              work(QStringLiteral("copy%1.txt").arg(i))});
        ASSERT_TRUE(copies.back()->waitFor([](const Reports &r) { return r.records.size() >= 100; }, 60000))
            << copies.back()->errors().toStdString();
    }
    const auto running = [this] { return recoveryFiles().filter(QRegularExpression(QStringLiteral("\\.db$"))); };
    EXPECT_EQ(running().size(), 2) << "each copy keeps its readings in a recovery file of its own";
    for (int i = 0; i < 2; ++i) {
        const int status = copies[i]->finish(60000);
        const std::string told = copies[i]->errors().toStdString();
        EXPECT_EQ(status, 0) << i << ": " << told;
        EXPECT_EQ(told.find("error: "), std::string::npos) << i << ": " << told;
        const Reports reports = copies[i]->reports();
        EXPECT_EQ(reports.connected, std::optional(true)) << i;
        ASSERT_GT(reports.savingAt, 0) << i;
        const ExportFigures figures =
            checkExport({{reports.records, reports.savingAt}}, fileBytes(work(QStringLiteral("copy%1.txt").arg(i))),
                        readSimulatorLog(path(QStringLiteral("sim%1.log").arg(i))));
        EXPECT_GE(figures.records, 100) << i;
    }
    // The first took the start-up table, the second the next one beside it; both ended normally.
    EXPECT_TRUE(QFileInfo::exists(work(log::LogTable::startupPath)));
    EXPECT_TRUE(QFileInfo::exists(work(log::LogTable::copyTablePath(log::LogTable::startupPath, 2))));
    EXPECT_TRUE(running().isEmpty()) << running().join(u' ').toStdString();
}

} // namespace
} // namespace kx::process::testing

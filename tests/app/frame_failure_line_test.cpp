// SPDX-License-Identifier: GPL-3.0-or-later
// The line counting frames not decoded: whatever its width, font and count, it shows what eliding
// the whole line shows.

#include "app/frame_failure_line.h"

#include <QFont>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// For each of two point sizes and four widths, 120 reports in a row must each leave the label
// showing the full line elided to the label's content width, and a later resize must elide it
// again.
TEST(FrameFailureLine, ShowsTheWholeLineElidedToItsPlaceAtEveryCount)
{
    const QString messages[] = {
        QStringLiteral("bad"),
        QStringLiteral("'1O.2' is not a valid integer value"),
        QStringLiteral("the frame's digits show no reading the meter can send, nor a blank display, nor overload"),
    };
    const int widths[] = {60, 240, 330, 700};
    for (const int pointSize : {9, 14}) {
        for (const int width : widths) {
            QWidget window;
            kx::app::FrameFailureLine line(&window);
            QFont font = line.font();
            font.setPointSize(pointSize);
            line.setFont(font);
            line.resize(width, 20);
            window.show();
            for (int count = 1; count <= 120; ++count) {
                // The message changes every seven counts and cycles through the three: counts 1 to
                // 6 use "bad", 7 to 13 the second, 14 to 20 the third, 21 to 27 "bad" again, so
                // both repeats and changes of message are covered.
                const QString &message = messages[(count / 7) % std::size(messages)];
                line.report(message);
                ASSERT_EQ(line.text(), line.fontMetrics().elidedText(line.line(), Qt::ElideRight, line.contentsRect().width()))
                    << "count " << count << ", " << width << " pixels, " << pointSize << " points";
            }
            // Halving the width without a new report checks that the text follows a resize as well
            // as a report.
            line.resize(width / 2, 20);
            EXPECT_EQ(line.text(), line.fontMetrics().elidedText(line.line(), Qt::ElideRight, line.contentsRect().width()));
        }
    }
}

TEST(FrameFailureLine, ALargerFontMeasuresTheLineAfresh)
{
    QWidget window;
    kx::app::FrameFailureLine line(&window);
    window.show();
    // Long, so that the message grows with the font by far more than the room to spare.
    const QString message = QStringLiteral("the frame's digits show no reading the meter can send, nor a blank display").repeated(3);
    line.report(message);
    line.report(message);
    const QFontMetrics small = line.fontMetrics();
    // The width is the line's advance plus three of the font's widest glyphs, so at this size the
    // line fits whole with room to spare.
    line.resize(small.horizontalAdvance(line.line()) + 3 * small.maxWidth(), 20);
    line.report(message);
    ASSERT_EQ(line.text(), line.line());

    QFont font = line.font();
    // One point larger; in both passes, first with no new report and then after one, the text must
    // be cut and match the line elided with the larger font's metrics.
    font.setPointSize(font.pointSize() + 1);
    line.setFont(font);
    for (int reported = 0; reported < 2; ++reported) {
        EXPECT_NE(line.text(), line.line());
        EXPECT_EQ(line.text(), line.fontMetrics().elidedText(line.line(), Qt::ElideRight, line.contentsRect().width()));
        line.report(message);
    }
}

} // namespace

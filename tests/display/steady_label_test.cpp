// SPDX-License-Identifier: GPL-3.0-or-later
// A read-out label shows each new text whole without laying its panel out again.

#include "display/steady_label.h"

#include <QGridLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kx::display::SteadyLabel;

// "-88888.8" is also the label's starting text, the one its size is measured from. The list
// includes an empty text and shorter readings.
const char *const kTexts[] = {"-39999", "0.L", "-12.345", "-88888.8", "", "1", "-0L.", "399.99"};

// Counts layout requests reaching the panel and lets every event through.
struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

TEST(SteadyLabel, NewTextsLeaveThePanelLaidOutAndFitTheLabel)
{
    QWidget panel;
    auto *grid = new QGridLayout(&panel);
    auto *label = new SteadyLabel(QStringLiteral("-88888.8"), &panel);
    grid->addWidget(label, 0, 0);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The filter is installed after the panel is exposed, so the first layout is not counted.
    LayoutRequests requests;
    panel.installEventFilter(&requests);
    const QSize size = label->size();
    for (const char *text : kTexts) {
        label->setText(QString::fromUtf8(text));
        // Processing events delivers any layout request a new text may have posted before the
        // count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(label->size(), size) << text;
        // The text's advance must fit the contents rect, so no text is clipped at the label's
        // fixed size.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << text << " is cut";
    }
    EXPECT_EQ(requests.count, 0);

    // A new font is a new size, as for any label.
    QFont bigger = label->font();
    // A pixel size three times the current line height forces a clearly larger size hint.
    bigger.setPixelSize(3 * label->fontMetrics().height());
    label->setFont(bigger);
    EXPECT_GT(label->width(), size.width());
    EXPECT_GT(label->height(), size.height());
}

} // namespace

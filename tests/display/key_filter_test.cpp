// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/key_filter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Installs a filter through the given function on a fresh edit, types the keys one at a time and
// returns what the edit kept.
QString typeInto(kx::display::KeyFilter *(*install)(QWidget *), const QString &keys)
{
    QLineEdit edit;
    install(&edit);
    QTest::keyClicks(&edit, keys);
    return edit.text();
}

TEST(KeyFilter, PassesOnlyItsCharacters)
{
    EXPECT_EQ(typeInto(kx::display::installRecordSITimeKeyPress, "1a-2 .3+"), "123");
    // Digits and both signs pass here, so of "-12a.5+" only the letter and the dot are dropped.
    EXPECT_EQ(typeInto(kx::display::installSetmaxKeyPress, "-12a.5+"), "-125+");
}

TEST(KeyFilter, BackspaceStillEdits)
{
    QLineEdit edit;
    kx::display::installRecordSITimeKeyPress(&edit);
    QTest::keyClicks(&edit, "123");
    // Backspace is an editing key rather than a character, so the filter lets it through and "123"
    // loses its last digit.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12");
}

} // namespace

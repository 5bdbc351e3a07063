// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/lcd_glyphs.h"
#include "display/lcd_panel.h"
#include "display/lcd_readout.h"
#include "tests/support/shown.h"

#include "lcd_test_models.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using E = kx::meter::LcdElement;
using kx::display::LcdBuild;
using kx::display::LcdPanel;

// The grey every digit label fills itself with; the expected pictures below are only equal to the
// panel's if this matches it.
const QColor kLcdBackground(0xE8, 0xE8, 0xE8);

// Converting to one format lets grabbed pictures compare pixel by pixel with images built as
// Format_RGB32.
QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A digit label as it must look: the glyph alone on the LCD's grey.
QImage digitLabel(char glyph)
{
    // A glyph of 0 leaves the cell plain grey, which is how a blank digit must look.
    QImage image(kx::display::kLcdDigitSize, QImage::Format_RGB32);
    image.fill(kLcdBackground);
    QPainter painter(&image);
    if (glyph)
        kx::display::paintLcdText(painter, {0, 0}, std::string_view(&glyph, 1), {100});
    return image;
}

// What a panel shows of a digit label, beside what the label alone must look like. The labels
// reach below the panel's bevel; only the part inside it is compared.
struct LabelPictures {
    QImage shown;
    QImage expected;
};
LabelPictures digitPictures(LcdPanel &panel, const QImage &panelPicture, const char *name, char glyph)
{
    // The label's geometry is in panel coordinates. For LcdDa in the four-digit build, (40, 20,
    // 38, 112) meets the inset rect (2, 2, 281, 125) in (40, 20, 38, 107). Translated by (-40,
    // -20), that becomes (0, 0, 38, 107) of the expected label.
    const QRect label = panel.findChild<QWidget *>(name)->geometry();
    const QRect inside = label & panel.rect().adjusted(2, 2, -2, -2);
    return {panelPicture.copy(inside), digitLabel(glyph).copy(inside.translated(-label.topLeft()))};
}

TEST(LcdPanel, EachBuildHasItsOwnElementsAndPlaces)
{
    struct Case {
        LcdBuild build;
        const char *element;
        // A default QRect is null, so a case without a geometry expects the element to be missing
        // from that build.
        QRect geometry;  // null: absent from the build
    };
    const Case cases[] = {
        {LcdBuild::FiveDigit, "LcdD0", {40, 20, 38, 112}}, {LcdBuild::FiveDigit, "LcdP0", {78, 105, 7, 8}},
        {LcdBuild::FiveDigit, "LcdDa", {88, 20, 38, 112}}, {LcdBuild::FiveDigit, "LcdDd", {232, 20, 38, 112}},
        {LcdBuild::FiveDigit, "LCDFm", {296, 31, 25, 36}}, {LcdBuild::FourDigit, "LcdD0", {}},
        {LcdBuild::FourDigit, "LcdP0", {}},                {LcdBuild::FourDigit, "LCDJa", {}},
        {LcdBuild::FourDigit, "LcdDa", {40, 20, 38, 112}}, {LcdBuild::FourDigit, "LcdP3", {176, 105, 7, 8}},
        {LcdBuild::FourDigit, "LCDHold", {160, -2, 32, 40}},
    };
    for (const Case &c : cases) {
        LcdPanel panel(c.build);
        const auto *view = panel.findChild<QWidget *>(c.element);
        if (c.geometry.isNull()) {
            EXPECT_FALSE(view) << c.element;
            continue;
        }
        ASSERT_TRUE(view) << c.element;
        EXPECT_EQ(view->geometry(), c.geometry) << c.element;
    }
    // The four-digit build is narrower and has three fewer child widgets than the five-digit one.
    EXPECT_EQ(LcdPanel(LcdBuild::FiveDigit).size(), QSize(334, 129));
    EXPECT_EQ(LcdPanel(LcdBuild::FourDigit).size(), QSize(285, 129));
    EXPECT_EQ(LcdPanel(LcdBuild::FiveDigit).findChildren<QWidget *>().size(), 38);
    EXPECT_EQ(LcdPanel(LcdBuild::FourDigit).findChildren<QWidget *>().size(), 35);
}

TEST(LcdPanel, OpensWithTheSignAndTheLayoutsDigitsOnly)
{
    LcdPanel panel(LcdBuild::FiveDigit);
    QStringList shown;
    for (const QWidget *view : panel.findChildren<QWidget *>())
        if (kx::test::isShown(view))
            shown << view->objectName();
    // The list follows findChildren order. Only the sign and the digits are lit, and they read as
    // the accessible name "-39999".
    EXPECT_EQ(shown, QStringList({"LcdFH", "LcdD0", "LcdDa", "LcdDb", "LcdDc", "LcdDd"}));
    EXPECT_EQ(panel.accessibleName(), "-39999");
}

TEST(LcdPanel, ShowsTheModelsDigitsInTheirLabels)
{
    LcdPanel panel(LcdBuild::FourDigit);
    // The digit string fills D0, Da, Db, Dc and Dd in order. The four-digit build has no D0, so
    // the leading space has nothing to fill.
    panel.render(lcdShowing({E::LcdDa, E::LcdDb, E::LcdP2, E::LcdDc, E::LcdDd}, " 12@5"));
    const QImage shown = picture(panel);
    struct Digit {
        const char *name;
        char glyph;
    };
    for (const Digit d : {Digit{"LcdDa", '1'}, Digit{"LcdDb", '2'}, Digit{"LcdDc", '@'}, Digit{"LcdDd", '5'}}) {
        const LabelPictures pictures = digitPictures(panel, shown, d.name, d.glyph);
        EXPECT_TRUE(pictures.shown == pictures.expected) << d.name;
    }
    // The control: another digit looks different.
    const LabelPictures five = digitPictures(panel, shown, "LcdDd", '6');
    // With a '6' the comparison fails, so the equal pictures above come from the glyphs and not
    // from blank labels.
    EXPECT_FALSE(five.shown == five.expected);

    // A digit whose glyph is unknown turns blank, not stale.
    panel.render(lcdShowing({E::LcdDa, E::LcdDb, E::LcdP2, E::LcdDc, E::LcdDd}, " 12@ "));
    // The space sets Dd's caption to 0, so its label must match the plain grey cell.
    const LabelPictures blank = digitPictures(panel, picture(panel), "LcdDd", 0);
    EXPECT_TRUE(blank.shown == blank.expected);
}

TEST(LcdPanel, ShowsAndHidesElementsAndReadsOutTheReading)
{
    LcdPanel panel(LcdBuild::FiveDigit);
    // Db, Dc and Dd show 1, 2 and 3. The point P2 between Db and Dc, k with ohm, and Auto make the
    // readout "1.23 kΩ AUTO" at 279.
    const auto model = lcdShowing({E::LcdDb, E::LcdP2, E::LcdDc, E::LcdDd, E::LCDk, E::LCDohm, E::LcdAuto}, "  123");
    panel.render(model);
    // FH was lit when the panel opened, but the model leaves it out, so rendering hides it.
    EXPECT_FALSE(kx::test::isShown(panel.findChild<QWidget *>("LcdFH")));
    EXPECT_FALSE(kx::test::isShown(panel.findChild<QWidget *>("LcdD0")));
    EXPECT_TRUE(kx::test::isShown(panel.findChild<QWidget *>("LcdP2")));
    EXPECT_TRUE(kx::test::isShown(panel.findChild<QWidget *>("LCDohm")));
    // A screen reader walking the panel finds only the elements that are lit.
    panel.show();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(panel.findChild<QWidget *>("LcdFH"))->state().invisible);
    QWidget *ohm = panel.findChild<QWidget *>("LCDohm");
    QAccessibleInterface *lit = QAccessible::queryAccessibleInterface(ohm);
    EXPECT_FALSE(lit->state().invisible);
    // Drawn by the panel, a lit element is still found at its place on screen.
    EXPECT_EQ(lit->rect(), QRect(panel.mapToGlobal(ohm->pos()), ohm->size()));
    // childAt takes global coordinates, so the centre of the element's global rect must lead back
    // to the same interface.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&panel)->childAt(lit->rect().center().x(), lit->rect().center().y()),
              lit);
    panel.hide();
    EXPECT_TRUE(lit->state().invisible) << "not on screen with its panel hidden";
    panel.show();
    EXPECT_EQ(panel.accessibleName(), "1.23 kΩ AUTO");
    // The panel's name is exactly what the standalone readout function gives for the same model
    // and build.
    EXPECT_EQ(panel.accessibleName(), kx::display::lcdReadout(model, LcdBuild::FiveDigit));

    // The point is a solid black square.
    const QImage shown = picture(panel);
    const QRect point = panel.findChild<QWidget *>("LcdP2")->geometry();
    // ASSERT stops at the first wrong pixel rather than reporting every pixel of the square.
    for (int y = point.top(); y <= point.bottom(); ++y)
        for (int x = point.left(); x <= point.right(); ++x)
            ASSERT_EQ(shown.pixel(x, y), qRgb(0, 0, 0));
}

} // namespace

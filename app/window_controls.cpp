// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_controls.h"

#include "app/toolbar_icons.h"
#include "app/window_layout.h"
#include "app/window_look.h"
#include "display/reading_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

#include <initializer_list>

namespace kx::app {

namespace {

// Creates the control as a child of `client`, so Qt deletes it with the client area. The object
// name is what `placeControls`, `setReadingOrder` and the name-based style sheets look it up by.
// `name` is read as Latin-1, and the accessible name is the screen-reader label.
template <typename Control>
Control *make(QWidget *client, const char *name, const QString &accessibleName)
{
    auto *control = new Control(client);
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(accessibleName);
    return control;
}

// The caption serves as both the accessible name and the visible text, so the two cannot drift
// apart.
QPushButton *button(QWidget *client, const char *name, const QString &caption)
{
    auto *b = make<QPushButton>(client, name, caption);
    b->setText(caption);
    return b;
}

// The hint is both the tooltip and the accessible name. Auto-raise draws the button flat until the
// pointer is over it.
QToolButton *pictureButton(QWidget *client, const char *name, const QString &hint, ToolbarIcon icon)
{
    auto *b = make<QToolButton>(client, name, hint);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIcon(toolbarIcon(icon));
    return b;
}

} // namespace

// Every control is parented to `client`; the returned struct only points at them and owns nothing.
// Geometry is not set here: `placeControls` finds each control later by its object name.
WindowControls createWindowControls(QWidget *client, const WindowLayout &layout)
{
    WindowControls c;
    // The index is turned into the names `BtCOM1`..`BtCOM4` (i = 0 gives "BtCOM1"), which must
    // match the names in the layout tables and in the reading order.
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "BtCOM" + QByteArray::number(i + 1);
        c.BtCOM[std::size_t(i)] = make<QPushButton>(client, name.constData(), {});
        portPanelLook(c.BtCOM[std::size_t(i)]);
    }
    c.COMCon = make<QPushButton>(client, "COMCon", {});
    arialLook(c.COMCon, 13, true);
    // The USB adapter link names and captions its controls when it takes them over.
    c.USBCon = new QPushButton(client);
    arialLook(c.USBCon, 13, true);
    c.BitBtn1 = button(client, "BitBtn1", QStringLiteral("EXIT"));
    arialLook(c.BitBtn1, 14, true, true);

    c.BTCon = make<QPushButton>(client, "BTCon", {});
    linkPanelLook(c.BTCon, 19);
    c.BtDiscon = make<QPushButton>(client, "BtDiscon", {});
    linkPanelLook(c.BtDiscon, 16);
    c.BtExit = button(client, "BtExit", QStringLiteral("Exit"));
    linkPanelLook(c.BtExit, 19);

    // These have no object name yet, so `placeControls` cannot find them by name until the link
    // has named them.
    c.ReadBtn = new QPushButton(client);
    c.ClearBtn = new QPushButton(client);
    c.InfoBtn = new QPushButton(client);
    c.SetFeature = new QPushButton(client);
    c.DevListBox = new QListWidget(client);
    c.HistoryListBox = new QListWidget(client);
    // These lie below the window's edge or behind the chart at its fixed size: they work (through
    // the accessibility bus too) but Tab never lands where the eye cannot follow.
    for (QWidget *outOfSight : std::initializer_list<QWidget *>{c.BTCon, c.BtDiscon, c.BtExit, c.ReadBtn, c.ClearBtn,
                                                                c.InfoBtn, c.SetFeature, c.DevListBox, c.HistoryListBox})
        outOfSight->setFocusPolicy(Qt::NoFocus);
    c.USBtxt = new QLabel(client);
    // Set with every frame, to a frame's hex digits: never worth checking for rich text.
    c.USBtxt->setTextFormat(Qt::PlainText);
    arialLook(c.USBtxt, 10, false, true);
    // Only the four-digit layout sets `usbTextShown`; the 40k layout keeps the label hidden.
    c.USBtxt->setVisible(layout.usbTextShown);

    // The `display::ReadingBar` is stored as a `QProgressBar` pointer. Both layouts start it at
    // half its range: 20 of 40, or 30 of 60.
    c.PBar2 = make<display::ReadingBar>(client, "PBar2", QStringLiteral("Bar"));
    c.PBar2->setRange(0, layout.barMaximum);
    c.PBar2->setValue(layout.barStart);
    c.PBar2->setTextVisible(false);

    c.RepeatSet = make<QCheckBox>(client, "RepeatSet", QStringLiteral("Repeat"));
    toolbarCaptionLook(c.RepeatSet);
    c.RecordSI = make<QCheckBox>(client, "RecordSI", QStringLiteral("Sampling Interval"));
    toolbarCaptionLook(c.RecordSI);
    c.RecordSITime = make<QLineEdit>(client, "RecordSITime", QStringLiteral("Sampling interval in seconds"));
    silverEditLook(c.RecordSITime);
    c.RecordNew = pictureButton(client, "RecordNew", QStringLiteral("Close Data"), ToolbarIcon::CloseData);
    c.OpenDataFiles = pictureButton(client, "OpenDataFiles", QStringLiteral("Open old data files"), ToolbarIcon::Open);
    c.saveas = pictureButton(client, "saveas", QStringLiteral("Save data files"), ToolbarIcon::Save);
    c.BtPrint = pictureButton(client, "BtPrint", QStringLiteral("Print"), ToolbarIcon::Print);
    return c;
}

// Makes one box per index from 0 to `kProfileFlagCount` - 1, casting each index to a flag. The
// flag's name serves as caption, object name and accessible name. No pointer is kept: the boxes
// are reached through `findChild`.
void createProfileFlagBoxes(QWidget *client, meter::ProfileFlags flags)
{
    for (std::size_t i = 0; i < meter::kProfileFlagCount; ++i) {
        const auto flag = static_cast<meter::ProfileFlag>(i);
        const QString name = QString::fromLatin1(meter::profileFlagName(flag));
        auto *box = new QCheckBox(name, client);
        box->setObjectName(name);
        box->setAccessibleName(name);
        box->setChecked(flags.has(flag));
        // Disabled and hidden, so the ticks show what the build fixed and the user cannot change
        // them.
        box->setEnabled(false);
        box->hide();
    }
}

// Links each control found to the one found before it. A name with no matching child is skipped,
// and the chain closes over the gap: if "BtCOM2" were missing, `BtCOM1` would lead straight to
// `BtCOM3`.
void setReadingOrder(QWidget *client)
{
    // As the eye reads the window: the top bar left to right, the left column (limits, the log's
    // toolbar, the grid) top down, then the chart's toolbar. Controls with a focus proxy stand for
    // it; hidden ones (three of the four port panels) are passed by.
    static constexpr const char *kOrder[] = {
        "BtCOM1", "BtCOM2", "BtCOM3", "BtCOM4", "COMCon", "USBCon", "BitBtn1",
        "SetMaxB", "Setmax", "SetMinB", "SetMin",
        "RepeatSet", "RecordSI", "RecordSITime", "RecordNew", "OpenDataFiles", "saveas", "BtPrint",
        "DBGrid1",
        "BtFill", "Maxrecord", "BtNew", "BtSave", "BtFirst", "BTPrevious", "BtNext", "BTlast", "TbFd", "TbSx",
    };
    QWidget *previous = nullptr;
    for (const char *name : kOrder) {
        QWidget *control = client->findChild<QWidget *>(QString::fromLatin1(name));
        if (!control)
            continue;
        // The first control found has no predecessor to link from.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// Works in two passes. First every layout entry is placed anchored; then the resize rule
// overwrites parts of some of those places. The order matters, because the second pass starts from
// the geometry the first one set. Only direct children are searched, so a same-named control
// inside a panel is never moved.
QStringList placeControls(QWidget *client, const WindowLayout &layout)
{
    QStringList unplaced;
    for (const ControlPlace &place : layout.places) {
        // A `string_view` need not end in a null, so its length is passed explicitly.
        const QString name = QString::fromLatin1(place.name.data(), qsizetype(place.name.size()));
        if (QWidget *control = client->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            control->setGeometry(anchoredPlace(place, layout.designClient, layout.visibleClient));
        else
            unplaced << name;
    }
    const auto named = [client](const char *name) {
        return client->findChild<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    // `KD` is top-left anchored, so this is its design height: 143 in the 40k layout, 139 in the
    // four-digit one. Without `KD`, 0 is used.
    QWidget *gauge = named("KD");
    const ResizedPlaces r = FormResize(layout, gauge ? gauge->height() : 0);
    // Reads a control's geometry, lets `change` edit it, and writes it back. A name with no child
    // is skipped without being added to the unplaced list.
    const auto set = [&](const char *name, auto change) {
        if (QWidget *control = named(name)) {
            QRect g = control->geometry();
            change(g);
            control->setGeometry(g);
        }
    };
    set("BtExit", [&](QRect &g) { g.moveLeft(r.BtExitLeft); });
    set("BTCon", [&](QRect &g) { g.moveLeft(r.BTConLeft); });
    set("BtDiscon", [&](QRect &g) { g.moveLeft(r.BTConLeft); });
    set("DBGrid1", [&](QRect &g) { g.setHeight(r.DBGrid1Height); });
    set("KD", [&](QRect &g) {
        // A width of 0 from `FormResize` means the rule leaves this size alone.
        if (r.KDWidth)
            g.setWidth(r.KDWidth);
    });
    set("KD2", [&](QRect &g) { g.setSize(r.KD2Size); });
    set("Chtshow", [&](QRect &g) {
        if (r.ChtshowWidth)
            g.setWidth(r.ChtshowWidth);
        // The chart's top always follows the gauge height, even when its width and height are left
        // unchanged.
        g.moveTop(r.ChtshowTop);
        if (r.ChtshowHeight)
            g.setHeight(r.ChtshowHeight);
    });
    // Only names from the layout table can appear in this list, not those used by the resize pass.
    return unplaced;
}

} // namespace kx::app

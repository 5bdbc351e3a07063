// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/analog_gauge.h"

#include "display/gauge_face.h"
#include "display/link_icon.h"
#include "display/readout_name.h"

#include <QStringList>
#include <QLabel>

#include <utility>

namespace kx::display {

namespace {

// Banner size in pixels; placeChildren centres it on the panel with this size.
constexpr QSize kOltextSize{113, 49};
// In panel coordinates; placeChildren moves it into the face's.
constexpr QRect kLinkIconPlace{5, 5, 25, 24};
const QColor kGaugeWhite(255, 255, 255);
const QColor kOltextGrey(128, 128, 128);

} // namespace

// The inputs are asked for afresh on each setup and needle move, so changed limits or settings
// show on the next call. The banner and both icons are children of the face.
AnalogGauge::AnalogGauge(std::function<GaugeInputs()> inputs, QWidget *parent)
    : BevelPanel(kGaugeWhite, true, parent)
    , m_inputs(std::move(inputs))
    , m_face(new GaugeFace(this))
    , m_oltext(new QLabel(QStringLiteral("OL !!"), m_face))
    , m_conOk(new LinkIcon(true, m_face))
    , m_conOkN(new LinkIcon(false, m_face))
{
    setObjectName(QStringLiteral("KD"));
    setAccessibleName(QStringLiteral("Gauge"));

    // These object names are how other code finds the widgets; the window benchmark waits on CONok
    // being shown.
    m_conOk->setObjectName(QStringLiteral("CONok"));
    m_conOk->setAccessibleName(QStringLiteral("Meter link: frames arriving"));
    m_conOkN->setObjectName(QStringLiteral("CONokN"));
    m_conOkN->setAccessibleName(QStringLiteral("Meter link: no frames"));
    // The two icons are always set opposite, so one of them shows.
    showCONokN();

    m_oltext->setObjectName(QStringLiteral("oltext"));
    m_oltext->setAccessibleName(QStringLiteral("OL !!"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(35);
    m_oltext->setFont(font);
    m_oltext->setAlignment(Qt::AlignCenter);
    m_oltext->setAutoFillBackground(true);
    QPalette palette = m_oltext->palette();
    palette.setColor(QPalette::Window, kOltextGrey);
    palette.setColor(QPalette::WindowText, Qt::white);
    m_oltext->setPalette(palette);
    m_oltext->resize(kOltextSize);
    m_oltext->hide();

    // Lays the children out now, since the first resize event comes only when the panel is shown.
    placeChildren();
}

void AnalogGauge::KDsetup(std::int32_t)
{
    // A hidden panel gets its resize event only when first shown: lay the face out from the
    // panel as it is now.
    placeChildren();
    m_face->hideNeedle();
    const GaugeInputs inputs = m_inputs();
    // The inputs fetched once serve both as part of the key of m_plans and for planScale, so the
    // plan always matches its key.
    m_face->showScale(m_plans.get({width(), height(), inputs}, [&] { return planScale(GaugeGeometry(width(), height()), inputs); }));
    describeLimitMarks();
}

// The scale's red marks, in words: which active limits the scale is marked beyond.
void AnalogGauge::describeLimitMarks()
{
    const GaugeInputs in = m_inputs();
    QStringList marked;
    // With 0 decimals the limit is rounded: a MaxLimit of 3999.6 reads "above 4000"; with both
    // limits set: "Marked red above 4000 and below 10".
    if (in.SetMaxB)
        marked << QStringLiteral("above %1").arg(double(in.MaxLimit), 0, 'f', 0);
    if (in.SetMinB)
        marked << QStringLiteral("below %1").arg(double(in.MinLimit), 0, 'f', 0);
    const QString description = marked.isEmpty() ? QStringLiteral("No alarm limit marked")
                                                  : QStringLiteral("Marked red ") + marked.join(QStringLiteral(" and "));
    // Set only on a change, so a repeated setup with the same limits leaves the description alone.
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

// The needle's place, and the alarm banner while it shows.
void AnalogGauge::nameReading()
{
    // For example "Needle at 12 of 50".
    const QString needle = QStringLiteral("Needle at %1 of %2").arg(m_shownPlacement.position).arg(m_shownPlacement.steps);
    // The banner's text joins the name only while the banner shows.
    setReadoutName(*this, needle, m_oltext->isVisibleTo(this) ? m_oltext->text() : QString());
}

void AnalogGauge::KDrun(std::int32_t position)
{
    // Placed from the panel's size as it is now, so a resized panel needs no setup before the next
    // move.
    const NeedlePlacement placement = placeNeedle(GaugeGeometry(width(), height()), m_inputs(), position);
    m_needle = placement.needle;
    m_face->showNeedle(m_needle);

    // The name changes only when the step or the step count does; the needle itself is redrawn on
    // every call.
    if (placement.position != m_shownPlacement.position || placement.steps != m_shownPlacement.steps) {
        m_shownPlacement = placement;
        nameReading();
    }
}

QImage AnalogGauge::surface() const
{
    return m_face->picture();
}

void AnalogGauge::setOltextVisible(bool visible)
{
    // Nothing changes, and the name is not rebuilt, when the banner already stands as asked.
    if (visible == m_oltext->isVisibleTo(this))
        return;
    m_oltext->setVisible(visible);
    // Renamed only once a placement has been shown, that is with a step count not below zero.
    if (m_shownPlacement.steps >= 0)
        nameReading();
}

// Each of these two methods shows one icon and hides the other.
void AnalogGauge::showCONok()
{
    m_conOk->setShown(true);
    m_conOkN->setShown(false);
}

void AnalogGauge::showCONokN()
{
    m_conOkN->setShown(true);
    m_conOk->setShown(false);
}

void AnalogGauge::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, then the face and its children follow the new size.
    BevelPanel::resizeEvent(event);
    placeChildren();
}

// The icons and the banner lie on the face, so that a needle moving under them repaints the face
// alone; their places are the panel's.
void AnalogGauge::placeChildren()
{
    // The face fills the panel inside the bevel. toFace turns panel places into face places: with
    // a bevel of 2 the icon at (5,5) lands at (3,3) on the face, and a 300 by 200 panel puts the
    // banner at (93,75), that is (91,73) on the face.
    const int inset = bevelWidth();
    m_face->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
    const QPoint toFace = -m_face->pos();
    for (LinkIcon *icon : {m_conOk, m_conOkN})
        icon->setGeometry(kLinkIconPlace.translated(toFace));
    m_oltext->move(QPoint((width() - kOltextSize.width()) / 2, (height() - kOltextSize.height()) / 2) + toFace);
}

} // namespace kx::display

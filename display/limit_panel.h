// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/bevel_panel.h"
#include "meter/range.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kx::display {

// `Panel3`: the alarm limits and the MIN/MAX read-outs. The limit edits `Setmax` and `SetMin` are
// parsed into the limits `MaxLimit` and `MinLimit`, which the panel keeps, on every change of their
// text, typed or set, and on every click of their check boxes `SetMaxB` and `SetMinB`; each
// successful parse redraws the gauge scale. A text that is no whole number leaves the limit as it was and is
// reported; the panel opens no message box itself, so a report can wait until the event is over.
class LimitPanel : public BevelPanel {
public:
    using RedrawScale = std::function<void()>;
    using ReportError = std::function<void(const QString &message)>;

    // Starts with the layout's texts in the edits and captions, not yet parsed: until the user
    // touches a limit, the limits are plus and minus START_LIMIT, as the range gives them.
    LimitPanel(float startLimit, RedrawScale redrawScale, ReportError reportError, QWidget *parent = nullptr);

    // The limits a range loaded starts with: plus and minus LIMIT.
    void setRangeLimits(float limit);
    float MaxLimit() const { return m_MaxLimit; }
    float MinLimit() const { return m_MinLimit; }

    // The range's texts into the edits (each changed text is parsed) and the MIN/MAX captions.
    void setLimitTexts(const meter::LimitTexts &texts);
    // The read-outs after each reading; units are in the LCD font's letters.
    void setMinMaxCaptions(std::string_view MaxText, std::string_view MinText, std::string_view MaxTextU,
                           std::string_view MinTextU);

    bool SetMaxBChecked() const;
    bool SetMinBChecked() const;

private:
    // A read-out label and the text it was last given, so an unchanged reading costs nothing.
    struct Caption {
        QLabel *label;
        bool isUnit;
        std::string shown;
    };

    void SetmaxExit();
    void SetMinExit();
    void parseLimitText(const QLineEdit &edit, float &limit);
    // Whether the caption changed.
    bool showCaption(Caption &caption, std::string_view text);
    void nameReadouts();

    float m_MaxLimit;
    float m_MinLimit;
    RedrawScale m_redrawScale;
    ReportError m_reportError;
    QLineEdit *m_setmax;
    QLineEdit *m_setMin;
    QCheckBox *m_setMaxB;
    QCheckBox *m_setMinB;
    Caption m_maxText;
    Caption m_minText;
    Caption m_maxTextU;
    Caption m_minTextU;
};

} // namespace kx::display

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

#include <optional>

namespace kx::log {

// The grid's scroll bar. Over a long log a new record moves the slider by a fraction of a pixel;
// the bar is drawn again only when what it shows (the slider's place and length, its ends
// reached) changes, not at every record the grid follows.
class LogScrollBar : public QScrollBar {
public:
    explicit LogScrollBar(QWidget *parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look {
        QRect slider;
        bool atMinimum;
        bool atMaximum;
        bool operator==(const Look &) const = default;
    };
    Look look() const;
    void drawIfChanged();

    std::optional<Look> m_drawn;
    bool m_checkQueued = false;
};

} // namespace kx::log

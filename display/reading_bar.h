// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPixmap>
#include <QProgressBar>

namespace kx::display {

// `PBar2`: the bar of the reading's first two digits, a progress bar as the style draws it. The
// style draws each position once, on the background of the window behind the bar, and from then
// on the position is shown as a picture: a bar that moves with every reading costs a blit, and as
// it covers itself whole, nothing behind it is drawn again.
class ReadingBar : public QProgressBar {
public:
    explicit ReadingBar(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the pictures were drawn for; any change draws them afresh.
    struct Look {
        int minimum = 0;
        int maximum = 0;
        QSize size;
        qreal ratio = 0;
        bool active = false;  // the style draws an inactive window's bar in other colours
        bool operator==(const Look &) const = default;
    };
    QPixmap drawPosition(int position) const;

    Look m_look;
    QHash<int, QPixmap> m_pictures;
};

} // namespace kx::display

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QStaticText>

namespace kx::display {

// A label whose text changes with the readings (MIN, MAX and their units). It keeps one size, as
// wide as the widest text it is meant for, so that a new text does not lay its panel out again
// (which measures every label in it); and it keeps its text shaped between paints, so that a
// paint of the window costs it no text layout.
class SteadyLabel : public QLabel {
public:
    SteadyLabel(QString widest, QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitFont();

    QString m_widest;
    QStaticText m_shaped;
};

} // namespace kx::display

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace kx::display {

// A label whose text changes with the readings (MIN, MAX). It keeps one size, as wide as the
// widest text it is meant for, so that a new text does not lay its panel out again, which would
// measure every label in the panel at every reading.
class SteadyLabel : public QLabel {
public:
    SteadyLabel(QString widest, QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitFont();

    QString m_widest;
};

} // namespace kx::display

// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/reading_log_controls.h"

#include "display/key_filter.h"
#include "log/reading_log.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace kx::log {

// Connects the reading log to its three controls, its one-second sampling timer and the record
// menu's size-limit items. `bindReadingLogControls` gives the controls their captions and starting
// state and forwards their changes. `startRecordTimer` drives `tick`, and `addSizeLimitItems`
// builds one exclusive, checkable item per limit. Each connection uses the control, timer or item
// as its context, so it ends with that object. The log and message boxes are captured by reference
// and must outlive them.
void bindReadingLogControls(const ReadingLogControls &controls, ReadingLog &log, MessageBoxes &boxes)
{
    controls.repeatSet->setText(QStringLiteral("Repeat"));
    controls.repeatSet->setToolTip(QStringLiteral("Repeage Record"));
    controls.repeatSet->setChecked(true);
    // The interval field covers the blank run of the caption.
    controls.recordSI->setText(QStringLiteral("Sampling Interval           'S"));
    controls.recordSI->setChecked(false);
    controls.recordSITime->setText(QStringLiteral("10"));
    // Set directly because the controls were changed before the connections below existed, so
    // their signals reached nothing.
    log.setRepeatFilter(true);
    log.setSampling(false);
    display::installRecordSITimeKeyPress(controls.recordSITime);

    QObject::connect(controls.repeatSet, &QCheckBox::toggled, controls.repeatSet,
                     [&log](bool on) { log.setRepeatFilter(on); });
    QObject::connect(controls.recordSI, &QCheckBox::toggled, controls.recordSI,
                     [&log](bool on) { log.setSampling(on); });
    QObject::connect(controls.recordSITime, &QLineEdit::textChanged, controls.recordSITime,
                     [&log, &boxes](const QString &text) {
                         // A bad interval is shown, and the log keeps its previous interval.
                         if (Status s = log.setIntervalText(text); !s.ok())
                             boxes.error(s.error);
                     });
}

QTimer *startRecordTimer(ReadingLog &log, QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setInterval(1000);
    // The timer itself is the context, so ticks stop when it is destroyed with its parent.
    QObject::connect(timer, &QTimer::timeout, timer, [&log] { log.tick(); });
    timer->start();
    return timer;
}

QActionGroup *addSizeLimitItems(QMenu *recordMenu, ReadingLog &log)
{
    auto *group = new QActionGroup(recordMenu);
    group->setExclusive(true);
    for (const SizeLimit &limit : kSizeLimits) {
        QAction *item = recordMenu->addAction(QString::fromLatin1(limit.caption));
        item->setObjectName(QString::fromLatin1(limit.name));
        item->setCheckable(true);
        // Only the 10000 item starts checked.
        item->setChecked(limit.records == kStartRecordLimit);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, item, [&log, records = limit.records] { log.setMaxRecords(records); });
    }
    // The initial check fires no `triggered` signal, so the log is given the matching limit here.
    log.setMaxRecords(kStartRecordLimit);
    return group;
}

} // namespace kx::log

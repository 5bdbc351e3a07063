// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/work_progress_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::log {

namespace {

// Interval of the timer that rereads the shared counters; the worker never signals the dialog, so
// this polling is the only way the text and bar change.
constexpr int kRefreshMs = 100;
// The bar counts in thousandths, as a record count may not fit its range.
constexpr int kBarSteps = 1000;

} // namespace

// The first refresh runs at the end of construction, so the bar's range and any count are already
// set when the dialog first shows.
WorkProgressDialog::WorkProgressDialog(const QString &doing, WorkProgress &progress, QWidget *parent)
    : QDialog(parent)
    , m_progress(progress)
{
    setObjectName(QStringLiteral("WorkProgress"));
    setWindowTitle(QApplication::applicationDisplayName());
    setAccessibleName(doing);
    setWindowModality(Qt::ApplicationModal);
    auto *what = new QLabel(doing, this);
    what->setObjectName(QStringLiteral("WorkDoing"));
    what->setWordWrap(true);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("WorkCount"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("WorkBar"));
    m_bar->setAccessibleName(QStringLiteral("Records done"));
    m_bar->setTextVisible(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("WorkCancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    // The button box's rejected signal goes to the overridden reject, so pressing Cancel asks the
    // work to stop instead of closing the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &WorkProgressDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(what);
    layout->addWidget(m_count);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    m_cancel->setFocus();

    connect(&m_refresh, &QTimer::timeout, this, &WorkProgressDialog::refresh);
    m_refresh.start(kRefreshMs);
    refresh();
}

void WorkProgressDialog::reject()
{
    // Nothing here closes the dialog; it lives until the watcher's ended() destroys it.
    m_progress.cancel();
    // Refreshing at once shows "Cancelling…" and disables the button without waiting for the next
    // tick.
    refresh();
}

void WorkProgressDialog::refresh()
{
    const std::int64_t total = m_progress.total();
    // Clamping keeps the bar from passing its end; with no total yet, total is 0 and done reads as
    // 0.
    const std::int64_t done = std::min(m_progress.done(), total);
    const QLocale locale;
    // Once cancelled, the text stays "Cancelling…" whatever the counts; with no total and no
    // cancel, the label keeps the text it had.
    if (m_progress.cancelled()) {
        m_count->setText(QStringLiteral("Cancelling…"));
        m_cancel->setEnabled(false);
    } else if (total > 0) {
        m_count->setText(QStringLiteral("%1 of %2 records").arg(locale.toString(qlonglong(done)), locale.toString(qlonglong(total))));
    }
    // Without a total yet the bar only says that the work goes on.
    m_bar->setRange(0, total > 0 ? kBarSteps : 0);
    if (total > 0)
        m_bar->setValue(int(done * kBarSteps / total));
    // The bar shows no text, so the count label's text is what a screen reader hears for it.
    m_bar->setAccessibleDescription(m_count->text());
}

ProgressDialogWatcher::ProgressDialogWatcher(QWidget *parent)
    : m_parent(parent)
{
}

ProgressDialogWatcher::~ProgressDialogWatcher() = default;

void ProgressDialogWatcher::started(const QString &doing, WorkProgress &progress)
{
    // Each piece of work gets a new dialog; assigning destroys any earlier one still held.
    m_dialog = std::make_unique<WorkProgressDialog>(doing, progress, m_parent);
    // The delayed show is bound to the dialog, so when ended() destroys it first, the pending call
    // is dropped and nothing appears.
    QTimer::singleShot(kShowAfterMs, m_dialog.get(), &QDialog::show);
}

void ProgressDialogWatcher::ended()
{
    // Destroying the dialog stops its timer too, so the caller's progress is no longer read after
    // this.
    m_dialog.reset();
}

} // namespace kx::log

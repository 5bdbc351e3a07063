// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/work_progress.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kx::log {

// The progress of long work: what it does, records done of the total and a bar, and "Cancel",
// which Escape and the close box press too. Modal, so nothing in the window changes the log
// meanwhile, but the event loop runs on: it only reads the progress, ten times a second.
class WorkProgressDialog : public QDialog {
public:
    WorkProgressDialog(const QString &doing, WorkProgress &progress, QWidget *parent);

    // Asks the work to stop; the dialog stays until it has.
    void reject() override;

private:
    void refresh();

    WorkProgress &m_progress;
    QLabel *m_count;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QTimer m_refresh;
};

// Long work shown in a `WorkProgressDialog` over `parent`, once it has lasted a moment: work that
// ends at once shows nothing.
class ProgressDialogWatcher : public WorkWatcher {
public:
    static constexpr int kShowAfterMs = 400;

    explicit ProgressDialogWatcher(QWidget *parent);
    ~ProgressDialogWatcher() override;
    void started(const QString &doing, WorkProgress &progress) override;
    void ended() override;

private:
    QWidget *m_parent;
    std::unique_ptr<WorkProgressDialog> m_dialog;
};

} // namespace kx::log

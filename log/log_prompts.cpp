// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_prompts.h"

#include "log/moment_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>

namespace kx::log {

QString SystemClock::now() const
{
    // The current system time is formatted by momentText.
    return QString::fromStdString(momentText(std::chrono::system_clock::now()));
}

WidgetMessageBoxes::WidgetMessageBoxes(QWidget *parent)
    : m_parent(parent)
{
}

void WidgetMessageBoxes::information(const QString &text)
{
    // Every box is titled with the application's display name.
    QMessageBox::information(m_parent, QApplication::applicationDisplayName(), text);
}

void WidgetMessageBoxes::error(const QString &text)
{
    QMessageBox::critical(m_parent, QApplication::applicationDisplayName(), text);
}

MessageBoxes::Answer WidgetMessageBoxes::askSaveDiscardCancel(const QString &text)
{
    // Save is the default button, so Enter saves.
    const auto pressed = QMessageBox::question(m_parent, QApplication::applicationDisplayName(), text,
                                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                               QMessageBox::Save);
    if (pressed == QMessageBox::Save)
        return Answer::Save;
    // Any other result, including closing the box, counts as Cancel.
    return pressed == QMessageBox::Discard ? Answer::Discard : Answer::Cancel;
}

int WidgetMessageBoxes::choose(const QString &text, const QStringList &choices, int onClose)
{
    // NoButton leaves only the buttons added below.
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, m_parent);
    QList<QPushButton *> buttons;
    for (const QString &choice : choices)
        buttons << box.addButton(choice, buttons.size() == onClose ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    // For an empty list `value(0)` is null and the box has no default button.
    box.setDefaultButton(buttons.value(0));
    // Without an escape button the box cannot be closed but by a choice.
    if (onClose >= 0)
        box.setEscapeButton(buttons.value(onClose));
    box.exec();
    // A clicked button not among `buttons` gives -1, which becomes `onClose`.
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    return pressed < 0 ? onClose : int(pressed);
}

WidgetFileDialogs::WidgetFileDialogs(QWidget *parent)
    : m_parent(parent)
{
}

static std::optional<QString> chosen(QFileDialog &dialog)
{
    // A rejected dialog or one with no selected file gives no name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The one extension of a filter such as "DB File(*.db)"; empty for "All File(*.*)".
static QString filterExtension(const QString &filter)
{
    // Only a single "(*.ext)" at the end of the filter matches; `\w` excludes "*", so "(*.*)"
    // captures nothing and gives an empty string.
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    return single.match(filter).captured(1);
}

std::optional<QString> WidgetFileDialogs::saveFileName(const QStringList &filters, const QString &defaultSuffix)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    // A name typed without extension takes the chosen kind's: "run" under "DB File" is "run.db".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString &filter) {
        const QString extension = filterExtension(filter);
        // A filter without a single extension, such as "All File(*.*)", goes back to the caller's
        // default suffix.
        dialog.setDefaultSuffix(extension.isEmpty() ? defaultSuffix : extension);
    });
    return chosen(dialog);
}

std::optional<QString> WidgetFileDialogs::openFileName(const QStringList &filters)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only one file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    return chosen(dialog);
}

bool WidgetFileDialogs::setUpPrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, m_parent);
    // Only an accepted dialog has written its choices into `printer`.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kx::log

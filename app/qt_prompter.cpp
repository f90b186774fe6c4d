// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/qt_prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

namespace lumvault {
namespace {

// Qt reads the patterns from the parentheses; HideNameFilterDetails then shows only the text
// before them, so the list reads as the entries' own texts.
QStringList NameFilters(const QList<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << QStringLiteral("%1 (%2)").arg(filter.Shown, filter.Patterns.join(u' '));
    }
    return names;
}

// Message texts keep the CR LF line breaks they are written with; a Qt label would show the
// carriage return as a stray glyph.
QString ForDisplay(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Wide enough that the window manager shows a password box's title whole ("Repeat the
// password" was cut to "Repea...sword").
constexpr int kPasswordBoxWidth = 360;

}  // namespace

void QtPrompter::GiveFocusBack() const {
    // A closed dialog leaves the keyboard nowhere; the next Ctrl+S or Ctrl+Q belongs to the
    // main window.
    if (owner_ == nullptr) return;
    owner_->activateWindow();
    owner_->raise();
}

std::optional<QString> QtPrompter::OpenFile(const OpenRequest& request) {
    QFileDialog dialog(owner_, request.Title, request.Folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setNameFilters(NameFilters(request.Filters));
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    const int answer = dialog.exec();
    GiveFocusBack();
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompter::SaveFile(const SaveRequest& request) {
    QFileDialog dialog(owner_, request.Title, request.Folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList names = NameFilters(request.Filters);
    dialog.setNameFilters(names);
    if (request.FilterIndex >= 1 && request.FilterIndex <= names.size()) {
        dialog.selectNameFilter(names.at(request.FilterIndex - 1));
    }
    if (request.OnTypeChange) {
        // With the details hidden the dialog names the entry by its shown text alone.
        QObject::connect(&dialog, &QFileDialog::filterSelected, [&](const QString& chosen) {
            for (qsizetype at = 0; at < names.size(); ++at) {
                if (chosen == names.at(at) || chosen == request.Filters.at(at).Shown) {
                    request.OnTypeChange(static_cast<int>(at) + 1);
                    return;
                }
            }
        });
    }
    dialog.selectFile(request.FileName);
    const int answer = dialog.exec();
    GiveFocusBack();
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompter::Password(const QString& caption, const QString& prompt,
                                            const QString& preset) {
    QInputDialog dialog(owner_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(preset);
    // The box's layout sets its least size from its contents, so the width goes on the label.
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setMinimumWidth(
            std::max(kPasswordBoxWidth, dialog.fontMetrics().horizontalAdvance(caption) + 160));
    }
    const int answer = dialog.exec();
    GiveFocusBack();
    if (answer != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

void QtPrompter::Message(MessageKind kind, const QString& caption, const QString& text) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (kind == MessageKind::Information) icon = QMessageBox::Information;
    if (kind == MessageKind::Error) icon = QMessageBox::Critical;
    QMessageBox box(icon, caption, ForDisplay(text), QMessageBox::Ok, owner_);
    box.exec();
    GiveFocusBack();
}

bool QtPrompter::YesNo(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, ForDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, owner_);
    const bool yes = box.exec() == QMessageBox::Yes;
    GiveFocusBack();
    return yes;
}

SaveChoice QtPrompter::SaveDiscardCancel(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, ForDisplay(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner_);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    GiveFocusBack();
    switch (answer) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

}  // namespace lumvault

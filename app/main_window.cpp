// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "app/app_defaults.h"
#include "app/label_button.h"
#include "app/log_view.h"
#include "app/picture_view.h"
#include "app/start_picture.h"
#include "flows/stored_choices.h"
#include "picture/picture_loader.h"
#include "settings/cfg.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// The six commands in their column from the top, which is also the keyboard's Tab order.
struct CommandRow {
    const char* Name;
    const char* Caption;
    int Y;
    int Width;
    const char* Key;     // portable key text, also shown in the tooltip
    const char* Does;    // the tooltip and the screen reader's description, before the key
    const char* Spoken;  // the screen reader's name
    void (Tfi::*Run)();
    // The flag UpdateEnabling reads for this row; a pointer to member lets one loop serve all the
    // rows.
    bool CommandEnabling::*Enabled;
};

// BuildCommands pairs these rows by position with its own list of button members and with the six
// entries of commands_. A row added, removed or moved here needs the same change there, or a
// button ends up in the wrong member.
const CommandRow kCommands[] = {
    {"flashb", "Flash", 8, 46, "Ctrl+H", "Hide a file in this picture", "Flash: hide a file",
     &Tfi::flashbClick, &CommandEnabling::Flash},
    {"catchb", "Catch", 40, 48, "Ctrl+R", "Get the hidden file back out of this picture",
     "Catch: reveal the hidden file", &Tfi::catchbClick, &CommandEnabling::Catch},
    {"saveb", "Save", 72, 42, "Ctrl+S", "Save this picture with the file hidden in it",
     "Save the picture", &Tfi::savebClick, &CommandEnabling::Save},
    {"loadb", "Load", 104, 42, "Ctrl+O", "Load a picture to hide a file in or to reveal one from",
     "Load a picture", &Tfi::loadbClick, &CommandEnabling::Load},
    {"Label1", "Seed", 134, 45, "Ctrl+,",
     "Choose the container Flash hides in (sealed unless you choose classic), the classic "
     "container's bit seed, magic number, cipher and mode, and the TIFF compression",
     "Seed: settings", &Tfi::Label1Click, &CommandEnabling::Seed},
    {"aboutb", "Info", 164, 30, "F1", "Show the version, licence and web address",
     "Info: about the program", &Tfi::aboutclick, &CommandEnabling::Info},
};

void PaintBlack(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// The buttons' column at x 480. The widths fit the classic 19-pixel face; a wider substitute
// font gets what it needs (up to the window's edge) rather than a clipped caption.
constexpr int kColumn = 480;
constexpr int kWindowWidth = 538;

void PlaceButton(QWidget* button, int y, int width) {
    // The column leaves 538 - 480 = 58 pixels. A size hint of 70 is cut to 58, while a hint of 40
    // leaves a table width of 46 as it is.
    const int needed = std::min(button->sizeHint().width(), kWindowWidth - kColumn);
    button->setGeometry(kColumn, y, std::max(width, needed), 24);
}

// The log panel draws a frame in the focus colour while the log has the keyboard focus.
void MarkFocus(QFrame* panel, bool focused) {
    panel->setFrameStyle(focused ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    // The log sits 8 pixels inside the panel, so a frame of 2 pixels shows around it without
    // covering it or moving it.
    panel->setLineWidth(2);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::WindowText, LabelButton::FocusColour());
    panel->setPalette(colours);
}

// Goes by the ending of the name alone, in either case; the contents are not looked at. mid(1)
// drops the star, so a pattern "*.abc" is compared as ".abc" and accepts "Photo.ABC".
bool KnownPictureKind(const QString& fileName) {
    const QString lowerName = QFileInfo(fileName).fileName().toLower();
    for (const QString& pattern : LoadablePatterns()) {
        // Patterns are "*.ext".
        if (lowerName.endsWith(pattern.mid(1).toLower())) return true;
    }
    return false;
}

// The local files of a drag, as the bytes of their paths; empty when it carries anything else.
// A file address keeps a name's bytes that are not UTF-8 percent-encoded, where toLocalFile()
// would turn them into U+FFFD.
QList<QByteArray> DroppedFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    QList<QByteArray> files;
    for (const QUrl& url : data->urls()) {
        // One address that is not local rejects the whole drag, rather than the local ones being
        // taken without it.
        if (!url.isLocalFile()) return {};
        // The fully encoded path is plain ASCII, so toLatin1() loses nothing, and decoding then
        // gives back the raw bytes: "%FF" becomes the single byte 0xFF.
        files << QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    }
    return files;
}

const QString kUnsavedText = QStringLiteral("The picture holds a hidden file that is not saved.");

}  // namespace

// The order of the calls in the body matters. BuildControls makes the log, which BuildCommands
// puts at the end of the Tab order and FormCreate may write to; BuildCommands fills commands_,
// which UpdateEnabling walks. The prompter and the manager are held by reference, so both must
// outlive the window.
Tfi::Tfi(std::string settingsPath, Prompter& prompter, TCipherManager& manager, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)),
      prompter_(prompter, [this](const QString& line) { _Log(line); }),
      manager_(manager),
      openWeb_([](const QString& address) { QDesktopServices::openUrl(QUrl(address)); }) {
    setObjectName(QStringLiteral("fi"));
    setWindowTitle(QString::fromLatin1(kProductName));
    setFixedSize(538, 479);
    PaintBlack(this);
    setAcceptDrops(true);
    BuildControls();
    BuildCommands();
    FormCreate();
    UpdateEnabling();
}

void Tfi::BuildControls() {
    auto* picturePanel = new QFrame(this);
    picturePanel->setObjectName(QStringLiteral("Panel2"));
    picturePanel->setGeometry(8, 8, 457, 353);
    picturePanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    picturePanel->setLineWidth(1);
    PaintBlack(picturePanel);
    QPalette border = picturePanel->palette();
    border.setColor(QPalette::WindowText, QColor(96, 96, 96));
    picturePanel->setPalette(border);
    image_ = new PictureView(picturePanel);
    // The frame is set by now, so contentsRect() leaves out its border of one pixel a side, and
    // the picture gets 455 by 351 of the panel's 457 by 353.
    image_->setGeometry(picturePanel->contentsRect());
    image_->SetPicture(MakeStartPicture());
    image_->setAccessibleName(QStringLiteral("Picture"));
    image_->setAccessibleDescription(
        QStringLiteral("The working picture: the loaded picture, with any file hidden in it"));

    logPanel_ = new QFrame(this);
    logPanel_->setObjectName(QStringLiteral("Panel1"));
    logPanel_->setGeometry(8, 368, 457, 105);
    PaintBlack(logPanel_);
    MarkFocus(logPanel_, false);
    log_ = new LogView(logPanel_);
    log_->setGeometry(8, 8, 433, 89);
    log_->setTabChangesFocus(true);
    log_->setAccessibleName(QStringLiteral("Log"));
    log_->setAccessibleDescription(
        QStringLiteral("What the program has done, newest last, each with its date and time"));
    // Brings the log's focus changes to eventFilter, which draws or removes the panel's frame.
    log_->installEventFilter(this);
}

void Tfi::BuildCommands() {
    LabelButton** buttons[] = {&flashb_, &catchb_, &saveb_, &loadb_, &seedb_, &aboutb_};
    QWidget* previous = nullptr;
    for (std::size_t n = 0; n < std::size(kCommands); ++n) {
        const CommandRow& row = kCommands[n];
        auto* button =
            new LabelButton(QString::fromLatin1(row.Name), QString::fromLatin1(row.Caption), this);
        PlaceButton(button, row.Y, row.Width);
        const QKeySequence key(QString::fromLatin1(row.Key), QKeySequence::PortableText);
        const QString does = QString::fromLatin1(row.Does);
        const QString tip = does + QStringLiteral(" (") + key.toString(QKeySequence::PortableText) +
                            QStringLiteral(")");
        button->setToolTip(tip);
        button->setAccessibleName(QString::fromLatin1(row.Spoken));
        button->setAccessibleDescription(tip);
        const auto run = row.Run;
        connect(button, &LabelButton::clicked, this, run);
        // Button and shortcut run the same slot, and both are kept in commands_ so that
        // UpdateEnabling can switch them together. Disabling the button alone would leave its key
        // working.
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, run);
        commands_[n] = Command{button, shortcut};
        *buttons[n] = button;
        if (previous != nullptr) setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, log_);
    // This shortcut is not in commands_, so it stays enabled while a command runs; closeEvent is
    // what refuses the close then.
    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

// Reads the bit seed and the magic number; on a settings error both keep their built-in values.
void Tfi::FormCreate() {
    const StoredSettings stored = ReadSettings();
    state_.Seed = StoredBitSeed(stored);
    state_.MagicId = stored.Magic;
}

StoredSettings Tfi::ReadSettings() {
    std::string problem;
    try {
        return StoredSettings::Read(settingsPath_);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    // A file that reads but cannot be made or rewritten still gives its values.
    std::string unreadable;
    StoredSettings stored = StoredSettings::ReadOnly(settingsPath_, &unreadable);
    std::error_code ec;
    // A file that could be read but not rewritten gives false here, so its values are used and
    // nothing is logged. For a missing file the read-only attempt may report no problem, and the
    // log line then takes the text of the first failure.
    const bool defaults = !unreadable.empty() || !std::filesystem::exists(settingsPath_, ec);
    if (defaults && !settingsProblemLogged_) {
        settingsProblemLogged_ = true;
        _Log(QString::fromStdString(unreadable.empty() ? problem : unreadable) +
             QStringLiteral(" - the built-in settings are used."));
    }
    return stored;
}

// Runs once closeEvent has settled the unsaved picture. A failure to write is shown but not passed
// on, so the window still closes.
void Tfi::FormClose() {
    try {
        TCFG cfg(settingsPath_);
        StoredSettings stored;
        stored.Seed = PackBitSeed(state_.Seed);
        stored.Magic = state_.MagicId;
        stored.WriteSeedAndMagic(cfg);
        cfg.Commit();
    } catch (const std::exception& error) {
        prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName),
                          QString::fromStdString(error.what()));
    }
}

void Tfi::closeEvent(QCloseEvent* event) {
    // Closing in the middle of a command would free the picture under it.
    if (state_.Busy) {
        event->ignore();
        return;
    }
    // Starts as false so that an exception, which RunCommand shows and swallows, counts as a
    // refusal: the window stays open and the picture is kept.
    bool settled = false;
    RunCommand([this, &settled] { settled = SettleUnsaved(); });
    if (!settled) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool Tfi::SettleUnsaved() {
    if (!state_.Unsaved) return true;
    switch (prompter_.SaveDiscardCancel(QString::fromLatin1(kProductName), kUnsavedText)) {
        case SaveChoice::Save:
            SavePicture();
            // SavePicture returns no result, so the flag is read again. If it is still set, the
            // save did not happen and the caller must not go on.
            return !state_.Unsaved;
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

// Derives the buttons, their keys and the taking of drops from state_ alone. Whoever changes
// state_ must see that this runs afterwards; RunCommand calls it on both sides of a command, so
// changes made inside one are covered.
void Tfi::UpdateEnabling() {
    const CommandEnabling enabling = DeriveEnabling(state_);
    for (std::size_t n = 0; n < commands_.size(); ++n) {
        const bool enabled = enabling.*(kCommands[n].Enabled);
        commands_[n].Button->setEnabled(enabled);
        commands_[n].Shortcut->setEnabled(enabled);
    }
    setAcceptDrops(enabling.Load);
}

void Tfi::RunCommand(const std::function<void()>& command) {
    // A command asked for while another runs is dropped, not queued. Code already inside a command
    // must therefore call the working methods, such as LoadPictureFile, because the click slots
    // would do nothing.
    if (state_.Busy) return;
    // Taken before UpdateEnabling, since disabling a button takes the focus from it. The QPointer
    // becomes null if the command destroys the widget.
    const QPointer<QWidget> focused = focusWidget();
    state_.Busy = true;
    UpdateEnabling();
    // Both handlers end by falling through to the reset below. An exception that got past them
    // would leave Busy set, with every command disabled and the window refusing to close.
    try {
        command();
    } catch (const std::exception& error) {
        prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName),
                          QString::fromStdString(error.what()));
    } catch (...) {
        prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName),
                          QStringLiteral("Unexpected error"));
    }
    state_.Busy = false;
    UpdateEnabling();
    // Tested after the second UpdateEnabling, because the command may have changed which buttons
    // are enabled; one that is now disabled does not get the focus back.
    if (focused && focused->isEnabled() && focused->isVisible()) focused->setFocus();
}

void Tfi::_Log(const QString& message) {
    log_->Add(message);
}

QString Tfi::DialogFolder() const {
    try {
        QString last = QString::fromStdString(StoredSettings::Read(settingsPath_).Folder);
        // The remembered folder may have been removed or renamed since it was stored, in which
        // case the Pictures folder is tried next.
        if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    } catch (const std::exception&) {
        // Only a convenience: the dialog still opens, in the Pictures folder.
    }
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

void Tfi::RememberFolder(const QString& chosenFile) {
    const QString folder = QFileInfo(chosenFile).absolutePath();
    // A settings line holds one line of text.
    if (folder.contains(u'\n') || folder.contains(u'\r')) return;
    try {
        TCFG cfg(settingsPath_);
        WriteFolder(cfg, folder.toStdString());
        cfg.Commit();
    } catch (const std::exception&) {
        // Only a convenience: the command the file was chosen for goes on.
    }
}

void Tfi::flashbClick() {
    RunCommand([this] { HideFile(); });
}
void Tfi::catchbClick() {
    RunCommand([this] { RevealFile(); });
}
void Tfi::loadbClick() {
    RunCommand([this] { LoadPicture(); });
}
void Tfi::savebClick() {
    RunCommand([this] { SavePicture(); });
}
void Tfi::Label1Click() {
    RunCommand([this] { ShowSettings(); });
}
void Tfi::aboutclick() {
    RunCommand([this] { ShowAbout(); });
}

void Tfi::LoadDroppedFile(const QByteArray& path) {
    RunCommand([this, path] {
        // The decoded name, "b.abc" for "/a/b.abc", serves the messages and the check of the
        // ending. The loader gets the untouched bytes of path, as decoding may not be reversible.
        const QString shownName = QFile::decodeName(path).section(u'/', -1);
        std::error_code ec;
        QString refusal;
        // Tested before the ending, so a folder whose name ends like a picture's is still called a
        // folder. With ec an error does not throw but counts as "not a folder", which leaves a
        // missing file to the loader.
        if (std::filesystem::is_directory(path.toStdString(), ec)) {
            refusal = QStringLiteral("\"%1\" is a folder, not a picture.").arg(shownName);
        } else if (!KnownPictureKind(shownName)) {
            refusal = QStringLiteral(
                          "\"%1\" is not a kind of picture this program loads.\r\n"
                          "It loads %2.")
                          .arg(shownName, LoadablePatterns().join(QStringLiteral(" ")));
        }
        if (!refusal.isEmpty()) {
            prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName), refusal);
            return;
        }
        // Comes after the refusals, so nobody is asked to save or discard the working picture for
        // a file that would be turned away anyway.
        if (!SettleUnsaved()) return;
        LoadPictureFile(path);
    });
}

void Tfi::sdTypeChange(int filterIndex) {
    state_.SaveFilterIndex = filterIndex;
}

void Tfi::dragEnterEvent(QDragEnterEvent* event) {
    // Any local file is taken, so that a drop of the wrong kind is answered with a message.
    if (!state_.Busy && !DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Tfi::dropEvent(QDropEvent* event) {
    const QList<QByteArray> files = DroppedFiles(event->mimeData());
    // Busy is tested again because a command may have started since the drag entered the window.
    if (files.isEmpty() || state_.Busy) return;
    event->acceptProposedAction();
    // Handled once the drop has finished, so the dragging program is not kept waiting.
    if (files.size() != 1) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                RunCommand([this] {
                    prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName),
                                      QStringLiteral("Drop one picture at a time."));
                });
            },
            Qt::QueuedConnection);
        return;
    }
    const QByteArray& path = files.constFirst();
    // path refers into the local list, but the capture copies the byte array, so the queued call
    // has its own bytes after this method returns. With the window as its context, the call is
    // discarded if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, path] { LoadDroppedFile(path); }, Qt::QueuedConnection);
}

// Only looks on: the event is passed along in either case, so the log still handles its own focus
// change.
bool Tfi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == log_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        MarkFocus(logPanel_, event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

// Stores the button's caption, width and font before changing them, for the destructor to put
// back. The button must outlive this object.
WaitCaption::WaitCaption(LabelButton* button)
    : button_(button), caption_(button->text()), width_(button->width()), font_(button->font()) {
    button_->setText(QStringLiteral("Wait..."));
    // Wider than the button's caption: it takes the room up to the window's edge, and a wide
    // substitute font steps down in size until the caption fits whole.
    const int room = kWindowWidth - button_->x();
    QFont smaller = font_;
    // Stops at 12 pixels even if the caption is still too wide. A font sized in points reports a
    // pixel size of -1, so it is never stepped down here.
    while (button_->sizeHint().width() > room && smaller.pixelSize() > 12) {
        smaller.setPixelSize(smaller.pixelSize() - 1);
        button_->setFont(smaller);
    }
    // The button only ever grows, and not past the window's edge: at x 480 the room is 58, so a
    // hint of 64 gives 58, and a button already that wide keeps its width.
    const int needed = std::min(button_->sizeHint().width(), room);
    if (needed > width_) button_->resize(needed, button_->height());
}

// Runs on every way out of the scope, an exception included, so a failed command does not leave
// "Wait..." on the button. The height needs no restoring, as the constructor keeps it.
WaitCaption::~WaitCaption() {
    button_->setFont(font_);
    button_->setText(caption_);
    button_->resize(width_, button_->height());
}

}  // namespace lumvault

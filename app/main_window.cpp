#include "app/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "app/app_defaults.h"
#include "app/label_button.h"
#include "app/log_view.h"
#include "app/picture_view.h"
#include "app/start_picture.h"
#include "picture/picture_loader.h"
#include "settings/cfg.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

void PaintBlack(QWidget* widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// The buttons' column at x 480. The widths fit the classic 19-pixel face; a wider substitute
// font gets what it needs (up to the window's edge) rather than a clipped caption.
void PlaceButton(QWidget* button, int y, int width) {
    constexpr int kColumn = 480;
    constexpr int kWindowWidth = 538;
    const int needed = std::min(button->sizeHint().width(), kWindowWidth - kColumn);
    button->setGeometry(kColumn, y, std::max(width, needed), 24);
}

// The one local file of a drag, when it is a picture the loader knows.
QString DroppedPicture(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile()) return {};
    const QString fileName = url.toLocalFile();
    const QString lowerName = QFileInfo(fileName).fileName().toLower();
    for (const QString& pattern : LoadablePatterns()) {
        // Patterns are "*.ext".
        if (lowerName.endsWith(pattern.mid(1).toLower())) return fileName;
    }
    return {};
}

}  // namespace

Tfi::Tfi(std::string settingsPath, Prompter& prompter, TCipherManager& manager, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)),
      prompter_(prompter),
      manager_(manager),
      openWeb_([](const QString& address) { QDesktopServices::openUrl(QUrl(address)); }) {
    setObjectName(QStringLiteral("fi"));
    setWindowTitle(QString::fromLatin1(kProductName));
    setFixedSize(538, 479);
    PaintBlack(this);
    setAcceptDrops(true);
    BuildControls();
    FormCreate();
    UpdateEnabling();
}

void Tfi::BuildControls() {
    flashb_ = new LabelButton(QStringLiteral("flashb"), QStringLiteral("Flash"), this);
    PlaceButton(flashb_, 8, 46);
    catchb_ = new LabelButton(QStringLiteral("catchb"), QStringLiteral("Catch"), this);
    PlaceButton(catchb_, 40, 48);
    saveb_ = new LabelButton(QStringLiteral("saveb"), QStringLiteral("Save"), this);
    PlaceButton(saveb_, 72, 42);
    loadb_ = new LabelButton(QStringLiteral("loadb"), QStringLiteral("Load"), this);
    PlaceButton(loadb_, 104, 42);
    seedb_ = new LabelButton(QStringLiteral("Label1"), QStringLiteral("Seed"), this);
    PlaceButton(seedb_, 134, 45);
    aboutb_ = new LabelButton(QStringLiteral("aboutb"), QStringLiteral("Info"), this);
    PlaceButton(aboutb_, 164, 30);
    connect(flashb_, &LabelButton::clicked, this, &Tfi::flashbClick);
    connect(catchb_, &LabelButton::clicked, this, &Tfi::catchbClick);
    connect(saveb_, &LabelButton::clicked, this, &Tfi::savebClick);
    connect(loadb_, &LabelButton::clicked, this, &Tfi::loadbClick);
    connect(seedb_, &LabelButton::clicked, this, &Tfi::Label1Click);
    connect(aboutb_, &LabelButton::clicked, this, &Tfi::aboutclick);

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
    image_->setGeometry(picturePanel->contentsRect());
    image_->SetPicture(MakeStartPicture());

    auto* logPanel = new QFrame(this);
    logPanel->setObjectName(QStringLiteral("Panel1"));
    logPanel->setGeometry(8, 368, 457, 105);
    PaintBlack(logPanel);
    log_ = new LogView(logPanel);
    log_->setGeometry(8, 8, 433, 89);
}

// Reads the bit seed and the magic number; on a settings error both keep their built-in values.
void Tfi::FormCreate() {
    try {
        const StoredSettings stored = StoredSettings::Read(settingsPath_);
        state_.Seed = stored.BitSeedValue();
        state_.MagicId = stored.Magic;
    } catch (const std::exception& error) {
        state_.Seed = DefaultBitSeed;
        state_.MagicId = SettingDefaults::Magic;
        prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName),
                          QString::fromStdString(error.what()));
    }
}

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
    // Closing in the middle of a pixel walk would free the picture under it.
    if (state_.Busy) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void Tfi::UpdateEnabling() {
    const CommandEnabling enabling = DeriveEnabling(state_);
    flashb_->setEnabled(enabling.Flash);
    catchb_->setEnabled(enabling.Catch);
    saveb_->setEnabled(enabling.Save);
    loadb_->setEnabled(enabling.Load);
    seedb_->setEnabled(enabling.Seed);
    aboutb_->setEnabled(enabling.Info);
    setAcceptDrops(enabling.Load);
}

void Tfi::RunCommand(const std::function<void()>& command) {
    if (state_.Busy) return;
    state_.Busy = true;
    UpdateEnabling();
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
}

void Tfi::_Log(const QString& message) {
    log_->Add(message);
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
void Tfi::LoadDroppedFile(const QString& fileName) {
    RunCommand([this, fileName] { LoadPictureFile(fileName); });
}

void Tfi::sdTypeChange(int filterIndex) {
    state_.SaveFilterIndex = filterIndex;
}

void Tfi::dragEnterEvent(QDragEnterEvent* event) {
    if (!state_.Busy && !DroppedPicture(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Tfi::dropEvent(QDropEvent* event) {
    const QString fileName = DroppedPicture(event->mimeData());
    if (fileName.isEmpty() || state_.Busy) return;
    event->acceptProposedAction();
    // Loaded once the drop has finished, so the dragging program is not kept waiting.
    QMetaObject::invokeMethod(
        this, [this, fileName] { LoadDroppedFile(fileName); }, Qt::QueuedConnection);
}

WaitCaption::WaitCaption(LabelButton* button) : button_(button), caption_(button->text()) {
    button_->setText(QStringLiteral("Wait..."));
}

WaitCaption::~WaitCaption() {
    button_->setText(caption_);
}

}  // namespace lumvault

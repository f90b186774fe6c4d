// The Load and Save commands: cover pictures in, the working picture out.
#include <QFileInfo>
#include <QLocale>

#include "app/main_window.h"
#include "app/picture_view.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// The extension the save dialog's type list forces: entries 1 "*.bmp", 2 "*.tiff", 3 "*.tif";
// before the list was ever switched, ".bmp".
QString ForcedExtension(int filterIndex) {
    if (filterIndex == 2) return QStringLiteral(".tiff");
    if (filterIndex == 3) return QStringLiteral(".tif");
    return QStringLiteral(".bmp");
}

// Replaces the extension of the name's last part (from its last dot), or appends one.
QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot > slash) return fileName.left(dot) + extension;
    return fileName + extension;
}

// "%.2f" with the locale's decimal separator and no grouping of thousands.
QString TwoDecimals(double value) {
    QString text = QString::number(value, 'f', 2);
    return text.replace(u'.', QLocale::system().decimalPoint());
}

QString CapacityLine(std::int64_t capacity) {
    return QStringLiteral("Max hidden data size = %1 (%2 KB, %3 MB)")
        .arg(capacity)
        .arg(TwoDecimals(capacity / 1024.0))
        .arg(TwoDecimals(capacity / 1024.0 / 1024.0));
}

}  // namespace

void Tfi::LoadPicture() {
    const QStringList patterns = LoadablePatterns();
    const std::optional<QString> chosen =
        prompter_.OpenFile(QString(), {FileFilter{patterns.join(u';'), patterns}}, openFileName_);
    if (!chosen) return;
    openFileName_ = *chosen;
    LoadPictureFile(*chosen);
}

void Tfi::LoadPictureFile(const QString& fileName) {
    // Nothing changes until the picture has loaded whole.
    QImage loaded = LoadCoverPicture(fileName);
    if (loaded.format() != QImage::Format_RGB888) {
        loaded = loaded.convertToFormat(QImage::Format_RGB888);
    }
    state_.WorkBitmap = std::move(loaded);
    image_->SetPicture(state_.WorkBitmap);
    _Log(QStringLiteral("Loaded from ") + QFileInfo(fileName).absoluteFilePath());
    _Log(CapacityLine(state_.HideCapacity()));
}

void Tfi::SavePicture() {
    const int compression = StoredSettings::Read(settingsPath_).TiffCompressionIndex();
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for picture");
    request.Filters = {FileFilter{QStringLiteral("*.bmp"), {QStringLiteral("*.bmp")}},
                       FileFilter{QStringLiteral("*.tiff"), {QStringLiteral("*.tiff")}},
                       FileFilter{QStringLiteral("*.tif"), {QStringLiteral("*.tif")}}};
    request.FilterIndex = state_.SaveFilterIndex >= 1 ? state_.SaveFilterIndex : 1;
    request.OnTypeChange = [this](int filterIndex) { sdTypeChange(filterIndex); };
    const std::optional<QString> chosen = prompter_.SaveFile(request);
    if (!chosen) return;

    // The type list decides the kind of file, whatever extension was typed.
    const QString fileName = ChangeFileExt(*chosen, ForcedExtension(state_.SaveFilterIndex));
    // -1 (a stored value outside the four codecs) writes an uncompressed TIFF.
    SavePictureByExtension(state_.WorkBitmap, fileName, static_cast<TiffCompression>(compression));
    if (fileName.toLower().endsWith(QStringLiteral(".bmp"))) {
        _Log(QStringLiteral("Saved to ") + fileName);
    }
}

}  // namespace lumvault

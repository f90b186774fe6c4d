// The Load and Save commands: cover pictures in, the working picture out.
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <filesystem>

#include "app/main_window.h"
#include "app/picture_view.h"
#include "app/work_progress.h"
#include "container/sealed_container.h"
#include "picture/native_path.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// The extension the save dialog's type list forces: entries 1 "*.bmp", 2 "*.tiff", 3 "*.tif",
// 4 "*.png", 5 "*.webp"; before the list was ever switched, ".bmp".
QString ForcedExtension(int filterIndex) {
    if (filterIndex == 2) return QStringLiteral(".tiff");
    if (filterIndex == 3) return QStringLiteral(".tif");
    if (filterIndex == 4) return QStringLiteral(".png");
    if (filterIndex == 5) return QStringLiteral(".webp");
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

// "N (a KB, b MB)".
QString SizeText(std::int64_t bytes) {
    return QStringLiteral("%1 (%2 KB, %3 MB)")
        .arg(bytes)
        .arg(TwoDecimals(bytes / 1024.0))
        .arg(TwoDecimals(bytes / 1024.0 / 1024.0));
}

// The classic container's capacity, then the largest file the sealed one takes (one bit a
// sample, less salt and stream).
QString CapacityLine(std::int64_t capacity, std::int64_t sealed) {
    return QStringLiteral("Max hidden data size = ") + SizeText(capacity) +
           QStringLiteral(", sealed ") + SizeText(std::max<std::int64_t>(0, sealed));
}

}  // namespace

void Tfi::LoadPicture() {
    if (!SettleUnsaved()) return;
    const QStringList patterns = LoadablePatterns();
    OpenRequest request;
    request.Title = QStringLiteral("Load a picture");
    request.Filters = {FileFilter{patterns.join(u';'), patterns}};
    request.FileName = openFileName_;
    request.Folder = DialogFolder();
    const std::optional<QString> chosen = prompter_.OpenFile(request);
    if (!chosen) return;
    openFileName_ = *chosen;
    RememberFolder(*chosen);
    LoadPictureFile(FileNameBytes(*chosen));
}

void Tfi::LoadPictureFile(const QByteArray& path) {
    // Nothing changes until the picture has loaded whole.
    LoadOptions options;
    options.KeepMetadata = ReadSettings().KeepsMetadata();
    CoverPicture loaded;
    {
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Loading the picture..."), [&] {
            loaded = LoadCoverAt(path.toStdString(), options);
            if (loaded.Bitmap.format() != QImage::Format_RGB888) {
                loaded.Bitmap = loaded.Bitmap.convertToFormat(QImage::Format_RGB888);
            }
        });
    }
    state_.WorkBitmap = std::move(loaded.Bitmap);
    state_.WorkExtras = std::move(loaded.Extras);
    state_.HiddenName.clear();
    state_.Unsaved = false;
    image_->SetPicture(state_.WorkBitmap);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path.toStdString(), ec);
    _Log(QStringLiteral("Loaded from ") +
         QFile::decodeName(ec ? path : QByteArray::fromStdString(absolute.string())));
    _Log(CapacityLine(state_.HideCapacity(),
                      SealedCapacity(state_.WorkBitmap.width(), state_.WorkBitmap.height())));
}

void Tfi::SavePicture() {
    const int compression = ReadSettings().TiffCompressionIndex();
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for picture");
    request.Filters = {FileFilter{QStringLiteral("*.bmp"), {QStringLiteral("*.bmp")}},
                       FileFilter{QStringLiteral("*.tiff"), {QStringLiteral("*.tiff")}},
                       FileFilter{QStringLiteral("*.tif"), {QStringLiteral("*.tif")}},
                       FileFilter{QStringLiteral("*.png"), {QStringLiteral("*.png")}},
                       FileFilter{QStringLiteral("*.webp"), {QStringLiteral("*.webp")}}};
    request.Folder = DialogFolder();
    request.FilterIndex = state_.SaveFilterIndex >= 1 ? state_.SaveFilterIndex : 1;
    request.OnTypeChange = [this](int filterIndex) { sdTypeChange(filterIndex); };
    const std::optional<QString> chosen = prompter_.SaveFile(request);
    if (!chosen) return;
    RememberFolder(*chosen);

    // The type list decides the kind of file, whatever extension was typed.
    const QString fileName = ChangeFileExt(*chosen, ForcedExtension(state_.SaveFilterIndex));
    const CoverExtras& extras = state_.WorkExtras;
    // The dialog confirmed replacing the name it returned, not the one written instead.
    const QFileInfo target(fileName);
    if (fileName != *chosen && (target.exists() || target.isSymLink()) &&
        !prompter_.YesNo(QStringLiteral("Confirm Save As"),
                         QStringLiteral("%1 already exists.\nDo you want to replace it?")
                             .arg(target.fileName()))) {
        return;
    }
    {
        const WaitCaption wait(saveb_);
        WorkProgress progress(this);
        // -1 (a stored value outside the four codecs) writes an uncompressed TIFF.
        progress.Run(QStringLiteral("Saving the picture..."), [&] {
            SavePictureAt(state_.WorkBitmap, FileNameBytes(fileName).toStdString(),
                          static_cast<TiffCompression>(compression), extras);
        });
    }
    state_.Unsaved = false;
    const PictureFormat& format = *PictureFormatOfPath(fileName);
    _Log(QStringLiteral("Saved to ") + fileName);
    if (!format.KeepsExtras) {
        const QString name = QString::fromLatin1(format.Name.data(), format.Name.size()).toUpper();
        if (extras.HasTransparency()) {
            _Log(name + QStringLiteral(" has no transparency: the cover's transparent areas are "
                                       "saved opaque"));
        }
        if (!extras.Metadata.IsEmpty()) {
            _Log(name + QStringLiteral(" holds no EXIF or XMP: the cover's metadata is not saved"));
        }
    }
}

}  // namespace lumvault

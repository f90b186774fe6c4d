// SPDX-License-Identifier: GPL-2.0-or-later
// The Load and Save commands: cover pictures in, the working picture out.
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "app/main_window.h"
#include "app/picture_view.h"
#include "app/work_progress.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_jpeg.h"
#include "picture/native_path.h"
#include "picture/picture_error.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "picture/raster/jpeg_planes.h"
#include "platform/output_path.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// The save dialog's types, from the table of formats: PNG first (lossless, compact and read
// everywhere), then every other savable format in the table's order.
std::vector<const PictureFormat*> SaveTypes() {
    std::vector<const PictureFormat*> types;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.Save == nullptr) continue;
        if (format.Name == "png") {
            types.insert(types.begin(), &format);
        } else {
            types.push_back(&format);
        }
    }
    return types;
}

// "PNG picture (*.png)".
FileFilter SaveFilter(const PictureFormat& format) {
    QStringList patterns;
    for (const QString& extension : format.Extensions) patterns << QStringLiteral("*") + extension;
    const QString name = QString::fromLatin1(format.Name.data(), format.Name.size()).toUpper();
    return FileFilter{QStringLiteral("%1 picture (%2)").arg(name, patterns.join(u' ')), patterns};
}

// The name the picture is saved under: as typed when its extension names a format the program
// saves, else with the extension of the type chosen in the list (1-based; the first before the
// list was ever switched).
QString SaveName(const QString& chosen, int filterIndex,
                 const std::vector<const PictureFormat*>& types);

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
QString CapacityLine(std::int64_t capacity, const SealedRooms& sealed) {
    return QStringLiteral("Max hidden data size = ") + SizeText(capacity) +
           QStringLiteral(", sealed ") + SizeText(std::max<std::int64_t>(0, sealed.Safe)) +
           QStringLiteral(" at a safe rate, at most ") +
           SizeText(std::max<std::int64_t>(0, sealed.Largest));
}

// The sealed rooms in a JPEG cover's coefficients, where a sealed Flash goes.
QString JpegCapacityLine(const SealedRooms& rooms) {
    return QStringLiteral("Kept as a JPEG (in its DCT coefficients): sealed ") +
           SizeText(std::max<std::int64_t>(0, rooms.Safe)) +
           QStringLiteral(" at a safe rate (%1 bits per non-zero AC coefficient), at most ")
               .arg(kJpegSafeRate) +
           SizeText(std::max<std::int64_t>(0, rooms.Largest));
}

// A JPEG's coefficients, read beside its pixels; null for another format, or a JPEG whose
// coefficients cannot be had (its pixels still serve the classic container and lossless saves).
std::shared_ptr<JpegCoefficients> JpegCoefficientsIfAny(const std::string& path) {
    const QString name = QFile::decodeName(path.c_str());
    if (!IsJpegPath(name)) return nullptr;
    try {
        return std::make_shared<JpegCoefficients>(ReadJpegCoefficients(name));
    } catch (const PictureError&) {
        return nullptr;
    }
}

// Which container a Flash will use, and where to change it.
QString FlashContainerLine(bool sealed) {
    return sealed ? QStringLiteral(
                        "Flash hides in the sealed container (found by the password "
                        "alone; Seed chooses the classic one)")
                  : QStringLiteral("Flash hides in the classic container (chosen in Seed)");
}

QString SaveName(const QString& chosen, int filterIndex,
                 const std::vector<const PictureFormat*>& types) {
    const PictureFormat* typed = PictureFormatOfPath(chosen);
    if (typed != nullptr && typed->Save != nullptr) return chosen;
    const std::size_t entry =
        filterIndex >= 1 && static_cast<std::size_t>(filterIndex) <= types.size()
            ? static_cast<std::size_t>(filterIndex) - 1
            : 0;
    return ChangeFileExt(chosen, types[entry]->Extensions.constFirst());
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
    // Nothing changes until the picture has loaded whole. The loader runs on a thread of its
    // own, so that Cancel can leave it behind: a decoder cannot be stopped part way.
    struct LoadJob {
        std::string Path;
        LoadOptions Options;
        CoverPicture Loaded;
        std::shared_ptr<JpegCoefficients> Coefficients;
        std::exception_ptr Failure;
        std::atomic<bool> Done{false};
    };
    auto job = std::make_shared<LoadJob>();
    job->Path = path.toStdString();
    job->Options.KeepMetadata = ReadSettings().KeepsMetadata();
    PictureLoader load = loadPicture_ ? loadPicture_ : PictureLoader(LoadCoverAt);
    std::jthread loader([job, load] {
        try {
            job->Loaded = load(job->Path, job->Options);
            if (job->Loaded.Bitmap.format() != QImage::Format_RGB888) {
                job->Loaded.Bitmap = job->Loaded.Bitmap.convertToFormat(QImage::Format_RGB888);
            }
            job->Coefficients = JpegCoefficientsIfAny(job->Path);
        } catch (...) {
            job->Failure = std::current_exception();
        }
        job->Done = true;
    });
    {
        WorkProgress progress(this);
        progress.AllowCancel();
        const std::stop_token cancel = progress.Control().StopToken();
        progress.Run(QStringLiteral("Loading the picture..."), [&] {
            while (!job->Done && !cancel.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    if (!job->Done) {
        abandonedLoads_.push_back(std::move(loader));
        _Log(QStringLiteral("Loading cancelled."));
        return;
    }
    loader.join();
    if (job->Failure) std::rethrow_exception(job->Failure);
    CoverPicture loaded = std::move(job->Loaded);
    state_.WorkBitmap = std::move(loaded.Bitmap);
    state_.WorkExtras = std::move(loaded.Extras);
    state_.CoverCoefficients = std::move(job->Coefficients);
    state_.HiddenCoefficients.reset();
    state_.HiddenName.clear();
    state_.Unsaved = false;
    image_->SetPicture(state_.WorkBitmap);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path.toStdString(), ec);
    const QString shown =
        QFile::decodeName(ec ? path : QByteArray::fromStdString(absolute.string()));
    state_.CoverFolder = QFileInfo(shown).absolutePath();
    _Log(QStringLiteral("Loaded from ") + shown);
    for (const QString& left : state_.WorkExtras.Metadata.LeftBehind) {
        _Log(QStringLiteral("Not copied from the cover: ") + left);
    }
    _Log(CapacityLine(state_.HideCapacity(),
                      SealedRoomsOf(RowsOf(std::as_const(state_.WorkBitmap)))));
    if (state_.CoverCoefficients) {
        _Log(JpegCapacityLine(SealedJpegRoomsOf(CoefficientPlanesOf(*state_.CoverCoefficients))));
    }
    _Log(FlashContainerLine(ReadSettings().HidesSealed()));
}

void Tfi::SavePicture() {
    if (state_.HiddenCoefficients) {
        SaveJpeg();
        return;
    }
    const int compression = ReadSettings().TiffCompressionIndex();
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for picture");
    const std::vector<const PictureFormat*> types = SaveTypes();
    for (const PictureFormat* type : types) request.Filters << SaveFilter(*type);
    // Beside the cover, where a user looks for the picture made of it.
    request.Folder = state_.CoverFolder.isEmpty() ? DialogFolder() : state_.CoverFolder;
    request.FilterIndex = state_.SaveFilterIndex >= 1 ? state_.SaveFilterIndex : 1;
    request.OnTypeChange = [this](int filterIndex) { sdTypeChange(filterIndex); };
    const std::optional<QString> chosen = prompter_.SaveFile(request);
    if (!chosen) return;
    RememberFolder(*chosen);

    const QString fileName = SaveName(*chosen, state_.SaveFilterIndex, types);
    // Replacing a device or FIFO with a picture is never meant, nor a file made read-only.
    CheckOutputPath(FileNameBytes(fileName).toStdString(), true);
    const CoverExtras& extras = state_.WorkExtras;
    if (!ConfirmReplacing(fileName, *chosen)) return;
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

bool Tfi::ConfirmReplacing(const QString& fileName, const QString& chosen) {
    // The dialog confirmed replacing the name it returned, not the one written instead.
    const QFileInfo target(fileName);
    return fileName == chosen || !(target.exists() || target.isSymLink()) ||
           prompter_.YesNo(QStringLiteral("Confirm Save As"),
                           QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(target.fileName()));
}

void Tfi::SaveJpeg() {
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for picture");
    const QStringList patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
    // Only a JPEG keeps the coefficients that hold the file.
    request.Filters << FileFilter{QStringLiteral("JPEG picture (*.jpg *.jpeg)"), patterns};
    request.Folder = state_.CoverFolder.isEmpty() ? DialogFolder() : state_.CoverFolder;
    request.FilterIndex = 1;
    const std::optional<QString> chosen = prompter_.SaveFile(request);
    if (!chosen) return;
    RememberFolder(*chosen);
    const QString fileName =
        IsJpegPath(*chosen) ? *chosen : ChangeFileExt(*chosen, QStringLiteral(".jpg"));
    CheckOutputPath(FileNameBytes(fileName).toStdString(), true);
    if (!ConfirmReplacing(fileName, *chosen)) return;
    JpegWriteOptions options;
    options.KeepMetadata = ReadSettings().KeepsMetadata();
    {
        const WaitCaption wait(saveb_);
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Saving the picture..."), [&] {
            WriteJpegCoefficients(*state_.HiddenCoefficients,
                                  QFile::decodeName(FileNameBytes(fileName)), options);
        });
    }
    state_.Unsaved = false;
    _Log(QStringLiteral("Saved to ") + fileName +
         QStringLiteral(" (a JPEG, the file in its DCT coefficients)"));
}

}  // namespace lumvault

// SPDX-License-Identifier: GPL-2.0-or-later
#include "flows/hide_flow.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "container/hide_checks.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_file.h"
#include "container/sealed/sealed_jpeg.h"
#include "container/sealed/sealed_samples.h"
#include "container/work_beside.h"
#include "crypto/cipher_manager.h"
#include "crypto/errors.h"
#include "platform/file_descriptor.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// Files up to this size are read while the cover is decoded; larger ones wait for its room.
constexpr std::int64_t kReadBesideBytes = std::int64_t{64} << 20;

using WipedBytes = WipedOnExit<std::vector<std::uint8_t>>;

ConstPixelRows AsConst(PixelRows rows) {
    return {rows.Data, rows.Stride, rows.Width, rows.Height};
}

std::string AboveSafeRoomNotice(const SealedRooms& rooms, bool jpeg) {
    std::ostringstream rate;
    rate << kJpegSafeRate;
    return "The file is larger than the " + std::to_string(std::max<std::int64_t>(rooms.Safe, 0)) +
           (jpeg ? " bytes this JPEG carries sealed at a safe rate (" + rate.str() +
                       " bits per non-zero AC coefficient)"
                 : " bytes this picture carries sealed at a safe rate") +
           ": the changes may be found by steganalysis. A smaller file or a larger photograph "
           "hides better.";
}

// Where a sealed file goes: the cover's pixels, or a JPEG cover's own coefficients.
struct SealedPlace {
    bool Jpeg = false;
    SealedRooms Rooms;
    std::string TooBig(std::uint64_t size, HideCover& cover) const {
        if (Jpeg) return JpegTooBigMessage(size, Rooms);
        const PixelRows rows = cover.Rows();
        return SealedTooBigMessage(size, Rooms, rows.Width, rows.Height);
    }
};

// Refuses a palette cover, which shows any change.
SealedPlace PlaceOf(HideCover& cover) {
    SealedPlace place;
    if (const auto planes = cover.Coefficients(); !planes.empty()) {
        place.Jpeg = true;
        place.Rooms = SealedJpegRoomsOf(planes);
        return place;
    }
    if (cover.Palette()) throw FileTooBig(kPaletteRefusal);
    place.Rooms = SealedRoomsOf(AsConst(cover.Rows()));
    return place;
}

// The classic container changes each channel on its own: a grey or palette cover comes out as
// a colour picture, which shows the change by itself.
const char* ColourNotice(HideCover& cover) {
    const PixelRows rows = cover.Rows();
    if (cover.Palette()) {
        return "The cover is a palette picture: it is saved as 24-bit colour.";
    }
    if (IsAllGrey(AsConst(rows))) return "The cover is grey: it is saved as 24-bit colour.";
    return nullptr;
}

// The sealed container: the file with its name and time.
HideResult HideSealed(const HideRequest& request, HideCover& cover, HideAnswers& answers,
                      std::string_view password) {
    if (!cover.Loaded()) answers.Run(HideStep::Loading, [&](const WorkControl&) { cover.Load(); });
    const SealedPlace place = PlaceOf(cover);
    const SealedRooms& rooms = place.Rooms;
    const std::int64_t capacity = rooms.Largest;
    const auto tooBig = [&](std::uint64_t size) { return FileTooBig(place.TooBig(size, cover)); };
    if (const std::int64_t size = SizeOfFileToHide(request.File); capacity < 0 || size > capacity) {
        throw tooBig(static_cast<std::uint64_t>(size));
    }
    SealedSource source;
    const WipedBytes wipeSource{source.Bytes};
    try {
        answers.Run(HideStep::ReadingFile, [&](const WorkControl&) {
            // A file that grows past the picture is read no further than it can carry.
            source = ReadSealedSource(request.File, static_cast<std::size_t>(capacity));
        });
    } catch (const FileTooLarge&) {
        throw tooBig(
            std::max<std::uint64_t>(static_cast<std::uint64_t>(SizeOfFileToHide(request.File)),
                                    static_cast<std::uint64_t>(capacity) + 1));
    }
    HideResult result;
    result.StoredName = SealedStoredName(source.Name);
    result.Written = static_cast<std::int64_t>(source.Bytes.size());
    if (result.Written > rooms.Safe) answers.Notice(AboveSafeRoomNotice(rooms, place.Jpeg));
    answers.Embedding(result.StoredName, /*sealed=*/true, {});
    answers.Run(HideStep::Sealing, [&](const WorkControl& control) {
        if (place.Jpeg) {
            SealJpegFile(cover.Coefficients(), source.Input(), password, control);
        } else {
            SealFile(cover.Rows(), source.Input(), password, control);
        }
    });
    return result;
}

// The classic container, prepared in memory (no encrypted copy of the file lands on disk).
// A cover still to load is decoded while the file is encrypted beside it, and a file that turns
// out too large for the picture stops the encryption; a file larger than kReadBesideBytes waits
// for the cover instead, so that its size decides the fit before a byte of it is read.
HideResult HideClassic(const HideRequest& request, HideCover& cover, HideAnswers& answers,
                       std::string_view password, TCipherManager& manager) {
    const ContainerSettings& settings = request.Settings;
    std::int64_t length = 0;
    std::int64_t capacity = 0;
    const auto fitsBySize = [&] {
        const PixelRows rows = cover.Rows();
        length = ContainerLength(SizeOfFileToHide(request.File), settings.Mode);
        capacity = HideCapacity(rows.Width, rows.Height);
        return ContainerFits(length, rows.Width, rows.Height);
    };
    std::optional<PreparedContainer> prepared;
    const auto prepare = [&](const WorkControl& control) {
        try {
            prepared = PrepareContainer(
                request.File, password, settings, manager, control,
                static_cast<std::size_t>(LargestFittingFile(settings.Mode, capacity)));
        } catch (const FileTooLarge&) {
            // Grown past the picture since its size was taken.
            fitsBySize();
            throw FileTooBig(TooBigMessage(length, capacity));
        }
    };
    if (cover.Loaded() || SizeOfFileToHide(request.File) > kReadBesideBytes) {
        if (!cover.Loaded()) {
            answers.Run(HideStep::Loading, [&](const WorkControl&) { cover.Load(); });
        }
        if (!fitsBySize()) throw FileTooBig(TooBigMessage(length, capacity));
        answers.Run(HideStep::Encrypting, prepare);
    } else {
        answers.Run(HideStep::Encrypting, [&](const WorkControl& control) {
            prepared = PrepareContainerBeside(
                request.File, password, settings, manager, [&] { cover.Load(); }, fitsBySize,
                control);
        });
    }
    const PixelRows rows = cover.Rows();
    // The file may have grown since its size was taken: what decides is the container prepared.
    if (prepared) length = static_cast<std::int64_t>(prepared->Bytes.size());
    if (!prepared || !ContainerFits(length, rows.Width, rows.Height)) {
        if (prepared) SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
        throw FileTooBig(TooBigMessage(length, capacity));
    }
    const WipedBytes wipeContainer{prepared->Bytes};
    if (const char* notice = ColourNotice(cover)) answers.Notice(notice);
    HideResult result;
    result.StoredName = prepared->ShortName;
    answers.Embedding(result.StoredName, /*sealed=*/false, manager.Algorithm());
    answers.Run(HideStep::WritingPixels, [&](const WorkControl& control) {
        result.Written = EmbedContainer(rows, prepared->Bytes.data(), prepared->Bytes.size(),
                                        settings.Seed, control);
    });
    return result;
}

}  // namespace

std::string JpegTooBigMessage(std::uint64_t fileSize, const SealedRooms& rooms) {
    const std::string lossless =
        "A lossless picture carries more: save the photo as PNG, TIFF, BMP or WebP and hide the "
        "file in that.";
    if (rooms.Largest <= 0) {
        return "There is not enough space in image data to write such file\nThe JPEG has too "
               "few DCT coefficients for the sealed container to hold a file at all. " +
               lossless;
    }
    return "There is not enough space in image data to write such file\nFile is " +
           std::to_string(fileSize) + ", but i can write " + std::to_string(rooms.Largest) +
           " sealed in this JPEG's DCT coefficients. " + lossless;
}

std::int64_t SizeOfFileToHide(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        throw EFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw EFileError("Cannot open file \"" + path + "\". It is not a regular file");
    }
    return status.st_size;
}

HideResult RunHideFlow(const HideRequest& request, HideCover& cover, HideAnswers& answers,
                       TCipherManager& manager) {
    // A picture already there is checked before the password is asked: a file too large for
    // it costs no typing.
    if (cover.Loaded()) {
        const std::int64_t size = SizeOfFileToHide(request.File);
        if (request.Sealed) {
            const SealedPlace place = PlaceOf(cover);
            if (!SealedFits(static_cast<std::uint64_t>(size), place.Rooms)) {
                throw FileTooBig(place.TooBig(static_cast<std::uint64_t>(size), cover));
            }
        } else {
            const PixelRows rows = cover.Rows();
            if (const std::int64_t length = ContainerLength(size, request.Settings.Mode);
                !ContainerFits(length, rows.Width, rows.Height)) {
                throw FileTooBig(TooBigMessage(length, HideCapacity(rows.Width, rows.Height)));
            }
        }
    }
    std::optional<std::string> typed = answers.NewPassword();
    if (!typed) {
        HideResult cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    }
    const Wiped<std::string> password{std::move(*typed)};
    return request.Sealed ? HideSealed(request, cover, answers, password.Value)
                          : HideClassic(request, cover, answers, password.Value, manager);
}

}  // namespace lumvault

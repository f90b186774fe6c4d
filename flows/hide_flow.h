// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hiding a file, once for both programs: the checks of size and fit, the order of the steps and
// the too-big messages, for the sealed container (the file with its full name and time, found
// later by the password alone) and the classic one (under a seed, cipher and mode). Saving the
// picture afterwards is the program's: the window offers it, the command line does it.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "container/hidden_file.h"
#include "container/sealed/jpeg_samples.h"
#include "container/sealed/sealed_container.h"
#include "container/work_control.h"
#include "platform/pixel_rows.h"

namespace lumvault {

class TCipherManager;

// The file cannot go into the picture; what() says how large it is against the room.
class FileTooBig : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class HideStep { Loading, ReadingFile, Encrypting, WritingPixels, Sealing };

// The picture the file goes into: the window's is there already; the command line loads its
// cover while the file is encrypted beside it.
class HideCover {
  public:
    virtual ~HideCover() = default;
    virtual bool Loaded() const = 0;
    // Loads the picture; may run on another thread, beside the encryption.
    virtual void Load() = 0;
    virtual PixelRows Rows() = 0;
    // Whether the loaded cover stored its colours as indices into a palette.
    virtual bool Palette() const = 0;
    // The loaded cover's DCT coefficients when the file is to go into a JPEG's own
    // coefficients, so that it stays a JPEG; empty for pixels. The sealed container only.
    virtual std::span<const CoefficientPlane> Coefficients() { return {}; }
};

class HideAnswers {
  public:
    virtual ~HideAnswers() = default;
    // The new password (typed twice where a person types it); nothing when cancelled.
    virtual std::optional<std::string> NewPassword() = 0;
    // Runs one step's work, which reports its progress and checks for a stop through the
    // control it is given.
    virtual void Run(HideStep step, const std::function<void(const WorkControl&)>& work) = 0;
    // The pixels are about to change: the file's stored name, and for the classic container
    // the cipher that encrypted it.
    virtual void Embedding(const std::string& /*storedName*/, bool /*sealed*/,
                           const std::string& /*cipher*/) {}
    // Something the user should know about the hide that does not stop it.
    virtual void Notice(const std::string& text) = 0;
};

// What a palette cover is refused with by the sealed container.
inline constexpr char kPaletteRefusal[] =
    "The sealed container cannot use this picture: a palette picture shows any change; choose "
    "a photograph";

// What a file too large for a JPEG's coefficients is refused with: the room there, and the
// lossless way that carries more.
std::string JpegTooBigMessage(std::uint64_t fileSize, const SealedRooms& rooms);

struct HideRequest {
    std::string File;  // the file to hide, as the system names it
    bool Sealed = true;
    ContainerSettings Settings;  // the classic container's
};

struct HideResult {
    bool Cancelled = false;
    std::string StoredName;    // as the picture now holds it
    std::int64_t Written = 0;  // bytes of the file (sealed) or of the container (classic)
};

// The size of the file to hide; EFileError when it cannot be opened or is no regular file (a
// FIFO is opened without waiting for a writer).
std::int64_t SizeOfFileToHide(const std::string& path);

// Throws FileTooBig, EFileError, WorkStopped, or what the steps throw. Stopped while the pixels
// change, the picture is left part-changed: a caller that keeps it keeps a copy to go back to.
HideResult RunHideFlow(const HideRequest& request, HideCover& cover, HideAnswers& answers,
                       TCipherManager& manager);

}  // namespace lumvault

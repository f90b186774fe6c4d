// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The values every command shares, and the one rule that says which commands may start.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "container/bit_carrier.h"
#include "picture/cover_picture.h"
#include "picture/raster/jpeg_coefficients.h"
#include "settings/stored_settings.h"

namespace lumvault {

struct ProgramState {
    QImage WorkBitmap;  // null until the first load; 24 bits a pixel after every load
    // What the loaded cover holds beside its colours; carries no hidden bits.
    CoverExtras WorkExtras;
    BitSeed Seed = DefaultBitSeed;
    std::int32_t MagicId = SettingDefaults::Magic;
    // The folder the working picture was loaded from, where Save starts; empty before a load.
    QString CoverFolder;
    int SaveFilterIndex = 0;  // 1-based type-list entry last switched to in the save dialog
    bool Busy = false;        // a command is running
    // The name stored for the file the last Flash hid in WorkBitmap; empty when it holds none
    // of ours (after a load).
    QString HiddenName;
    bool Unsaved = false;  // WorkBitmap holds a hidden file that has not been saved since
    // The loaded cover's DCT coefficients when it is a JPEG, else null. A sealed Flash hides the
    // file in a copy of them, so that the picture is saved as a JPEG again; Catch opens them.
    std::shared_ptr<JpegCoefficients> CoverCoefficients;
    // That copy, holding the file the last Flash hid; null when the file is in WorkBitmap.
    std::shared_ptr<JpegCoefficients> HiddenCoefficients;

    // width x height - 24 of the working picture; 0 before the first load.
    std::int64_t HideCapacity() const;
};

struct CommandEnabling {
    bool Flash = false;
    bool Catch = false;
    bool Save = false;
    bool Load = false;
    bool Seed = false;
    bool Info = false;
};

// Flash, Catch and Save need a picture; nothing starts while a command runs, so a command
// never finds the working picture half changed by another.
CommandEnabling DeriveEnabling(const ProgramState& state);

}  // namespace lumvault

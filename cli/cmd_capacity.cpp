// SPDX-License-Identifier: GPL-2.0-or-later
// capacity: how much a picture can hide.
#include <algorithm>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/picture_session.h"
#include "container/bit_carrier.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_jpeg.h"
#include "picture/picture_formats.h"
#include "picture/pixel_rows.h"
#include "picture/raster/jpeg_planes.h"

namespace lumvault::cli {
namespace {

// Measures a picture and prints the largest files it can carry, as labelled lines or as bare
// numbers. SetupCapacity ties the command line to one CapacityOptions, and RunCapacity reads it to
// load the picture, work out four figures from its size and pixel rows, and print them. For a JPEG
// path it then calls PrintJpegRooms, which loads the same file again as coefficients and adds two
// more figures. Figures below zero are raised to 0 before they are printed.
struct CapacityOptions {
    std::string Image;
    bool Bytes = false;
};

OptionTable SetupCapacity(CapacityOptions& o) {
    OptionTable table(
        "capacity", "how much a picture can hide",
        "Prints the picture's room (width x height - 24 bytes), the largest file "
        "the\nclassic container takes (room - 24), the largest file the "
        "sealed container\ntakes, and the largest it takes at a rate where "
        "steganalysis does not find it,\none labelled line each. With --bytes, "
        "the four numbers alone, one a line and\nin that order, for scripts. A JPEG adds two "
        "lines (two numbers): the largest file\nthe sealed container takes in its "
        "DCT coefficients, where it stays a JPEG, and the\nlargest at a safe rate, "
        "stated in bits per non-zero AC coefficient.\n");
    table.Required(o.Image, "image", "IMG", "the picture");
    table.Switch(o.Bytes, "bytes", "print the numbers alone, for scripts");
    return table;
}

// The rooms in a JPEG's own coefficients, where a hide into a JPEG output goes.
void PrintJpegRooms(const CapacityOptions& o) {
    JpegCoefficients coefficients = LoadJpegCoefficients(o.Image);
    const SealedRooms rooms = SealedJpegRoomsOf(CoefficientPlanesOf(coefficients));
    const std::int64_t largest = std::max<std::int64_t>(0, rooms.Largest);
    const std::int64_t safe = std::max<std::int64_t>(0, rooms.Safe);
    // Largest comes before safe, as in the four numbers RunCapacity has already printed; a script
    // tells the figures apart by position alone.
    if (o.Bytes) {
        std::cout << largest << '\n' << safe << '\n';
        return;
    }
    std::cout << "Largest sealed file kept as a JPEG: " << largest << " bytes\n"
              << "Largest sealed file kept as a JPEG at a safe rate (" << kJpegSafeRate
              << " bits per non-zero AC coefficient): " << safe << " bytes\n";
}

int RunCapacity(CapacityOptions& o) {
    CheckRegularFile(o.Image, "--image");
    const QImage image = LoadPicture(o.Image);
    // A picture smaller than a header has no room at all, not a negative one.
    const std::int64_t room =
        std::max<std::int64_t>(0, HideCapacity(image.width(), image.height()));
    // The classic container spends a further header out of the room. A 100 x 100 picture has room
    // 10000 - 24 = 9976 and takes a classic file of 9976 - 24 = 9952 bytes; with a room of 10 the
    // difference is -14, so 0 is printed.
    const std::int64_t classic = std::max<std::int64_t>(0, room - kHeaderSize);
    const SealedRooms rooms = SealedRoomsOf(RowsOf(image));
    const std::int64_t sealed = std::max<std::int64_t>(0, rooms.Largest);
    const std::int64_t safe = std::max<std::int64_t>(0, rooms.Safe);
    if (o.Bytes) {
        std::cout << room << '\n' << classic << '\n' << sealed << '\n' << safe << '\n';
    } else {
        std::cout << "Room in the picture: " << room << " bytes\n"
                  << "Largest classic file: " << classic << " bytes\n"
                  << "Largest sealed file: " << sealed << " bytes\n"
                  << "Largest sealed file at a safe rate: " << safe << " bytes\n";
    }
    // Runs last so that the first four numbers keep their places: a script reads six lines for a
    // JPEG path and four otherwise.
    if (IsJpegPath(QString::fromStdString(o.Image))) PrintJpegRooms(o);
    return 0;
}

}  // namespace

Command CapacityCommand() {
    return MakeCommand(SetupCapacity, RunCapacity);
}

}  // namespace lumvault::cli

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The copy of an Enhanced Metafile that libemf2svg converts: the same drawing, with the records
// the library would mishandle rewritten so that it neither aborts the program nor reads past
// the memory it was given.
#include <QByteArray>
#include <QString>

namespace lumvault {

// data has passed CheckEmfStructure. Throws PictureError naming path when the rewritten copy
// would need more memory than the program grants a metafile's records.
QByteArray EmfForConverter(const QByteArray& data, const QString& path);

}  // namespace lumvault

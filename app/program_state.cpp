// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/program_state.h"

namespace lumvault {

// Works out its answers from the shared state on each call and stores none, so callers must ask
// again after Busy or WorkBitmap changes.
std::int64_t ProgramState::HideCapacity() const {
    return WorkBitmap.isNull() ? 0
                               : lumvault::HideCapacity(WorkBitmap.width(), WorkBitmap.height());
}

CommandEnabling DeriveEnabling(const ProgramState& state) {
    const bool idle = !state.Busy;
    const bool picture = !state.WorkBitmap.isNull();
    CommandEnabling enabling;
    enabling.Flash = idle && picture;
    enabling.Catch = idle && picture;
    enabling.Save = idle && picture;
    // Needs no picture, because loading supplies the first one.
    enabling.Load = idle;
    enabling.Seed = idle;
    enabling.Info = idle;
    return enabling;
}

}  // namespace lumvault

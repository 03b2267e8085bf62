/*
 * Turns the holder of a lock into the words a refusal shows; Nobody and Editor break out of the
 * switch to share the text after it.
 */
#include "storage/LockHolderText.h"

namespace vrt {

std::string HolderText(LockHolder holder) {
    switch (holder) {
        case LockHolder::DataImport:
            return "vrt-data import is changing it";
        case LockHolder::DataRepair:
            return "vrt-data check --repair is changing it";
        case LockHolder::DataForget:
            return "vrt-data history --forget-before is changing it";
        case LockHolder::Nobody:
        case LockHolder::Editor:
            break;
    }
    return "it is being edited elsewhere";
}

}  // namespace vrt

#include "data/source/DatabaseHold.h"

#include <ostream>

#include "data/DataText.h"
#include "data/source/LayoutSeen.h"
#include "data/source/LockRefusal.h"
#include "storage/locks/EditLock.h"

namespace vrt {

bool HoldDatabase(const Database& database, LockHolder self, const std::string& command,
                  const std::string& nothingDone, std::ostream& err) {
    if (database.fd >= 0 && !LockOpenFile(database.fd, self)) {
        err << "vrt-data: " << LockRefusal(Printable(database.pageFileName), database.fd) << "\n";
        return false;
    }
    // Setup takes the lock before it writes anew, so once this holds, the
    // database stays as it is read here.
    const std::string changed =
        ChangedSinceRead(database.layout, database.parameterSeen, database.fd, database.pageFileName);
    if (changed.empty()) return true;
    err << "vrt-data: " << command << ": " << changed << "; " << nothingDone << "\n";
    return false;
}

}  // namespace vrt

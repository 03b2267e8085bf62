/*
 * Flushes an answer's stream and turns its state into the exit status, so earlier failed writes
 * count too.
 */
#include "data/ListFormat.h"

#include <ostream>

#include "data/source/DataSource.h"

namespace vrt {

int FlushedStatus(std::ostream& out, std::ostream& err) {
    out.flush();
    if (!out) {
        err << "vrt-data: standard output: cannot be written\n";
        return ExitRefused;
    }
    return ExitSuccess;
}

}  // namespace vrt

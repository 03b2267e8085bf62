#pragma once
// Why vrt-data cannot have a page file that another program holds.

#include <string>

namespace vrt {

// "NAME is being edited in vrt by alice; ..." or "NAME is being changed by
// vrt-data import (alice); ...", for the holders of the lock on the page file
// open as fd; or that a stopped vrt in this terminal holds it. shownName is
// the file's name as the message shows it.
std::string LockRefusal(const std::string& shownName, int fd);

}  // namespace vrt

#pragma once
// Why vrt-data cannot have a page file that another program holds.

#include <string>

namespace vrt {

// "NAME is being edited in vrt; ..." or "NAME is being changed by another
// vrt-data; ...", for the holder of the lock on the page file open as fd.
// shownName is the file's name as the message shows it.
std::string LockRefusal(const std::string& shownName, int fd);

}  // namespace vrt

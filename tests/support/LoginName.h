#pragma once
// The login name that refusals give for a lock this test process holds.

#include <pwd.h>
#include <unistd.h>

#include <string>

namespace vrt {

inline std::string OurLoginName() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : std::to_string(getuid());
}

}  // namespace vrt

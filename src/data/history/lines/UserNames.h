#pragma once
// The users of the journal's entries by login name.

#include <string>
#include <unordered_map>

namespace vrt {

// Each uid's login name, looked up once; the last one asked for kept at
// hand, as entries come in runs of one user's.
struct UserNames {
    std::unordered_map<unsigned, std::string> names;
    unsigned lastUid = 0;
    const std::string* last = nullptr;
};

// The login name of uid, or its number where the system has none.
const std::string& UserName(UserNames& users, unsigned uid);
// The uid that a login name, or else a number, names; false for neither.
bool FindUser(const std::string& given, unsigned& uid);

}  // namespace vrt

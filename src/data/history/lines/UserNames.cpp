/*
 * Asks the system for its users, from uid to login name and back. UserName keeps each answer in
 * the caller's UserNames, including the number that stands in for a missing name, so a uid without
 * an account is not looked up again either. FindUser keeps nothing.
 */
#include "data/history/lines/UserNames.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <vector>

namespace vrt {

namespace {

// The buffer getpwuid_r and getpwnam_r fill, as large as the system says
// an entry needs.
std::vector<char> EntryBuffer() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 where the system names no limit.
    return std::vector<char>(size > 0 ? static_cast<std::size_t>(size) : 16384);
}

}  // namespace

const std::string& UserName(UserNames& users, unsigned uid) {
    if (users.last != nullptr && users.lastUid == uid) return *users.last;
    auto found = users.names.find(uid);
    if (found == users.names.end()) {
        std::vector<char> buffer = EntryBuffer();
        passwd entry{};
        passwd* result = nullptr;
        // getpwuid_r also returns 0 when there is no such user, and then leaves result null.
        const bool named = getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &result) == 0 &&
                           result != nullptr && entry.pw_name != nullptr && entry.pw_name[0] != '\0';
        found = users.names.emplace(uid, named ? std::string(entry.pw_name) : std::to_string(uid)).first;
    }
    users.lastUid = uid;
    // An unordered_map does not move its elements as it grows, so this pointer and the reference
    // returned stay good.
    users.last = &found->second;
    return found->second;
}

bool FindUser(const std::string& given, unsigned& uid) {
    std::vector<char> buffer = EntryBuffer();
    passwd entry{};
    passwd* result = nullptr;
    if (!given.empty() && getpwnam_r(given.c_str(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr) {
        uid = static_cast<unsigned>(entry.pw_uid);
        return true;
    }
    // Reached when no login name matches, so a name made of digits wins over the uid. "12a" is
    // refused because the end is not reached, though uid has then been set to 12.
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), uid);
    return !given.empty() && error == std::errc() && end == given.data() + given.size();
}

}  // namespace vrt

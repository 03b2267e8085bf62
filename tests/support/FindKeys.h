#pragma once
// The keys of a find for the screens' tests: F3 (or the key given), the text
// typed a character at a time, then the key that ends it.

#include <string>
#include <vector>

#include "console/Keys.h"

namespace vrt {

inline std::vector<std::string> Find(const std::string& text, const std::string& end = KeyEnter,
                                     const std::string& key = KeyF3) {
    std::vector<std::string> keys{key};
    for (char c : text) keys.push_back(std::string(1, c));
    keys.push_back(end);
    return keys;
}

// The keys, then more.
inline std::vector<std::string> Then(std::vector<std::string> keys, const std::vector<std::string>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

}  // namespace vrt

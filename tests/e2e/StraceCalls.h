#pragma once
// The system calls strace wrote of a program, one a line ("PID
// name(arguments) = result"), so that a crash test can kill the program at
// the nth call of a kind.

#include <map>
#include <string>
#include <vector>

namespace e2e {

// A call a kill can come at: the nth of its system call, as strace counts
// them.
struct TracedCall {
    std::string name;
    int n = 0;
    std::string line;  // as strace wrote it
};

inline std::vector<TracedCall> TracedCalls(const std::string& log) {
    std::vector<TracedCall> calls;
    std::map<std::string, int> counts;
    std::size_t from = 0;
    for (std::size_t end; (end = log.find('\n', from)) != std::string::npos; from = end + 1) {
        std::string line = log.substr(from, end - from);
        line.erase(0, line.find_first_not_of("0123456789 "));
        const std::size_t paren = line.find('(');
        if (paren == std::string::npos || line.rfind("+++", 0) == 0 || line.rfind("---", 0) == 0) continue;
        const std::string name = line.substr(0, paren);
        calls.push_back({name, ++counts[name], line});
    }
    return calls;
}

}  // namespace e2e

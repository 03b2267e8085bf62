#pragma once
namespace vrt {

// The outcome of a file operation: 0 for success, else the errno it met.
struct FileResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

}  // namespace vrt

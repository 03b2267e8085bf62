#pragma once
// What the fuzz targets share: a check that stops the run when an invariant
// breaks, a private working directory for the targets that need files, and a
// reader that takes the input apart.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Aborts in every build type (assert would vanish under NDEBUG), so that
// libFuzzer keeps the input and the corpus replay fails.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::vrt::fuzz::Fail(#condition, __FILE__, __LINE__))

namespace vrt::fuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

// Makes a fresh temporary directory the working directory, once per process;
// it is removed when the process exits.
inline void EnterPrivateDirectory() {
    static std::filesystem::path directory;
    if (!directory.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "vrt-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp made a directory", __FILE__, __LINE__);
    directory = pattern;
    std::filesystem::current_path(directory);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    });
}

inline void WriteWholeFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    FUZZ_CHECK(out.good());
}

inline std::string ReadWholeFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    FUZZ_CHECK(in.good());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the input apart from the front; what it lacks reads as zero bytes.
struct InputReader {
    std::string_view rest;

    InputReader(const std::uint8_t* data, std::size_t size) : rest(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (rest.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(rest.front());
        rest.remove_prefix(1);
        return byte;
    }
    std::string_view Take(std::size_t count) {
        const std::string_view taken = rest.substr(0, count);
        rest.remove_prefix(taken.size());
        return taken;
    }
};

}  // namespace vrt::fuzz

// Any bytes as a UTF-8 terminal delivers them: curses turns the stream into
// get_wch results, a status and a value each, and every one of them goes
// through the key decoder. Each decoded character is also given with the
// key-code status, as curses' key codes lie in the range two-byte UTF-8
// reaches, and with the no-key status. Finally every four bytes, taken as one
// raw value, go in with both statuses, for values no decoding yields.

#define NCURSES_WIDECHAR 1
#include <locale.h>
#include <ncursesw/curses.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "console/Cp437.h"
#include "console/Keys.h"
#include "console/TerminalKeys.h"

namespace vrt {
namespace {

// The code page 437 code of each glyph of codes 1 to 255, looked up the
// other way round: the character a key of that byte is typed as.
int GlyphCode(std::uint32_t character) {
    static const std::array<char32_t, 256> glyphs = [] {
        std::array<char32_t, 256> table{};
        for (int code = 1; code < 256; ++code) table[code] = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        return table;
    }();
    for (int code = 1; code < 256; ++code) {
        if (glyphs[code] == character) return code;
    }
    return -1;
}

bool IsExtendedKeyLetter(char letter) { return letter != '\0' && std::strchr("HPKMIQRS;?", letter) != nullptr; }

void CheckKey(int status, std::uint32_t value) {
    const std::string key = DecodeKey(status, value);
    // "", one byte, or 0 and a code letter; never a lone 0, which would
    // start an extended key.
    FUZZ_CHECK(key.size() <= 2);
    FUZZ_CHECK(key.size() != 2 || (key[0] == '\0' && IsExtendedKeyLetter(key[1])));
    FUZZ_CHECK(key != std::string(1, '\0'));
    if (status == KEY_CODE_YES) {
        // A key code gives an extended key, Enter, Backspace or nothing;
        // never a character.
        FUZZ_CHECK(key.size() != 1 || key == KeyEnter || key == KeyBackspace);
        return;
    }
    if (status != OK) {
        FUZZ_CHECK(key.empty());
        return;
    }
    FUZZ_CHECK(key.size() <= 1);
    if (value < 32 || value == 127) {
        // Control characters as the PC keyboard gives them.
        std::string expected(1, static_cast<char>(value));
        if (value == '\n') expected = KeyEnter;
        if (value == 127) expected = KeyBackspace;
        if (value == 0) expected = NoKey;
        FUZZ_CHECK(key == expected);
        return;
    }
    // A character with a glyph is typed as the glyph's code; one without is
    // no key, but for a few look-alikes of the PC's letters.
    const int code = GlyphCode(value);
    if (code >= 0) {
        FUZZ_CHECK(key == std::string(1, static_cast<char>(code)));
    } else {
        FUZZ_CHECK(key.empty() || static_cast<unsigned char>(key[0]) >= 128);
    }
}

void CheckCharacter(std::uint32_t value) {
    CheckKey(OK, value);
    CheckKey(KEY_CODE_YES, value);
    CheckKey(ERR, value);
}

locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) fuzz::Fail("the C.UTF-8 locale exists", __FILE__, __LINE__);
    return locale;
}

}  // namespace
}  // namespace vrt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vrt;
    const locale_t previous = uselocale(Utf8Locale());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::mbstate_t state{};
    for (std::size_t at = 0; at < bytes.size();) {
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            // A byte that starts no character, or a character cut off at the
            // end: curses reports no key for it and carries on after it.
            CheckKey(ERR, static_cast<unsigned char>(bytes[at]));
            state = std::mbstate_t{};
            ++at;
            continue;
        }
        CheckCharacter(static_cast<std::uint32_t>(character));
        at += used == 0 ? 1 : used;  // a zero byte is a character of one byte
    }
    uselocale(previous);
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        CheckKey(OK, value);
        CheckKey(KEY_CODE_YES, value);
    }
    return 0;
}

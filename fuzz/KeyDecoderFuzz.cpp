// Any bytes as a terminal delivers them go through the key decoder: once as
// one read with nothing more to come, and again split into two reads, at
// every point of a short input, the first of which may end in a key cut off. Each UTF-8 character of
// the bytes also goes through the character decoding on its own, and every
// four bytes, taken as one raw value, for values no decoding yields.

#include <locale.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "console/Cp437.h"
#include "console/Keys.h"
#include "console/TerminalKeys.h"

namespace vrt {
namespace {

// Held back at most: an ESC (Alt) before the longest sequence cut off.
constexpr std::size_t MostHeldBack = 33;
// Long inputs are split at this many points, evenly spread.
constexpr std::size_t MostSplits = 256;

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

bool IsKnownExtendedKey(const std::string& key) {
    for (const std::string* known :
         {&KeyUp, &KeyDown, &KeyLeft, &KeyRight, &KeyPageUp, &KeyPageDown, &KeyInsert, &KeyDelete, &KeyHome, &KeyEnd,
          &KeyF1, &KeyF2, &KeyF3, &KeyF4, &KeyF5, &KeyF6, &KeyF7, &KeyF8, &KeyF9, &KeyF10, &KeyF11, &KeyF12,
          &KeyCtrlUp, &KeyCtrlDown, &KeyCtrlLeft, &KeyCtrlRight, &KeyNotInCodePage}) {
        if (key == *known) return true;
    }
    return false;
}

// One byte but never a lone 0, which would start an extended key; or one of
// the extended keys there are.
void CheckKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(key.size() == 1 ? key[0] != '\0' : IsKnownExtendedKey(key));
    }
}

void CheckCharacter(std::uint32_t value) {
    const std::string key = DecodeCharacter(value);
    FUZZ_CHECK(key.size() <= 1 || key == KeyNotInCodePage);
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
    // the key that only sounds the tone (a control code of the C1 range: no
    // key), but for a few look-alikes of the PC's letters.
    const int code = GlyphCode(value);
    if (code >= 0) {
        FUZZ_CHECK(key == std::string(1, static_cast<char>(code)));
    } else if (value >= 0x80 && value < 0xA0) {
        FUZZ_CHECK(key.empty());
    } else {
        FUZZ_CHECK(key == KeyNotInCodePage || (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 128));
    }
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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // In one read, everything is decoded.
    const DecodedInput whole = DecodeInput(bytes, true, {});
    FUZZ_CHECK(whole.used == bytes.size());
    CheckKeys(whole.keys);
    FUZZ_CHECK(whole.keys.size() <= bytes.size());

    // Split anywhere, what the first read holds back and the second one
    // finishes gives the same keys.
    const std::size_t step = bytes.size() / MostSplits + 1;
    for (std::size_t split = 0; split <= bytes.size(); split += step) {
        const std::string_view first = bytes.substr(0, split);
        DecodedInput decoded = DecodeInput(first, false, {});
        FUZZ_CHECK(decoded.used <= first.size());
        FUZZ_CHECK(first.size() - decoded.used <= MostHeldBack);
        const std::string rest = std::string(first.substr(decoded.used)) + std::string(bytes.substr(split));
        const DecodedInput second = DecodeInput(rest, true, {});
        decoded.keys.insert(decoded.keys.end(), second.keys.begin(), second.keys.end());
        FUZZ_CHECK(decoded.keys == whole.keys);
    }

    const locale_t previous = uselocale(Utf8Locale());
    std::mbstate_t state{};
    for (std::size_t at = 0; at < bytes.size();) {
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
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
        CheckCharacter(value);
    }
    return 0;
}

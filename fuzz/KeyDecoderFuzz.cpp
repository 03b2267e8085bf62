// Any bytes as a terminal delivers them go through the key decoder: once as
// one read with nothing more to come, and again split into two reads, at
// every point of a short input, the first of which may end in a key cut off
// or in a paste under way. Every key is one the screens know: a byte, an
// extended key, a paste of code page 437 text or a mouse report of a cell.
// The bytes are also pasted whole, between the brackets, and must come back
// as one paste of their text. Each UTF-8 character of the bytes also goes
// through the character decoding on its own, and every four bytes, taken as
// one raw value, for values no decoding yields.

#include <locale.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "console/Cp437.h"
#include "console/Keys.h"
#include "console/terminal/input/TerminalKeys.h"

namespace vrt {
namespace {

// Held back at most: an ESC (Alt) before the longest sequence cut off; in a
// paste, the start of its end bracket.
constexpr std::size_t MostHeldBack = 33;
constexpr std::size_t MostHeldBackInAPaste = PasteEnd.size() - 1;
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
          &KeyCtrlUp, &KeyCtrlDown, &KeyCtrlLeft, &KeyCtrlRight, &KeyShiftUp, &KeyShiftDown, &KeyShiftLeft,
          &KeyShiftRight, &KeyNotInCodePage}) {
        if (key == *known) return true;
    }
    return false;
}

// A paste's text: each byte a control code (kept as sent), the mark of a
// character the code page lacks, or a glyph's code outside the control
// codes' places; never Delete.
void CheckPastedText(const std::string& text) {
    FUZZ_CHECK(!text.empty());
    for (const char c : text) FUZZ_CHECK(static_cast<unsigned char>(c) != 127);
}

bool IsMouseReport(const std::string& key) {
    MouseEvent event;
    if (!ReadMouseKey(key, event)) return false;
    const bool known = event.action == MouseAction::Press || event.action == MouseAction::Release ||
                       event.action == MouseAction::WheelUp || event.action == MouseAction::WheelDown;
    return known && event.row >= 1 && event.column >= 1;
}

// One byte but never a lone 0, which would start an extended key; or one of
// the extended keys there are, a paste, or a mouse report.
void CheckKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        FUZZ_CHECK(!key.empty());
        if (IsPaste(key)) {
            CheckPastedText(PastedText(key));
        } else {
            FUZZ_CHECK(key.size() == 1 ? key[0] != '\0' : IsKnownExtendedKey(key) || IsMouseReport(key));
        }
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

    // In one read, everything is decoded, and no paste is left open.
    KeyDecoder wholeDecoder;
    const DecodedInput whole = DecodeInput(wholeDecoder, bytes, true);
    FUZZ_CHECK(whole.used == bytes.size());
    FUZZ_CHECK(!wholeDecoder.paste.open);
    CheckKeys(whole.keys);
    FUZZ_CHECK(whole.keys.size() <= bytes.size());

    // Split anywhere, what the first read holds back and the second one
    // finishes gives the same keys, the decoder carrying a paste between them.
    const std::size_t step = bytes.size() / MostSplits + 1;
    for (std::size_t split = 0; split <= bytes.size(); split += step) {
        const std::string_view first = bytes.substr(0, split);
        KeyDecoder decoder;
        DecodedInput decoded = DecodeInput(decoder, first, false);
        FUZZ_CHECK(decoded.used <= first.size());
        FUZZ_CHECK(first.size() - decoded.used <= (decoder.paste.open ? MostHeldBackInAPaste : MostHeldBack));
        const std::string rest = std::string(first.substr(decoded.used)) + std::string(bytes.substr(split));
        const DecodedInput second = DecodeInput(decoder, rest, true);
        FUZZ_CHECK(!decoder.paste.open);
        decoded.keys.insert(decoded.keys.end(), second.keys.begin(), second.keys.end());
        FUZZ_CHECK(decoded.keys == whole.keys);
    }

    // Pasted, whatever the bytes hold (up to an end bracket of their own) is
    // one paste of their text, and the keys after the paste come as keys.
    const std::string_view pasted = bytes.substr(0, std::min(bytes.find(PasteEnd), bytes.size()));
    KeyDecoder pasteDecoder;
    const DecodedInput paste =
        DecodeInput(pasteDecoder, std::string(PasteStart) + std::string(pasted) + std::string(PasteEnd) + "z", true);
    const std::string text = PasteText(pasted.substr(0, LongestPaste));
    const std::vector<std::string> expected =
        text.empty() ? std::vector<std::string>{"z"} : std::vector<std::string>{PasteKey(text), "z"};
    FUZZ_CHECK(paste.keys == expected);
    FUZZ_CHECK(text.size() <= pasted.size());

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

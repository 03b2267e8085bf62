#pragma once
// Finding a page by its texts: the name and the department of each page held
// against a text, letter case ignored, in one sequential read of the page
// file in large blocks.

#include <string_view>

#include "storage/PageFile.h"

namespace vrt {

// The byte a code page 437 character is compared as: a capital letter as its
// small letter (A to Z, and the capitals of the code page that have their
// small letter in it: Ç Ü É Ä Å Æ Ö Ñ Σ Φ), a zero byte as the blank it
// shows, any other byte as itself.
unsigned char FoldedForSearch(unsigned char code);

// The first page, counting from the one after after to the last and then
// from the first round to after itself, whose name or department holds text,
// letter case ignored; 0 when none does or text is empty. Bytes the file
// does not hold, or that cannot be read, are zeros, as ReadRecord reads them.
long long FindPageHolding(const PageFile& file, long long after, std::string_view text);

}  // namespace vrt

#pragma once
// Text put into HTML, in element content and in attribute values alike.

#include <string>
#include <string_view>

namespace vrt {

// The text with & < > " and ' as character references, so that no text from
// the database's files is ever read as markup.
std::string Html(std::string_view text);

}  // namespace vrt

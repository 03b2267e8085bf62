/*
 * Escapes text byte by byte; UTF-8 passes through whole, as no byte of its longer characters
 * equals one of the five replaced.
 */
#include "data/report/HtmlText.h"

namespace vrt {

std::string Html(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': html += "&amp;"; break;
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '"': html += "&quot;"; break;
            case '\'': html += "&#39;"; break;
            default: html += c;
        }
    }
    return html;
}

}  // namespace vrt

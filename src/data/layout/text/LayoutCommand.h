#pragma once
// vrt-data layout: the rows, the columns and the widths as a text, and a
// change of them that keeps the pages, asked by an edited text or by flags.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/layout/LayoutPlan.h"
#include "data/layout/text/LayoutFlags.h"

namespace vrt {

struct LayoutOptions {
    bool edit = false;                     // the text in the user's editor
    std::optional<std::string> applyFile;  // a text to apply; "-" for standard input
    std::vector<LayoutFlag> flags;         // in the order given
    bool force = false;                    // rows and columns that pages mark may be removed
};

// Writes a plan that passed the checks and changes something; gives the
// exit status.
using LayoutWriter = std::function<int(const LayoutPlan& plan, std::ostream& err)>;

// Without a change asked, prints the layout's text on out. Otherwise makes
// the plan, refuses it with every problem on err and status 2 when it cannot
// be written, says so with status 0 when it changes nothing, and else hands
// it to write. With edit, the text goes to a private temporary file for the
// chosen editor (TextEditing.h) and is applied when the editor exits 0 with
// the file changed; the file is removed afterwards, but kept and named when
// the text is refused or not written. At most one of edit, applyFile and
// flags may be given, and force only with one of them.
int RunLayout(const std::string& parameterFile, const LayoutOptions& options, const LayoutWriter& write,
              std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vrt

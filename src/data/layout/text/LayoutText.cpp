/*
 * Writes a layout as editable lines and reads such lines back into a plan. Reading starts from the
 * unchanged plan: ReadLine puts a width straight into it, while rows and columns gather in two
 * Lines, whose titles, old numbers and counts replace the plan's after the last line. A line that
 * is refused adds to problems and reading goes on, so a plan comes back in either case and the
 * caller has to look at problems before using it.
 */
#include "data/layout/text/LayoutText.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "data/DataText.h"
#include "data/layout/text/LayoutChecks.h"
#include "data/layout/text/UnchangedPlan.h"

namespace vrt {

namespace {

constexpr std::string_view Blanks = " \t";
// Both width words are in lower case because ReadLine compares them with the lowered word.
constexpr std::string_view RowTitleWidthWord = "row-title-width";
constexpr std::string_view ColumnWidthWord = "column-width";

// The rows or the columns of a text being read.
struct Lines {
    const char* what;
    const std::vector<std::string>& oldTitles;
    // titles and from grow together, one entry for each line taken: from[i] is the old number,
    // counted from 1, of what now stands at place i, or 0 for a new one.
    std::vector<std::string> titles{};
    std::vector<int> from{};
    std::vector<long long> lineOf{};  // the line that took each old one, 0 for none yet
};

// The two line numbers are 0 until a width line has been taken; lines count from 1, so 0 is free
// to mean that.
struct Reading {
    Lines rows;
    Lines columns;
    long long rowTitleWidthLine = 0;
    long long columnWidthLine = 0;
    std::vector<std::string>& problems;
};

// Text of nothing but blanks gives an empty view, which the callers take as no word.
std::string_view SkipBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view NextWord(std::string_view& text) {
    text = SkipBlanks(text);
    // Without a blank the search gives npos, which min turns into the end of the text. The blank
    // that ends the word stays in text: "1  MON" leaves "  MON", and ReadPlace then drops just one
    // blank.
    const std::size_t end = std::min(text.find_first_of(Blanks), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    // The byte goes in as unsigned char because tolower is undefined for negative values, which
    // the bytes of UTF-8 can be as plain char.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    return lowered;
}

// Plain digits, at most nine of them; -1 when text is not that.
long long PlainNumber(std::string_view text) {
    // Nine digits are at most 999999999, so stoll cannot overflow and the callers can narrow the
    // result to int. A sign is refused, leading zeros are not: "007" is 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    return std::stoll(std::string(text));
}

std::string AtLine(long long line) { return "line " + std::to_string(line) + ": "; }

// An old title that no control byte spoils is kept as it is while it shows
// the same.
bool KeptAsItWas(const std::string& oldTitle, std::string_view typed) {
    return std::none_of(oldTitle.begin(), oldTitle.end(),
                        [](char c) { return IsControlByte(static_cast<unsigned char>(c)); }) &&
           TitleText(oldTitle) == typed;
}

// "row N TITLE" or "row - TITLE", the word already read.
void ReadPlace(Lines& lines, std::string_view rest, long long line, std::vector<std::string>& problems) {
    const std::string_view number = NextWord(rest);
    // One blank parts the number from the title, which may begin with more.
    if (!rest.empty()) rest.remove_prefix(1);
    const std::string what = lines.what;
    int from = 0;
    if (number.empty()) {
        problems.push_back(AtLine(line) + what + " needs its number, or - for a new " + what);
        return;
    }
    if (number != "-") {
        const long long old = PlainNumber(number);
        const auto oldCount = static_cast<long long>(lines.oldTitles.size());
        if (old < 0) {
            problems.push_back(AtLine(line) + Quoted(number) + " is neither a " + what + " number nor - for a new " +
                               what);
            return;
        }
        if (old < 1 || old > oldCount) {
            problems.push_back(AtLine(line) + "there is no " + what + " " + std::to_string(old) + " (the " + what +
                               "s are 1 to " + std::to_string(oldCount) + ")");
            return;
        }
        long long& taken = lines.lineOf[static_cast<std::size_t>(old - 1)];
        if (taken != 0) {
            problems.push_back(AtLine(line) + what + " " + std::to_string(old) + " is on line " +
                               std::to_string(taken) + " too");
            return;
        }
        // Claimed before the title is read, so a line whose title turns out bad still holds its
        // number and a second line for it is refused.
        taken = line;
        from = static_cast<int>(old);
    }
    std::string title;
    // The typed title is compared with what AppendPlaces wrote for the old one, so a line left
    // alone gives back the old bytes without passing through TitleBytes.
    if (from > 0 && KeptAsItWas(lines.oldTitles[static_cast<std::size_t>(from - 1)], rest)) {
        title = lines.oldTitles[static_cast<std::size_t>(from - 1)];
    } else if (std::string problem; !TitleBytes(rest, title, problem)) {
        const std::string whose = from > 0 ? what + " " + std::to_string(from) : "the new " + what;
        problems.push_back(AtLine(line) + whose + "'s title " + Quoted(rest) + ": " + problem);
        // A bad title does not drop the line: the place is kept with an empty title, and so are
        // the order and the old number.
        title.clear();
    }
    lines.titles.push_back(std::move(title));
    lines.from.push_back(from);
}

// The number of a width line, unless it is said why there is none.
std::optional<int> ReadWidth(std::string_view word, std::string_view rest, long long line, long long& seenOn,
                             std::vector<std::string>& problems) {
    std::string_view value = SkipBlanks(rest);
    // For an empty value find_last_not_of gives npos, and adding 1 wraps it to 0, so value stays
    // empty and is refused as no number.
    value = value.substr(0, value.find_last_not_of(Blanks) + 1);
    const long long number = PlainNumber(value);
    if (number < 0) {
        problems.push_back(AtLine(line) + std::string(word) + " needs a whole number, not " + Quoted(value));
        return std::nullopt;
    }
    // Tested after the number, so a line with a bad number does not count as seen and a later good
    // one is still taken. Of two good lines the first one holds.
    if (seenOn != 0) {
        problems.push_back(AtLine(line) + std::string(word) + " is on line " + std::to_string(seenOn) + " too");
        return std::nullopt;
    }
    seenOn = line;
    return static_cast<int>(number);
}

void ReadLine(Reading& reading, LayoutPlan& plan, std::string_view text, long long line) {
    std::string_view rest = text;
    const std::string_view first = NextWord(rest);
    // The test is on the first word, so blanks before the # do not matter.
    if (first.empty() || first[0] == '#') return;
    const std::string word = Lowered(first);
    if (word == "row") {
        ReadPlace(reading.rows, rest, line, reading.problems);
    } else if (word == "column") {
        ReadPlace(reading.columns, rest, line, reading.problems);
    } else if (word == RowTitleWidthWord) {
        if (const auto longest =
                ReadWidth(RowTitleWidthWord, rest, line, reading.rowTitleWidthLine, reading.problems)) {
            // The text speaks of the longest title and the layout holds a width of its own, so the
            // number is converted here, the other way round from LayoutText.
            plan.layout.rowTitleWidth = RowTitleWidthOf(*longest);
        }
    } else if (word == ColumnWidthWord) {
        if (const auto width = ReadWidth(ColumnWidthWord, rest, line, reading.columnWidthLine, reading.problems)) {
            plan.layout.columnWidth = *width;
        }
    } else {
        reading.problems.push_back(AtLine(line) + Quoted(first) +
                                   " is not row, column, row-title-width or column-width");
    }
}

// titles needs at least count entries. An empty title gets no blank after its number, as in "row
// 3", which ReadPlace reads back as an empty title.
void AppendPlaces(std::string& text, const char* what, const std::vector<std::string>& titles, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string title = TitleText(titles[static_cast<std::size_t>(i)]);
        text += std::string(what) + " " + std::to_string(i + 1) + (title.empty() ? "" : " " + title) + "\n";
    }
}

}  // namespace

std::string LayoutText(const DatabaseLayout& layout) {
    std::string text = "# vrt layout of " + Printable(layout.parameterFileName) +
                       ": edit the titles and the widths; move, add or remove lines.\n"
                       "# A line keeps its marks by its number; a new line has - for its number: row - HOLIDAY.\n"
                       "# A title is the rest of its line; a row title fits in row-title-width characters,\n"
                       "# a column title in column-width - " + std::to_string(ColumnTitleMargin) +
                       ", and the two widths add up to " + std::to_string(WidthsTogetherLimit) + " at most.\n";
    text += std::string(RowTitleWidthWord) + " " + std::to_string(LongestRowTitleOf(layout.rowTitleWidth)) + "\n";
    text += std::string(ColumnWidthWord) + " " + std::to_string(layout.columnWidth) + "\n";
    AppendPlaces(text, "row", layout.rowTitles, layout.rowCount);
    AppendPlaces(text, "column", layout.columnTitles, layout.columnCount);
    return text;
}

LayoutPlan PlanFromText(const DatabaseLayout& old, std::string_view text, std::vector<std::string>& problems) {
    // Kept apart from plan and alive to the end, as the two Lines refer to its titles. Those lists
    // are exactly as long as the layout's counts, so their size is the highest number a line may
    // name.
    const LayoutPlan unchanged = UnchangedPlan(old);
    LayoutPlan plan = unchanged;
    Reading reading{{"row", unchanged.layout.rowTitles}, {"column", unchanged.layout.columnTitles}, 0, 0, problems};
    reading.rows.lineOf.assign(unchanged.layout.rowTitles.size(), 0);
    reading.columns.lineOf.assign(unchanged.layout.columnTitles.size(), 0);
    // The UTF-8 byte order mark, which some editors put first; left in, it would become part of
    // the first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    long long line = 0;
    while (!text.empty()) {
        // A last line without a newline ends at the end of the text, and the min further down
        // keeps remove_prefix from going past it.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view current = text.substr(0, end);
        // Lines may end in CR LF; the CR would otherwise end up in the title.
        if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
        // Comments and empty lines are counted too, so the numbers in problems match those an
        // editor shows.
        ReadLine(reading, plan, current, ++line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    plan.layout.rowTitles = std::move(reading.rows.titles);
    plan.layout.columnTitles = std::move(reading.columns.titles);
    // Counted from the titles just moved in, so this has to follow the moves. A text without row
    // lines gives a plan of no rows.
    plan.layout.rowCount = static_cast<int>(plan.layout.rowTitles.size());
    plan.layout.columnCount = static_cast<int>(plan.layout.columnTitles.size());
    plan.rowFrom = std::move(reading.rows.from);
    plan.columnFrom = std::move(reading.columns.from);
    return plan;
}

}  // namespace vrt

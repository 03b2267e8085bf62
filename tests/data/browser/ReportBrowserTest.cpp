// The report as a browser shows and prints it. Headless Chromium opens the
// report of a small database whose titles look like markup, and of both
// examples: in its picture each cell of the heat map has the colour of its
// count (by HeatScale.h, the rule the report is made by), at the place the
// browser laid the cell out; printed to PDF, the map is one landscape page,
// titled with the database's name, its right edge on the paper.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <sstream>

#include "data/AnswerFixture.h"
#include "data/DataFixture.h"
#include "data/report/HeatScale.h"
#include "data/report/ReportPrint.h"

namespace vrt {
namespace {

struct Shell {
    int status = -1;
    std::string out;
};

// Runs a shell command line, its standard error added to browser.log.
Shell Run(const std::string& command) {
    Shell shell;
    FILE* pipe = popen((command + " 2>>browser.log").c_str(), "r");
    if (pipe == nullptr) return shell;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) shell.out.append(buffer, got);
    const int status = pclose(pipe);
    shell.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return shell;
}

// Chromium without a sandbox (the tests may run as root), in a profile of
// its own in the test's folder, one pixel a CSS pixel.
std::string Chromium(int width, int height) {
    return "timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars"
           " --user-data-dir=profile --force-device-scale-factor=1 --window-size=" +
           std::to_string(width) + "," + std::to_string(height);
}

std::string Path(const std::string& file) { return std::filesystem::absolute(file).string(); }
std::string Url(const std::string& file) { return "file://" + Path(file); }

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool ReadPng(const std::string& file, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

Rgb PixelAt(const Picture& picture, double x, double y) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 3;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

bool Near(Rgb a, Rgb b) {
    return std::abs(a.red - b.red) <= 3 && std::abs(a.green - b.green) <= 3 && std::abs(a.blue - b.blue) <= 3;
}

std::string Shown(Rgb c) { return CssColour(c); }

// Where the browser put each cell of the map, with its text: measured by a
// script added to a copy of the report, which leaves the layout as it is.
struct Laid {
    std::string part;  // "head" for a row title, "sum" for a row's sum, else "cell"
    int row = 0;
    int column = 0;
    double left = 0, top = 0, width = 0, height = 0;
    std::string text;
};

constexpr const char* MeasureScript = R"(<script>
(function () {
  var lines = [];
  var rows = document.querySelectorAll("table.map tbody tr, table.map tfoot tr");
  rows.forEach(function (tr, row) {
    var head = tr.querySelector("th");
    var cells = tr.querySelectorAll("td");
    var parts = [["head", 0, head]];
    cells.forEach(function (td, column) { parts.push([column + 1 == cells.length ? "sum" : "cell", column, td]); });
    parts.forEach(function (part) {
      var r = part[2].getBoundingClientRect();
      var text = encodeURIComponent(part[2].textContent.trim());
      lines.push([part[0], row, part[1], r.left, r.top, r.width, r.height, text].join(" "));
    });
  });
  document.documentElement.setAttribute("data-measured", lines.join(" ; "));
})();
</script>
)";

std::string Decoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::vector<Laid> Measure(const std::string& html, int width, int height) {
    std::string measured = html;
    measured.insert(measured.rfind("</body>"), MeasureScript);
    WriteFile("measure.html", measured);
    const Shell dom = Run(Chromium(width, height) + " --dump-dom " + Url("measure.html"));
    EXPECT_EQ(dom.status, 0) << ReadFile("browser.log");
    const std::string attribute = "data-measured=\"";
    const std::size_t start = dom.out.find(attribute);
    std::vector<Laid> laid;
    if (start == std::string::npos) {
        ADD_FAILURE() << "the browser measured nothing: " << dom.out.substr(0, 300);
        return laid;
    }
    std::istringstream lines(dom.out.substr(start + attribute.size(),
                                            dom.out.find('"', start + attribute.size()) - start - attribute.size()));
    for (std::string line; std::getline(lines, line, ';');) {
        std::istringstream fields(line);
        Laid part;
        std::string text;
        fields >> part.part >> part.row >> part.column >> part.left >> part.top >> part.width >> part.height >> text;
        part.text = Decoded(text);
        laid.push_back(part);
    }
    return laid;
}

// The counts of totals --csv by place: grid rows, then the sums' row.
std::vector<std::vector<std::string>> Totals(const std::string& database) {
    const CommandResult totals = RunData({"totals", "--csv", database});
    EXPECT_EQ(totals.status, 0) << totals.err;
    std::vector<std::vector<std::string>> rows = CsvRows(totals.out);
    rows.erase(rows.begin());
    return rows;
}

struct BrowserCase {
    std::string database;
    std::vector<std::string> options;  // of the report
    int width = 0, height = 0;         // the window, large enough for the map
    long long min = 1;
    int pages = 1;            // printed
    bool wholeTitles = true;  // whether the row titles print uncut
};

constexpr Rgb ThinOutline{0xd7, 0x30, 0x1f};

void CheckInBrowser(const BrowserCase& c) {
    ASSERT_EQ(Run("command -v chromium").status, 0) << "chromium is missing: run tools/ensure-deps.sh";
    std::vector<std::string> args{"report", c.database, "-o", "report.html", "--min", std::to_string(c.min)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandResult report = RunData(args);
    ASSERT_EQ(report.status, 0) << report.err;
    const std::string html = ReadFile("report.html");
    const std::vector<std::vector<std::string>> totals = Totals(c.database);
    long long most = 0;
    for (std::size_t row = 0; row + 1 < totals.size(); ++row) {
        for (std::size_t column = 1; column + 1 < totals[row].size(); ++column)
            most = std::max(most, std::stoll(totals[row][column]));
    }

    // The text of each cell where the browser shows it, and its colour there.
    const std::vector<Laid> laid = Measure(html, c.width, c.height);
    ASSERT_EQ(Run(Chromium(c.width, c.height) + " --screenshot=" + Path("shot.png") + " " + Url("report.html")).status,
              0)
        << ReadFile("browser.log");
    Picture picture;
    ASSERT_TRUE(ReadPng("shot.png", picture));
    ASSERT_EQ(picture.width, static_cast<unsigned>(c.width));
    std::size_t cells = 0;
    for (const Laid& part : laid) {
        SCOPED_TRACE(part.part + " " + std::to_string(part.row + 1) + "/" + std::to_string(part.column + 1));
        ASSERT_LT(static_cast<std::size_t>(part.row), totals.size());
        const std::vector<std::string>& line = totals[static_cast<std::size_t>(part.row)];
        if (part.part == "head") {
            EXPECT_EQ(part.text, line[0]);
            continue;
        }
        // The sums are the csv's last column and its last row.
        const std::string& expected =
            line[part.part == "sum" ? line.size() - 1 : static_cast<std::size_t>(part.column) + 1];
        EXPECT_EQ(part.text, expected);
        if (part.part == "sum" || part.row + 1 == static_cast<int>(totals.size())) continue;
        ASSERT_LE(part.left + part.width, c.width)
            << "the window is too small for the map: " << part.left + part.width << " x " << part.top + part.height;
        ASSERT_LE(part.top + part.height, c.height) << "the window is too small for the map";
        const long long count = std::stoll(expected);
        const Rgb colour = PixelAt(picture, part.left + part.width / 4, part.top + part.height / 4);
        const Rgb wanted = HeatColour(HeatStep(count, most));
        EXPECT_TRUE(Near(colour, wanted))
            << "count " << count << ": " << Shown(colour) << " where " << Shown(wanted) << " was wanted";
        // A thin cell's outline runs just inside its edges.
        const Rgb edge = PixelAt(picture, part.left + part.width / 2, part.top + 1.5);
        EXPECT_EQ(Near(edge, ThinOutline), count < c.min)
            << "count " << count << ": " << Shown(edge) << " at the top edge";
        ++cells;
    }
    EXPECT_EQ(cells, (totals.size() - 1) * (totals[0].size() - 2));

    // Printed: the expected pages, the title, and on the first the map's
    // right edge on the paper.
    const std::string print = " --no-pdf-header-footer --print-to-pdf=" + Path("report.pdf") + " " + Url("report.html");
    ASSERT_EQ(Run(Chromium(c.width, c.height) + print).status, 0) << ReadFile("browser.log");
    const Shell info = Run("pdfinfo report.pdf");
    ASSERT_EQ(info.status, 0) << "pdfinfo is missing or fails: run tools/ensure-deps.sh";
    std::smatch found;
    ASSERT_TRUE(std::regex_search(info.out, found, std::regex("Pages: +([0-9]+)")));
    EXPECT_EQ(std::stoi(found[1].str()), c.pages) << info.out;
    ASSERT_TRUE(std::regex_search(info.out, found, std::regex("Title: +([^\n]*)")));
    EXPECT_EQ(found[1].str().substr(0, c.database.size()), c.database);
    ASSERT_TRUE(std::regex_search(info.out, found, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")));
    const double pageWidth = std::stod(found[1].str()), pageHeight = std::stod(found[2].str());
    EXPECT_GT(pageWidth, pageHeight) << "the page is not landscape";

    const Shell text = Run("pdftotext -f 1 -l 1 -layout report.pdf -");
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find(c.database), std::string::npos) << text.out;
    if (c.wholeTitles) {
        for (std::size_t row = 0; row + 1 < totals.size(); ++row)
            EXPECT_NE(text.out.find(totals[row][0]), std::string::npos) << totals[row][0];
    }
    const Shell words = Run("pdftotext -f 1 -l 1 -bbox report.pdf -");
    ASSERT_EQ(words.status, 0);
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    int totalWords = 0;
    std::string grandTotal = totals.back().back();
    bool grandTotalPrinted = false;
    for (auto it = std::sregex_iterator(words.out.begin(), words.out.end(), word); it != std::sregex_iterator(); ++it) {
        EXPECT_LE(std::stod((*it)[3].str()), pageWidth) << (*it)[5].str() << " runs off the page";
        EXPECT_LE(std::stod((*it)[4].str()), pageHeight) << (*it)[5].str() << " runs off the page";
        if ((*it)[5].str() == "total") ++totalWords;
        if ((*it)[5].str() == grandTotal && std::stod((*it)[3].str()) > pageWidth * 0.8) grandTotalPrinted = true;
    }
    EXPECT_EQ(totalWords, 2) << "the sums' column and row are not both on the first page";
    EXPECT_TRUE(grandTotalPrinted) << "the sum of all cells, " << grandTotal
                                   << ", is not at the right of the first page";
}

// Titles that look like markup, an ampersand, quotes and code page 437
// glyphs (0xB1, a shade; 0x84, a with diaeresis); counts 0 to 5.
TEST(ReportInBrowser, ASmallDatabaseWithMarkupInItsTitles) {
    TempDirectory dir;
    const DatabaseLayout layout =
        MakeLayout("T", {"<script>alert(1)</script>", "Tu\x84 & \"We\""}, {"a&b", "'q'", "\xB1\xB1"}, 30, 6);
    std::string pages;
    const char* marks[][2] = {{"xxx", "x.."}, {"xx.", "x.."}, {"xx.", "..."}, {"x..", "..."}, {"x..", "..."}};
    for (const auto& page : marks) pages += PageBytes(layout, {page[0], page[1]}, "<b>Ann</b>", "Ops & Co");
    WriteDatabase(layout, pages);
    CheckInBrowser({"T.VRT", {}, 800, 400, 2, 1, true});
}

TEST(ReportInBrowser, TheAvailabilityExample) {
    TempDirectory dir;
    CopyExamples();
    CheckInBrowser({"AVAIL.VRT", {}, 1000, 600, 3, 1, true});
}

// With the pages' grids, printed as many to a page as ReportPrint.h says.
TEST(ReportInBrowser, TheSkillsExampleWithItsPages) {
    TempDirectory dir;
    CopyExamples();
    const int perSheet = CardsPerSheet(PrintedCards(17, 40));
    CheckInBrowser({"SKILLS.VRT", {"--pages"}, 1800, 900, 2, 1 + (30 + perSheet - 1) / perSheet, true});
}

// The largest grid, 17 by 100, with titles of 40 characters (cut on the
// screen and on paper) and counts of four figures, still prints on one page.
TEST(ReportInBrowser, TheLargestGridPrintsOnOnePage) {
    TempDirectory dir;
    std::vector<std::string> rows, columns;
    for (int n = 1; n <= 17; ++n) rows.push_back("ROW " + std::string(32, 'W') + " " + std::to_string(100 + n));
    for (int n = 1; n <= 100; ++n) columns.push_back("COLUMN " + std::string(29, 'M') + " " + std::to_string(100 + n));
    const DatabaseLayout layout = MakeLayout("L", rows, columns, 40, 40);
    std::mt19937 random(7);
    std::string pages;
    for (int n = 0; n < 1200; ++n) {
        std::vector<std::string> marks;
        for (int row = 0; row < 17; ++row) {
            std::string line;
            // From a tenth to nine tenths of the pages, by column.
            for (int column = 0; column < 100; ++column)
                line += static_cast<int>(random() % 100) < column % 9 * 10 + 10 ? 'x' : '.';
            marks.push_back(line);
        }
        pages += PageBytes(layout, marks, "P" + std::to_string(n), "");
    }
    WriteDatabase(layout, pages);
    CheckInBrowser({"L.VRT", {}, 5800, 800, 500, 1, false});
}

}  // namespace
}  // namespace vrt

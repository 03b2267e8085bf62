#include "data/report/ReportPrint.h"

#include <algorithm>

namespace vrt {

namespace {

constexpr double PointMm = 25.4 / 72;
// The widths of a character in ems, a little above those of the common sans
// serif fonts, so that what is worked out here fits whichever one prints.
constexpr double DigitEm = 0.68;
constexpr double LetterEm = 0.82;
// What the page's heading, facts and legend take above and below the map.
constexpr double MapFurniture = 32;

}  // namespace

bool UprightHeads(int columnTitleChars) { return columnTitleChars > 4; }

MapPrint PrintedMap(const MapShape& shape) {
    MapPrint print;
    const double rows = shape.rows + 1;  // the grid's rows and the sums' row
    const double height = PrintHeight - MapFurniture;
    // The titles at most 8 points, less when the rows are many.
    print.titleFont = std::min(8.0, height / (rows + 2) * 0.55 / PointMm);
    const double titleMm = print.titleFont * PointMm;
    print.titleWidth = std::min(shape.rowTitleChars * LetterEm * titleMm + 2, PrintWidth / 6);
    print.sumWidth = std::max(shape.sumDigits * DigitEm, 5 * LetterEm) * titleMm + 2;
    print.cellWidth = (PrintWidth - print.titleWidth - print.sumWidth) / shape.columns;
    print.upright =
        UprightHeads(shape.columnTitleChars) || shape.columnTitleChars * LetterEm * titleMm + 1 > print.cellWidth;
    // Upright titles take at most a fifth of the height, and set a line no
    // wider than their cell.
    print.headFont = print.titleFont;
    if (print.upright) {
        print.headFont = std::min(print.titleFont, print.cellWidth * 0.7 / PointMm);
        print.headHeight = std::min(shape.columnTitleChars * LetterEm * print.headFont * PointMm + 2, height / 5);
    }
    print.rowHeight = std::min(9.0, (height - print.headHeight) / (print.upright ? rows : rows + 1));
    if (!print.upright) print.headHeight = print.rowHeight;
    const double heightFont = print.rowHeight * 0.6 / PointMm;
    const double widthFont = (print.cellWidth - 0.6) / (shape.countDigits * DigitEm) / PointMm;
    print.cellFont = std::min({9.0, widthFont, heightFont});
    const double sumWidthFont = (print.cellWidth - 0.6) / (shape.columnSumDigits * DigitEm) / PointMm;
    print.sumFont = std::min({print.titleFont, sumWidthFont, heightFont});
    print.totalFont = std::min(print.titleFont, heightFont);
    return print;
}

CardSheet PrintedCards(int rows, int columns) {
    CardSheet sheet;
    sheet.cell = std::min({2.5, 60.0 / columns, 30.0 / rows});
    sheet.gap = 3;
    // Room for two lines of 7 points below the grid.
    sheet.cardWidth = std::max(columns * sheet.cell, 45.0) + 3;
    sheet.cardHeight = rows * sheet.cell + 11;
    sheet.across = static_cast<int>((PrintWidth + sheet.gap) / (sheet.cardWidth + sheet.gap));
    // A little of the height is kept spare, for rounding to the printer's dots.
    sheet.down = static_cast<int>((PrintHeight - 4 + sheet.gap) / (sheet.cardHeight + sheet.gap));
    return sheet;
}

int CardsPerSheet(const CardSheet& sheet) { return sheet.across * sheet.down; }

}  // namespace vrt

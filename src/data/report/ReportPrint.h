#pragma once
// The report on paper: the heat map on one landscape page, A4 or Letter, and
// with the pages' grids, as many cards of them to a page as fit. Sizes in
// millimetres and points, worked out from the grid's shape, since the map
// must fit its page without a script to measure it.

namespace vrt {

// What A4 and Letter in landscape both hold within margins of 10 mm.
constexpr double PrintMargin = 10;
constexpr double PrintWidth = 259;
constexpr double PrintHeight = 190;

// What the map's sizes depend on, in characters.
struct MapShape {
    int rows = 0;
    int columns = 0;
    int rowTitleChars = 0;     // the longest row title, "total" included
    int columnTitleChars = 0;  // the longest column title
    int countDigits = 1;       // the widest count in a cell
    int columnSumDigits = 1;   // the widest sum of a column
    int sumDigits = 1;         // the sum of all cells, the widest of the row sums' column
};

struct MapPrint {
    double titleWidth = 0;  // the row titles' column
    double sumWidth = 0;    // the sums' column
    double cellWidth = 0;
    double rowHeight = 0;
    double headHeight = 0;  // the column titles' row
    double cellFont = 0;    // points, for the counts
    double titleFont = 0;   // points, for the row titles and the row sums
    double headFont = 0;    // points, for the column titles
    double sumFont = 0;     // points, for the column sums
    double totalFont = 0;   // points, for the sums' column
    bool upright = false;   // column titles written upwards, for titles wider than their cell
};

MapPrint PrintedMap(const MapShape& shape);
// Whether column titles this long are written upwards on the screen too.
bool UprightHeads(int columnTitleChars);

// A page's card: its grid of cells of cell millimetres, its page number, name
// and department below it; across by down cards to a printed page.
struct CardSheet {
    double cell = 0;
    double cardWidth = 0;
    double cardHeight = 0;
    double gap = 0;
    int across = 0;
    int down = 0;
};

CardSheet PrintedCards(int rows, int columns);
int CardsPerSheet(const CardSheet& sheet);

}  // namespace vrt

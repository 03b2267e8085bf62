#pragma once
// A change of a database's layout that keeps its pages: the new parameter
// file and the pages rebuilt under it put in place of the old ones together,
// as one change of the journal.

#include <iosfwd>
#include <string>

#include "data/layout/LayoutPlan.h"

namespace vrt {

// Applies plan to the database of parameterFile (found as FindParameterFile
// finds it). plan.layout is the database's layout as it was loaded, its
// loadedFrom telling the parameter file it was read from, changed as the
// plan says: a plan of a parameter file written since is refused. Every
// page keeps its name and department byte for byte, and each mark goes with
// its row and column; a new row or column is empty.
//
// On success, status 0 and one line on err: "vrt-data: T.VRT: layout
// changed: 2 rows, 4 columns; 1000 pages kept", with the marks dropped in
// removed rows and columns named after it when plan.force let it drop any.
// Refused, status 2 with nothing changed: while an editor or another
// vrt-data holds the database, one line naming them ("vrt-data: T.@#@ is
// being edited in vrt by alice; leave the editor and try again"); else a
// line for each reason, then "vrt-data: layout: nothing is changed": when a
// removed row or column is marked on some page and plan.force is not set
// ("vrt-data: layout: row 3 (EVENING) is marked on 12 pages; --force
// removes it"), when the plan does not fit the database (PlanFit.h), when
// the page file is not a whole number of pages, and when a file cannot be
// written (naming it and why). Once both new files are in place but the
// folder could not be brought to disk, status 2 and the line of success
// says so.
int ApplyLayoutPlan(const std::string& parameterFile, const LayoutPlan& plan, std::ostream& err);

}  // namespace vrt

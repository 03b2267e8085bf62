#pragma once
// The line under the grid where a page's name and department are edited.

#include <string>

#include "console/Platform.h"

namespace vrt {

// Edits the name and the department of a page in place on screen row rows + 2:
// the name in columns 1 to nameWidth, the department in departmentWidth columns
// from nameWidth + 3 on (that column is given back in departmentColumn). Both
// texts come in exactly as wide as their fields and stay so while they are
// edited. The help lines fill rows 21 to 23. Tab and the left and right arrows
// move the cursor, Delete and Backspace take a character out, any other
// character goes in at the cursor, Enter or Esc ends; other control codes and
// extended keys are ignored. The error tone sounds when a typed character is
// lost (typed past the department's end, or one that code page 437 lacks) or
// costs one that is not a blank (pushed off a field's end, or replaced as the
// name's last). A paste goes in as typed, its line ends and other control
// codes left out, but only as far as its characters cost none: the rest is
// refused with one tone. Every key typed ahead is taken, in order. On
// return the texts have lost their leading blanks and the colours are 14 on 0.
// loopsPerMs is not needed: the cursor blinks on the monotonic clock.
void EditNameAndDepartment(Console& console, std::string& name, std::string& department, int rows,
                           float loopsPerMs, int background, int foreground, int nameWidth,
                           int departmentWidth, int& departmentColumn);

}  // namespace vrt

/*
 * Picks pages by department: SelectDepartment folds the wanted text once, and Selected folds each
 * record's department to compare them.
 */
#include "data/source/PageSelection.h"

#include "data/DataText.h"

namespace vrt {

std::string FoldedText(std::string_view text) {
    std::string folded(TrimBlanks(text));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

PageSelection SelectDepartment(const std::optional<std::string>& department) {
    PageSelection selection;
    if (department) selection.department = FoldedText(*department);
    return selection;
}

bool Selected(const PageSelection& selection, const DatabaseLayout& layout, std::string_view record) {
    // With no department given, each page passes; an empty one passes only pages whose department
    // folds to nothing.
    return !selection.department || FoldedText(ShownText(DepartmentField(layout, record))) == *selection.department;
}

}  // namespace vrt

#pragma once
// A text in the user's editor, as crontab -e hands over its table: a private
// temporary file, the editor run on it, and the file read back.

#include <string>

namespace vrt {

// Writes text to a new file that only this user may read, made by mkstemp
// in $TMPDIR (or /tmp when that is not set); name gets its path. False,
// with why, when it cannot be made or written (nothing is then left).
bool MakePrivateTextFile(const std::string& text, std::string& name, std::string& error);

// $VISUAL, else $EDITOR, else vi.
std::string ChosenEditor();

// Runs editor on file through /bin/sh -c '<editor> "$1"' sh FILE, so that an
// editor given with its arguments works and the file's name is never read by
// the shell, and waits for it; interrupts and quits from the terminal are
// the editor's meanwhile. "" when it exits 0, else what it did ("exited with
// status 1", "was killed by signal 9", "could not be started: ...").
std::string RunEditor(const std::string& editor, const std::string& file);

// The whole of a file (or of a pipe) by its path; false, with why, when it
// cannot be read or is a folder.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace vrt

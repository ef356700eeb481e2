// `quillovar import`: a published table made into an effect list.  The
// file it writes, and how, so that a list the user has is never replaced.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be made; Error is the system's error number
// (EEXIST: a file of that name is there already).
class ENewFileError : public std::runtime_error {
public:
    explicit ENewFileError(int error);
    int Error;
};

// Writes `bytes` to a new file at `path`, which must not exist yet: into a
// temporary file beside it first, which then takes the name only if no
// file has it.  Throws ENewFileError; nothing is left behind then.
void WriteNewFile(const std::string& path, std::string_view bytes);

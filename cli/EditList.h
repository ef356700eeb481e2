// `quillovar edit`: gives the user a list of their own to edit. The first
// time it copies the shipped list to the user's place; a list that is already
// there is never touched.
#pragma once

#include "ListLookup.h"

#include <string>

class TOutput;

struct TUserList {
    bool Ready = false;   // the list is there to edit
    bool Created = false; // copied from Source just now
    std::string Path;     // the user's list (bytes)
    std::string Source;   // the shipped list it was copied from
    std::string Error;    // why it is not there, when not Ready
};

// Creates the folders of the user's list (mode 0700, as XDG data folders
// made for a user are) and copies the first shipped list there if the user
// has none. An existing file is never opened for writing: the copy is
// created with O_EXCL.
TUserList MakeUserList(const TListEnvironment& env);

// The whole command: makes the list, prints its path on `out` byte for byte,
// opens it when there is a display, and reports failures on `err`. Returns
// the exit status (ExitStatus.h): done, the editor could not be opened, or
// the list or its folder cannot be created.
int RunEdit(TOutput& out, TOutput& err);

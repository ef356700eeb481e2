// The bytes that the page writes into a module and the texts it reads back,
// shared by the page's two modules: quillovar (the dice, the run and the
// list in use) and quillovar-tools (the check and the import, loaded when a
// file is picked).
#pragma once

#include <string>

namespace web {

extern std::string Input;  // bytes the page writes in: an effect list, a table, a reference
extern std::string Output; // the text last asked for

} // namespace web

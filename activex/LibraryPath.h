#pragma once
// Where the loaded control library lies.
#include <string>

// The full path of the library file that holds this code, found from one of
// its own symbols; empty when it can't be found.
std::string LibraryFilePath();
// The folder of that file with a trailing "/"; when it can't be found, the
// folder of the program's executable.
std::string LibraryFolder();

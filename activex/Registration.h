#pragma once
// The control's class in the registry layer, under HKEY_CLASSES_ROOT: the
// class key "CLSID\{...}", the ProgID key and the type library's key.
#include <string>

// Writes every key and value of the class with `libraryPath` as the file of
// its in-process server; false when one can't be written.
bool RegisterOrvexX(const std::string& libraryPath);
// Removes the class key, the ProgID key and the type library's key with
// everything beneath them; false when the class key was not there.
bool UnregisterOrvexX();
// The ProgID registered for the class, or "" when it is not registered.
std::string RegisteredProgId();

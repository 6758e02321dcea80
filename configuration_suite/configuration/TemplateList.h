#pragma once
// The stored configuration templates as the template dialogs list them.
#include <QString>
#include <string>
#include <vector>

class TApplicationVariables;

struct TTemplateEntry {
    int ID = 0;
    QString Name;
};

// The rows of a SELECT with the columns "id" and "name", in the order the
// server returns them; none when the query fails.
std::vector<TTemplateEntry> ReadTemplateList(TApplicationVariables* variables, const std::string& query);

#pragma once
// The explorer tests' side of the database: this process's shared database
// lent to an application object, a temporary folder of the process's own for
// the page files, and the small set of products the tests browse.
#include <mysql.h>

#include <memory>
#include <string>

class TApplicationVariables;
class TOVISDatabase;

// Puts this process's shared database (SharedDatabase) in place of the
// application object's own while it lives.
class TDatabaseLoan {
public:
    explicit TDatabaseLoan(TApplicationVariables& variables);
    ~TDatabaseLoan();
    TDatabaseLoan(const TDatabaseLoan&) = delete;
    TDatabaseLoan& operator=(const TDatabaseLoan&) = delete;

    // Null when this process's server is taken or did not start.
    TOVISDatabase* Database() const { return Lent; }

private:
    TApplicationVariables& Variables;
    TOVISDatabase* Lent = nullptr;
    std::unique_ptr<TOVISDatabase> Own;
};

// Makes the temporary folder of the suite (page files, logs) one of this
// process's own, below the program folder: ctest runs test processes side by
// side. Call before the application object is made.
void UsePrivateTemporaryFolder();

// Replaces the products and configurations with the explorer's test set:
//   00001234 KT21 (type 1), customer C<&"1: configuration 1 read and
//            written (application 0 -> 1, energy unit 3 -> 7, input pulse
//            weight 1000 -> 50, secondary address A<&"B), 2 read only, 3
//            never stored;
//   00005678 type 0: configuration 4 read and written alike, zero time point,
//            cooling threshold 1;
//   00009012 type 2: configuration 5, second baud rate 300 read, 9600 written;
//   00003456 type 5: configuration 6 read only;
//   00007890 type 6 and 1" OR "1 type 4: no configuration.
bool FillExplorerSet(MYSQL* mysql);
// Where the explorer writes its page files.
std::string PageFolder();

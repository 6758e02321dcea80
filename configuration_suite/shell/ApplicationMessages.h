#pragma once
// The messages the database and other workflows show through the application
// object. The application object implements it; tests put a recorder in its place.
#include <QString>

class TApplicationMessages {
public:
    virtual ~TApplicationMessages();
    virtual void ErrorMessage(const QString& message, int helpContext = 0) = 0;
    virtual void InfoMessage(const QString& message, int helpContext = 0) = 0;
    virtual void DatabaseErrorMessage(const QString& message) = 0;
};

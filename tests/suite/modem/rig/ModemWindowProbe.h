#pragma once
// The incoming-call window as the tests see it: its controls by name, the
// texts of its activity lines, its status, Start on COM1.
#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

class TModemWindowProbe {
public:
    explicit TModemWindowProbe(QWidget*& form) : form_(form) {}

    template <class T>
    T* Child(const char* name) const {
        T* child = form_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The texts after "<date and time> - ".
    QStringList Activity() const;
    QString Status() const;
    QColor StatusColour() const;
    bool Listening() const;
    // COM1 chosen, Start clicked.
    void Start() const;

private:
    QWidget*& form_;
};

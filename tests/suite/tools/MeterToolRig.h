#pragma once
// A product connected to the built control over a pseudo-terminal, for the
// tests of the windows that show and reset the meter's values: the window
// made over it, its controls by objectName, the messages and the maker
// commands heard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <memory>
#include <ostream>

#include "configuration_suite/shell/StringTable.h"
#include "tests/sim/SimFrame.h"
#include "tests/suite/common/ProductRig.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline QString ErrorEvent(const QString& text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
}
inline QString InfoEvent(const QString& text) {
    return QStringLiteral("Message Information|<FONT color=\"clGreen\">") + text + QStringLiteral("</FONT>");
}

// Type F bytes of a date and time (minute, hour, day, month; year 2000 to 2099).
inline sim::Bytes TypeFBytes(int year, int month, int day, int hour, int minute) {
    const int y = year - 2000;
    return {uint8_t(minute), uint8_t(hour), uint8_t(day | (y & 7) << 5), uint8_t(month | (y >> 3) << 4)};
}

template <class TForm>
class TMeterTool {
public:
    explicit TMeterTool(const std::string& stem) : Rig(stem) {
        Connected = Rig.Variables->OrvexClass->CreateDirectConnection(2400, true);
    }
    // Makes the window; the events and the commands heard start from here.
    void Open() {
        Rig.Ui.Events.clear();
        CommandsBefore = Rig.Meter->makerCommands().size();
        Form = std::make_unique<TForm>(nullptr, Rig.Variables.get());
    }
    template <class T = QWidget>
    T* Child(const QString& name) const {
        T* child = Form->template findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    QString Text(const QString& label) const { return Child<QLabel>(label)->text(); }
    // Clicks the button with those answers to the questions; the events it caused.
    QStringList Click(const QString& button, std::deque<int> answers = {}) {
        Rig.Ui.Events.clear();
        Rig.Ui.Answers = std::move(answers);
        CommandsBefore = Rig.Meter->makerCommands().size();
        Child<QAbstractButton>(button)->click();
        return Rig.Ui.Events;
    }
    // The maker commands heard since the window was made or the last click.
    std::vector<sim::Bytes> Commands() const {
        const std::vector<sim::Bytes> all = Rig.Meter->makerCommands();
        return {all.begin() + std::ptrdiff_t(CommandsBefore), all.end()};
    }

    TProductRig Rig;
    bool Connected = false;
    size_t CommandsBefore = 0;
    std::unique_ptr<TForm> Form;
};

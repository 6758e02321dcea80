/*
 * Polls QApplication::activeModalWidget from timers that fire inside whatever event loop the code
 * under test enters. WhenModal's 5 ms timer acts once, then frees itself. ModalsClosedWhile closes
 * every modal it sees during one call and counts them.
 */
#include "tests/suite/common/ModalDriver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

void WhenModal(std::function<void(QWidget* modal)> action, int timeoutMs) {
    // The timer and elapsed clock live on the heap because they must outlive WhenModal and fire
    // from a later modal loop; the handler frees both.
    auto* timer = new QTimer();
    auto* elapsed = new QElapsedTimer();
    elapsed->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action = std::move(action), timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        // Keeps polling every 5 ms until a modal appears or the timeout passes.
        if (modal == nullptr && elapsed->elapsed() < timeoutMs) return;
        timer->stop();
        // deleteLater is used because the timer is still delivering this timeout signal.
        timer->deleteLater();
        delete elapsed;
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window appeared";
            return;
        }
        // The timer is already stopped, so the action runs at most once even if it opens another
        // modal.
        action(modal);
    });
    timer->start();
}

void ClickChild(QWidget* widget, const QString& objectName) {
    auto* button = widget->findChild<QAbstractButton*>(objectName);
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    button->click();
}

int ModalsClosedWhile(const std::function<void()>& call) {
    int closed = 0;
    QTimer closer;
    // At most one modal is closed per 20 ms tick, and each close counts once.
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++closed;
            modal->close();
        }
    });
    closer.start(20);
    // The closer fires only while the call runs an event loop, and it is destroyed when the call
    // returns.
    call();
    return closed;
}

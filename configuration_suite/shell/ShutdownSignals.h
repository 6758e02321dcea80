#pragma once
// SIGTERM, SIGINT and SIGHUP end the suite in order: the handler only writes
// to a pipe, and the notifier on its other end emits Received in the window
// thread; a signal waits in the pipe until Received has a receiver. A second
// signal, once one was received, ends the process at once. One object per
// process.
#include <QObject>

class QSocketNotifier;

class TShutdownSignals : public QObject {
    Q_OBJECT
public:
    TShutdownSignals();
    // The signals end the process again as they did before.
    ~TShutdownSignals() override;
    // The process's object; null when none exists.
    static TShutdownSignals* Instance();

signals:
    void Received(int signal);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void ReadSignal();

    QSocketNotifier* Notifier = nullptr;
};

// The Ovis Configuration Suite.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovis Configuration Suite"));
    return 0;
}

#pragma once
// An image that shows a picture of the program's resources.
#include <QLabel>
#include <QString>

class TResourceImage : public QLabel {
    Q_OBJECT
public:
    explicit TResourceImage(QWidget* parent = nullptr);

    // Shows the picture of that resource (":/images/" + name); nothing
    // changes when there is none.
    void LoadFromResource(const QString& name);
};

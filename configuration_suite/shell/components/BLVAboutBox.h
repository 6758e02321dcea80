#pragma once
// The about box component: builds its window at each Execute from its texts.
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class TAboutBoxForm;

class TBLVAboutBox : public QObject {
    Q_OBJECT
public:
    // The form's height and the button panel's top without the memo.
    static constexpr int kHeightWithoutMoreInfo = 164;
    static constexpr int kButtonsTopWithoutMoreInfo = 121;

    explicit TBLVAboutBox(QWidget* owner = nullptr);

    QString Caption = QStringLiteral("About");
    QString SubBelvion1 = QStringLiteral("Softname vX.Y");
    QString SubBelvion2;
    QString CloseCaption = QStringLiteral("Close");
    QString HelpCaption = QStringLiteral("Help");
    bool HelpEnabled = false;
    bool MoreInfoVisible = false;
    bool ShowAppImage = false;
    QString Verison() const { return QStringLiteral("1.0"); }

    const QStringList& MoreInfoItems() const { return moreInfoItems_; }
    void SetMoreInfoItems(const QStringList& items) { moreInfoItems_ = items; }
    const QPixmap& AppImage() const { return appImage_; }
    void SetAppImage(const QPixmap& picture) { appImage_ = picture; }

    // Shows the about window modally; it is deleted when it closes.
    void Execute();
    // The window while it is shown, else null.
    TAboutBoxForm* AboutBoxForm() const { return form_; }

signals:
    void OnHelp(TBLVAboutBox* sender);
    void OnClose(TBLVAboutBox* sender);

private:
    QWidget* owner_;
    QStringList moreInfoItems_;
    QPixmap appImage_;
    TAboutBoxForm* form_ = nullptr;
};

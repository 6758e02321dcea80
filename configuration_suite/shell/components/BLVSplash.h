#pragma once
// The start-up splash component: shows its form over the starting program and
// hides it when its timer first ticks.
#include <QObject>
#include <QString>

class TFormSplash;

class TBLVSplash : public QObject {
    Q_OBJECT
public:
    explicit TBLVSplash(QObject* owner = nullptr);
    ~TBLVSplash() override;

    QString Version() const { return QStringLiteral("1.0"); }
    Qt::Alignment SoftwareNameAlignment() const;
    void SetSoftwareNameAlignment(Qt::Alignment alignment);
    QString SoftwareName() const;
    void SetSoftwareName(const QString& name);
    QString SoftwareVersion() const;
    void SetSoftwareVersion(const QString& version);
    int SplashTime() const;
    void SetSplashTime(int milliseconds);
    const QString& Filename() const { return filename_; }
    // Stores the name and puts the file's version into the version label.
    void SetFilename(const QString& filename);

    bool TimerEnabled = true;
    bool ShowVersion = false;

    // Shows the splash and returns at once.
    void Execute();
    void Hide();

    TFormSplash* FormSplash() const { return form_; }

private:
    void SplashTimerTimer();

    TFormSplash* form_;
    QString filename_;
};

/*
 * Wraps a TFormSplash that it creates and deletes, passing name, version, alignment and display
 * time through to the form's labels and timer. Execute centres and shows the form and starts its
 * timer. The first timeout stops the timer and hides the form, so each Execute shows the splash
 * for one interval unless TimerEnabled is off. SetFilename fills the version label from the file's
 * version.
 */
#include "configuration_suite/shell/components/BLVSplash.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/FormSplash.h"
#include "ui_FormSplash.h"

TBLVSplash::TBLVSplash(QObject* owner) : QObject(owner), form_(new TFormSplash()) {
    connect(form_->SplashTimer(), &QTimer::timeout, this, &TBLVSplash::SplashTimerTimer);
}

TBLVSplash::~TBLVSplash() { delete form_; }

Qt::Alignment TBLVSplash::SoftwareNameAlignment() const {
    // Only the horizontal part is returned; the setter always adds vertical centring.
    return form_->ui()->lblSoftware->alignment() & Qt::AlignHorizontal_Mask;
}

void TBLVSplash::SetSoftwareNameAlignment(Qt::Alignment alignment) {
    QLabel* label = form_->ui()->lblSoftware;
    // Left alignment stretches the label across the whole form width from x 0, so the text starts
    // at the form's left edge.
    if (alignment & Qt::AlignLeft) label->setGeometry(0, label->y(), form_->width(), label->height());
    label->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

QString TBLVSplash::SoftwareName() const { return form_->ui()->lblSoftware->text(); }

void TBLVSplash::SetSoftwareName(const QString& name) {
    QLabel* label = form_->ui()->lblSoftware;
    label->setText(name);
    label->ensurePolished();  // the style sheet's font
    // The label grows to its text, keeping its right edge, as an auto-sized
    // right-aligned label does.
    const int needed = label->fontMetrics().horizontalAdvance(name) + 4;
    // The label only grows, never shrinks. Example: right edge 299, needed 150 gives x 150, width
    // 150. With right edge 99 the x clamps to 0 and the width to 100.
    if (needed > label->width()) {
        const int right = label->geometry().right();
        label->setGeometry(std::max(0, right + 1 - needed), label->y(), std::min(needed, right + 1),
                           label->height());
    }
}

QString TBLVSplash::SoftwareVersion() const { return form_->ui()->lblVersion->text(); }
void TBLVSplash::SetSoftwareVersion(const QString& version) { form_->ui()->lblVersion->setText(version); }

int TBLVSplash::SplashTime() const { return form_->SplashTimer()->interval(); }
void TBLVSplash::SetSplashTime(int milliseconds) { form_->SplashTimer()->setInterval(milliseconds); }

void TBLVSplash::SetFilename(const QString& filename) {
    filename_ = filename;
    SetSoftwareVersion(GetFileVersion(filename));
}

void TBLVSplash::Execute() {
    // ShowVersion is read at Execute time, so changing it later has no effect until the next
    // Execute.
    form_->ui()->lblVersion->setVisible(ShowVersion);
    // Titled with what it shows (a taskbar shows it).
    form_->setWindowTitle(ShowVersion ? SoftwareName() + QLatin1Char(' ') + SoftwareVersion() : SoftwareName());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the form on the primary screen's available area; with no primary screen the form
        // keeps its position.
        form_->move(screen->availableGeometry().center() - form_->rect().center());
    }
    form_->show();
    // repaint paints immediately instead of queueing like update, so the artwork shows even before
    // the caller returns to the event loop.
    form_->repaint();
    // With TimerEnabled false the form stays up until Hide is called.
    if (TimerEnabled) form_->SplashTimer()->start();
}

void TBLVSplash::Hide() { form_->hide(); }

void TBLVSplash::SplashTimerTimer() {
    // The timer is stopped so it ticks only once.
    form_->SplashTimer()->stop();
    form_->hide();
}

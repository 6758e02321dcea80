/*
 * Wraps a TShellUi and passes every call on, checking the wait form on the real screen around
 * ShowWait and HideWait. After each showing it waits for the window manager, then compares the
 * form's own rendering with a screen grab. It reads the form's title through xprop and checks that
 * activation did not move. HideWait checks that the window active before the first showing is
 * active again. Each finding is appended as text to Faults.
 */
#include "tests/suite/common/WaitFormScreenWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "configuration_suite/shell/FormWait.h"

namespace {

// The settle time added after every shown window is exposed.
constexpr int kWindowManagerMs = 300;
// A loaded machine may take its time to map a window.
constexpr int kExposedBoundMs = 10000;

QString Describe(const QWidget* window) {
    return window == nullptr ? QStringLiteral("none") : window->metaObject()->className();
}

// Visible windows without a native handle are skipped.
bool AllShownExposed() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowHandle() != nullptr && !window->windowHandle()->isExposed())
            return false;
    return true;
}

}  // namespace

void LetWindowManagerAct() {
    QElapsedTimer elapsed;
    elapsed.start();
    // The wait lasts up to 10 s for every visible top-level window to be exposed, then always 300
    // ms more, so each call takes at least 300 ms.
    while (!AllShownExposed() && elapsed.elapsed() < kExposedBoundMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    elapsed.start();
    while (elapsed.elapsed() < kWindowManagerMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
}

TWaitFormScreenWatch::TWaitFormScreenWatch(TShellUi& shown, TFormWait& form) : shown_(shown), form_(form) {}

int TWaitFormScreenWatch::MessageDlgEx(const QString& text, TMsgDlgButtons buttons, const QString& title,
                                       TGlyphType glyph, int helpContext) {
    return shown_.MessageDlgEx(text, buttons, title, glyph, helpContext);
}

void TWaitFormScreenWatch::PlainErrorMessage(const QString& text) { shown_.PlainErrorMessage(text); }

void TWaitFormScreenWatch::ShowWait(const QString& mainMessage, const QString& subMessage) {
    const QString texts = mainMessage + QLatin1Char('|') + subMessage;
    Shown.append(texts);
    // The earlier active window is taken only while the form is hidden, so a second ShowWait
    // during one showing keeps the window from before the first.
    if (!form_.isVisible()) activeBefore_ = QApplication::activeWindow();
    shown_.ShowWait(mainMessage, subMessage);
    LetWindowManagerAct();
    QString why;
    // Fails unless every pixel of the form's client area matches the screen.
    if (!ShownOnScreen(form_, why)) Faults.append(texts + QStringLiteral(": not on the screen, ") + why);
    // The main messages here are plain text.
    if (const QString title = TitleOnScreen(form_); title != mainMessage)
        Faults.append(texts + QStringLiteral(": titled \"") + title + QLatin1Char('"'));
    // Without a window manager a window shown may be made active only later.
    const QWidget* active = QApplication::activeWindow();
    // It counts as a fault when the form itself became active, or when a window that was active
    // lost activation. If nothing was active before, only the form becoming active counts.
    if (active == &form_ || (activeBefore_ != nullptr && active != activeBefore_.data()))
        Faults.append(texts + QStringLiteral(": the active window went from ") + Describe(activeBefore_) +
                      QStringLiteral(" to ") + Describe(QApplication::activeWindow()));
}

void TWaitFormScreenWatch::HideWait() {
    const bool wasVisible = form_.isVisible();
    shown_.HideWait();
    // Hiding a form that was not shown is only passed on.
    if (!wasVisible) return;
    LetWindowManagerAct();
    if (activeBefore_ != nullptr && QApplication::activeWindow() != activeBefore_.data())
        Faults.append(QStringLiteral("hidden: the active window is ") + Describe(QApplication::activeWindow()) +
                      QStringLiteral(", not ") + Describe(activeBefore_));
}

void TWaitFormScreenWatch::SetShade(bool on) { shown_.SetShade(on); }

void TWaitFormScreenWatch::HTMLPopup(const QString& text) { shown_.HTMLPopup(text); }

bool ShownOnScreen(QWidget& window, QString& why) {
    // Paints what is pending (an animation's frame) so that both show the same.
    window.repaint();
    // Both images are converted to RGB32 so that pixel() compares like with like.
    const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The client area only (a window's geometry): whatever frame the window
    // manager draws is outside it.
    const QRect area = window.geometry();
    const QImage screen =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage().convertToFormat(
            QImage::Format_RGB32);
    // When the sizes differ, the pixels are not compared.
    if (screen.size() != own.size()) {
        why = QStringLiteral("the screen gave %1 x %2").arg(screen.width()).arg(screen.height());
        return false;
    }
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) differing += own.pixel(x, y) != screen.pixel(x, y);
    why = QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(own.width() * own.height());
    return differing == 0;
}

QString TitleOnScreen(const QWidget& window) {
    // With no native window there is no id to ask xprop about.
    if (window.windowHandle() == nullptr) return {};
    QProcess xprop;
    // The window's own id: the widget's may be one that was replaced since.
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.windowHandle()->winId()),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    // If xprop fails or takes more than 5 s, the title is empty, which ShowWait reports as a wrong
    // title.
    if (!xprop.waitForFinished(5000)) return {};
    // _NET_WM_NAME = "text", quotes and backslashes in it escaped.
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype start = line.indexOf(QLatin1Char('"'));
    // The line must hold an opening quote and end with a closing one; a lone quote at the very end
    // is refused by the size test.
    if (start < 0 || !line.endsWith(QLatin1Char('"')) || line.size() - start < 2) return {};
    QString title;
    for (qsizetype i = start + 1; i < line.size() - 1; ++i) {
        // A backslash is dropped and the next character taken as it is, so \" gives ". A backslash
        // just before the closing quote is kept.
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size() - 1) ++i;
        title += line[i];
    }
    return title;
}

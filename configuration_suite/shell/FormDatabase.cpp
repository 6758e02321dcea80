/*
 * Hosts the database explorer in a fixed-size window. Every navigation the browser starts is
 * cancelled in mozillaBeforeNavigate2 and handed to the explorer, which renders the page. The
 * one-shot AllowNavigation flag in the application variables lets the next navigation through and
 * is cleared as it passes. Back and forward set it, so a history step is not rerouted. Showing the
 * window loads the main page, Home loads it again and Print prints the view.
 */
#include "configuration_suite/shell/FormDatabase.h"

#include <QApplication>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "configuration_suite/database/DatabaseExplorer.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FormDatabase.h"

namespace {

// The print button's picture: a printer with its sheet.
QIcon PrinterIcon() {
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x00, 0x33, 0x66));
    painter.setBrush(Qt::white);
    painter.drawRect(5, 1, 9, 7);
    painter.setBrush(QColor(0xD2, 0xD3, 0xD8));
    painter.drawRect(1, 7, 17, 8);
    painter.setBrush(Qt::white);
    painter.drawRect(5, 12, 9, 6);
    painter.fillRect(14, 9, 2, 2, QColor(0xFF, 0x66, 0x00));
    return QIcon(picture);
}

}  // namespace

TFormDatabase::TFormDatabase(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      Variables(variables),
      Explorer(std::make_unique<TDatabaseExplorer>(variables)),
      ui_(std::make_unique<Ui::TFormDatabase>()) {
    ui_->setupUi(this);
    // The window stays at the size the form was built with.
    setFixedSize(size());
    setWindowTitle(LoadStr(16001));

    const QColor hot(0xC7, 0xC7, 0xCA);
    const QColor down(0xD2, 0xD3, 0xD8);
    // Each toolbar button gets the same hover and pressed colours and its icon. The first three
    // icons come from the current style.
    const std::pair<TAdvToolButton*, QIcon> buttons[] = {
        {ui_->btPreviousPage, style()->standardIcon(QStyle::SP_ArrowBack)},
        {ui_->btNextPage, style()->standardIcon(QStyle::SP_ArrowForward)},
        {ui_->btHome, style()->standardIcon(QStyle::SP_DirHomeIcon)},
        {ui_->btPrint, PrinterIcon()}};
    for (const auto& [button, icon] : buttons) {
        button->SetColorHot(hot);
        button->SetColorDown(down);
        button->setIcon(icon);
    }
    connect(ui_->btPreviousPage, &QToolButton::clicked, this, &TFormDatabase::btPreviousPageClick);
    connect(ui_->btNextPage, &QToolButton::clicked, this, &TFormDatabase::btNextPageClick);
    connect(ui_->btHome, &QToolButton::clicked, this, &TFormDatabase::btHomeClick);
    connect(ui_->btPrint, &QToolButton::clicked, this, &TFormDatabase::btPrintClick);
    connect(ui_->mozilla, &TCppWebBrowser::BeforeNavigate2, this, &TFormDatabase::mozillaBeforeNavigate2);
}

TFormDatabase::~TFormDatabase() = default;

void TFormDatabase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window given back by the window system is not shown anew.
    if (!event->spontaneous()) FormShow();
}

void TFormDatabase::FormShow() {
    // Removes one override cursor, so a busy cursor still set ends once the main page has been
    // requested.
    Explorer->Navigate(QStringLiteral("MainPage"), ui_->mozilla);
    QApplication::restoreOverrideCursor();
}

void TFormDatabase::btHomeClick() {
    Explorer->Navigate(QStringLiteral("MainPage"), ui_->mozilla);
}

void TFormDatabase::btPreviousPageClick() {
    // With no step back it returns, leaving the flag unset, so the next navigation is still
    // rerouted.
    if (!ui_->mozilla->View()->history()->canGoBack()) return;
    // The earlier page file is shown as it is.
    Variables->SetAllowNavigation(true);
    ui_->mozilla->GoBack();
}

void TFormDatabase::btNextPageClick() {
    if (!ui_->mozilla->View()->history()->canGoForward()) return;
    Variables->SetAllowNavigation(true);
    ui_->mozilla->GoForward();
}

void TFormDatabase::btPrintClick() {
    ui_->mozilla->Print();
}

void TFormDatabase::mozillaBeforeNavigate2(const QString& url, bool* cancel) {
    // The flag passes exactly one navigation: it is cleared here, so the one after it is cancelled
    // again.
    if (Variables->GetAllowNavigation()) {
        Variables->SetAllowNavigation(false);
        return;
    }
    *cancel = true;
    // The address as the page wrote it: the browser encodes quotes and blanks.
    const QString address = QUrl::fromPercentEncoding(url.toUtf8());
    // Rendered once the browser has finished refusing this navigation.
    QMetaObject::invokeMethod(
        this, [this, address] { Explorer->Navigate(address, ui_->mozilla); }, Qt::QueuedConnection);
}

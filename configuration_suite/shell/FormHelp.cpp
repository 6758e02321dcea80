/*
 * Shows the PDF manual in a separate window that deletes itself on close. OpenPage loads the
 * manual on first use and jumps to a 1-based page. The buttons step through pages by turning the
 * 1-based CurrentPage back into the 0-based index that GoToPage clamps. Print renders each page of
 * the chosen range as an image. The destructor clears HelpForm when it still points here, so the
 * open-windows record does not keep a deleted form.
 */
#include "configuration_suite/shell/FormHelp.h"

#include <QPainter>
#include <QPdfPageNavigator>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OpenWindows.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "ui_FormHelp.h"

TFormHelp::TFormHelp(QWidget* owner, TApplicationVariables* variables)
    : QWidget(owner, Qt::Window), ui_(std::make_unique<Ui::TFormHelp>()), Variables(variables) {
    Log(AdvLog, LogCategory::Functions, "FormHelp constructor");
    ui_->setupUi(this);
    // Closing destroys the form, which runs the destructor that clears HelpForm.
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->pdfManual->setDocument(&document_);
    ui_->pdfManual->setPageMode(QPdfView::PageMode::SinglePage);
    ui_->pdfManual->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    connect(ui_->btPreviousPage, &QToolButton::clicked, this, &TFormHelp::btPreviousPageClick);
    connect(ui_->btNextPage, &QToolButton::clicked, this, &TFormHelp::btNextPageClick);
    connect(ui_->btPrint, &QToolButton::clicked, this, &TFormHelp::btPrintClick);
}

TFormHelp::~TFormHelp() {
    Log(AdvLog, LogCategory::Functions, "FormHelp destructor");
    if (Variables != nullptr && Variables->OpenWindows != nullptr && Variables->OpenWindows->HelpForm == this) {
        Variables->OpenWindows->HelpForm = nullptr;
    }
    // Detaches the view from document_ while both still exist.
    ui_->pdfManual->setDocument(nullptr);
}

void TFormHelp::OpenPage(int pageNumber) {
    Log(AdvLog, LogCategory::Functions, "TFormHelp::OpenPage, PageNumber=" + std::to_string(pageNumber));
    // A failed load shows an error and leaves the window hidden. manualLoaded_ stays false, so the
    // next OpenPage tries the load again.
    if (!manualLoaded_ && !LoadManual()) return;
    // Callers number pages from 1. A page of 0 or less clamps to the first.
    GoToPage(pageNumber - 1);
    show();
    raise();
    activateWindow();
}

bool TFormHelp::LoadManual() {
    const QString path = GetProgramFolder() + QLatin1String(kManualFileName);
    // An empty PDF also counts as a failure. Once loaded, pageCount is at least 1 and the clamp in
    // GoToPage has a valid range.
    if (document_.load(path) != QPdfDocument::Error::None || document_.pageCount() == 0) {
        document_.close();
        if (Variables != nullptr) Variables->ErrorMessage(QStringLiteral("Cannot open the manual ") + path);
        return false;
    }
    manualLoaded_ = true;
    return true;
}

int TFormHelp::CurrentPage() const {
    // 0 before the manual is loaded; after that, the navigator's 0-based page plus 1.
    return manualLoaded_ ? ui_->pdfManual->pageNavigator()->currentPage() + 1 : 0;
}

void TFormHelp::GoToPage(int index) {
    // On page 1 of 10, Previous asks for index -1 and stays at 0. On page 10, Next asks for 10 and
    // stays at 9.
    const int page = std::clamp(index, 0, document_.pageCount() - 1);
    // The jump keeps the current zoom and goes to the top of the page.
    ui_->pdfManual->pageNavigator()->jump(page, QPointF(), ui_->pdfManual->pageNavigator()->currentZoom());
}

void TFormHelp::btPreviousPageClick() {
    if (manualLoaded_) GoToPage(CurrentPage() - 2);
}

void TFormHelp::btNextPageClick() {
    if (manualLoaded_) GoToPage(CurrentPage());
}

void TFormHelp::btPrintClick() {
    if (!manualLoaded_) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QLatin1String(kManualFileName));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, document_.pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // fromPage and toPage are 0 when no range was chosen, which means all pages. A chosen range is
    // 1-based and is turned into indexes here.
    int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int last = printer.toPage() > 0 ? printer.toPage() - 1 : document_.pageCount() - 1;
    QPainter painter(&printer);
    for (int page = first; page <= last; ++page) {
        // A new sheet comes before each page but the first, so no blank sheet ends the job.
        if (page > first) printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF points = document_.pagePointSize(page);
        // Each page is scaled to fit the printable area with its aspect kept, and is drawn from
        // the area's top-left corner.
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        painter.drawImage(QRect(target.topLeft(), size), document_.render(page, size));
    }
}

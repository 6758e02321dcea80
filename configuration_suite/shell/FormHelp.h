#pragma once
// The user manual, a PDF beside the program, opened at a page. The window
// frees itself when closed.
#include <QPdfDocument>
#include <QWidget>
#include <memory>

namespace Ui { class TFormHelp; }
class TApplicationVariables;

class TFormHelp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kManualFileName = "manual_1033.pdf";

    TFormHelp(QWidget* owner, TApplicationVariables* variables);
    ~TFormHelp() override;

    // Loads the manual once, goes to the page (1-based, clamped to the
    // manual's pages) and shows the window.
    void OpenPage(int pageNumber);
    // The page shown, 1-based; 0 without a manual.
    int CurrentPage() const;
    bool ManualLoaded() const { return manualLoaded_; }

public slots:
    void btPreviousPageClick();
    void btNextPageClick();
    void btPrintClick();

private:
    bool LoadManual();
    void GoToPage(int index);

    std::unique_ptr<Ui::TFormHelp> ui_;
    TApplicationVariables* const Variables;
    QPdfDocument document_;
    bool manualLoaded_ = false;
};

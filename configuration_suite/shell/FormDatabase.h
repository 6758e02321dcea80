#pragma once
// The database explorer window: a toolbar over the browser `mozilla`, whose
// every navigation is cancelled and rendered by the explorer, except the load
// of the page file the explorer has just written, which passes once.
#include <QDialog>
#include <memory>

namespace Ui { class TFormDatabase; }
class TApplicationVariables;
class TDatabaseExplorer;

class TFormDatabase : public QDialog {
    Q_OBJECT
public:
    TFormDatabase(QWidget* owner, TApplicationVariables* variables);
    ~TFormDatabase() override;

    TApplicationVariables* const Variables;
    std::unique_ptr<TDatabaseExplorer> Explorer;

public slots:
    void FormShow();
    void btHomeClick();
    // The page one step back (forward) in the browser's history.
    void btPreviousPageClick();
    void btNextPageClick();
    void btPrintClick();
    void mozillaBeforeNavigate2(const QString& url, bool* cancel);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormDatabase> ui_;
};

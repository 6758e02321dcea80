#pragma once
// The interface language of the suite, stored per user and program; it takes
// effect at the next start.
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace Ui { class TFrameParameters; }
class TApplicationVariables;

// One language of the list: the name shown and the code stored.
struct TOVISLanguage {
    QString Name;
    QString Code;
};

class TFrameParameters : public QWidget {
    Q_OBJECT
public:
    TFrameParameters(QWidget* owner, TApplicationVariables* variables);
    ~TFrameParameters() override;

    // The code stored for this program (empty: the system's language), and
    // storing it; false when the key cannot be opened or written.
    static QString ReadLanguageCode();
    static bool WriteLanguageCode(const QString& code);
    // The name of the first language of that code, "Default" when none has it.
    QString LanguageNameOfCode(const QString& code) const;

    TApplicationVariables* const Variables;
    // In the order of the items of cboGUI.
    const std::vector<TOVISLanguage> Languages;

public slots:
    void btApplyClick();
    void btCancelClick();

private:
    std::unique_ptr<Ui::TFrameParameters> ui_;
};

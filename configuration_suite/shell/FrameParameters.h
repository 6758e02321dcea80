#pragma once
// The interface language of the suite, stored per user and program.
#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui { class TFrameParameters; }
class TApplicationVariables;

class TFrameParameters : public QWidget {
    Q_OBJECT
public:
    TFrameParameters(QWidget* owner, TApplicationVariables* variables);
    ~TFrameParameters() override;

    // The interface language stored for this program (empty: the system's),
    // and storing it; it takes effect at the next start.
    static QString ReadLanguageCode();
    static bool WriteLanguageCode(const QString& code);

    TApplicationVariables* const Variables;

private:
    std::unique_ptr<Ui::TFrameParameters> ui_;
};

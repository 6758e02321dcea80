// A label template of any content: it loads or gives its error; a template
// that loads paints with a value for each of its variables.
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <string>

#include "configuration_suite/labels/LabelTemplate.h"
#include "tests/fuzz/FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ovtest::TempFolder& folder = StartFuzzApplication();
    const std::string path = folder.write("fuzz.lab", std::string(reinterpret_cast<const char*>(data), size));
    int error = 0;
    const std::optional<LabelTemplate> label = LabelTemplate::Load(QString::fromStdString(path), error);
    if (!label) return 0;
    QStringList values;
    for (const LabelTemplate::Variable& variable : label->Variables()) values << variable.name;
    QImage page(160, 120, QImage::Format_RGB32);
    QPainter painter(&page);
    label->Paint(painter, values);
    return 0;
}

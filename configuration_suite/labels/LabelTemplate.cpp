/*
 * Parses a label template from XML into a list of drawing items, and draws them in millimetre
 * units on any paint device. Load reads the root's size and printer, then turns each child
 * element, in order, into one item. It collects the variable elements into a separate list and
 * stores each one's index in its item. Any bad or unknown element rejects the whole file. Paint
 * converts millimetres to device pixels from the device's logical DPI, draws the items in file
 * order, and takes each variable's text from the values passed in, by index.
 */
#include "configuration_suite/labels/LabelTemplate.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "configuration_suite/labels/LabelApplication.h"

namespace {

// A number attribute; the fallback when the attribute is absent (none: required).
bool ReadNumber(const QDomElement& element, const QString& name, double& value,
                std::optional<double> fallback = std::nullopt) {
    // An absent attribute succeeds only when a fallback is given.
    if (!element.hasAttribute(name)) {
        if (!fallback) return false;
        value = *fallback;
        return true;
    }
    // A present attribute never falls back. It must parse, after trimming, as a finite number with
    // a "." decimal, so " 2.5 " gives 2.5, while "2,5" or "x" fails.
    bool ok = false;
    value = element.attribute(name).trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

bool ReadPoint(const QDomElement& element, const QString& x, const QString& y, QPointF& point) {
    double px = 0;
    double py = 0;
    if (!ReadNumber(element, x, px) || !ReadNumber(element, y, py)) return false;
    point = QPointF(px, py);
    return true;
}

bool ReadBool(const QDomElement& element, const QString& name, bool& value) {
    // An absent attribute reads as false. Only exactly true or false passes after trimming, so
    // "True" or "1" fails.
    const QString text = element.attribute(name, QStringLiteral("false")).trimmed();
    if (text != QLatin1String("true") && text != QLatin1String("false")) return false;
    value = text == QLatin1String("true");
    return true;
}

}  // namespace

std::optional<LabelTemplate> LabelTemplate::Load(const QString& path, int& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = LabelError::FileNotReadable;
        return std::nullopt;
    }
    QDomDocument document;
    // Malformed XML counts as not a template, not as an unreadable file.
    if (!document.setContent(&file)) {
        error = LabelError::NotATemplate;
        return std::nullopt;
    }
    file.close();

    // This is set before the content is checked, so every later rejection reports NotATemplate.
    // Only an image that cannot be loaded overrides it, and success resets it to None.
    error = LabelError::NotATemplate;
    const QDomElement root = document.documentElement();
    LabelTemplate label;
    double width = 0;
    double height = 0;
    // The root must be a label element with a positive width and height.
    if (root.tagName() != QLatin1String("label") || !ReadNumber(root, QStringLiteral("width"), width) ||
        !ReadNumber(root, QStringLiteral("height"), height) || width <= 0 || height <= 0)
        return std::nullopt;
    label.size_ = QSizeF(width, height);
    label.printer_ = root.attribute(QStringLiteral("printer"));

    // Image file names are resolved against the template's own folder, not the working directory.
    const QDir folder = QFileInfo(path).absoluteDir();
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        Item item;
        const QString tag = element.tagName();
        bool ok = true;
        if (tag == QLatin1String("text") || tag == QLatin1String("variable")) {
            item.fontFamily = element.attribute(QStringLiteral("font"), QStringLiteral("Liberation Sans"));
            ok = ReadPoint(element, QStringLiteral("x"), QStringLiteral("y"), item.from) &&
                 ReadNumber(element, QStringLiteral("size"), item.fontSize, 10.0) && item.fontSize > 0 &&
                 ReadBool(element, QStringLiteral("bold"), item.bold);
            if (tag == QLatin1String("text")) {
                item.kind = Item::Kind::Text;
                item.text = element.text();
            } else {
                const QString name = element.attribute(QStringLiteral("name"));
                // A variable without a name rejects the whole template.
                ok = ok && !name.isEmpty();
                item.kind = Item::Kind::Variable;
                // The index is taken before the push, so it equals the new variable's position;
                // the second variable element gets 1.
                item.variable = static_cast<int>(label.variables_.size());
                label.variables_.push_back({name, element.text()});
            }
        } else if (tag == QLatin1String("line")) {
            item.kind = Item::Kind::Line;
            ok = ReadPoint(element, QStringLiteral("x1"), QStringLiteral("y1"), item.from) &&
                 ReadPoint(element, QStringLiteral("x2"), QStringLiteral("y2"), item.to) &&
                 ReadNumber(element, QStringLiteral("width"), item.lineWidth, 0.2) && item.lineWidth > 0;
        } else if (tag == QLatin1String("rect") || tag == QLatin1String("image")) {
            double w = 0;
            double h = 0;
            ok = ReadPoint(element, QStringLiteral("x"), QStringLiteral("y"), item.from) &&
                 ReadNumber(element, QStringLiteral("width"), w) && ReadNumber(element, QStringLiteral("height"), h) &&
                 w > 0 && h > 0;
            // This is the opposite corner: x=1, y=1, width=68, height=33 gives 69,34.
            item.to = item.from + QPointF(w, h);
            if (tag == QLatin1String("rect")) {
                item.kind = Item::Kind::Rect;
                ok = ok && ReadNumber(element, QStringLiteral("line"), item.lineWidth, 0.2) && item.lineWidth > 0;
            } else {
                item.kind = Item::Kind::Image;
                const QString name = element.attribute(QStringLiteral("file"));
                // This returns before the image is loaded, so bad geometry or a missing file name
                // reports NotATemplate.
                if (!ok || name.isEmpty()) return std::nullopt;
                if (!item.image.load(folder.filePath(name))) {
                    error = LabelError::FileNotReadable;
                    return std::nullopt;
                }
            }
        } else {
            ok = false;
        }
        if (!ok) return std::nullopt;
        label.items_.push_back(std::move(item));
    }
    error = LabelError::None;
    return label;
}

void LabelTemplate::Paint(QPainter& painter, const QStringList& values) const {
    // Device pixels per millimetre.
    const double xScale = painter.device()->logicalDpiX() / 25.4;
    const double yScale = painter.device()->logicalDpiY() / 25.4;
    const auto toDevice = [&](QPointF mm) { return QPointF(mm.x() * xScale, mm.y() * yScale); };
    // The page rectangle in device pixels. At 300 dpi, about 11.81 pixels per millimetre, a 70 ×
    // 35 mm label becomes roughly 827 × 413 pixels.
    const QRectF page(QPointF(0, 0), toDevice(QPointF(size_.width(), size_.height())));

    for (const Item& item : items_) {
        QPen pen(Qt::black);
        // Line widths scale with the horizontal factor only. Each item resets the pen and the
        // brush, so rectangles are drawn as outlines.
        pen.setWidthF(item.lineWidth * xScale);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (item.kind) {
        case Item::Kind::Text:
        case Item::Kind::Variable: {
            QFont font(item.fontFamily);
            // Font sizes stay in points, which Qt resolves against the device's resolution itself.
            font.setPointSizeF(item.fontSize);
            font.setBold(item.bold);
            painter.setFont(font);
            // For an index past the end of values, values.value gives an empty string, so a short
            // list prints nothing for the missing variables.
            const QString text = item.kind == Item::Kind::Text ? item.text : values.value(item.variable);
            // The text box runs from the item's corner to the page's bottom-right; TextDontClip
            // still draws text that overflows it.
            painter.drawText(QRectF(toDevice(item.from), page.bottomRight()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
            break;
        }
        case Item::Kind::Line:
            painter.drawLine(toDevice(item.from), toDevice(item.to));
            break;
        case Item::Kind::Rect:
            painter.drawRect(QRectF(toDevice(item.from), toDevice(item.to)));
            break;
        case Item::Kind::Image:
            // The image is stretched to fill the rectangle, whatever its own aspect ratio.
            painter.drawImage(QRectF(toDevice(item.from), toDevice(item.to)), item.image);
            break;
        }
    }
}

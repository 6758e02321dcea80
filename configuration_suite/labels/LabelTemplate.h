#pragma once
// A label template file (".lab"), XML:
//
//   <label width="70" height="35" printer="queue">      size in mm; printer optional
//     <text x="2" y="2" font="Liberation Sans" size="8" bold="true">Fixed text</text>
//     <variable name="OVIS_SERIAL_NUMBER" x="20" y="2" size="10">default</variable>
//     <line x1="0" y1="9" x2="70" y2="9" width="0.3"/>
//     <rect x="1" y="1" width="68" height="33" line="0.3"/>
//     <image x="50" y="20" width="18" height="12" file="logo.png"/>
//   </label>
//
// Lengths and positions are millimetres from the label's top-left corner
// ("." decimals); x and y of a text are the top-left of its first line; font
// sizes are points (font "Liberation Sans", size 10, bold "false" unless
// given); line widths default to 0.2 mm; an image file is relative to the
// template's folder. A variable's text is printed unless a value is set. The
// variables are the variable elements in document order; names are kept
// exactly as written.
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;

class LabelTemplate {
public:
    struct Variable {
        QString name;
        QString defaultText;
    };

    // The template of a file; nullopt with error set to a LabelError code.
    static std::optional<LabelTemplate> Load(const QString& path, int& error);

    QSizeF Size() const { return size_; }  // mm
    const QString& Printer() const { return printer_; }
    const std::vector<Variable>& Variables() const { return variables_; }

    // Draws the label on the painter's device, whose page is the label;
    // values[i] is printed for Variables()[i].
    void Paint(QPainter& painter, const QStringList& values) const;

private:
    struct Item {
        enum class Kind { Text, Variable, Line, Rect, Image };
        Kind kind = Kind::Text;
        QPointF from;  // text's top-left, line's start, rectangle's or image's corner
        QPointF to;    // line's end, the opposite corner
        double lineWidth = 0.2;
        QString text;      // fixed text
        int variable = 0;  // index in variables_
        QString fontFamily;
        double fontSize = 10;
        bool bold = false;
        QImage image;
    };

    QSizeF size_;
    QString printer_;
    std::vector<Variable> variables_;
    std::vector<Item> items_;
};

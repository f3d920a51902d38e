/*
 * Builds fonts and breaks a text object's text into lines at device resolution, so that measuring
 * and painting share one set of line positions.
 */
#include "reporttext.h"

#include <algorithm>

namespace qrn::report {

QFont makeFont(const FontSpec& f) {
    QFont font(f.family);
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

double layoutText(QTextLayout* tl, const ReportObject& o, const QString& text, const QPaintDevice* device) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // QTextLayout does not break at a newline character, only at a line separator.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    tl->setText(t);
    tl->setFont(QFont(makeFont(o.font), device));
    QTextOption opt(o.align & Qt::AlignHorizontal_Mask);
    opt.setWrapMode(o.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    tl->setTextOption(opt);
    // Kept at 1 px or more, so an object narrower than its padding still has a usable line width.
    const double width = std::max(1.0, (o.rect.width() - 2 * kTextPadding) * pxPerMmX(device));
    double y = 0;
    tl->beginLayout();
    for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    tl->endLayout();
    return y;
}

}  // namespace qrn::report

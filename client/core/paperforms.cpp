/*
 * Keeps one map of named page sizes for the whole program: addpaperforms feeds the built-in table
 * through addpaperform, and paperForm and paperFormNames see only what was added before they are
 * called.
 */
#include "paperforms.h"

#include <QMap>
#include <QSizeF>
#include <cmath>

namespace qrn::client {

namespace {
QMap<QString, QPageSize>& forms() {
    static QMap<QString, QPageSize> f;
    return f;
}
}  // namespace

const QList<PaperSize>& paperSizes() {
    static const QList<PaperSize> sizes{
        {"2.95x6", 749.3, 1524},        {"10x3.67", 2540, 932.18},        {"10x4.53", 2540, 1150.62},
        {"10x5.5", 2540, 1397},         {"5.5x3.67", 1397, 932.18},       {"8.27x11.22", 2100.58, 2849.88},
        {"7.56x3.67", 1920.24, 932.18}, {"7.56x11.14", 1920.24, 2829.56},
    };
    return sizes;
}

void addpaperform(const QString& name, double width, double height) {
    // 749.3 becomes 74930 and then 74.93 mm; the check below sees the rounded value, so a width of
    // 0.004 counts as zero and is refused.
    const double w = std::round(width * 100) / 1000.0;  // thousandths of a millimetre, as millimetres
    const double h = std::round(height * 100) / 1000.0;
    if (name.isEmpty() || w <= 0 || h <= 0) return;
    forms().insert(name, QPageSize(QSizeF(w, h), QPageSize::Millimeter, name, QPageSize::ExactMatch));
}

void addpaperforms() {
    for (const PaperSize& s : paperSizes()) addpaperform(QString::fromLatin1(s.name), s.width, s.height);
}

QPageSize paperForm(const QString& name) { return forms().value(name); }

// In key order of the map, not in the order of paperSizes: 10x3.67 comes before 2.95x6.
QStringList paperFormNames() { return forms().keys(); }

}  // namespace qrn::client

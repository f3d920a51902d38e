#pragma once
// Text of report objects on a paint device: fonts, line layout and millimetre scale, shared by
// the page layout (which measures) and the painting (which draws the same lines).
#include <QFont>
#include <QPaintDevice>
#include <QTextLayout>

#include "reporttemplate.h"

namespace qrn::report {

constexpr double kTextPadding = 0.5;  // mm between a text and its box's left and right sides

inline double pxPerMmX(const QPaintDevice* d) { return d->logicalDpiX() / 25.4; }
inline double pxPerMmY(const QPaintDevice* d) { return d->logicalDpiY() / 25.4; }

QFont makeFont(const FontSpec& f);

// Lays text out in the object's width for device; returns the text's height in pixels.
double layoutText(QTextLayout* tl, const ReportObject& o, const QString& text, const QPaintDevice* device);

}  // namespace qrn::report

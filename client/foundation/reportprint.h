#pragma once
// Printing of the report forms: a panel's grid through the grid print, and a report template
// over one client dataset. Both go to one output (the print preview; tests put a PDF writer in).
#include <QString>
#include <functional>

#include "clientdataset.h"
#include "gridprint.h"
#include "qrngrid.h"

namespace qrn::client {

// Where a prepared report goes; caption is the preview's. The default previews it.
using ReportOutput = std::function<void(report::Report& r, const QString& caption)>;
void setReportOutput(ReportOutput out);  // nullptr restores the preview

// The grid as the grid print takes it: visible columns, cell texts, footer sums.
report::GridPrintData gridprintdata(const grid::QrnGrid& grid);

// The grid print of a report: caption on the page header, today above the grid, "制表人:" +
// the user's name below it.
void printgridreport(const grid::QrnGrid& grid, const QString& caption, const QString& today, bool landscape);

// A template print over ds, seen by the template as dataset (and the units as 系统参数): with design the
// template opens in the designer and nothing prints; otherwise ver1 and ver2 are set and it prints (setting
// 打印预览 "打印") or previews. Empty text, or why nothing was printed.
QString printtemplate(const QString& file, const QString& dataset, const ClientDataSet& ds,
                      const QString& ver1, const QString& ver2, const QString& caption, bool design);

}  // namespace qrn::client

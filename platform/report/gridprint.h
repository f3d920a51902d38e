#pragma once
// Printing a grid as it is shown: its visible columns fitted to the page width, a centred page
// header (first line large and bold), a text above and below the grid, the footer sums, and
// a page footer on the right ("共&[Pages]页,第&[Page]页" gives the page count and number).
// The printout goes through a Report, so PDF, printer and preview work as for templates.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include "report.h"

namespace qrn::report {

struct GridPrintData {
    QStringList titles;
    QVector<Qt::Alignment> alignments;  // per column; left when missing
    QVector<QStringList> rows;          // texts as the grid shows them
    QStringList footer;                 // footer sums per column; none when empty
};

class GridPrint {
  public:
    GridPrint();

    void setGrid(const GridPrintData& grid) { grid_ = grid; }
    void setPageHeader(const QString& text) { header_ = text; }
    QString pageHeader() const { return header_; }
    void setBeforeGrid(const QString& text) { before_ = text; }
    void setAfterGrid(const QString& text) { after_ = text; }
    void setPageFooter(const QString& text) { footer_ = text; }
    // Replaced everywhere in the page header and the texts above and below the grid.
    void setSubstitutions(const QHash<QString, QString>& subs) { subs_ = subs; }
    void setLandscape(bool landscape) { landscape_ = landscape; }
    bool landscape() const { return landscape_; }

    // The report of the grid as it stands now, ready for printToPdf, print or preview.
    Report& prepared();

  private:
    ReportTemplate buildTemplate() const;
    QString substituted(const QString& text) const;

    GridPrintData grid_;
    QString header_;
    QString before_;
    QString after_;
    QString footer_;
    QHash<QString, QString> subs_;
    bool landscape_ = false;
    MemoryDataSource data_;
    Report report_;
};

}  // namespace qrn::report

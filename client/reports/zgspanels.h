#pragma once
// The panels of the head-office report form as data: the codes each panel serves, its report
// table and dataset, its grid columns, the run-time headings of its slot columns and its SELECT,
// every typed or picked value bound as a parameter.
#include <QDate>
#include <QString>
#include <QVector>

#include "fgscolumns.h"
#include "fgsqueries.h"

namespace qrn::client {

struct ZgsPanelDef {
    QString key;      // skmx, lhtjb, ... (names the panel's components)
    QString table;    // its report table
    QString dataset;  // the data module's dataset of that table
    int spaces;       // the run of spaces of the grid print's period line
    bool landscape;
    bool deletes;  // has the 删除 button
};

const QVector<ZgsPanelDef>& zgspanels();
// The panel serving code (nullptr for a code no panel serves).
const ZgsPanelDef* zgspanelofcode(const QString& code);

// The design columns of the panel's grid.
QVector<ColDef> zgscolumns(const QString& key);
// The SELECT of the heading rows of code (first column the heading, second the slot; BH and SM
// for the customer sources); empty for a code without run-time headings.
QString zgsheadingsql(const QString& code);
// The slot columns that the heading rows show, and their headings.
QVector<ColChange> zgsheadings(const QString& code, const QVector<SlotTitle>& rows);

struct ZgsQueryInput {
    QString code;
    QDate from;
    QDate to;
    bool oneunit = true;    // 单位选择 ticked
    bool units = true;      // the unit list has rows
    QString unit;           // the picked unit
    bool yearly = false;    // 年报汇总 ticked
    bool byspcode = false;  // 代码 ticked
    QString spcode;
};

// The report key of the goods-received reports: 'yyyy' + 'yyyy' (year report, 年报汇总 ticked),
// 'yyyymm' + 'yyyymm' (year report), or the days.
QString lhtjbkey(const QString& code, const QDate& from, const QDate& to, bool yearly);
FgsQuery zgsquery(const QString& key, const ZgsQueryInput& in);

}  // namespace qrn::client

#pragma once
// The panels of the works report form as data: the codes each panel serves, its report table and
// dataset, its grid columns, the run-time headings of its slot columns, its SELECT (every typed
// or picked value bound), and the subtotal rows of the period-on-period report.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "fgscolumns.h"
#include "fgsqueries.h"

namespace qrn::client {

class ClientDataSet;

struct GcPanelDef {
    QString key;      // gc_jxcqkb, yhssk, ... (names the panel's components)
    QString table;    // its report table
    QString dataset;  // the data module's dataset of that table
};

const QVector<GcPanelDef>& gcpanels();
const GcPanelDef* gcpanelofcode(const QString& code);

QVector<ColDef> gccolumns(const QString& key);
// The columns of the statement's customer list.
QVector<ColDef> gccustomercolumns();
// The SELECT of the slot headings of code (heading, slot); empty without run-time headings.
QString gcheadingsql(const QString& code);
// The slot columns the heading rows show, and their headings.
QVector<ColChange> gcheadings(const QString& code, const QVector<SlotTitle>& rows);

struct GcQueryInput {
    QString code;
    QDate from;
    QDate to;
    QString user;         // the user's unit
    bool byname = false;  // 名称 (卡号 on the customer sales) ticked
    QString name;
    bool bykind = false;  // 类型 ticked
    QString kind;
    bool byregion = false;  // 区域 ticked
    QString region;
    bool oneunit = true;  // goods-in: 单位选择 ticked
    bool units = true;    // the unit list has rows
    QString unit;         // the picked unit
};

FgsQuery gcquery(const QString& key, const GcQueryInput& in);

// The date check: empty when from is not later than to, else the refusal.
QString gcdatecheck(const QDate& from, const QDate& to);

// The customers of the user's unit whose field (卡号, 名称 or 地址) begins with text; empty sql
// for no field.
FgsQuery gccustomersearch(const QString& box, const QString& text, const QString& user);
// The statement of customer hh over the days.
FgsQuery gcstatement(const QVariant& hh, const QString& user, const QDate& from, const QDate& to);

// Appends to the period-on-period rows one "小计" row per SHFS group and one "合计" row (client
// copy only).
void gcsubtotals(ClientDataSet& ds);

}  // namespace qrn::client

#pragma once
// The SELECTs of the branch report panels: the report key, the unit filter, the report code and
// each panel's options, every value bound as a parameter.
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace qrn::client {

struct FgsQueryInput {
    QString code;
    QDate from;
    QDate to;
    bool oneunit = true;  // 单位选择 checked
    QString unit;         // the chosen unit; empty: no unit list (the filter matches nothing)
    bool hz = false;      // the panel's 汇总 option
    // commission
    bool byssy = true;
    QString ssyname;
    QString ssydm;
    // receivables
    bool lockedonly = false;
    QString fkfs = QStringLiteral("所有");
    // large customers: thresholds, when their boxes are checked
    bool sks = true;
    double sksmin = 100;
    bool mks = true;
    double mksmin = 100;
};

struct FgsQuery {
    QString sql;
    QVariantMap params;
};

// The query of the panel for the input; empty sql for a panel without one.
FgsQuery fgsquery(const QString& panel, const FgsQueryInput& in);

}  // namespace qrn::client

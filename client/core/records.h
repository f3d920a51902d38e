#pragma once
// The records of one login: the operator, the operator's unit with the session dates, the
// function the current multi-function form serves, and the price profile of the customer being
// served. One instance of each per run (definevar.h); the login fills them.
#include <QDate>
#include <QString>
#include <array>

namespace qrn::client {

struct TUser {
    QString DM;    // staff code; "ADMIN"/"EDITOR" in it holds every right
    QString SM;    // staff name
    QString MM;    // the password as typed, trimmed
    QString DH;    // the operator's unit code
    QString GLFW;  // units the operator may see: 'code','code'...; empty for all
    QString QQ;    // "有": may change other operators' documents
};

struct TXtcs {
    QString MC;      // the unit's name
    QString DBTYPE;  // SQL dialect of the statements the client builds
    QString HTTPBZ;  // newest client version published for the unit
    QString HTTPIP;  // folder address the updater downloads from
    QString fetionhostid;
    QString fetionpass;
    QString fetionsendid;
    QDate SYSDATA;    // the server's date at session start
    QDate JYDATA;     // business date
    QDate MONTHFROM;  // first day of the month of SYSDATA
    QDate MONTHTO;    // last day of that month
    QString DZ;       // the unit's address, and its code, as the unit forms last chose it
    QString DH;
};

struct TBbdm {
    QString BBDM;  // function code
    QString BBMC;  // its title
};

struct TYhzl {
    QString HH;
    QString CALLGLHH;  // card number of the customer of the current call, "NONO" for none
    QString VIPBZ;
    std::array<QString, 5> PP;  // PP1..PP5
    QString FKFS;
    QString KHLX;
    std::array<double, 5> DJ{};    // DJ1..DJ5
    std::array<double, 5> ZTDJ{};  // ZTDJ1..ZTDJ5
    double SSTC = 0;
    std::array<double, 5> SSTCn{};  // SSTC1..SSTC5
};

}  // namespace qrn::client

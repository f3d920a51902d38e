#pragma once
// The queries of the customer list and the call-log view, with every typed or picked value bound
// as a parameter, and the rules of the phone-number clean-up and the recording file of a call.
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace qrn::client {

struct YhzlListInput {
    bool unitOn = false;
    QString unit;
    bool dateOn = true;  // "开户日期:从"
    QDate from, to;
    bool all = true;  // "所有": none of the criteria below
    bool statusBox = false;
    QString status;  // "标准", "退户", "潜在"
    // Criteria whose box is ticked; contained in the column:
    std::optional<QString> glhh, mc, dz, dhhm, ywjl;
    // begin the column:
    std::optional<QString> khlx, fkfs, khfs, dy, ld;
    // one of PP1..PP5 equals it:
    std::optional<QString> spcode;
    bool customers = true;  // "客户": LX 0 or 2; else suppliers, LX 1
};

struct LdlsListInput {
    enum class Option { All, New, Operator, Number, Card };
    Option option = Option::All;
    QString value;  // the operator's code, the number or card text
    bool dateOn = true;
    QDate from, to;
    bool unitOn = false;
    QString unit;
};

struct ListQuery {
    QString sql;
    QVariantMap params;
};

ListQuery yhzllistquery(const YhzlListInput& in);
ListQuery ldlslistquery(const LdlsListInput& in);

// The "升位" form of a stored phone field.
QString cleanphone(const QString& dhhm);

// The recording number of a call key: the text after its first "#" (all of it without one), at
// most 20 characters, trimmed.
QString recordingnumber(const QString& key);

}  // namespace qrn::client

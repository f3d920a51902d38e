/*
 * Turns the transcribed seed rows into rows as the database stores them. Both lookups pass through
 * stored(), the one place where trimming and padding are applied, so the code-table form and a
 * fresh database see the same values. The seed lists are rebuilt on each call; only the category
 * list is kept.
 */
#include "defaultcodes.h"

#include <utility>

#include "defaultcoderows.h"

namespace qrn::schema {

namespace {

QVector<seed::Category> seedCategories() { return seed::transactionTypes() + seed::otherCodes(); }

DefaultCode stored(const seed::Category& c, const seed::Row& r) {
    DefaultCode d;
    d.bm = QString::fromUtf8(c.bm).trimmed();
    d.bh = r.bh;
    // A code derived from BH is padded on the right: BH 5 with padTo 2 gives "5 ", while 12 stays
    // "12" and a longer number is not cut. A written code is taken as it is, blanks included.
    d.dm = r.dm ? QString::fromUtf8(r.dm) : QString::number(r.bh).leftJustified(c.padTo, QLatin1Char(' '));
    d.sm = QString::fromUtf8(r.sm).trimmed();
    d.bz = QString::fromUtf8(r.bz).trimmed();
    d.fieldname = QString::fromUtf8(r.fieldname).trimmed();
    d.qybz = QString::fromUtf8(r.qybz).trimmed();
    d.dj = r.dj;
    d.sstc = r.sstc;
    return d;
}

QVector<DefaultCode> storedRows(const seed::Category& c) {
    QVector<DefaultCode> out;
    for (const auto& r : c.rows) out << stored(c, r);
    return out;
}

}  // namespace

const QVector<CodeCategory>& codeCategories() {
    // Built once, on the first call, so the returned reference stays valid while the program runs.
    static const QVector<CodeCategory> categories = [] {
        const std::pair<const char*, const char*> captions[] = {
            {"JYLX", "销售方式"},     {"JYLXJH", "进货方式"},   {"JYLXQT", "其它方式"},
            {"GCJYLXCL", "材料交易"}, {"GCJYLXCP", "成品交易"}, {"GCJYLXKT", "空桶交易"},
            {"GCJYLXQT", "其他交易"}, {"FKFS", "结算方式"},     {"KHLX", "客户类型"},
            {"KHFS", "开户方式"},     {"DY", "区域代码"},       {"LD", "路段代码"},
            {"BMDM", "部门代码"},     {"ZWDM", "职务代码"},     {"CLZL", "车辆代码"},
            {"SSTC", "提成标准"},     {"JF", "积分设置"},       {"LSDJ", "零售单价"},
            {"TYSM", "图元说明"},     {"ZX", "坐席设置"},       {"SMS", "常用短信"},
            {"PC.INI", "配置设置"},
        };
        QVector<CodeCategory> v;
        for (const auto& [bm, caption] : captions) {
            const QString code = QString::fromLatin1(bm);
            // The count comes from the rows themselves and follows the seed lists; a category
            // without defaults, such as DY, gets 0.
            v.push_back({code, QString::fromUtf8(caption), int(defaultCodes(code).size())});
        }
        return v;
    }();
    return categories;
}

QVector<DefaultCode> defaultCodes(const QString& bm) {
    // The match is exact and case-sensitive, and the first category with the code wins.
    for (const auto& c : seedCategories())
        if (bm == QLatin1String(c.bm)) return storedRows(c);
    return {};
}

QVector<DefaultCode> allDefaultCodes() {
    QVector<DefaultCode> out;
    for (const auto& c : seedCategories()) out += storedRows(c);
    return out;
}

}  // namespace qrn::schema

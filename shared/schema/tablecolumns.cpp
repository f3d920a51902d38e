/*
 * Builds the caption rows of the filter dialog from a fixed list of table, column and caption.
 * tableColumnRows walks that list in order, looks each column up in the table definitions through
 * findTable, and has tableColumnType turn the defined type into a type word. Only the captions are
 * kept here; names and types come from the definitions, so a changed column type shows up without
 * an edit. A listed column without a definition aborts the program.
 */
#include "tablecolumns.h"

#include <QtGlobal>

#include "tables.h"

namespace qrn::schema {

namespace {

// One caption, tied to its column by name alone; the tie is checked when tableColumnRows runs, not
// by the compiler.
struct Described {
    const char* table;
    const char* column;
    // UTF-8 text, decoded as such in tableColumnRows, while the two names are read as Latin-1.
    const char* label;
};

// Captions as the customer card and the staff grid show them.
const Described kDescribed[] = {
    {"QRNYHZL", "HH", "电脑编号"},
    {"QRNYHZL", "GLHH", "客户卡号"},
    {"QRNYHZL", "BBGLHH", "统计编号"},
    {"QRNYHZL", "MC", "客户名称"},
    {"QRNYHZL", "DHHM", "电话号码"},
    {"QRNYHZL", "DZ", "联系地址"},
    {"QRNYHZL", "LXR", "负责人"},
    {"QRNYHZL", "SMSHM", "短信号码"},
    {"QRNYHZL", "HTBH", "最新来电"},
    {"QRNYHZL", "DH", "所属单位"},
    {"QRNYHZL", "DY", "所属区域"},
    {"QRNYHZL", "LD", "所属路段"},
    {"QRNYHZL", "KHLX", "客户类型"},
    {"QRNYHZL", "KHFS", "开户方式"},
    {"QRNYHZL", "YWJL", "开户人"},
    {"QRNYHZL", "SSY", "送货员"},
    {"QRNYHZL", "FKFS", "结算方式"},
    {"QRNYHZL", "SHFS", "运输方式"},
    {"QRNYHZL", "YPFS", "用瓶方式"},
    {"QRNYHZL", "XHBZ", "用户状态"},
    {"QRNYHZL", "VIPBZ", "VIP标志"},
    {"QRNYHZL", "SRRQ", "生日日期"},
    {"QRNYHZL", "YJRQ", "月结日期"},
    {"QRNYHZL", "KHDATE", "开户日期"},
    {"QRNYHZL", "XHDATA", "退户日期"},
    {"QRNYHZL", "QYDATE", "签约日期"},
    {"QRNYHZL", "YXDATA", "有效期至"},
    {"QRNYHZL", "SSDATE", "最近送货"},
    {"QRNYHZL", "XJDATE", "最近洗机"},
    {"QRNYHZL", "JJDATE", "借机日期"},
    {"QRNYHZL", "SSPD", "送货频度"},
    {"QRNYHZL", "XJPD", "洗机频度"},
    {"QRNYHZL", "AQCS", "安全存瓶"},
    {"QRNYHZL", "PP1", "使用品牌1"},
    {"QRNYHZL", "PP2", "使用品牌2"},
    {"QRNYHZL", "PP3", "使用品牌3"},
    {"QRNYHZL", "PP4", "使用品牌4"},
    {"QRNYHZL", "PP5", "使用品牌5"},
    {"QRNYHZL", "SSTC", "送货提成"},
    {"QRNYHZL", "YWTC", "业务提成"},
    {"QRNYHZL", "QPS", "欠票数量"},
    {"QRNYHZL", "JPSL", "借瓶数量"},
    {"QRNYHZL", "ZPSL", "押瓶数量"},
    {"QRNYHZL", "YJ", "押瓶押金"},
    {"QRNYHZL", "QPSL", "欠瓶数量"},
    {"QRNYHZL", "CPSL", "存瓶数量"},
    {"QRNYHZL", "KPSL", "自有瓶数"},
    {"QRNYHZL", "JJSL", "借机数量"},
    {"QRNYHZL", "SJSL", "送机数量"},
    {"QRNYHZL", "MJSL", "买机数量"},
    {"QRNYHZL", "YJSL", "押机数量"},
    {"QRNYHZL", "YDSL", "余水总数"},
    {"QRNYHZL", "YE", "预收余额"},
    {"QRNYHZL", "XFJE", "消费金额"},
    {"QRNYHZL", "XFJF", "消费积分"},
    {"QRNYHZL", "LOCKED", "加锁标志"},
    {"QRNYHZL", "BZ", "资料备注"},
    {"YGZL", "DM", "代码"},
    {"YGZL", "SM", "姓名"},
    {"YGZL", "LX", "职务"},
    {"YGZL", "ZW", "部门"},
    {"YGZL", "ZC", "职称"},
    {"YGZL", "DZ", "地址"},
    {"YGZL", "TEL", "电话"},
    {"YGZL", "SJ", "手机"},
    {"YGZL", "EM", "区域"},
    {"YGZL", "HKDZ", "户口"},
    {"YGZL", "CSRQ", "出生日期"},
    {"YGZL", "RZRQ", "入职日期"},
    {"YGZL", "ZZRQ", "转正日期"},
    {"YGZL", "LZRQ", "离职日期"},
    {"YGZL", "JJLXR", "紧急联系人"},
    {"YGZL", "GX", "关系"},
    {"YGZL", "LXRTEL", "联系电话"},
    {"YGZL", "ZY", "专业"},
    {"YGZL", "DH", "水店"},
    {"YGZL", "JG", "籍贯"},
    {"YGZL", "XL", "学历"},
    {"YGZL", "XB", "性别"},
    {"YGZL", "FF", "婚否"},
    {"YGZL", "ZT", "状态"},
    {"YGZL", "SFZ", "身份证号"},
    {"YGZL", "LZYY", "离职原因"},
    {"YGZL", "BZ", "备注"},
};

}  // namespace

// Widths and scales are dropped: V20 and V60 both give VARCHAR2.
QString tableColumnType(const ColumnDef& c) {
    switch (c.type) {
        case ColType::Varchar:
            return QStringLiteral("VARCHAR2");
        case ColType::Char:
            return QStringLiteral("CHAR");
        case ColType::Date:
            return QStringLiteral("DATE");
        default:
            return QStringLiteral("NUMBER");
    }
}

QVector<TableColumnRow> tableColumnRows() {
    QVector<TableColumnRow> out;
    for (const auto& d : kDescribed) {
        const TableDef* t = findTable(QLatin1String(d.table));
        // Both pointers lead into the static list of allTables, so they stay valid after the loop
        // step.
        const ColumnDef* c = t ? t->column(QLatin1String(d.column)) : nullptr;
        // c is null when either the table or the column is unknown; past this check t is set as
        // well, and the next line may use both.
        if (!c) qFatal("described column %s.%s is not defined", d.table, d.column);
        // The names are copied from the definition, because the lookup ignores case and the
        // spelling in the list could differ from it.
        out.push_back({t->name, c->name, QString::fromUtf8(d.label), tableColumnType(*c)});
    }
    return out;
}

}  // namespace qrn::schema

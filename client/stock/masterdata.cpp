/*
 * Builds the SQL and the dataset rows that the goods and staff forms work with. The search
 * routines only return a statement and put its bound values into the caller's map; opening it is
 * left to the caller. The row makers append to or edit the caller's ClientDataSet and stop at
 * post(), except addgoods, which also sends the row with savecds. Rights take another path:
 * defaultrights walks the table of defaultusermenu and sends each row as a finished INSERT text
 * through callexesql. addgoods and defaultrights share the scratch set CdsQrntemp1, so each closes
 * it once its answer is read.
 */
#include "masterdata.h"

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "numbering.h"
#include "password.h"
#include "qrndm.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// Trimming comes before quoting, so the CODE written by an insert and the CODE named by the delete
// in defaultrights have the same form.
QString quoted(const QString& v) { return sqlLiteral(v.trimmed()); }

// The split is at every single space and keeps empty parts. A literal continued over several lines
// must therefore end each line but the last with exactly one space: none would fuse two words, two
// would yield an empty entry.
QStringList words(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

// The report families that take the default headings of the "1" codes.
const char* const kBrandSlots[] = {"1", "2", "9", "11", "12", "13"};

}  // namespace

// The dashes are ordinary entries, so positions differ from those of goodsClassPickList: 原材料 is
// index 2 here and index 1 there. Pass on the text, not the index.
QStringList goodsClassBox(bool works) {
    if (!works) return words("产成品 其它类 费用类");
    return words("产成品 ------ 原材料 配件类 辅助料 废料类 ------ 其它类 工具类 设备类 ------ 费用类");
}

QStringList goodsClassPickList(bool works) {
    if (!works) return words("产成品 其它类 费用类");
    return words("产成品 原材料 配件类 辅助料 废料类 其它类 工具类 设备类 费用类");
}

// The class is matched anywhere in LB, while name and code are matched from their start. The map
// is added to and not cleared, so it should come in empty: a blank code search inserts nothing and
// would leave an old "v" beside a statement without :v.
QString goodsSearchSql(GoodsSearch by, const QString& text, QVariantMap* params) {
    QString where;
    switch (by) {
        case GoodsSearch::ByClass:
            where = QStringLiteral(" WHERE LB LIKE :v");
            params->insert(QStringLiteral("v"), QLatin1Char('%') + text + QLatin1Char('%'));
            break;
        case GoodsSearch::ByName:
            where = QStringLiteral(" WHERE SPNAME LIKE :v");
            params->insert(QStringLiteral("v"), text + QLatin1Char('%'));
            break;
        case GoodsSearch::ByCode:
            // A blank code means the whole table. Leaving out the condition also keeps rows whose
            // SPCODE is null, which LIKE '%' would drop.
            if (!text.trimmed().isEmpty()) {
                where = QStringLiteral(" WHERE SPCODE LIKE :v");
                params->insert(QStringLiteral("v"), text.trimmed() + QLatin1Char('%'));
            }
            break;
    }
    // When defaultbbtitle runs over a set opened with this statement, the code order also decides
    // the report slots.
    return QStringLiteral("SELECT * FROM QRNWZZDMODEL") + where + QStringLiteral(" ORDER BY SPCODE");
}

void insertwzzdmodel(ClientDataSet& ds, const QString& spcode, const QString& spname, const QString& unit,
                     const QString& lb, const QString& model, int slot) {
    ds.append();
    // The key passes through a double, which holds whole numbers exactly up to 2^53.
    ds.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    ds.setValue(QStringLiteral("AQKC"), 0);
    ds.setValue(QStringLiteral("SPCODE"), spcode);
    ds.setValue(QStringLiteral("SPNAME"), spname);
    ds.setValue(QStringLiteral("UNIT"), unit);
    ds.setValue(QStringLiteral("LB"), lb);
    ds.setValue(QStringLiteral("MODEL"), model);
    // The slot counts for expense rows only; for another class the argument is ignored and the two
    // report fields stay unset.
    if (lb == kExpenseClass) {
        ds.setValue(QStringLiteral("BBCOL14"), slot);
        ds.setValue(QStringLiteral("BBTITLE14"), spname);
    }
    ds.post();
}

// Existing codes are not looked up, so this is meant for a list that does not hold the 90xx codes
// yet; a second run appends the twenty rows again.
void defaultexpensecodes(ClientDataSet& ds) {
    const QStringList names = words("工资 电费 水费 电话费 铺租 税收 保险费 业务费 文具用品 汽油费 修车费 社保费 "
                                    "下水费 员工福利 杂瓶差价 付换水差价 车辆年审 车费 证照年审 其它费用");
    // One counter gives both the code and the report slot: n = 1 makes "9001" in slot 1, n = 20
    // makes "9020" in slot 20. The padding to two digits keeps the codes in the same order when
    // sorted as text.
    for (int n = 1; n <= names.size(); ++n)
        insertwzzdmodel(ds, QStringLiteral("90%1").arg(n, 2, 10, QLatin1Char('0')), names[n - 1],
                        QStringLiteral("元"), kExpenseClass, QStringLiteral("0"), n);
}

// A closed set is left alone. Otherwise the walk moves the set's current row and ends on the first
// one, so a caller that needs its place must keep it.
void defaultbbtitle(ClientDataSet& ds) {
    if (!ds.active()) return;
    int count = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        // The count goes up before the code is tested, so a slot is the row's position in the list
        // and not its rank among the "1" codes. In a list sorted by code with nothing before "1",
        // the two agree.
        ++count;
        if (!ds.text(QStringLiteral("SPCODE")).startsWith(QLatin1Char('1'))) continue;
        // Row 5 gets slot 5 under its own name; row 25 gets slot 20 under the joint heading.
        const int slot = count > 20 ? 20 : count;
        const QString title = count > 20 ? kOver20Brands : ds.text(QStringLiteral("SPNAME"));
        for (const char* k : kBrandSlots) {
            ds.setValue(QStringLiteral("BBCOL") + QLatin1String(k), slot);
            ds.setValue(QStringLiteral("BBTITLE") + QLatin1String(k), title);
        }
        ds.post();
    }
    ds.first();
}

// The first save sends pending rows to the table, so that the MAX query sees codes entered but not
// yet applied. Its result is not looked at; the return value speaks for the new row's save alone.
bool addgoods(ClientDataSet& ds) {
    savecds(ds);
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    QString largest;
    // If the query fails, the code stays empty and incnum receives the empty text.
    if (Openwithsql(t, QStringLiteral("SELECT MAX(SPCODE) AS SPCODE FROM QRNWZZDMODEL")) && !t.isEmpty())
        largest = t.text(QStringLiteral("SPCODE"));
    // The value is already copied out, so the shared scratch set is released before the new row is
    // built.
    t.close();
    ds.append();
    ds.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    ds.setValue(QStringLiteral("AQKC"), 0);
    ds.setValue(QStringLiteral("MODEL"), QStringLiteral("0"));
    ds.setValue(QStringLiteral("LB"), QStringLiteral("产成品"));
    ds.setValue(QStringLiteral("UNIT"), QStringLiteral("桶"));
    ds.setValue(QStringLiteral("SPCODE"), incnum(largest));
    ds.post();
    return savecds(ds);
}

QString unitOfCode(const QString& spcode) {
    if (spcode.startsWith(QLatin1Char('1'))) return QStringLiteral("桶");
    if (spcode.startsWith(QLatin1Char('2'))) return QStringLiteral("箱");
    if (spcode.startsWith(QLatin1Char('3'))) return QStringLiteral("台");
    return {};
}

// A null or non-numeric interval converts to 0 and is never due. The comparison is strict: with an
// interval of 30, day 30 is not due and day 31 is. A change date in the future gives a negative
// distance and is not due either.
bool filterdue(const QVariant& hxdate, const QVariant& hxpd, const QDate& today) {
    const double interval = hxpd.toDouble();
    if (interval <= 1) return false;
    const QDate d = hxdate.toDate();
    return !d.isValid() || d.daysTo(today) > interval;
}

// The unit is bound exactly as it stands in pstr_user, without trimming.
QString staffOpenSql(QVariantMap* params) {
    params->insert(QStringLiteral("dh"), pstr_user.DH);
    return QStringLiteral("SELECT * FROM YGZL WHERE LB = 0 AND DM NOT LIKE 'EDITOR%' AND DM <> 'ADMIN' "
                          "AND DH = :dh ORDER BY DM");
}

// DM is matched from its start, DH must be equal, and the listed columns match anywhere in the
// text. Column names are compared exactly, including case.
QString staffSearchSql(const QString& column, const QString& text, QVariantMap* params) {
    static const QStringList contains = words("SM LX ZW EM DZ TEL SJ ZC HKDZ JG XL XB FF ZT JJLXR GX LXRTEL ZY "
                                              "LZYY QQ SHGJ");
    QString cond;
    if (column == QLatin1String("DM")) {
        cond = QStringLiteral("DM LIKE :v");
        params->insert(QStringLiteral("v"), text.trimmed() + QLatin1Char('%'));
    } else if (column == QLatin1String("DH")) {
        cond = QStringLiteral("DH = :v");
        params->insert(QStringLiteral("v"), text.trimmed());
    } else if (contains.contains(column)) {
        // A column name cannot be a bound value, so it is joined into the text, and only after the
        // list above has accepted it. A new searchable column must be added to that list.
        cond = column + QStringLiteral(" LIKE :v");
        params->insert(QStringLiteral("v"), QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
    } else {
        // The map is untouched here; the caller has to test for the empty statement before opening
        // it.
        return {};
    }
    return QStringLiteral("SELECT * FROM YGZL WHERE LB = 0 AND DM <> 'EDITOR' AND DM <> 'ADMIN' AND ") + cond;
}

// Cancelling and typing only blanks both return the empty text, so the caller cannot tell them
// apart.
QString initialpassword() {
    QString typed;
    if (!messenger().inputsecret(QStringLiteral("员工资料"), QStringLiteral("新员工的初始密码:"), &typed))
        return {};
    return typed.trimmed();
}

// The server finds the row by xh, so the row must be saved first. True needs both a completed call
// and the answer kResultYes; the answer is compared only once the call has succeeded.
bool setstaffpassword(double xh, const QString& password) {
    wire::PasswordRequest r;
    r.action = QStringLiteral("set");
    r.xh = qint64(xh);
    r.newPassword = password;
    QString result;
    return frmqrndm->server().password(r, &result) && result == kResultYes;
}

// A row with LB = 1 finds itself in the subquery through its own DM and so drops out of the
// result, although the outer query has no condition on LB.
QString staffWithoutGuarantorSql() {
    return QStringLiteral("SELECT * FROM YGZL WHERE NOT EXISTS (SELECT 1 FROM YGZL G WHERE G.LB = 1 AND "
                          "G.DM = YGZL.DM)");
}

// The table is built on the first call and kept, so later calls return the same vector. The grants
// come first, which makes the first row sent by defaultrights a grant.
const QVector<UsermenuRow>& defaultusermenu() {
    static const QVector<UsermenuRow> rows = [] {
        QVector<UsermenuRow> v;
        const char* const grants =
            "xszlxddj xszlxdje xszlxdspcodeh xszlxdhts xszlxdspcode1 xszlxdsl1 yhzl_yj yhzl_ydsl yhzl_qps "
            "yhzl_jpsl yhzl_qpsl yhzl_zpsl yhzl_cpsl yhzl_jjsl yhzl_aqcs yhzl_fkfs yhzl_ypfs btnyhzlnext "
            "btnyhzlprior yhzl_sjsl yhzl_mjsl yhzl_yjsl yhzl_xfje yhzl_xfjf yhzl_sstc yhzl_ywtc yhzl_kpsl "
            "yhzl_qp1 yhzl_qp2 yhzl_qp3 yhzl_qp4 yhzl_qp5 yhzl_yd1 yhzl_yd2 yhzl_yd3 yhzl_yd4 yhzl_yd5 "
            "yhzl_dj1 yhzl_dj2 yhzl_dj3 yhzl_dj4 yhzl_dj5 yhzljj_dj yhzl_ztdj1 yhzl_ztdj2 yhzl_ztdj3 "
            "yhzl_ztdj4 yhzl_ztdj5 yhzljj_ztdj cb_sstchz btnxtcsadd btnxtcsdel btnxtcsok btnygzladd "
            "btnygzldelete btnygzlsave btnbzdmadd btnbzdmdel btnbzdmsave qrnmain_bzdm9 qrnmain_jxc18 "
            "qrnmain_bb17 qrnmain_bb11 btnkccxlrsc btnkccxlrprint btnkccxlrexcel btnspxsmxsc btnspxsmxprint "
            "btnspxsmxexcel btnkhxsrmxhzsc btnspxshzsc qrnmain_gcck12 btnfytjbexcel btnfytjbprint btnfytjbsc "
            "btnwzzdlocked btnkhxsrmxhzprint qrnmain_file3 btnwzzdmodeldel qrnmain_gcbb27 btnyjkhmxbexcel "
            "qrnmain_gcbb33 btngc_khspccrbbexcel btngc_khspccrbbprint btngc_khspccrbbsc qrnmain_gcbb16 "
            "btngc_khktjcrbbexcel btngc_khktjcrbbprint qrnmain_gcbb14 btnqrnmainkhkt ToolButton3 btnwzzdxls "
            "btngc_jxsjxcmxexcel btnbbgc_khktjcbprint btnbbgc_khktjcbexcel btnkhxsrmxhz btnkhxsrmxhzexcel "
            "btnwzzdmodelsave qrnmain_gcbb11 btnxjrbbsc btnyjkhmxbsc btnqrnmainsdjgc btnxjrbbexcel "
            "btnxjrbbprint btnspxshzexcel btnspxshzprint qrnmain_bb23 qrnmain_gcbb18 qrnmain_file2 "
            "qrnmain_gcck3 btnqrnmaindeletexszl btnqrnmainchangexszl btnqrnmainaddxszl "
            "btnqrnmainrefreshyhzl btnqrnmaindeleteyhzl btnqrnmainchangeyhzl btnqrnmainaddyhzl "
            "qrnmain_gcck8 qrnmain_gcck4 btnqrnmainfkfsxszl qrnmain_gcck2 qrnmain_bzdm16 qrnmain_bzdm2 "
            "qrnmain_gcbb17 qrnmain_gcbb22 btnqrnmaingc_ckdjrz btnqrnmaingc_cpgl qrnmain_bzdm1 "
            "qrnmain_bzdm10 btngc_khktjcrbbsc btnyhzlsave btnxdadd btnxddelete btnxdsave btnxdxd btnyhzladd "
            "btnyjkhmxbprint btnqrnmaingc_clgl btnqrnmaingc_qtgl btnqrnmaingc_ckfy btnqrnmaincprb "
            "btngcldzlcxrzwzzd lab_xszlcph btngcldzlcxrzdelete btngcldzlcxrzqxdb btngcldzlcxrzqxsy "
            "btngcldzlcxrzlock btngcldzlcxrzunlock btnldzlcxrzdelete btnwzzdmodelinit btnldzlcxrzwzzd "
            "btnqrnmaincx btnqrnmainjh btnqrnmainfy btnldzlcxrzqxdb btnldzlcxrzqxsy btnldzlcxrzlock "
            "btnldzlcxrzunlock btnqrnmainrb btnqrnmainrz btnqrnmainsdj btnqrnmainxd btnsstcexcel btnsstcprint "
            "btnsstcsc btnwzzdmodeladd btnwzzdunlocked btnxddpmx btnxdmpmx btnxdspmx btnyhxshzexcel "
            "btnyhxshzprint btnyhxshzsc btnyysrrbbexcel btnyysrrbbprint btnyysrrbbsc qrnmain_bb1 qrnmain_bb10 "
            "qrnmain_bb12 qrnmain_bb13 qrnmain_bzdm4 qrnmain_bzdm5 qrnmain_jxc0 qrnmain_jxc1 qrnmain_jxc6 "
            "qrnmain_jxc7 qrnmain_jxc8 qrnmain_jxc9 qrnmain_jxc15 qrnmain_tx qrnmain_tx1 qrnmain_tx10 "
            "qrnmain_tx11 qrnmain_tx2 qrnmain_tx3 qrnmain_tx5 qrnmain_tx6 qrnmain_tx7 qrnmain_tx8 "
            "qrnmain_tx9 qrnmain_zw2 qrnmain_zw3";
        for (const QString& g : words(grants))
            v.append({g, QStringLiteral("0"), 0, QStringLiteral("0")});
        // The column number is 15 throughout this grid's rows; the column name is what tells them
        // apart.
        for (int n = 1; n <= 20; ++n)
            v.append({QStringLiteral("bb_sstc"), QStringLiteral("DBG_sstc"), 15, QStringLiteral("HPSL%1").arg(n)});
        for (int n = 1; n <= 20; ++n)
            v.append({QStringLiteral("bb_sstc"), QStringLiteral("DBG_sstc"), 15, QStringLiteral("HPTC%1").arg(n)});
        v.append({QStringLiteral("bb_sstc"), QStringLiteral("DBG_sstc"), 15, QStringLiteral("HJHPSL")});
        v.append({QStringLiteral("bb_sstc"), QStringLiteral("DBG_sstc"), 15, QStringLiteral("HJHPTC")});
        // Denials with a column of their own: mode, grid, then field and column pairs.
        const struct {
            const char* menuid;
            const char* grid;
            const char* columns;
        } byRow[] = {
            {"yhzlcx", "DBG_Yhzl",
             "YDSL 15 KPSL 11 YD1 18 SMSHM 4 FKFS 5 YD2 21 YD3 24 YD4 27 KHDATE 7 CPSL 13 YDSL 7 PP4 21 DJ3 20 "
             "PP3 19 KPSL 11 CPSL 13 DJ4 22"},
            {"bb_yjkhmxb", "DBG_yjkhmxb", "XSJE 6 XSSL 5 CPSL 4"},
            {"wzzdmodel", "DBG_wzzdmodel", "TM 1"},
            {"kccx", "DBG_kccx",
             "DQKC_SPS 79 DQKC_QTS 84 DQKC_JTS 81 QCS_QTS 9 QCS_QSS 7 QCS_JTS 6 DQKC_QSS 83 QCS_SPS 4"},
        };
        for (const auto& d : byRow) {
            const QStringList p = words(d.columns);
            // The words go in pairs, name before number, while the struct wants the number first:
            // "XSJE 6" becomes dbgcol 6 and dbgcolname "XSJE". The bound i + 1 drops a last name
            // without a number.
            for (int i = 0; i + 1 < p.size(); i += 2)
                v.append({QLatin1String(d.menuid), QLatin1String(d.grid), p[i + 1].toInt(), p[i]});
        }
        return v;
    }();
    return rows;
}

// The values must stay in the order of the column list. The texts are quoted into the statement
// because it travels as one finished string without bound values.
QString usermenuInsertSql(qint64 xh, const QString& code, const QString& name, const QString& dh,
                          const UsermenuRow& row) {
    return QStringLiteral("INSERT INTO USERMENU (XH, CODE, NAME, DH, MENUID, DBGNAME, DBGCOL, DBGCOLNAME) "
                          "VALUES (") +
           QString::number(xh) + QLatin1Char(',') + quoted(code) + QLatin1Char(',') + quoted(name) +
           QLatin1Char(',') + quoted(dh) + QLatin1Char(',') + quoted(row.menuid) + QLatin1Char(',') +
           quoted(row.dbgname) + QLatin1Char(',') + QString::number(row.dbgcol) + QLatin1Char(',') +
           quoted(row.dbgcolname) + QLatin1Char(')');
}

QString insertusermenu(const QString& code, const QString& name, const QString& dh, const QString& menuid,
                       const QString& spare, const QString& dbgname, int dbgcol, const QString& dbgcolname) {
    Q_UNUSED(spare);
    const qint64 xh = getnextval(QStringLiteral("genxh"));
    return callexesql(usermenuInsertSql(xh, code, name, dh, {menuid, dbgname, dbgcol, dbgcolname}));
}

// Codes are trimmed before their length is tested, so blanks do not count towards the two
// characters. Both writes, the delete and the inserts, go through callexesql.
int defaultrights(ClientDataSet& staff) {
    if (!staff.active() || staff.isEmpty()) return 0;
    const QString dm = staff.text(QStringLiteral("DM")).trimmed();
    const QString sm = staff.text(QStringLiteral("SM")).trimmed();
    const QString dh = staff.text(QStringLiteral("DH")).trimmed();
    if (dm.size() < 2 || dh.size() < 2) return 0;
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    // The question comes only when the count succeeds and is above 0. On a no, the old rows stay
    // and the default set is added to them.
    if (Openwithsql(t, QStringLiteral("SELECT COUNT(*) AS N FROM USERMENU WHERE CODE = :code"),
                    {{QStringLiteral("code"), dm}}) &&
        t.value(QStringLiteral("N")).toInt() > 0 && askyesno(QStringLiteral("已有权限,是否删除"), QStringLiteral("删除提示"))) {
        // Grants are an administrator's to write: a refusal of the server is shown, and nothing
        // more is sent.
        const QString r = callexesql(QStringLiteral("DELETE FROM USERMENU WHERE CODE = ") + quoted(dm));
        if (r != kResultYes) {
            t.close();
            showmsg(r, 2, kMsgNo);
            return -1;
        }
    }
    t.close();
    const QVector<UsermenuRow>& rows = defaultusermenu();
    for (int i = 0; i < rows.size(); ++i) {
        const UsermenuRow& r = rows[i];
        const QString answer = insertusermenu(dm, sm, dh, r.menuid, {}, r.dbgname, r.dbgcol, r.dbgcolname);
        // A failed row does not stop the others; a first row refused means none will be taken.
        if (i == 0 && answer != kResultYes) {
            showmsg(answer, 2, kMsgNo);
            return -1;
        }
    }
    // This is the size of the set; answers after the first row do not change it.
    return int(rows.size());
}

}  // namespace qrn::client

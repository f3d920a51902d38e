// The factories of new rows: a customer card row, a transaction line with its defaults, a copy of
// an earlier document, and the product name and code lookups they use.
#include <QDate>
#include <QTime>

#include "dataaccess.h"
#include "definevar.h"
#include "numbering.h"
#include "qrndm.h"
#include "settings.h"

namespace qrn::client {

namespace {

QString nowTime() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

// The column names go into the statement as plain text, so callers must pass fixed names; only
// value is bound as a parameter. The first matching row decides, and a failed query or no match
// gives an empty text. CdsQrntemp1 is shared with the card number code in numbering.cpp, so its
// former contents do not survive a lookup.
QString lookupModel(const QString& field, const QString& byField, const QString& value) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (!Openwithsql(t, QStringLiteral("SELECT %1 FROM QRNWZZDMODEL WHERE %2 = :v").arg(field, byField),
                     {{QStringLiteral("v"), value}}) ||
        t.isEmpty())
        return {};
    const QString r = t.text(field);
    t.close();
    return r;
}

void setValues(ClientDataSet& ds, const QStringList& fields, const QVariant& v) {
    for (const QString& f : fields) ds.setValue(f, v);
}

}  // namespace

QString getspname(const QString& spcode) {
    return lookupModel(QStringLiteral("SPNAME"), QStringLiteral("SPCODE"), spcode);
}
QString getspcode(const QString& spname) {
    return lookupModel(QStringLiteral("SPCODE"), QStringLiteral("SPNAME"), spname);
}

void newyhzl(const QString& phone) {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    // One counter value serves as both the row's key XH and the customer number HH.
    const qint64 xh = getnextval(QStringLiteral("genxh"));
    // genglhh may change pstr_user.DH when the station lets the operator choose a unit. It must
    // therefore run before DH is read below, or the row would carry another unit than the one its
    // card number was drawn for.
    const QString glhh = genglhh();
    QString khlx = QStringLiteral("家庭客户");
    int lx = 0;
    // The same order of tests as partyType in numbering.cpp, which genglhh uses to search for the
    // highest card number by LX. Change both together, or new cards are numbered from the wrong
    // group. The unit test comes last and wins: curdjlx "J" with a DH starting with "@" ends as 2,
    // not 1.
    if (curdjlx == QLatin1String("J") || curdjlxsm == QStringLiteral("费用") ||
        curdjlxsm == QStringLiteral("存单")) {
        khlx = QStringLiteral("供应商");
        lx = 1;
    }
    if (pstr_user.DH.startsWith(QLatin1Char('@'))) {
        khlx = QStringLiteral("经销商");
        lx = 2;
    }
    y.append();
    y.setValue(QStringLiteral("XH"), xh);
    y.setValue(QStringLiteral("HH"), xh);
    y.setValue(QStringLiteral("DH"), pstr_user.DH);
    y.setValue(QStringLiteral("GLHH"), glhh);
    y.setValue(QStringLiteral("KHLX"), khlx);
    y.setValue(QStringLiteral("LX"), lx);
    y.setValue(QStringLiteral("FKFS"), QStringLiteral("水票"));
    y.setValue(QStringLiteral("YPFS"), QStringLiteral("租用"));
    QStringList zeros = {"XJPD", "SSPD", "KPSL", "ZPSL", "JPSL", "YDSL",  "ZSSL", "QPSL",
                         "JJSL", "SSTC", "YWTC", "CPSL", "YJ",   "YE",    "QPS",  "XFJE",
                         "XFJF", "YJSL", "SJSL", "MJSL", "AQCS", "LOCKED"};
    // Adds 25 numbered columns, from SSTC1 to YD5, to the list above.
    for (int i = 1; i <= 5; ++i)
        for (const char* f : {"SSTC", "ZTDJ", "QPSL", "DJ", "YD"})
            zeros << QLatin1String(f) + QString::number(i);
    setValues(y, zeros, 0);
    y.setValue(QStringLiteral("KHDATE"), QDate::currentDate());
    // The phone goes into both columns because newldzl prefers HTBH and turns to DHHM only when
    // HTBH is short.
    y.setValue(QStringLiteral("DHHM"), phone);
    y.setValue(QStringLiteral("HTBH"), phone);
}

namespace {

// Values of a first line before they go into its columns. The quantity is kept as text, like the
// other values, and dh can differ from the unit the caller passed.
struct LineDefaults {
    QString jylx, sl, spcode, fkfs, shfs, dh;
};

// The defaults of the first line of a new document, a later rule overriding an earlier one.
LineDefaults firstLineDefaults(const ClientDataSet& c, const QString& dh, const QString& djlx,
                               const QString& djlxsm) {
    LineDefaults d;
    const QString fkfs = c.text(QStringLiteral("FKFS")).trimmed();
    const QString khlx = c.text(QStringLiteral("KHLX"));
    d.jylx = QStringLiteral("销售");
    d.sl = QStringLiteral("1");
    d.spcode = c.text(QStringLiteral("PP1")).trimmed();
    d.fkfs = fkfs;
    d.shfs = c.text(QStringLiteral("SHFS"));
    d.dh = dh;
    const auto is = [&](const char* k) { return djlx == QLatin1String(k); };
    if (is("A")) d.jylx = QStringLiteral("进仓");
    if (is("D")) d.jylx = QStringLiteral("回桶");
    if (is("B"))
        d.jylx = djlxsm == QStringLiteral("仓库进货") ? QStringLiteral("进仓") : QStringLiteral("出仓");
    if (is("Q")) d.jylx = djlxsm == QStringLiteral("调度") ? QStringLiteral("调度") : QStringLiteral("出仓");
    if (is("J")) d.jylx = QStringLiteral("购入");
    if (is("Y")) d.jylx = QStringLiteral("借桶");
    // Within this kind the payment method sets the type first and the customer kind then overrides
    // it: a customer paying 现金 whose KHLX contains 经销商 ends as 分销, not 销售. The tests read the
    // local fkfs, the customer's own value, while d.fkfs is what the line will store, so 预收 is
    // stored as 已收.
    if (is("X")) {
        d.jylx = QStringLiteral("送货");
        if (fkfs == QStringLiteral("水票"))
            d.jylx = setting(QStringLiteral("有无水票")) == QStringLiteral("无") ? QStringLiteral("送货")
                                                                                 : QStringLiteral("收票");
        if (fkfs == QStringLiteral("预收")) d.jylx = QStringLiteral("送货");
        if (fkfs == QStringLiteral("月结")) d.jylx = QStringLiteral("月结");
        if (fkfs == QStringLiteral("现金")) d.jylx = QStringLiteral("销售");
        if (khlx.contains(QStringLiteral("内部"))) d.jylx = QStringLiteral("调出");
        if (khlx.contains(QStringLiteral("分销商")) || khlx.contains(QStringLiteral("经销商")))
            d.jylx = QStringLiteral("分销");
        if (fkfs == QStringLiteral("预收")) d.fkfs = QStringLiteral("已收");
    }
    // Stands after all the djlx rules, so an expense document gets this type and cash payment
    // whatever its djlx is.
    if (djlxsm == QStringLiteral("费用")) {
        d.jylx = QStringLiteral("费用");
        d.fkfs = QStringLiteral("现金");
    }
    // LX 1 marks a supplier, as newyhzl sets it; such a line is booked under the user's own unit
    // instead of the unit passed in.
    if (c.value(QStringLiteral("LX")).toInt() == 1) d.dh = pstr_user.DH;
    // A preset quantity or product replaces the defaults above. The length check has to follow,
    // because it also covers a preset: a product code of fewer than two characters, from the
    // customer or from newspcode, becomes 1001.
    if (!newsl.isEmpty()) d.sl = newsl;
    if (!newspcode.isEmpty()) d.spcode = newspcode;
    if (d.spcode.size() < 2) d.spcode = QStringLiteral("1001");
    if (d.shfs.trimmed().isEmpty()) d.shfs = QStringLiteral("送货");
    return d;
}

}  // namespace

bool newldzl(const QString& hh, const QString& dh, const QString& djlx, const QString& djlxsm,
             const QString& mode) {
    ClientDataSet& l = frmqrndm->CdsQrnldzl;
    // The condition 1 = 0 matches no row, so this only gives the dataset its columns to append to.
    if (!l.active() && !Openwithsql(l, QStringLiteral("SELECT * FROM QRNLDZL WHERE 1 = 0"))) return false;
    // Must run before the append: for a mode other than "new", newdjhm takes the number from the
    // current line of this same dataset.
    const QString djhm = newdjhm(mode);
    QVariantMap v;  // the line's values by column
    const auto take = [&](const ClientDataSet& from, const QStringList& fields) {
        for (const QString& f : fields) v[f] = from.value(f);
    };
    // The first line takes its values from the customer's record and the rules of
    // firstLineDefaults; a later line repeats the current one. The record is read from the
    // database, so a row from newyhzl has to be saved before its values can be found here.
    if (!l.active() || l.isEmpty()) {
        ClientDataSet& c = frmqrndm->CdsQrnyhzl;
        Openwithsql(c,
                    QStringLiteral(
                        "SELECT DH, HH, VIPBZ, GLHH, BZ, SSY, PP1, MC, DZ, LX, FKFS, SSTC, SHFS, KHLX, HTBH, "
                        "DHHM FROM QRNYHZL WHERE HH = :hh AND DH = :dh"),
                    {{QStringLiteral("hh"), hh}, {QStringLiteral("dh"), dh}});
        // An HTBH of fewer than six characters is not used as the phone: with "123" the line takes
        // DHHM, with "123456" it takes HTBH.
        const QString htbh = c.text(QStringLiteral("HTBH")).trimmed();
        v[QStringLiteral("DHHM")] = htbh.size() < 6 ? c.text(QStringLiteral("DHHM")).trimmed() : htbh;
        take(c, {"VIPBZ", "GLHH", "BZ", "SSY", "MC", "DZ"});
        const LineDefaults d = firstLineDefaults(c, dh, djlx, djlxsm);
        v[QStringLiteral("HH")] = hh;
        v[QStringLiteral("DH")] = d.dh;
        v[QStringLiteral("JYLX")] = d.jylx;
        v[QStringLiteral("SL")] = d.sl;
        v[QStringLiteral("SPCODE")] = d.spcode;
        v[QStringLiteral("SPNAME")] = getspname(d.spcode);
        v[QStringLiteral("SPCODEH")] = d.spcode;
        v[QStringLiteral("SPNAMEH")] = v[QStringLiteral("SPNAME")];
        // These two types move no goods, so the quantity becomes 0 even when newsl preset one.
        // SPCODE and SPNAME keep the product; only the H pair is emptied.
        if (d.jylx == QStringLiteral("调度") || d.jylx == QStringLiteral("费用")) {
            v[QStringLiteral("SL")] = QStringLiteral("0");
            v[QStringLiteral("SPCODEH")] = QString();
            v[QStringLiteral("SPNAMEH")] = QString();
        }
        v[QStringLiteral("FKFS")] = d.fkfs;
        v[QStringLiteral("SHFS")] = d.shfs;
        v[QStringLiteral("JYDATA")] = pstr_xtcs.JYDATA;
        v[QStringLiteral("DRDH")] = QString();
    } else {
        take(l, {"DH", "HH", "VIPBZ", "GLHH", "BZ", "MC", "DZ", "FKFS", "DHHM", "JYLX", "DRDH", "SSY", "SHFS",
                 "SPCODEH", "SPNAMEH", "JYDATA", "SPCODE", "SPNAME", "SL"});
    }
    for (const char* f : {"DHHM", "MC", "DZ", "SSY"})
        v[QLatin1String(f)] = v[QLatin1String(f)].toString().trimmed();
    // The remark from the customer or the previous line is kept only when the setting is "1";
    // otherwise a single blank replaces it.
    if (setting(QStringLiteral("增加备注")) != QLatin1String("1"))
        v[QStringLiteral("BZ")] = QStringLiteral(" ");
    // From here on the values are the line's own and overwrite what was taken over, whichever
    // branch ran.
    v[QStringLiteral("XH")] = getnextval(QStringLiteral("genxh"));
    v[QStringLiteral("DJHM")] = djhm;
    v[QStringLiteral("TIM")] = nowTime();
    v[QStringLiteral("LOCKED")] = 0;
    v[QStringLiteral("JSR")] = pstr_user.SM;
    v[QStringLiteral("DJLX")] = djlx;
    v[QStringLiteral("DJLXSM")] = djlxsm;
    for (const char* f : {"HTS", "SL1", "JE", "SS", "RZBZ", "JSBZ", "DDBZ", "TC", "XDHM"})
        v[QLatin1String(f)] = QStringLiteral("0");
    // Appending makes the new row current, so everything needed from the previous line must
    // already be in v.
    l.append();
    for (auto it = v.begin(); it != v.end(); ++it) l.setValue(it.key(), it.value());
    l.post();
    return savecds(l);
}

QString copydj(const QString& hh, const QString& djhm, const QString& newDjhm, const QString& note) {
    ClientDataSet& l = frmqrndm->CdsQrnldzl;
    ClientDataSet& src = frmqrndm->CdsQrntemp3;
    // Opening without rows drops the lines held so far, so the save at the end concerns the copies
    // alone.
    if (!Openwithsql(l, QStringLiteral("SELECT * FROM QRNLDZL WHERE 1 = 0")))
        return QStringLiteral("交易资料打不开");
    if (!Openwithsql(src, QStringLiteral("SELECT * FROM QRNLDZL WHERE DJHM = :djhm AND HH = :hh"),
                     {{QStringLiteral("djhm"), djhm}, {QStringLiteral("hh"), hh}}))
        return QStringLiteral("原单据打不开");
    // Without a matching line nothing is appended, and the result is whatever savecds gives for
    // the empty dataset.
    for (src.first(); !src.eof(); src.next()) {
        l.append();
        l.setValue(QStringLiteral("XH"), getnextval(QStringLiteral("genxh")));
        l.setValue(QStringLiteral("DJHM"), newDjhm);
        l.setValue(QStringLiteral("HH"), hh);
        // Quantity and amounts are taken over as they stand, unlike newldzl, which starts JE, SS
        // and TC at zero.
        for (const char* f : {"DH", "VIPBZ", "GLHH", "DHHM", "MC", "SSY", "SPCODE", "SPNAME", "JYLX", "DJLX",
                              "DJLXSM", "SHFS", "FKFS", "SL", "JE", "SS", "TC"})
            l.setValue(QLatin1String(f), src.value(QLatin1String(f)));
        for (const char* f : {"SMSNUM", "SPHMFROM", "SPCODEH", "SPNAMEH", "XDHM"})
            l.setValue(QLatin1String(f), QStringLiteral("0"));
        // The copy starts with these cleared, whatever the source line held.
        for (const char* f : {"LOCKED", "RZBZ", "JSBZ"}) l.setValue(QLatin1String(f), 0);
        l.setValue(QStringLiteral("BZ"), note);
        l.setValue(QStringLiteral("JSR"), pstr_user.SM);
        l.setValue(QStringLiteral("JYDATA"), pstr_xtcs.JYDATA);
        l.setValue(QStringLiteral("TIM"), nowTime());
        l.post();
    }
    src.close();
    if (!savecds(l)) return kSaveError.trimmed();
    return kResultYes;
}

}  // namespace qrn::client

/*
 * Settles what a delivery document is printed as. documentTitle picks the title from the line's
 * kind, and documentTemplate looks the template up by that exact title, so the two sets of texts
 * must stay in step: a title missing from the table silently gets the default template.
 * documentSums and setprintbz work on shared datasets of frmqrndm, which must exist by then.
 */
#include "printdoc.h"

#include <QHash>
#include <QRegularExpression>

#include "dataaccess.h"
#include "definevar.h"
#include "ldzlstatus.h"
#include "qrndm.h"

namespace qrn::client {

QString documentTitle(const QString& jylx, const QString& djlx, const QString& spcode,
                      const QString& toolbarClass) {
    if (toolbarClass == QLatin1String("D")) return QStringLiteral("回桶单");
    const auto is = [&](const char* k) { return jylx == QString::fromUtf8(k); };
    if (is("收款")) return QStringLiteral("收款单");
    if (is("押桶")) return QStringLiteral("押金单");
    if (is("借桶")) return QStringLiteral("借桶单");
    // The order of the tests decides: DJLX J turns 分销 into 进货单, but 收款 with J has already returned
    // 收款单.
    if (is("购入") || djlx == QLatin1String("J")) return QStringLiteral("进货单");
    // A 借出 line whose code does not start with 3 matches nothing further down and ends as 送货单.
    if (is("借出") && spcode.startsWith(QLatin1Char('3'))) return QStringLiteral("借机单");
    if (is("押机")) return QStringLiteral("押机单");
    if (is("洗机") || is("修机")) return QStringLiteral("洗机单");
    if (is("分销")) return QStringLiteral("分销单");
    if (is("调出")) return QStringLiteral("调出单");
    if (is("发票")) return QStringLiteral("发票单");
    if (is("通知")) return QStringLiteral("通知单");
    return QStringLiteral("送货单");
}

QString documentTemplate(const QString& title) {
    static const QHash<QString, QString> files = {
        {QStringLiteral("收款单"), QStringLiteral("ldzldj_sk.fr3")},
        {QStringLiteral("押金单"), QStringLiteral("ldzldj_yj.fr3")},
        {QStringLiteral("押机单"), QStringLiteral("ldzldj_yj.fr3")},
        {QStringLiteral("借桶单"), QStringLiteral("ldzldj_jt.fr3")},
        {QStringLiteral("进货单"), QStringLiteral("ldzldj_jh.fr3")},
        {QStringLiteral("发票单"), QStringLiteral("ldzldj_fp.fr3")},
        {QStringLiteral("通知单"), QStringLiteral("ldzldj_tz.fr3")},
        {QStringLiteral("借机单"), QStringLiteral("ldzldj_jj.fr3")},
        {QStringLiteral("洗机单"), QStringLiteral("ldzldj_xj.fr3")},
        {QStringLiteral("回桶单"), QStringLiteral("ldzldj_ht.fr3")},
        {QStringLiteral("分销单"), QStringLiteral("ldzldj_fx.fr3")},
        {QStringLiteral("调出单"), QStringLiteral("ldzldj_dc.fr3")},
    };
    return files.value(title, kDocumentTemplate);
}

QString shortestDecimal(double v) {
    if (v == 0) return QStringLiteral("0");
    // Six fixed decimals guarantee a point, so only zeros after it are cut: 120.000000 gives 120
    // and 12.500000 gives 12.5.
    return QString::number(v, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

DocumentSums documentSums(const QString& hh, const QString& dh, const QString& djhm) {
    DocumentSums s;
    // A shared working dataset: what it held is replaced, and it is left closed.
    ClientDataSet& t = frmqrndm->CdsQrntemp3;
    if (Openwithsql(
            t,
            QStringLiteral("SELECT SUM(JE) AS JE, SUM(SS) AS SS FROM QRNLDZL WHERE HH = :hh AND DH = :dh AND "
                           "DJHM = :djhm"),
            {{QStringLiteral("hh"), hh}, {QStringLiteral("dh"), dh}, {QStringLiteral("djhm"), djhm}}) &&
        !t.isEmpty()) {
        s.je = shortestDecimal(t.value(QStringLiteral("JE")).toDouble());
        s.ss = shortestDecimal(t.value(QStringLiteral("SS")).toDouble());
    }
    t.close();
    return s;
}

bool setprintbz() {
    ClientDataSet& l = frmqrndm->CdsQrnldzl;
    if (!l.active()) return false;
    return markprinted(l);
}

}  // namespace qrn::client

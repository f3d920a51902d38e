/*
 * Builds the data module: creates the client datasets, ties each to its provider and server, and
 * gives the session lists their filters and the transaction list its lookup fields. One macro
 * list, QRN_DATASETS, drives the members, their construction, the binding and datasets(), so a
 * dataset entered there reaches all four. Several datasets show different cuts of the same codes,
 * and the filter texts built here are what sets them apart.
 */
#include "qrndm.h"

#include "sqltext.h"

namespace qrn::client {

namespace {

// An empty list would give (), which standard SQL does not accept, so codeFilter leaves the clause
// out when sm is empty.
QString inList(const QStringList& words) {
    QStringList q;
    for (const auto& w : words) q << sqlLiteral(w);
    return QStringLiteral("(") + q.join(QLatin1Char(',')) + QStringLiteral(")");
}

// Conditions are joined by and: with onlyInUse and sm the text reads BM=… and QYBZ='启用' and SM in
// (…), so the optional arguments can only narrow the list.
QString codeFilter(const QString& bm, bool onlyInUse, const QStringList& sm = {}) {
    QString f = QStringLiteral("BM=") + sqlLiteral(bm);
    if (onlyInUse) f += QStringLiteral(" and QYBZ='启用'");
    if (!sm.isEmpty()) f += QStringLiteral(" and SM in ") + inList(sm);
    return f;
}

// Kinds are separated by blanks, so none may contain one; the literals are read as UTF-8.
QStringList words(const char* list) {
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

// dh is used only with unitOnly, which is why setDesignFilters can pass an empty one; the staff
// lists start with all units.
QString ssyFilter(bool unitOnly, const QString& dh) {
    if (unitOnly)
        return QStringLiteral("LX in ") + inList(words("送水员 维修员 驾驶员 司机")) +
               QStringLiteral(" and DH=") + sqlLiteral(dh);
    return QStringLiteral("LX in ") + inList(words("送水员 维修员 驾驶员 司机 送货员"));
}

QString jylxqtFilter() {
    // The outer parentheses matter: and binds tighter than or, so without them the JYLX kinds
    // would be listed even when not in use.
    return QStringLiteral("QYBZ='启用' and ((BM='JYLXQT' and SM in ") +
           inList(words("押桶 退桶 退户 借桶 还桶 卖桶 提成")) +
           QStringLiteral(") or (BM='JYLX' and SM in ") + inList(words("回桶 多回 少回")) +
           QStringLiteral("))");
}

// midas is declared before the datasets, so it is constructed before them and destroyed after
// them, and they may point to it throughout.
Tfrmqrndm::Tfrmqrndm(QObject* parent, AppServer* server)
    : QObject(parent),
#define QRN_DATASET_INIT(name, provider, packet) name(QStringLiteral(#name), this),
      QRN_DATASETS(QRN_DATASET_INIT)
#undef QRN_DATASET_INIT
          server_(server ? server : &midas) {
    setObjectName(QStringLiteral("frmqrndm"));
// Done in the body because server_ is declared after the datasets and is not yet set while they
// are being constructed.
#define QRN_DATASET_BIND(name, provider, packet)    \
    name.setProviderName(QStringLiteral(provider)); \
    name.setPacketRecords(packet);                  \
    name.setRemote(server_);
    QRN_DATASETS(QRN_DATASET_BIND)
#undef QRN_DATASET_BIND
    CdsQrnlogin.setParam(QStringLiteral("as_dm"), QString());
    CdsQrnlogin.setParam(QStringLiteral("as_mm"), QString());
    CdsNewtabcol.setParam(QStringLiteral("p_tname"), QString());
    setDesignFilters();
    setLookupFields();
}

Tfrmqrndm::~Tfrmqrndm() = default;

ClientDataSet* Tfrmqrndm::dataset(const QString& name) {
    for (ClientDataSet* d : datasets())
        if (d->objectName() == name) return d;
    return nullptr;
}

// The pointers refer to members of this module: they end with it and must not be deleted.
QList<ClientDataSet*> Tfrmqrndm::datasets() {
    QList<ClientDataSet*> out;
#define QRN_DATASET_LIST(name, provider, packet) out << &name;
    QRN_DATASETS(QRN_DATASET_LIST)
#undef QRN_DATASET_LIST
    return out;
}

// Pairs such as cds_dy and cdsdy carry the same filter in separate entries, so a change to one
// does not reach the other. cds_jylxxj is a subset of cds_jylx, five kinds of the same BM;
// cds_wzzdss gets 1=1, which lets every row through.
void Tfrmqrndm::setDesignFilters() {
    const struct {
        ClientDataSet* ds;
        QString filter;
    } filters[] = {
        {&cds_dy, codeFilter(QStringLiteral("DY"), false)},
        {&cdsdy, codeFilter(QStringLiteral("DY"), false)},
        {&cds_ld, codeFilter(QStringLiteral("LD"), false)},
        {&cdsld, codeFilter(QStringLiteral("LD"), false)},
        {&cds_khlx, codeFilter(QStringLiteral("KHLX"), false)},
        {&cdskhlx, codeFilter(QStringLiteral("KHLX"), false)},
        {&cds_bm, codeFilter(QStringLiteral("BMDM"), false)},
        {&cds_clzl, codeFilter(QStringLiteral("CLZL"), false)},
        {&cds_zw, codeFilter(QStringLiteral("ZWDM"), false)},
        {&cds_fy, codeFilter(QStringLiteral("FYDM"), false)},
        {&cds_khfs, codeFilter(QStringLiteral("KHFS"), false)},
        {&cds_sstc, codeFilter(QStringLiteral("SSTC"), false)},
        {&cds_lsdj, codeFilter(QStringLiteral("LSDJ"), false)},
        {&cds_jylx, codeFilter(QStringLiteral("JYLX"), true)},
        {&cds_fkfs, codeFilter(QStringLiteral("FKFS"), true)},
        {&cds_jylxjh, codeFilter(QStringLiteral("JYLXJH"), true)},
        {&cds_jylxqt, jylxqtFilter()},
        {&cds_jylxxj, codeFilter(QStringLiteral("JYLX"), true, words("洗机 修机 安装 换芯 消毒"))},
        {&cds_jylxfy,
         codeFilter(QStringLiteral("JYLXQT"), true, words("费用 借支 水电 电话 租金 工资 交通"))},
        {&cds_jylxyh,
         codeFilter(QStringLiteral("JYLXQT"), true,
                    words("现金 支票 余额 未交存单 未交现金 未交支票 已交存单 已交现金 已交支票 已收转账"))},
        {&cds_jylxcl_gc, codeFilter(QStringLiteral("GCJYLXCL"), true)},
        {&cds_jylxkt_gc, codeFilter(QStringLiteral("GCJYLXKT"), true)},
        {&cds_jylxcp_gc, codeFilter(QStringLiteral("GCJYLXCP"), true)},
        {&cds_jylxqt_gc, codeFilter(QStringLiteral("GCJYLXQT"), true)},
        {&cds_jylxjh_gc, codeFilter(QStringLiteral("GCJYLXCP"), true, words("进仓 退料 报废"))},
        {&cds_jsr, QStringLiteral("LX in ") + inList(words("接线员 文员 店长"))},
        {&cdsjsr, QStringLiteral("LX in ") + inList(words("接线员 文员 店长"))},
        {&cds_jsy, QStringLiteral("LX in ") + inList(words("驾驶员 司机"))},
        {&cdsjsy, QStringLiteral("LX in ") + inList(words("驾驶员 司机"))},
        {&cds_ssy, ssyFilter(false, {})},
        {&cdsssy, ssyFilter(false, {})},
        {&cds_wzzdss, QStringLiteral("1=1")},
        {&cds_wzzdfy, QStringLiteral("LB='费用类'")},
        {&cds_wzzdxj, QStringLiteral("SPCODE like '3%'")},
        {&cds_wzzdkt_gc, QStringLiteral("SPCODE like '1%'")},
        {&cds_wzzdcl_gc, QStringLiteral("LB in ") + inList(words("废料类 配件类 辅助料 原材料"))},
        {&cds_wzzdcp_gc,
         QStringLiteral("LB in ") + inList(words("产成品 其它类 设备类 工具类 废料类 配件类 辅助料 原材料"))},
        {&cds_wzzdqt_gc, QStringLiteral("LB in ") + inList(words("其它类 设备类 工具类"))},
    };
    for (const auto& f : filters) {
        f.ds->setFilter(f.filter);
        f.ds->setFiltered(true);
    }
}

void Tfrmqrndm::setLookupFields() {
    const QString spcode = QStringLiteral("SPCODE");
    const QString smsm = QStringLiteral("SMSM");
    CdsQrnldzllist.addLookupField(QStringLiteral("SPCODE_DROP"), spcode, &cds_wzzdss, spcode,
                                  QStringLiteral("SM"), 50);
    // Here the line holds the SM text itself as key, not a separate code, and SMSM is the field
    // looked up.
    CdsQrnldzllist.addLookupField(QStringLiteral("JYLX_DROP"), QStringLiteral("JYLX"), &cds_jylx,
                                  QStringLiteral("SM"), smsm, 0);
    CdsQrnldzllist.addLookupField(QStringLiteral("FKFS_DROP"), QStringLiteral("FKFS"), &cds_fkfs,
                                  QStringLiteral("SM"), smsm, 0);
    CdsQrnldzllist.addLookupField(QStringLiteral("SPCODE1_ZRR"), QStringLiteral("SPCODE1"), &cds_zrr,
                                  QStringLiteral("DM"), smsm, 0);
    CdsQrnldzllist.addLookupField(QStringLiteral("SPHMFROM_TCBH"), QStringLiteral("SPHMFROM"), &cds_qrntc,
                                  QStringLiteral("TCBH"), smsm, 50);
    CdsQrntc.addLookupField(QStringLiteral("SPCODE_DROP"), spcode, &cds_wzzdss, spcode, QStringLiteral("SM"),
                            50);
    // SPCODEBOM is matched with SPCODE in cds_wzzdcl_gc, the list held to four LB values.
    CdsQrnwzzdbom.addLookupField(QStringLiteral("spcodebom_drop"), QStringLiteral("SPCODEBOM"), &cds_wzzdcl_gc,
                                 spcode, QStringLiteral("SPNAME"), 20);
}

}  // namespace qrn::client

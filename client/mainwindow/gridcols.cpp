/*
 * Describes the main window's grids in one table and uses it to design them, load their saved
 * layout and save it again. Design, load and save all walk or take the same definitions, so a
 * field, its width and its title stay matched by position in the lists. Loading and saving find
 * each grid by object name, which designMainGrid sets, so a grid must be designed first.
 */
#include "gridcols.h"

#include <QHeaderView>
#include <QStyle>

#include "definevar.h"
#include "inifile.h"
#include "qrngrid.h"
#include "settings.h"

namespace qrn::client {

namespace {

// Cuts at each single blank, so an entry cannot contain one and a doubled blank would add an empty
// entry and shift those after it.
QStringList split(const char* s) { return QString::fromUtf8(s).split(QLatin1Char(' ')); }

// The width keys of the two lists whose field names are kept in lower case.
grid::GridLayoutKeys lowerCaseWidthKeys(const QString& base) {
    // No order key is given, only a width key without a separator: JYLX under
    // qrnmain_DBG_ldzlhzlist becomes qrnmain_DBG_ldzlhzlistjylx.
    return {nullptr, [base](const QString& f) { return base + f.toLower(); }};
}

QList<MainGridDef> buildDefs() {
    QList<MainGridDef> d;
    d.append({QStringLiteral("DBG_Yhzl"),
              split("DH GLHH MC DZ DHHM BZ DY KHLX FKFS KHDATE SSDATE"),
              {30, 60, 75, 92, 250, 180, 60, 60, 32, 75, 75},
              split("单位 卡号 名称 地址 电话号码 备注 区域 客户类型 付款方式 开户日期 最近送水"),
              grid::standardLayoutKeys(QStringLiteral("qrnmain"), QStringLiteral("DBG_Yhzl"),
                                       QStringLiteral("_"))});
    // The call list keeps its eleventh column under COL11; there is no COL10 entry.
    grid::GridLayoutKeys ldls =
        grid::standardLayoutKeys(QStringLiteral("qrnmain"), QStringLiteral("DBG_ldls"));
    // Only the order key is replaced, the width keys stay standard. Position 9 gives COL9,
    // position 10 gives COL11.
    ldls.orderKey = [](int n) {
        return QStringLiteral("qrnmain_DBG_ldls_COL") + QString::number(n == 10 ? 11 : n);
    };
    d.append({QStringLiteral("DBG_ldls"),
              split("GLHH SM DZ DHHM TIM STATUS DY FKFS XH SSY SCTIM"),
              {50, 110, 220, 110, 60, 35, 35, 35, 35, 35, 35},
              split("卡号 名称 地址 来电号码 来电时间 状态 区域 付款方式 序号 送水员 送出时间"),
              ldls});
    // The object name is spelled DBG_Ldzl but the file keys use DBG_ldzl. Keep both spellings:
    // findGrid compares names exactly, and saved entries are stored under the other one.
    d.append(
        {QStringLiteral("DBG_Ldzl"),
         split("DH DJHM JYDATA TIM SPCODE SPNAME JYLX SL JE SS FKFS SPCODEH SPNAMEH HTS SPCODE1 "
               "SPNAME1 SL1 BZ JSR SSY TC SPHMFROM SPHMTO DJLXSM DJ"),
         {60, 100, 75, 60, 32,  97, 35, 58, 58, 58, 35, 32, 97,
          58, 32,  97, 58, 200, 47, 46, 58, 75, 75, 75, 58},
         split("单位 单据号码 日期 时间 代码 名称 业务 数量 金额 实收 结算 第一品牌回桶|代码 "
               "第一品牌回桶|名称 第一品牌回桶|数量 第二品牌回桶|代码 第二品牌回桶|名称 第二品牌回桶|数量 "
               "备注 经手人 送货人 提成 接单时间 入账时间 状态 单价"),
         grid::standardLayoutKeys(QStringLiteral("qrnmain"), QStringLiteral("DBG_ldzl"))});
    // With no fixed titles, designMainGrid shows the field names and applyTitles changes nothing.
    d.append({QStringLiteral("DBG_qrnjylxhzlist"),
              split("GLHH MC DZ TIM JYDATA DJLXSM SPNAME JYLX SL SSY JSR BZ"),
              {50, 140, 140, 65, 65, 70, 140, 40, 40, 50, 50, 60},
              {},
              lowerCaseWidthKeys(QStringLiteral("qrnmain_DBG_qrnjylxhzlist"))});
    d.append({QStringLiteral("DBG_ldzlhzlist"),
              split("GLHH MC DZ TIM SPHMFROM SPHMTO DJLXSM SPNAME JYLX SL SSY JSR BZ"),
              {50, 140, 140, 65, 65, 65, 70, 140, 40, 40, 50, 50, 50},
              {},
              lowerCaseWidthKeys(QStringLiteral("qrnmain_DBG_ldzlhzlist"))});
    return d;
}

grid::QrnGrid* findGrid(const QList<grid::QrnGrid*>& grids, const QString& name) {
    for (auto* g : grids)
        if (g && g->objectName() == name) return g;
    return nullptr;
}

// Sets titles by field name, not by column position, so they land correctly after a saved order
// has moved the columns.
void applyTitles(grid::QrnGrid& g, const MainGridDef& def) {
    for (int i = 0; i < def.titles.size() && i < def.fields.size(); ++i)
        g.setTitle(def.fields[i], def.titles[i]);
}

}  // namespace

// Built once on first use and kept, so the pointers mainGridDef returns stay valid.
const QList<MainGridDef>& mainGridDefs() {
    static const QList<MainGridDef> defs = buildDefs();
    return defs;
}

const MainGridDef* mainGridDef(const QString& name) {
    for (const auto& d : mainGridDefs())
        if (d.name == name) return &d;
    return nullptr;
}

// Clears the columns first, so a repeated call does not add them twice. A field without a width
// entry gets 0.
void designMainGrid(grid::QrnGrid& g, const MainGridDef& def) {
    g.setObjectName(def.name);
    g.clearColumns();
    for (int i = 0; i < def.fields.size(); ++i) {
        g.addColumn(def.fields[i], i < def.titles.size() ? def.titles[i] : def.fields[i]);
        g.setFieldWidth(def.fields[i], def.widths.value(i));
    }
}

bool loadgridcol(const QList<grid::QrnGrid*>& grids, grid::QrnGrid* ldlscsCopy) {
    for (const auto& def : mainGridDefs()) {
        grid::QrnGrid* g = findGrid(grids, def.name);
        if (!g) continue;
        // The history's seventh column is stored with two trailing blanks.
        if (def.name == QLatin1String("DBG_Ldzl"))
            readinistr(appdir, QStringLiteral("qrnmain_DBG_ldzl_COL6"), QStringLiteral("JYLX  "),
                       kGridColIni);
        if (!grid::loadGridLayout(*g, appdir, def.keys, kGridColIni)) return false;
        applyTitles(*g, def);
        if (def.name == QLatin1String("DBG_ldls")) {
            g->setReadOnly(false);
            if (ldlscsCopy) {
                // Rebuilt from the grid after its layout and titles are applied, so the copy
                // follows the loaded column order, not the designed one.
                ldlscsCopy->clearColumns();
                for (const QString& f : g->fieldOrder()) {
                    ldlscsCopy->addColumn(f, g->column(f)->title);
                    ldlscsCopy->setFieldWidth(f, g->fieldWidth(f));
                }
            }
        }
    }
    return true;
}

// A grid that is not in the list is skipped and does not count as a failure.
bool savegridcol(const QList<grid::QrnGrid*>& grids) {
    for (const auto& def : mainGridDefs()) {
        grid::QrnGrid* g = findGrid(grids, def.name);
        if (g && !grid::saveGridLayout(*g, appdir, def.keys, kGridColIni)) return false;
    }
    return true;
}

}  // namespace qrn::client

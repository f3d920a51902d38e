/*
 * Holds the command set of the main window as constant data: top menus, command rows, the buttons
 * and labels that forward to a command, and the function keys. Small builder functions fill a Row
 * with defaults, chained modifiers change single properties, and buildRows collects the results in
 * one list. Everything is tied together by name strings: a row names its menu, a forwarder or
 * function key names its row, and commandRow resolves such a name. Each table is built on the
 * first call of its accessor and stays unchanged afterwards, so references and pointers into it
 * remain valid.
 */
#include "commandtable.h"

#include <Qt>

namespace qrn::client {

namespace {

// Null instead of a text: the row sets no caption. Rows that open no form, such as submenus and
// mode switches, carry it as well.
constexpr const char* kDesigned = nullptr;

// A row with the defaults of most commands; the modifiers below change one property each.
struct Row {
    // The row being put together. Builders hand it on by value, and the modifiers change it in
    // place and return the same object, so calls can be chained in any order.
    CommandRow r;
    // The comma expression assigns first and then yields *this. shop() and works() write the same
    // field, so the later call in a chain wins; without either, the row keeps CommandUnit::Both.
    Row& shop() { return r.unit = CommandUnit::Shop, *this; }
    Row& works() { return r.unit = CommandUnit::Works, *this; }
    // Names the step that belongs after the command. It can differ between rows with the same
    // form: 单据查询 of the shop menu takes CellClickIfOne, that of the works menu CellClick.
    Row& then(AfterStep a) { return r.after = a, *this; }
    // Independent of the form caption: 水票回收 has the title 收票 and leaves its form caption as
    // designed.
    Row& titled(const char* title) { return r.title = title, *this; }
    // Tells apart rows that share both code and form, as the reminders with code "tx" do. The word
    // need not occur in the caption: 押瓶提醒 uses 租瓶 and 买瓶提醒 uses 自.
    Row& kindWord(const char* kind) { return r.txkind = kind, *this; }
    // A hidden row stays in the list, so commandRow still finds it by name. Hiding a submenu does
    // not mark its children; they need their own call.
    Row& hidden() { return r.hidden = true, *this; }
    // Set for 密码修改, 退出系统, 关于 and 公司主页; other rows keep false.
    Row& noHook() { return r.noHook = true, *this; }
    // Takes effect only if the row's opener uses its width argument, as those built on showSized
    // do. 单位设置 and 员工资料 ask for 800, while 物资编码 opens the same form at its designed width.
    Row& wide(int w) { return r.width = w, *this; }
    // Names a handler by a word. Form rows can carry one too: 日常业务 has an empty opener key and the
    // word "work", while 发货管理 has both a key and a word.
    Row& via(const char* special) { return r.special = special, *this; }
    // Two titles in one string, separated by a bar: 进仓管理 gives "应付|实付", 出仓管理 "应收|实收". Keep the bar
    // and the order when changing them.
    Row& columns(const char* titles) { return r.columnTitles = titles, *this; }
    // The implicit conversion lets buildRows list Row values where CommandRow is expected. It
    // copies, so the temporary Row may vanish at the end of the expression.
    operator CommandRow() const { return r; }
};

// The base of the other builders: it takes what differs from row to row and leaves the rest at
// defaults that the modifiers can replace.
Row row(const char* menu, const char* name, const char* caption, int tag, CommandKind kind, const char* code,
        const char* form, const char* formCaption) {
    // The values are positional and must follow the member order of CommandRow. Many neighbours
    // are strings, so two swapped ones would still compile and put, say, a code where the caption
    // belongs. The outer braces are for Row, the inner ones for its member r.
    return Row{{menu, name, caption, tag, false, kind, code, "", "", form, "", formCaption, CommandUnit::Both,
                AfterStep::None, false, 0, ""}};
}
// The opener must match a key of the command form table exactly, including a suffix such as
// "/ldzljd". Rows that pass an empty opener name a handler with via() instead.
Row form(const char* menu, const char* name, const char* caption, int tag, const char* code,
         const char* opener, const char* formCaption) {
    return row(menu, name, caption, tag, CommandKind::Form, code, opener, formCaption);
}
// Fixes the menu and the opener, so the code alone says which function of the form is meant. 远程协助
// opens the same form but sits in the help menu and therefore uses form() directly.
Row xtcs(const char* name, const char* caption, int tag, const char* code, const char* formCaption) {
    return form("qrnmain_file", name, caption, tag, code, "Tfrmxtcs", formCaption);
}
// The category travels in the code field and the caption is used twice: 区域代码 becomes a row with
// code "DY" and 区域代码 both as menu text and as form caption. There is no opener key, because the
// kind alone decides how the row is carried out.
Row codeTable(const char* menu, const char* name, const char* caption, const char* category) {
    return row(menu, name, caption, 4, CommandKind::CodeTable, category, "", caption);
}
// Code and opener stay empty; the handler word set through via() is what identifies the action.
Row special(const char* menu, const char* name, const char* caption, int tag, const char* handler) {
    return row(menu, name, caption, tag, CommandKind::Special, "", "", kDesigned).via(handler);
}
// The name given here is what the children put in their menu field: the rows under "N6" and "N8"
// hang below such entries. Renaming a submenu means changing its children too. In buildRows each
// submenu stands ahead of its children.
Row sub(const char* menu, const char* name, const char* caption) {
    return row(menu, name, caption, 0, CommandKind::Submenu, "", "", kDesigned);
}
// For mode rows the form field holds the name of a tool button, not an opener key, so it must be
// read according to the kind. 出仓管理 yields mode "xd" in the code field and "btnqrnmainxd" in the
// form field.
Row shopMode(const char* name, const char* caption, const char* mode, const char* button,
             const char* titles) {
    return row("qrnmain_jxc", name, caption, 4, CommandKind::ShopMode, mode, button, kDesigned)
        .columns(titles);
}
// Like shopMode but without column titles; 费用管理 adds them itself through columns(). Its mode "fy"
// also exists among the shop modes, so a mode is only unique together with the kind.
Row factoryMode(const char* name, const char* caption, const char* mode, const char* button) {
    return row("qrnmain_gcck", name, caption, 4, CommandKind::FactoryMode, mode, button, kDesigned);
}
// The title goes into two fields, the form caption and the row title, and may differ from the menu
// text: 欠款提醒 opens as 欠款查询. An empty kind is allowed, as in that row and in 提成查询.
Row reminder(const char* name, const char* caption, const char* code, const char* title, const char* kind) {
    return form("qrnmain_tx", name, caption, 4, code, "Tfrmjjtx", title).titled(title).kindWord(kind);
}
// A report of 【帐务报表】 or 〖统计报表〗: opener fgs, zgs, gc or a day-book form.
Row report(const char* menu, const char* name, const char* caption, const char* code, const char* opener,
           const char* formCaption) {
    // Adds nothing to form() but the fixed tag 4. The opener decides who draws the report and the
    // code decides which one, so both must fit together.
    return form(menu, name, caption, 4, code, opener, formCaption);
}
// Report of the shop menu, with the menu name fixed.
Row bb(const char* name, const char* caption, const char* code, const char* opener, const char* formCaption) {
    return report("qrnmain_bb", name, caption, code, opener, formCaption);
}
// Takes the menu as an argument, unlike bb(), because these reports are spread over the menu
// itself and its submenus "N6" and "N8".
Row gcbb(const char* menu, const char* name, const char* caption, const char* code, const char* opener,
         const char* formCaption) {
    return report(menu, name, caption, code, opener, formCaption);
}

// Names must be unique, since commandRow stops at the first match. Codes need not be: "qkcx"
// occurs in the shop, reminder and works menus, and reports such as "bb_xjrbb" are offered to both
// units with their own captions. A code is therefore no key for finding a row.
QList<CommandRow> buildRows() {
    // Shorthands for the menu field. They must equal the names in topMenus letter for letter, or
    // the rows belong to no menu.
    const char* f = "qrnmain_file";
    const char* z = "qrnmain_bzdm";
    const char* j = "qrnmain_jxc";
    const char* c = "qrnmain_gcck";
    const char* g = "qrnmain_gcbb";
    const char* h = "qrnmain_help";
    // Not a top menu but the submenu 其它工具 declared further down among the help rows.
    const char* o = "qrnmain_other";
    // Example: 单位设置 starts from form() with code "dw" and opener "Tfrmwzzdmodel", then wide(800)
    // replaces the width 0; unit Both and AfterStep::None remain from the defaults. The last two
    // rows have a null menu, so code that compares menus must cope with null. They are reached
    // through the forwarders whose targets bear the same names.
    return {
        // 【基本设置】
        xtcs("qrnmain_file1", "密码修改", 0, "modipassword", "密码修改").noHook(),
        xtcs("qrnmain_file3", "日期设置", 0, "jydata", "日期设置"),
        xtcs("qrnmain_file8", "数据备份", 4, "backup", "数据备份"),
        xtcs("qrnmain_file24", "卡号设置", 4, "glhh", "卡号设置"),
        xtcs("qrnmain_file6", "单号设置", 4, "djbh", "单据编号"),
        special(f, "qrnmain_file21", "来电模拟", 4, "simulatecall"),
        xtcs("dddd", "打印备注", 4, "xtcsbz", "打印备注"),
        special(f, "qrnmain_file13", "数据优化", 4, "rebuildindex"),
        special(f, "qrnmain_file12", "修改结构", 4, "upgradeschema"),
        xtcs("qrnmain_file19", "数据删除", 4, "delzl", "数据删除"),
        special(f, "qrnmain_file7", "修改备注", 4, "editpcini"),
        codeTable(f, "qrnmain_file9", "配置设置", "PC.INI"),
        codeTable(f, "qrnmain_file15", "常用短信", "SMS"),
        form(f, "qrnmain_file4", "短信服务", 4, "", "Tfrmqrnsmsweb", "短信群发"),
        xtcs("qrnmain_file23", "短信中心", 4, "fetion", "短信中心"),
        form(f, "qrnmain_file16", "日常业务", 4, "", "", "日常业务").via("work"),
        xtcs("qrnmain_file17", "更换皮肤", 0, "skins", "皮肤设置"),
        special(f, "qrnmain_file18", "设备管理", 4, "devices"),
        special(f, "N25", "重新连接", 4, "reconnect"),
        special(f, "qrnmain_exit", "退出系统", 0, "exit").noHook(),
        // 【资料管理】
        form(z, "qrnmain_bzdm9", "单位设置", 4, "dw", "Tfrmwzzdmodel", "单位设置").wide(800),
        form(z, "qrnmain_file2", "员工资料", 4, "ygzl", "Tfrmwzzdmodel", "员工资料").wide(800),
        form(z, "qrnmain_bzdm2", "物资编码", 4, "wzzdmodel", "Tfrmwzzdmodel", kDesigned),
        special(z, "qrnmain_bzdm24", "增加厂家", 4, "addsupplier"),
        special(z, "qrnmain_bzdm25", "增加客户", 4, "addcustomer"),
        form(z, "qrnmain_bzdm10", "初始录入", 4, "pclr", "Tfrmwzzd", "初始库存录入"),
        form(z, "qrnmain_bzdm1", "客户清单", 4, "yhzlcx", "Tfrmqrnyhzllist", "客户清单"),
        codeTable(z, "qrnmain_bzdm4", "区域代码", "DY"),
        codeTable(z, "qrnmain_bzdm5", "路段代码", "LD"),
        codeTable(z, "qrnmain_bzdm8", "车辆代码", "CLZL"),
        codeTable(z, "qrnmain_bzdm7", "部门代码", "BMDM"),
        codeTable(z, "qrnmain_bzdm20", "职务代码", "ZWDM"),
        codeTable(z, "qrnmain_bzdm11", "客户类型", "KHLX"),
        codeTable(z, "qrnmain_bzdm3", "开户方式", "KHFS"),
        codeTable(z, "qrnmain_bzdm22", "图元说明", "TYSM"),
        codeTable(z, "qrnmain_bzdm12", "进货方式", "JYLXJH").shop(),
        codeTable(z, "qrnmain_bzdm13", "销售方式", "JYLX").shop(),
        codeTable(z, "qrnmain_bzdm21", "其它方式", "JYLXQT").shop(),
        form(z, "qrnmain_bzdm15", "套餐定义", 4, "qrntc", "Tfrmqrntc", "套餐定义.").shop(),
        codeTable(z, "qrnmain_bzdm16", "成品交易", "GCJYLXCP").works(),
        codeTable(z, "qrnmain_bzdm17", "空桶交易", "GCJYLXKT").works(),
        codeTable(z, "qrnmain_bzdm18", "材料交易", "GCJYLXCL").works(),
        codeTable(z, "qrnmain_bzdm19", "其他交易", "GCJYLXQT").works(),
        codeTable(z, "qrnmain_bzdm14", "结算方式", "FKFS"),
        codeTable(z, "qrnmain_bzdm23", "提成标准", "SSTC"),
        codeTable(z, "qrnmain_bzdm26", "积分设置", "JF"),
        codeTable(z, "qrnmain_bzdm28", "零售单价", "LSDJ"),
        codeTable(z, "qrnmain_bzdm27", "坐席设置", "ZX"),
        // 【营销管理】
        shopMode("qrnmain_jxc0", "进仓管理", "jh", "btnqrnmainjh", "应付|实付"),
        shopMode("qrnmain_jxc1", "出仓管理", "xd", "btnqrnmainxd", "应收|实收"),
        shopMode("qrnmain_jxc4", "其它管理", "qt", "btnqrnmainqt", "应收|实收"),
        shopMode("qrnmain_jxc5", "洗机管理", "xj", "btnqrnmainxj", "应收|实收"),
        shopMode("qrnmain_zw5", "费用管理", "fy", "btnqrnmainfy", "应付|实付"),
        shopMode("qrnmain_zw1", "存单管理", "yh", "btnqrnmainyh", "应付|实付"),
        form(j, "qrnmain_jxc2", "发货管理", 4, "ldzljd", "Tfrmqrnyhzllist/ldzljd", "仓库接单")
            .via("closelists"),
        form(j, "qrnmain_zw3", "回单录入", 4, "", "Tfrmxszllist", "单据录入").via("slipentry"),
        form(j, "qrnmain_jxc6", "单据入帐", 4, "ldzlrz", "Tfrmqrnldzllist", "交易入帐")
            .then(AfterStep::CellClick),
        form(j, "qrnmain_jxc9", "单据查询", 4, "ldzlcx", "Tfrmqrnldzllist", "交易查询")
            .then(AfterStep::CellClickIfOne),
        form(j, "qrnmain_jxc16", "单据删除", 4, "ldzldelete", "Tfrmqrnldzllist", "删除交易")
            .then(AfterStep::CellClick),
        form(j, "qrnmain_jxc8", "来电查询", 4, "ldls", "Tfrmqrnyhzllist", "查询来电"),
        form(j, "qrnmain_zw4", "欠款查询", 4, "qkcx", "Tfrmjjtx", "欠款查询").titled("欠款查询"),
        form(j, "qrnmain_zw2", "收款登记", 4, "", "Tfrmqrnsdj", kDesigned).then(AfterStep::CellClick),
        form(j, "qrnmain_ck8", "水票回收", 4, "sp", "Tfrmqrnlp", kDesigned).titled("收票"),
        form(j, "qrnmain_ck7", "水票盘存", 4, "pc", "Tfrmqrnlp", kDesigned),
        form(j, "qrnmain_bb29", "水票报表", 4, "bb_spjcmx", "fgs", "水票进出明细表"),
        form(j, "qrnmain_jxc17", "数据上传", 4, "ldzldataup", "Tfrmqrnldzllist/ldzldataup", "数据上传")
            .then(AfterStep::CellClick),
        // 【查询提醒】
        reminder("qrnmain_tx1", "借机提醒", "tx", "借机提醒", "借机"),
        reminder("qrnmain_tx12", "押机提醒", "tx", "押机提醒", "押机"),
        reminder("qrnmain_tx2", "借瓶提醒", "tx", "借瓶提醒", "借瓶"),
        reminder("qrnmain_tx3", "押瓶提醒", "tx", "押瓶提醒", "租瓶"),
        reminder("qrnmain_tx15", "发卡提醒", "tx", "发卡收卡提醒", "发卡"),
        reminder("N11", "欠瓶提醒", "tx", "欠瓶提醒", "欠瓶"),
        reminder("qrnmain_tx4", "买瓶提醒", "tx", "买瓶提醒", "自").hidden(),
        reminder("qrnmain_tx5", "流失提醒", "lstx", "流失提醒", "流失"),
        reminder("qrnmain_tx6", "洗机提醒", "xjtx", "洗机提醒", "洗机"),
        reminder("qrnmain_tx14", "换芯提醒", "hxtx", "换芯提醒", "换芯"),
        reminder("qrnmain_tx13", "欠款提醒", "qkcx", "欠款查询", ""),
        reminder("qrnmain_tx11", "买水送水", "msss", "买水送水", "买水送水"),
        reminder("qrnmain_tx9", "买水送机", "mssj", "买水送机", "买水送机"),
        reminder("qrnmain_tx10", "买机送水", "mjss", "买机送水", "买机送水"),
        reminder("qrnmain_tx7", "提成查询", "sstcmx", "送水员提成查询", ""),
        // 【帐务报表】
        bb("qrnmain_bb1", "现金流水账明细", "bb_xjrbb", "fgs", "现金流水账明细"),
        bb("qrnmain_jxc7", "进销存日报表", "kccx", "Tfrmwzzd", "进销存日报表"),
        bb("qrnmain_jxc15", "进销存日报汇总表", "kccxhz", "Tfrmwzzd", "进销存日报汇总表"),
        bb("qrnmain_jxc18", "进销存利润汇总表", "kccxhzlr", "Tfrmwzzd", "进销存利润汇总表"),
        bb("qrnmain_jxc19", "空桶进出存汇总表", "kccxhzkt", "Tfrmwzzd", "空桶进出存汇总表"),
        bb("qrnmain_bb12", "送货提成统计表", "bb_sstc", "fgs", "送货提成统计表"),
        bb("qrnmain_bb32", "送货分类提成表", "bb_sstclx", "fgs", "送货分类提成表"),
        bb("qrnmain_bb2", "营业收入明细表", "bb_yysrrbb", "fgs", "营业收入明细表"),
        bb("qrnmain_bb3", "营业收入汇总表△", "bb_yysrrbbhz", "fgs", "营业收入汇总表"),
        bb("qrnmain_bb30", "现金销售利润表", "bb_xjxslrb", "zgs", "现金销售利润表"),
        bb("qrnmain_bb10", "商品销售利润表", "bb_spxshz", "fgs", "商品销售利润表"),
        bb("qrnmain_bb11", "商品销售明细表", "bb_spxsmx", "fgs", "商品销售明细表"),
        bb("qrnmain_bb17", "应收帐款明细表", "bb_yjkhmxb", "fgs", "应收帐款明细表"),
        bb("qrnmain_bb25", "应付帐款明细表", "bb_yjkhmxbyf", "fgs", "应付帐款明细表"),
        bb("qrnmain_bb4", "收款明细统计表△", "bb_skmx", "zgs", "收款明细统计"),
        bb("qrnmain_bb14", "期间费用汇总表△", "bb_fytjb", "zgs", "期间费用汇总表"),
        bb("qrnmain_bb22", "客户商品明细表", "bbgc_yhxsmx", "gc", "客户商品明细表"),
        bb("qrnmain_bb20", "客户分类日明细", "bb_khflxsb", "fgs", "客户分类日明细"),
        bb("qrnmain_bb27", "客户区域日明细", "bb_khdyxsb", "fgs", "客户区域日明细"),
        bb("qrnmain_bb28", "客户区域年汇总", "bb_khdyxsbhz", "fgs", "客户区域年汇总"),
        bb("qrnmain_bb24", "客户利润排名表", "bb_spxshzkh", "fgs", "客户利润排名表"),
        bb("qrnmain_bb33", "进仓业务分类表", "bb_yhssk", "gc", "进仓业务分类表"),
        bb("qrnmain_bb21", "商品进仓明细表", "bb_lhtjbmx", "zgs", "商品进仓明细表"),
        bb("qrnmain_bb31", "商品进仓年报表", "bb_lhtjbnb", "zgs", "商品进仓年报表"),
        bb("qrnmain_bb18", "商品进仓汇总表△", "bb_lhtjbhz", "zgs", "商品进仓汇总表"),
        bb("qrnmain_bb15", "客户销售分类表", "bb_yhxshz", "fgs", "客户销售分类表"),
        // 〖仓库管理〗
        factoryMode("qrnmain_gcck1", "材料管理", "gcclgl", "btnqrnmaingc_clgl"),
        factoryMode("qrnmain_gcck2", "成品管理", "gccpgl", "btnqrnmaingc_cpgl"),
        factoryMode("qrnmain_gcck3", "空桶管理", "gcktgl", "btnqrnmaingc_ktgl"),
        factoryMode("qrnmain_gcck6", "其它管理", "gcqtgl", "btnqrnmaingc_qtgl"),
        factoryMode("qrnmain_gcck13", "进仓管理", "gcckjh", "btnqrnmaingc_ckjh"),
        factoryMode("qrnmain_gcck16", "车辆调度", "gcckdd", "btnqrnmaingc_ckdd"),
        factoryMode("qrnmain_gcck10", "费用管理", "fy", "btnqrnmaingc_ckfy").columns("应收|实收"),
        form(c, "qrnmain_gcck5", "仓库发货", 4, "ldzljd", "Tfrmqrnyhzllist/ldzljd", "仓库接单"),
        form(c, "qrnmain_gcck4", "单据入帐", 4, "gcldzlrz", "Tfrmqrnldzllist", "交易入帐")
            .then(AfterStep::CellClick),
        form(c, "qrnmain_gcck8", "单据查询", 4, "gcldzlcx", "Tfrmqrnldzllist", "交易查询")
            .then(AfterStep::CellClick),
        form(c, "qrnmain_gcck9", "单据删除", 4, "ldzldelete", "Tfrmqrnldzllist", "删除交易")
            .then(AfterStep::CellClick),
        form(c, "qrnmain_gcck7", "来电查询", 4, "ldls", "Tfrmqrnyhzllist", "来电查询"),
        form(c, "qrnmain_gcck11", "应收查询", 4, "qkcx", "Tfrmjjtx", "应收查询").titled("应收查询"),
        form(c, "qrnmain_gcck12", "收款登记", 4, "", "Tfrmqrnsdj", kDesigned).then(AfterStep::CellClick),
        form(c, "qrnmain_gcck14", "流失提醒", 4, "lstx", "Tfrmjjtx", "流失提醒")
            .titled("流失提醒")
            .kindWord("流失"),
        form(c, "N2", "数据上传", 0, "ldzldataup", "Tfrmqrnldzllist/ldzldataup", "数据上传")
            .then(AfterStep::CellClick),
        // 〖统计报表〗
        gcbb(g, "qrnmain_gcbb33", "现金流水账明细表", "bb_xjrbb", "fgs", "现金流水账明细"),
        sub(g, "N6", "结存日报明细报表"),
        gcbb("N6", "qrnmain_gcbb2", "产成品结存日报表", "kccxgc_cp", "Tfrmwzzdgc", "产成品结存日报"),
        gcbb("N6", "qrnmain_gcbb3", "空桶结存日报表表", "kccxgc_kt", "Tfrmwzzdgc", "空桶结存日报"),
        gcbb("N6", "qrnmain_gcbb1", "原材料结存日报表", "kccxgc_cl", "Tfrmwzzdgc", "原材料结存日报"),
        gcbb("N6", "qrnmain_gcbb4", "其它类结存日报表", "kccxgc_qtl", "Tfrmwzzdgc", "其它类物品结存日报"),
        sub(g, "N8", "结存日报汇总报表"),
        gcbb("N8", "qrnmain_gcbb28", "产成品结存汇总表", "kccxgc_cphz", "Tfrmwzzdgc", "产成品结存汇总表"),
        gcbb("N8", "qrnmain_gcbb29", "空桶结存汇总表表", "kccxgc_kthz", "Tfrmwzzdgc", "空桶结存汇总表表"),
        gcbb("N8", "qrnmain_gcbb30", "原材料结存汇总表", "kccxgc_clhz", "Tfrmwzzdgc", "原材料结存汇总表"),
        gcbb("N8", "qrnmain_gcbb31", "其它类结存汇总表", "kccxgc_qtlhz", "Tfrmwzzdgc", "其它类结存汇总表"),
        gcbb(g, "qrnmain_gcbb8", "商品销售日汇总表", "bbgc_spxsmx", "fgs", "商品销售日汇总表"),
        gcbb(g, "qrnmain_gcbb22", "商品销售利润报表", "bb_spxshz", "fgs", "商品销售利润表"),
        gcbb(g, "qrnmain_gcbb17", "期间费用汇总报表", "bb_fytjb", "zgs", "期间费用汇总表"),
        gcbb(g, "qrnmain_gcbb37", "送水员提成统计表", "bb_sstc", "fgs", "送水提成统计表"),
        gcbb(g, "qrnmain_gcbb14", "客户空桶结存日报表", "khktjcb", "Tfrmwzzdgc", "客户空桶结存日报"),
        gcbb(g, "qrnmain_gcbb18", "客户空桶结存日报表汇总", "khktjcbhz", "Tfrmwzzdgc", "客户空桶结存汇总"),
        gcbb(g, "qrnmain_gcbb23", "客户销售日明细表", "khtjccrb", "Tfrmwzzdgc", "客户销售日明细表"),
        gcbb(g, "qrnmain_gcbb40", "客户销售月明细表", "khxsnian", "Tfrmwzzdgc", "客户销售月明细表"),
        gcbb(g, "qrnmain_gcbb25", "客户预收结存日报", "khqssjcb", "Tfrmwzzdgc", "客户预收结存日报"),
        gcbb(g, "qrnmain_gcbb26", "客户预收结存汇总", "khqssjcbhz", "Tfrmwzzdgc", "客户预收结存汇总"),
        gcbb(g, "qrnmain_gcbb16", "客户应收帐款明细", "bb_yjkhmxb", "fgs", "客户应收帐款明细"),
        gcbb(g, "qrnmain_gcbb21", "客户应付帐款明细", "bb_yjkhmxbyf", "fgs", "客户应付帐款明细"),
        gcbb(g, "qrnmain_gcbb27", "客户销售日汇总表", "bb_khxsrmxhz", "fgs", "客户销售日汇总表"),
        gcbb(g, "qrnmain_gcbb41", "客户销售环比报表", "bbgc_yhxshbb", "gc", "客户销售环比报表"),
        gcbb(g, "qrnmain_gcbb13", "客户空桶进仓明细表", "bbgc_khktjcrbb", "gc", "客户空桶进仓日报表"),
        gcbb(g, "qrnmain_gcbb10", "客户商品出仓明细表", "bbgc_khspccrbb", "gc", "客户商品出仓日报表"),
        gcbb(g, "qrnmain_gcbb15", "客户空桶进仓商品进出汇总表", "bbgc_yhxsmx", "gc",
             "客户空桶进仓商品进出汇总表"),
        gcbb(g, "qrnmain_gcbb19", "客户区域日明细表", "bb_khdyxsb", "fgs", "客户区域日明细表"),
        gcbb(g, "qrnmain_gcbb20", "客户区域年汇总表", "bb_khdyxsbhz", "fgs", "客户区域年汇总表"),
        gcbb(g, "qrnmain_gcbb11", "客户销售日明细表", "bbgc_jxsjxcmx", "gc", "客户销售明细表"),
        // 【帮助】
        form(h, "qrnmain_help1", "关于", 0, "", "Tfrmabout", kDesigned).noHook(),
        special(h, "qrnmain_help6", "来电调试", 0, "debugon"),
        special(h, "qrnmain_help7", "来电解调", 0, "debugoff"),
        special(h, "qrnmain_help8", "在线帮助", 0, "help"),
        form(h, "N10", "远程协助", 4, "ycxz", "Tfrmxtcs", "远程协助"),
        form(h, "qrnmain_help2", "程序升级", 0, "http", "", "程序升级").via("update"),
        special(h, "qrnmain_help9", "公司主页", 0, "homepage").noHook(),
        sub(h, "qrnmain_other", "其它工具").hidden(),
        form(o, "qrnmain_help3", "数据转换", 0, "dataconvert", "Tfrmxtcs/dataconvert", "数据转换").hidden(),
        form(o, "qrnmain_help4", "数据升级", 0, "dataupgrate", "Tfrmxtcs/dataupgrate", "数据升级").hidden(),
        form(o, "qrnmain_help10", "动态SQL", 0, "", "", kDesigned).hidden().via("sqlexplorer"),
        special(o, "N26", "测试声音", 0, ""),
        // Commands of tool buttons alone.
        form(nullptr, "btnqrnmainyh", "回单", 4, "ldzlhd", "Tfrmxszllist", "回单处理").via("slipreturn"),
        form(nullptr, "btnqrnmaingc_ckht", "客户回桶", 4, "", "Tfrmxszlsd", kDesigned),
    };
}

}  // namespace

// The unit of a menu is set here and not repeated in its rows: 出仓管理 is marked Both although 【营销管理】
// is a Shop menu. Judging a row's unit alone therefore does not tell whether it applies. The entry
// "shortcut11" has no rows in buildRows.
const QList<TopMenu>& topMenus() {
    // Each entry is positional, so the two flags at the end must not be swapped.
    static const QList<TopMenu> menus{
        {"qrnmain_file", "【基本设置】", CommandUnit::Both, false, false},
        {"qrnmain_bzdm", "【资料管理】", CommandUnit::Both, false, false},
        {"qrnmain_jxc", "【营销管理】", CommandUnit::Shop, false, true},
        {"qrnmain_tx", "【查询提醒】", CommandUnit::Shop, false, true},
        {"qrnmain_bb", "【帐务报表】", CommandUnit::Shop, false, true},
        {"qrnmain_gcck", "〖仓库管理〗", CommandUnit::Works, true, true},
        {"qrnmain_gcbb", "〖统计报表〗", CommandUnit::Works, true, true},
        {"qrnmain_help", "【帮助】", CommandUnit::Both, false, false},
        {"shortcut11", "快捷方式", CommandUnit::Both, true, false},
    };
    return menus;
}

// The list is built once and handed out by const reference. It must stay unmodified, because
// commandRow returns pointers to its elements.
const QList<CommandRow>& commandRows() {
    static const QList<CommandRow> rows = buildRows();
    return rows;
}

// Several controls may lead to one command: 收款 and 收款登记 both target "qrnmain_zw2", and each tool
// bar has its own 退出 for "qrnmain_exit". Caption and number belong to the control and may differ
// from those of the row: 进仓 has 5 where its row 进仓管理 has 4.
const QList<Forwarder>& forwarders() {
    // The closing flag is true for exactly the buttons that a shopMode or factoryMode row names in
    // its form field, so a new mode needs its entry here as well. Example of the way through the
    // tables: 日报 targets "qrnmain_jxc7", whose row has the code "kccx" and the opener "Tfrmwzzd",
    // and that opener calls showwzzd.
    static const QList<Forwarder> list{
        {"CoolBar_sd", "btnqrnmainjh", "进仓", 5, "qrnmain_jxc0", true},
        {"CoolBar_sd", "btnqrnmainxd", "出仓", 5, "qrnmain_jxc1", true},
        {"CoolBar_sd", "btnqrnmainqt", "空桶", 4, "qrnmain_jxc4", true},
        {"CoolBar_sd", "btnqrnmainxj", "洗机", 4, "qrnmain_jxc5", true},
        {"CoolBar_sd", "btnqrnmainfy", "费用", 4, "qrnmain_zw5", true},
        {"CoolBar_sd", "btnqrnmainjd", "接单", 4, "qrnmain_jxc2", false},
        {"CoolBar_sd", "btnqrnmainyh", "回单", 4, "btnqrnmainyh", true},
        {"CoolBar_sd", "btnqrnmaincx", "查询", 4, "qrnmain_jxc9", false},
        {"CoolBar_sd", "btnqrnmainrz", "入帐", 4, "qrnmain_jxc6", false},
        {"CoolBar_sd", "btnqrnmainrb", "日报", 4, "qrnmain_jxc7", false},
        {"CoolBar_sd", "btnqrnmainsdj", "收款", 4, "qrnmain_zw2", false},
        {"CoolBar_sd", "btnqrnmainclose", "退出", 0, "qrnmain_exit", false},
        {"CoolBar_sc", "btnqrnmaingc_clgl", "材料", 4, "qrnmain_gcck1", true},
        {"CoolBar_sc", "btnqrnmaingc_cpgl", "成品", 4, "qrnmain_gcck2", true},
        {"CoolBar_sc", "btnqrnmaingc_ktgl", "空桶", 4, "qrnmain_gcck3", true},
        {"CoolBar_sc", "btnqrnmaingc_qtgl", "其他", 4, "qrnmain_gcck6", true},
        {"CoolBar_sc", "btnqrnmaingc_ckjh", "进仓", 4, "qrnmain_gcck13", true},
        {"CoolBar_sc", "btnqrnmaingc_ckfy", "费用", 4, "qrnmain_gcck10", true},
        {"CoolBar_sc", "btnqrnmaingc_ckdd", "车辆调度", 4, "qrnmain_gcck16", true},
        {"CoolBar_sc", "btnqrnmaingc_ckjd", "仓库发货", 4, "qrnmain_gcck5", false},
        {"CoolBar_sc", "btnqrnmaingc_ckht", "客户回桶", 4, "btnqrnmaingc_ckht", false},
        {"CoolBar_sc", "btnqrnmaingc_ckdjrz", "单据入账", 4, "qrnmain_gcck4", false},
        {"CoolBar_sc", "btnqrnmaincprb", "成品日报", 4, "qrnmain_gcbb2", false},
        {"CoolBar_sc", "btnqrnmainktrb", "空桶日报", 4, "qrnmain_gcbb3", false},
        {"CoolBar_sc", "btnqrnmainclrb", "材料日报", 4, "qrnmain_gcbb1", false},
        {"CoolBar_sc", "btnqrnmainkhkt", "客户日报", 4, "qrnmain_gcbb14", false},
        {"CoolBar_sc", "btnqrnmainsdjgc", "收款登记", 4, "qrnmain_zw2", false},
        {"CoolBar_sc", "bsSkinSpeedButton17", "退出", 0, "qrnmain_exit", false},
        {"tab_gndh", "Label25", "借机提醒", 5, "qrnmain_tx1", false},
        {"tab_gndh", "Label26", "押机提醒", 5, "qrnmain_tx12", false},
        {"tab_gndh", "Label27", "借瓶提醒", 5, "qrnmain_tx2", false},
        {"tab_gndh", "Label28", "押瓶提醒", 5, "qrnmain_tx3", false},
        {"tab_gndh", "Label30", "流失提醒", 5, "qrnmain_tx5", false},
        {"tab_gndh", "Label31", "洗机提醒", 5, "qrnmain_tx6", false},
        {"tab_gndh", "Label32", "现金流水账明细", 5, "qrnmain_bb1", false},
        {"tab_gndh", "Label33", "营业收入明细表", 5, "qrnmain_bb2", false},
        {"tab_gndh", "Label34", "现金销售利润表", 5, "qrnmain_bb30", false},
        {"tab_gndh", "Label37", "商品销售利润表", 5, "qrnmain_bb10", false},
        {"tab_gndh", "Label38", "应收帐款明细表", 5, "qrnmain_bb17", false},
        {"tab_gndh", "Label39", "期间费用汇总表", 5, "qrnmain_bb14", false},
        {"tab_gndh", "Label40", "送水提成明细表", 5, "qrnmain_bb12", false},
        {"tab_gndh", "Label41", "送水提成汇总表", 5, "", false},
        {"tab_gndh", "Label42", "客户利润排名表", 5, "qrnmain_bb24", false},
        {"tab_gndh", "Label43", "商品进仓明细表", 5, "qrnmain_bb21", false},
        {"tab_gndh", "Label44", "商品进仓年报表", 5, "qrnmain_bb31", false},
        {"tab_gndh", "Label45", "应付帐款明细表", 5, "qrnmain_bb25", false},
        {"tab_gndh", "Label46", "水票回收", 5, "qrnmain_ck8", false},
        {"tab_gndh", "Label47", "水票盘存", 5, "qrnmain_ck7", false},
        {"tab_gndh", "Label48", "水票报表", 5, "qrnmain_bb29", false},
        {"tab_gndh", "Label49", "短信服务", 5, "qrnmain_file4", false},
        {"tab_gndh", "Label50", "日常业务", 5, "qrnmain_file16", false},
        {"tab_gndh", "Label51", "数据上传", 5, "qrnmain_jxc17", false},
        {"tab_gndh", "bsSkinStdLabel3", "单位资料", 5, "qrnmain_bzdm9", false},
        {"tab_gndh", "bsSkinStdLabel4", "员工资料", 5, "qrnmain_file2", false},
        {"tab_gndh", "bsSkinStdLabel5", "物资编码", 5, "qrnmain_bzdm2", false},
        {"tab_gndh", "bsSkinStdLabel6", "初始录入", 5, "qrnmain_bzdm10", false},
        {"tab_gndh", "bsSkinStdLabel7", "客户清单", 5, "qrnmain_bzdm1", false},
        {"tab_gndh", "bsSkinStdLabel8", "增加客户", 5, "qrnmain_bzdm25", false},
    };
    return list;
}

// A target is either the name of a command row or an action word starting with @. No row name
// starts with that sign, so the two cannot be confused, but the @ words must be handled before
// asking commandRow, which returns null for them.
const QList<FunctionKey>& functionKeys() {
    // The last field names the tool button that goes with the key, or is empty. F2 and F3 repeat
    // pairs of the forwarder list, 入帐 and 日报, so a change of target there has to be made here too.
    // F8 has no entry.
    static const QList<FunctionKey> keys{
        {Qt::Key_F1, "N17", "显示帮助", "@helpline", ""},
        {Qt::Key_F2, "N18", "入账查询", "qrnmain_jxc6", "btnqrnmainrz"},
        {Qt::Key_F3, "N19", "日报查询", "qrnmain_jxc7", "btnqrnmainrb"},
        {Qt::Key_F4, "N16", "窗口最小", "@minimise", ""},
        {Qt::Key_F5, "N15", "刷新来电", "@refreshcalls", ""},
        {Qt::Key_F6, "N14", "满屏转换", "@fullpanel", ""},
        {Qt::Key_F7, "N13", "查询执行", "", ""},
        {Qt::Key_F9, "N7", "修改客户", "@changecustomer", "btnqrnmainchangeyhzl"},
        {Qt::Key_F10, "N5", "增加客户", "@newcustomer", "btnqrnmainaddyhzl"},
        {Qt::Key_F11, "N3", "修改交易", "@changeorder", "btnqrnmainchangexszl"},
        {Qt::Key_F12, "N1", "增加交易", "@addorder", "btnqrnmainaddxszl"},
    };
    return keys;
}

// A linear, case-sensitive search. QLatin1String reads the name byte by byte as Latin-1, so row
// names must stay plain ASCII; a Chinese name would not match.
const CommandRow* commandRow(const QString& name) {
    // Iterating by reference matters: the address returned is that of the list element, which
    // outlives the call, not that of a loop copy.
    for (const CommandRow& r : commandRows())
        if (name == QLatin1String(r.name)) return &r;
    // Reached for an unknown or misspelt name, so callers have to test the result before using it.
    return nullptr;
}

}  // namespace qrn::client

/*
 * Runs the order desk over two client sets: the customer index, filled by loadyhzl and narrowed by
 * cxyhzl, and the document history, which DBG_YhzlCellClick loads for the index's current
 * customer. When the index is cached, its first load can run behind the desk; until
 * takeLoadedIndex swaps those rows in, searches go to the server as queries. The document class
 * globals curdjlx and curdjlxsm, set by the mode functions at the end, decide which party type a
 * search shows and which form opens, so a mode has to be set before searching. The document and
 * card commands check the current row, set the shared desk flags, open a form through formOpeners
 * and then bring the index or the history up to date.
 */
#include "orderdesk.h"

#include <QDate>
#include <QTime>
#include <QTimer>

#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskview.h"
#include "errorlog.h"
#include "filterexpr.h"
#include "formopeners.h"
#include "indexloader.h"
#include "messenger.h"
#include "numtext.h"
#include "qrndm.h"
#include "sessionlists.h"
#include "settings.h"

namespace qrn::client {

namespace {

const QString kCaption = QStringLiteral("提示");

// Writes the key without exponent or decimals: 1234567 gives "1234567", where the default number
// format would give "1.23457e+06". A null or non-numeric value gives "0", so the result can stand
// in SQL text as a number.
QString hhLiteral(const QVariant& hh) { return QString::number(hh.toDouble(), 'f', 0); }

// Appends the current row of from to to (the client set only, never applied).
void appendCopy(const ClientDataSet& from, ClientDataSet& to) {
    to.append();
    // A card row comes from SELECT *, while the cached index holds only indexColumns(); fields the
    // target lacks are skipped.
    for (const QString& f : from.fieldNames())
        if (to.hasField(f)) to.setValue(f, from.value(f));
    to.post();
    // Folds the new row into the base data, so the index keeps no pending change that a later
    // apply could send to the server.
    to.mergeChangeLog();
}

// Overwrites the current row of to with the current row of from (the client set only).
void copyInto(const ClientDataSet& from, ClientDataSet& to) {
    for (const QString& f : from.fieldNames())
        if (to.hasField(f)) to.setValue(f, from.value(f));
    to.post();
    to.mergeChangeLog();
}

// Brings the customer card's rows into the index after the card closed: the row of the customer
// the card showed (at shownRow, -1 for none) is replaced by its stored row, or leaves the index when
// the card deleted him; customers the card added are appended. Answers the key of the card's
// current row (the customer to select), or of the shown one when the card holds none.
QVariant mergeCardRows(ClientDataSet& card, ClientDataSet& idx, int shownRow) {
    // The key is read before the walk, because locate and appendCopy move the index's cursor and
    // the row at hand would then be another customer's.
    const QVariant shown = shownRow >= 0 ? idx.value(shownRow, QStringLiteral("HH")) : QVariant();
    QVariant select = shown;
    bool kept = false;
    if (card.active() && !card.isEmpty()) {
        // The walk moves the card's cursor; the row the user left it on is kept so that it can be
        // restored and its customer selected.
        const int current = card.recNo();
        for (int i = 0; i < card.recordCount(); ++i) {
            card.setRecNo(i);
            const QVariant hh = card.value(QStringLiteral("HH"));
            if (shownRow >= 0 && hh.toDouble() == shown.toDouble()) {
                kept = true;
                // An earlier turn of the loop may have moved the index to another row, so the
                // cursor goes back to the shown row before it is overwritten.
                idx.setRecNo(shownRow);
                copyInto(card, idx);
            } else if (!idx.locate(QStringLiteral("HH"), {hh})) {
                appendCopy(card, idx);
            }
        }
        card.setRecNo(current);
        select = card.value(QStringLiteral("HH"));
    }
    // kept is still false when the walk did not meet the shown key, so its row leaves the index.
    // It is located by key again since the cursor has moved. With shownRow -1, as for a new
    // customer, nothing is removed.
    if (shownRow >= 0 && !kept && idx.locate(QStringLiteral("HH"), {shown})) {
        idx.deleteRecord();
        idx.mergeChangeLog();
    }
    return select;
}

// One mode of the desk: the code callers pass, the name of the tool button that stands for it, and
// the values for curdjlx and curdjlxsm.
struct ModeDef {
    const char* code;
    const char* tool;
    const char* djlx;
    const char* djlxsm;
};

// Several modes share a class letter (X for two, Y for three), so the class alone does not
// identify a mode. Code that must tell them apart also compares the second text, as supplierMode
// does with 费用 and 存单.
const ModeDef kShopModes[] = {
    {"jh", "btnqrnmainjh", "J", "进货单"}, {"xd", "btnqrnmainxd", "X", "正下单"},
    {"xj", "btnqrnmainxj", "X", "洗机"},   {"qt", "btnqrnmainqt", "Y", "其它"},
    {"fy", "btnqrnmainfy", "Y", "费用"},   {"yh", "btnqrnmainyh", "Y", "存单"},
};
// The code "fy" stands in both tables: here it gives class Q, in the shop table class Y. The table
// searched therefore matters, not just the code.
const ModeDef kFactoryModes[] = {
    {"gcclgl", "btnqrnmaingc_clgl", "A", "材料管理"}, {"gccpgl", "btnqrnmaingc_cpgl", "B", "产品管理"},
    {"gcckjh", "btnqrnmaingc_ckjh", "B", "仓库进货"}, {"gcktgl", "btnqrnmaingc_ktgl", "D", "空桶管理"},
    {"gcqtgl", "btnqrnmaingc_qtgl", "Q", "其它管理"}, {"gcckdd", "btnqrnmaingc_ckdd", "Q", "调度"},
    {"fy", "btnqrnmaingc_ckfy", "Q", "费用"},
};

// Sets both class globals from the matching row and answers its tool button. An unknown code
// answers an empty string and leaves the globals at the previous mode. The table's length is
// deduced from the array, so rows can be added without a count to maintain.
template <size_t N>
QString applyMode(const ModeDef (&modes)[N], const QString& code) {
    for (const auto& m : modes)
        if (code == QLatin1String(m.code)) {
            curdjlx = QString::fromUtf8(m.djlx);
            curdjlxsm = QString::fromUtf8(m.djlxsm);
            return QString::fromUtf8(m.tool);
        }
    return {};
}

// The customer card's caption: suppliers' under the shop tools 进仓, 费用 and 回单.
QString cardCaption(const QString& tool) {
    return tool == QLatin1String("btnqrnmainjh") || tool == QLatin1String("btnqrnmainfy") ||
                   tool == QLatin1String("btnqrnmainyh")
               ? QStringLiteral("厂家资料")
               : QStringLiteral("客户资料");
}

}  // namespace

// The names the search box can use. searchCondition maps each of them to a column; a name added
// here without an entry there makes the search return without doing anything.
const QStringList& searchFields() {
    static const QStringList f{QStringLiteral("卡号"), QStringLiteral("电话"), QStringLiteral("名称"),
                               QStringLiteral("地址"), QStringLiteral("备注"), QStringLiteral("地域"),
                               QStringLiteral("类别")};
    return f;
}

// The columns loadyhzl reads into the cached index. Code that reads a field of the index in memory
// needs it listed here; a filter on any other column takes the detour through the server in
// cachedFilter. The literals are joined before the split, so each one but the last must end in a
// blank: without it SSDATE and YDSL would fuse into one name.
const QStringList& OrderDesk::indexColumns() {
    static const QStringList c = QStringLiteral(
                                     // keys, unit, party type and the grid
                                     "XH HH GLHH DH LX SHFS MC DZ DHHM BZ DY KHLX FKFS KHDATE SSDATE "
                                     // the balance panel
                                     "YDSL JJSL JPSL ZPSL YJ QPSL CPSL XJDATE PP1 PP2 "
                                     // the call handler, orders, work items and the birthday prompt
                                     "VIPBZ LOCKED HTBH SMSHM SSY AQCS SRRQ")
                                     .split(QLatin1Char(' '));
    return c;
}

// The lambdas below capture the desk without a context object; the timer and the loader that call
// them are owned by the desk.
OrderDesk::OrderDesk(Tfrmqrndm& dm, DeskView& view)
    : dm_(dm), view_(view), loader_(std::make_unique<IndexLoader>()), indexTimer_(std::make_unique<QTimer>()) {
    indexTimer_->setInterval(kIndexTickMs);
    QObject::connect(indexTimer_.get(), &QTimer::timeout, [this] { indexTick(); });
    QObject::connect(loader_.get(), &IndexLoader::finished, [this](bool ok, const QString& error) {
        // Set before anything else, so that indexLoading() stays true between the end of the
        // reading and the moment the rows are taken over.
        loaded_ = true;
        if (!ok) {
            // The second connection could not read it: the index is read as it always was.
            ErrorLog(appdir, kOriginClient).write(QStringLiteral("客户资料读取: ") + error);
            loader_->drop();
            // With loaded_ false, takeLoadedIndex skips the swap, since the foreground load has
            // already filled the index; past its busy check it just reports the count and runs the
            // waiting functions.
            loaded_ = false;
            indexTimer_->stop();
            loadInForeground(loadSql_, loadParams_);
        }
        takeLoadedIndex();
    });
}

// Defined here because destroying the unique_ptr members needs the complete types of the loader
// and the timer.
OrderDesk::~OrderDesk() = default;

QString OrderDesk::role() const { return setting(QStringLiteral("呼叫中心")); }
// Any other value of the setting, an empty one included, makes this a client station.
bool OrderDesk::serverStation() const { return role() == QStringLiteral("服务器"); }

// Tells whether the station is configured to cache the index, with a separate setting for server
// and client stations. It says nothing about the rows being there yet; that is inMemory().
bool OrderDesk::cachedState() const {
    return setting(serverStation() ? QStringLiteral("服务器一次读取客户资料")
                                   : QStringLiteral("客户端一次读取客户资料")) == QLatin1String("1");
}

// True once cached rows are in the index. It chooses between filtering and querying in cxyhzl, so
// it must not turn true while the index still holds the rows of a single search.
bool OrderDesk::inMemory() const { return cachedState() && indexReady_; }

// Rows that have arrived but wait for the desk to be free still count as loading.
bool OrderDesk::indexLoading() const { return loader_->loading() || loaded_; }

// Completes the read and tries the takeover at once. When a form, a dialog or a call keeps the
// desk busy, takeLoadedIndex puts it off, so the rows may still be waiting on return.
void OrderDesk::finishIndexLoad() {
    loader_->finishNow();
    if (loaded_) takeLoadedIndex();
}

// Runs f at once when no load is under way, which includes stations that never cache. Otherwise f
// waits in the list and takeLoadedIndex runs it once.
void OrderDesk::whenIndexReady(std::function<void()> f) {
    if (indexLoading())
        whenReady_.push_back(std::move(f));
    else
        f();
}

void OrderDesk::loadInForeground(const QString& sql, const QVariantMap& params) {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    // In pages of rows, each answer far below the frame limit, however many customers there are.
    idx.setPacketRecords(kIndexPageRows);
    // The open brings the first page and fetchAll the remaining ones, so the caller waits until
    // the whole index is in.
    if (Openwithsql(idx, sql, params)) idx.fetchAll();
    // Back to unlimited packets, so that later queries on this set do not inherit the page size.
    idx.setPacketRecords(-1);
    indexReady_ = true;
}

// Swaps the rows read behind the desk into the index and restores what the desk showed. Answers
// false when the desk is busy; the timer then tries again through indexTick until it succeeds.
bool OrderDesk::takeLoadedIndex() {
    // A form or a dialog of the desk, or a call, works on the index's current rows meanwhile.
    if (deskFormOpen() || callbusy != 0 || view_.modalShowing()) {
        if (!indexTimer_->isActive()) indexTimer_->start();
        return false;
    }
    indexTimer_->stop();
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (loaded_) {
        // The customer under the cursor, remembered by key because his row number will differ in
        // the new rows.
        const QVariant hh = idx.active() && !idx.isEmpty() ? idx.value(QStringLiteral("HH")) : QVariant();
        idx.disableControls();
        idx.close();
        idx.setFiltered(false);
        idx.takeDataFrom(loader_->rows());
        loader_->drop();
        loaded_ = false;
        // Must be set before cxyhzl below: with inMemory() true the search becomes a filter on the
        // new rows instead of another query that would overwrite them.
        indexReady_ = true;
        // The desk shows what it showed, now from the cached rows; at login that is every
        // customer of the party type, as the search with an empty box gives.
        const Search s = lastSearch_.value_or(Search{QStringLiteral(" "), {QStringLiteral("1=1"), {}}, {}, {}});
        // The search has been copied into s; clearing it keeps it from being replayed after a
        // later load.
        lastSearch_.reset();
        cxyhzl(s.hint, s.condition, s.number, s.marker);
        // The customer shown before is selected again if the filter lets him through. If not, the
        // cursor is on someone else and the tab below is loaded for that customer.
        const bool same = !hh.isNull() && idx.locate(QStringLiteral("HH"), {hh});
        idx.enableControls();
        view_.showCustomerCount(idx.recordCount());
        if (!hh.isNull() && !same) DBG_YhzlCellClick();
    }
    view_.showIndexProgress(idx.active() ? idx.heldRecordCount() : 0, true);
    // The list is moved out before it is run, so a function that queues another one adds to an
    // empty list and not to the vector being walked.
    auto ready = std::move(whenReady_);
    whenReady_.clear();
    for (auto& f : ready) f();
    return true;
}

// Serves both phases of a background load: while rows are still coming it shows their number, and
// once they are there it retries the takeover.
void OrderDesk::indexTick() {
    if (loaded_) {
        takeLoadedIndex();
        return;
    }
    if (loader_->loading()) view_.showIndexProgress(loader_->rowsRead(), false);
}

// Rebuilds the index for this station. Only mode "init" may read behind the desk, "select" limits
// a server station to its own unit, and other values such as "refresh" load a cached index before
// returning.
void OrderDesk::loadyhzl(const QString& mode, const DeskCondition& condition) {
    DeskCondition units;
    // A unit list longer than three characters limits the index to those units, one parameter for
    // each. Two units give "DH IN (:glfw0, :glfw1)" with glfw0 and glfw1 bound; a shorter list
    // adds no limit.
    if (pstr_user.GLFW.length() > 3) {
        QStringList marks;
        const QStringList list = glfwUnits(pstr_user.GLFW);
        for (int i = 0; i < list.size(); ++i) {
            marks << QStringLiteral(":glfw%1").arg(i);
            units.params.insert(QStringLiteral("glfw%1").arg(i), list[i]);
        }
        units.text =
            marks.isEmpty() ? QString() : QStringLiteral("DH IN (") + marks.join(QStringLiteral(", ")) + ")";
    }
    const QVariantMap unit{{QStringLiteral("udh"), pstr_user.DH}};
    DeskCondition base;
    // A client station reads its own unit plus the shared party type, LX 2 for a unit code
    // starting with @ and LX 1 otherwise. A server station reads every unit, unless the mode is
    // "select", and then sorts by unit first.
    QString order = QStringLiteral(" ORDER BY GLHH");
    if (!serverStation())
        base = {pstr_user.DH.startsWith(QLatin1Char('@')) ? QStringLiteral("DH = :udh OR LX = 2")
                                                          : QStringLiteral("DH = :udh OR LX = 1"),
                unit};
    else if (mode == QLatin1String("select"))
        base = {QStringLiteral("DH = :udh OR LX = 1"), unit};
    else
        order = QStringLiteral(" ORDER BY DH, GLHH");
    const DeskCondition all = base && condition && units;
    // Kept for cxyhzl, whose on-demand queries then sort as the loaded index does.
    indexOrder_ = order;
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    // A load behind the desk still running gives way to this one.
    loader_->drop();
    // Rows of the dropped load that already waited for takeover are given up too; left set, the
    // flag would make the next tick take over rows that are gone.
    loaded_ = false;
    indexTimer_->stop();
    lastSearch_.reset();
    indexReady_ = false;
    const QString sql = QStringLiteral("SELECT ") + indexColumns().join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM QRNYHZL WHERE ") + all.text + order;
    // Behind the desk only over the real connection (a test's fake server has no second one).
    const bool behind = mode == QLatin1String("init") && &dm_.server() == &dm_.midas;
    // Every cached load except the first one over the real connection is done here and blocks.
    // Callers such as the refresh command can therefore search the index right after the call.
    if (cachedState() && !behind) {
        loadInForeground(sql, all.params);
        view_.showIndexProgress(idx.active() ? idx.heldRecordCount() : 0, true);
        return;
    }
    // Until the rows are in (or for good, on demand) the index holds the rows of each search.
    idx.setPacketRecords(-1);
    // The condition matches no row, yet the open gives the set its fields and makes it active,
    // which the searches and commands test before they touch it.
    Openwithsql(idx, QStringLiteral("SELECT * FROM QRNYHZL WHERE 1=2"));
    if (!cachedState()) return;
    // Kept so that the finished handler can repeat the same read in the foreground if the second
    // connection fails.
    loadSql_ = sql;
    loadParams_ = all.params;
    IndexQuery q;
    q.provider = idx.providerName();
    q.columns = indexColumns().join(QStringLiteral(", "));
    q.where = all.text;
    q.params = all.params;
    q.order = order;
    q.packet = kIndexPageRows;
    // PostgreSQL places nulls last in an ascending ORDER BY, so the flag is false for it and true
    // for the other engines.
    q.nullsFirst = dm_.midas.engine() != QLatin1String("PostgreSQL");
    loader_->start(dm_.midas, q);
    view_.showIndexProgress(0, false);
    indexTimer_->start();
}

// Depends on the document mode and not on the selected customer. The class letter is not enough
// for the Y modes: 其它 has the same letter as 费用 and 存单 but deals with customers.
bool OrderDesk::supplierMode() const {
    return curdjlx == QLatin1String("J") || curdjlxsm == QStringLiteral("费用") ||
           curdjlxsm == QStringLiteral("存单");
}

// Limits a query to the station's unit; a server station gets an empty condition, that is no
// limit. With byIndex false the comparison is on an expression instead of the bare column, which
// keeps a plain index on DH out of the query plan.
DeskCondition OrderDesk::stationUnits(bool byIndex) const {
    if (serverStation()) return {};
    return {byIndex ? QStringLiteral("DH = :udh") : QStringLiteral("DH || '' = :udh"),
            {{QStringLiteral("udh"), pstr_user.DH}}};
}

// The party type the current mode shows. It is joined to every search in cxyhzl, so the same
// search text can give other customers after a change of mode.
DeskCondition OrderDesk::partyType() const {
    const bool supplier = supplierMode();
    const bool works = pstr_user.DH.startsWith(QLatin1Char('@'));
    // Named differently from the udh of loadyhzl and stationUnits: joined conditions share one
    // parameter map, which holds one value per name.
    const QVariantMap unit{{QStringLiteral("pdh"), pstr_user.DH}};
    if (serverStation())
        return {works      ? QStringLiteral("LX = 2")
                : supplier ? QStringLiteral("LX = 1")
                           : QStringLiteral("LX = 0"),
                {}};
    // Dispatch (class Q with 调度) narrows the unit's own parties further to those with SHFS 送货.
    if (works)
        return {curdjlx == QLatin1String("Q") && curdjlxsm == QStringLiteral("调度")
                    ? QStringLiteral("LX = 2 AND SHFS = '送货' AND DH = :pdh")
                    : QStringLiteral("LX = 2 AND DH = :pdh"),
                unit};
    // No unit here: a client station sees the suppliers of every unit, while its customers below
    // are limited to its own.
    if (supplier) return {QStringLiteral("LX = 1"), {}};
    return {QStringLiteral("LX = 0 AND DH = :pdh"), unit};
}

// Shows the customers that pass condition and the party type, as a filter when the index is in
// memory and as a query otherwise. rowsAtHand can spare the query and indexRows can spare testing
// every cached row; both are optional. The cursor ends on the first row, which callers then treat
// as the selected customer.
void OrderDesk::cxyhzl(const QString& hint, const DeskCondition& condition, const QString& number,
                       const QString& marker, const ClientDataSet* rowsAtHand,
                       const std::vector<qint64>* indexRows) {
    const DeskCondition all = condition && partyType();
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (inMemory()) {
        if (!idx.active()) return;
        // One refresh of the grid for the new filter, not one per step.
        idx.disableControls();
        // Differs from the plain filter text when the condition names a column the index lacks;
        // the comparison below then rules out the shortcut over indexRows.
        const QString filter = cachedFilter(all);
        // The rows of condition are known: only they can pass it with the party type as well
        // (a filter the server answered is tested on every row).
        if (indexRows && filter == all.asFilter()) {
            idx.setFilterAmong(filter, *indexRows);
        } else {
            idx.setFilter(filter);
            idx.setFiltered(true);
        }
        idx.enableControls();
    } else {
        // While the cached rows are still on their way, the latest search is remembered so that
        // takeLoadedIndex can repeat it on them.
        if (cachedState() && indexLoading()) lastSearch_ = Search{hint, condition, number, marker};
        // The hint goes directly between SELECT and the star, so callers pass at least a blank: "
        // " gives "SELECT * FROM QRNYHZL".
        const QString sql = QStringLiteral("SELECT") + hint + QStringLiteral("* FROM QRNYHZL WHERE ") +
                            all.text + indexOrder_;
        idx.setPacketRecords(-1);
        // Every unit's suppliers lie outside a client station's unit; the others within it.
        const bool withinStation =
            serverStation() || pstr_user.DH.startsWith(QLatin1Char('@')) || !supplierMode();
        // The rows at hand replace the query only if they are complete. A set with pages still to
        // fetch, a party type reaching beyond the station's unit, or a real hint leads to the
        // server instead, since customers could be missing.
        if (rowsAtHand && rowsAtHand->active() && !rowsAtHand->hasMore() && withinStation &&
            hint.trimmed().isEmpty()) {
            // The index as Openwithsql leaves it, with the rows of the party type among those at hand.
            idx.close();
            idx.setFiltered(false);
            idx.setCommandText(sql);
            idx.params() = all.params;
            idx.copyDataFrom(*rowsAtHand, partyType().asFilter());
        } else {
            Openwithsql(idx, sql, all.params);
        }
    }
    if (!idx.active()) return;
    // For an incoming call with a number of six or more characters, the number is written into
    // HTBH of the rows found. barcodesale later copies that field into the phone column of the
    // sale.
    if (marker == QStringLiteral("来电") && number.length() > 5) {
        idx.disableControls();
        for (int i = 0; i < idx.recordCount(); ++i) {
            idx.setRecNo(i);
            idx.setValue(QStringLiteral("HTBH"), number);
            idx.post();
        }
        // The stamped number belongs to the desk alone; merging it keeps it from counting as a
        // change to the customers.
        idx.mergeChangeLog();
        idx.enableControls();
    }
    idx.first();
}

// Turns a condition into a filter the cached index can evaluate. One that uses just the index's
// columns is returned as it is; otherwise the server names the matching keys and the filter
// becomes a list of them.
QString OrderDesk::cachedFilter(const DeskCondition& condition) {
    const QString filter = condition.asFilter();
    FilterExpr probe;
    const ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    // A text that cannot be parsed is also returned unchanged, so the server is asked only about
    // conditions that are understood but name an absent column.
    if (!probe.parse(filter) || probe.bind([&idx](const QString& f) { return idx.fieldIndex(f); }).isEmpty())
        return filter;
    // The condition names a column the index does not hold (the filter dialog offers every
    // column): the server says which customers pass, and the index shows those of its rows.
    ClientDataSet& keys = dm_.CdsQrntemp2;
    keys.setPacketRecords(-1);
    // If the server gives no answer the filter passes nobody, so the desk does not show customers
    // that were never tested.
    if (!Openwithsql(keys, QStringLiteral("SELECT XH FROM QRNYHZL WHERE ") + condition.text,
                     condition.params))
        return QStringLiteral("1=0");
    QStringList xh;
    xh.reserve(keys.recordCount());
    for (int i = 0; i < keys.recordCount(); ++i)
        xh << numtostr(keys.value(i, QStringLiteral("XH")).toDouble());
    keys.close();
    // Keys 12 and 40 give "XH IN (12,40)". No keys must give "1=0", because an empty IN list is
    // not a valid expression.
    return xh.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("XH IN (") + xh.join(QLatin1Char(',')) + ')';
}

// Builds the LIKE condition for one search field. Answers false for an unknown field name and then
// leaves out untouched.
bool OrderDesk::searchCondition(const QString& field, const QString& text, DeskCondition* out) {
    static const QMap<QString, QString> columns{
        {QStringLiteral("卡号"), QStringLiteral("GLHH")}, {QStringLiteral("电话"), QStringLiteral("DHHM")},
        {QStringLiteral("地域"), QStringLiteral("DY")},   {QStringLiteral("类别"), QStringLiteral("KHLX")},
        {QStringLiteral("名称"), QStringLiteral("MC")},   {QStringLiteral("地址"), QStringLiteral("DZ")},
        {QStringLiteral("备注"), QStringLiteral("BZ")}};
    const QString col = columns.value(field);
    if (col.isEmpty()) return false;
    const QString t = text.trimmed();
    // A blank search text means every customer, which the party type in cxyhzl then narrows.
    if (t.isEmpty()) {
        *out = {QStringLiteral("1=1"), {}};
        return true;
    }
    const bool words = col == QLatin1String("MC") || col == QLatin1String("DZ") || col == QLatin1String("BZ");
    // Only name, address and remark are split, at the first blank: "abc def" looks for %abc% or
    // %def%, and "a b c" for %a% or %b c%. Since t is trimmed, neither half can be empty; an empty
    // half would become %% and match every non-null value.
    const int blank = words ? int(t.indexOf(QLatin1Char(' '))) : -1;
    if (blank < 0) {
        *out = {col + QStringLiteral(" LIKE :s1"),
                {{QStringLiteral("s1"), QStringLiteral("%") + (words ? t : text) + QStringLiteral("%")}}};
        return true;
    }
    *out = {col + QStringLiteral(" LIKE :s1 OR ") + col + QStringLiteral(" LIKE :s2"),
            {{QStringLiteral("s1"), QStringLiteral("%") + t.left(blank).trimmed() + QStringLiteral("%")},
             {QStringLiteral("s2"), QStringLiteral("%") + t.mid(blank + 1).trimmed() + QStringLiteral("%")}}};
    return true;
}

void OrderDesk::btnsearchokClick(const QString& field, const QString& text) {
    // Without the index in memory each search is a query, so fewer than three characters are
    // ignored. In memory any length will do, including an empty box that shows everybody.
    if (!inMemory() && text.length() < 3) return;
    DeskCondition c;
    if (!searchCondition(field, text, &c)) return;
    cxyhzl(QStringLiteral(" "), c, {}, {});
    showSearchResult();
}

// A single hit is loaded as if it had been clicked. With no hit the focus returns to the search
// box for another try, otherwise it goes to the grid.
void OrderDesk::showSearchResult() {
    const int n = dm_.CdsQrnyhzlindex.active() ? dm_.CdsQrnyhzlindex.recordCount() : 0;
    view_.showCustomerCount(n);
    if (n == 0) view_.focusSearch();
    if (n == 1) DBG_YhzlCellClick();
    if (n >= 1) view_.focusCustomerGrid();
}

void OrderDesk::btnsearchClick(const QString& field, const QString& text) {
    if (checktabcol(QStringLiteral("QRNYHZL")) == QLatin1String("N")) return;
    callerfound = 0;
    const auto& open = formOpeners().openFilter;
    const QString where = open ? open(QStringLiteral("QRNYHZL")) : QString();
    // A condition from the filter dialog takes precedence over the search box. A missing dialog or
    // a result of two characters or fewer falls back to the text typed in the box.
    if (where.length() > 2) {
        cxyhzl(QStringLiteral(" "), {where, {}}, {}, {});
        showSearchResult();
    } else {
        btnsearchokClick(field, text);
    }
    DBG_YhzlCellClick();
    // Comes last on purpose of order: showSearchResult may have put the focus on the grid, and
    // this command leaves it in the search box.
    view_.focusSearch();
}

// Moves the cursor to the first row, in index order, whose card number begins with the text,
// ignoring case. Rows are read by number, so without a match the cursor stays where it was. An
// empty text matches the first row.
void OrderDesk::locateCard(const QString& text) {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (!idx.active()) return;
    const QString t = text.trimmed();
    for (int i = 0; i < idx.recordCount(); ++i)
        if (idx.value(i, QStringLiteral("GLHH")).toString().startsWith(t, Qt::CaseInsensitive)) {
            idx.setRecNo(i);
            return;
        }
}

void OrderDesk::btnqrnmainrefreshyhzlClick(const QString& field, const QString& text) {
    callerfound = 0;
    // Not "init", so a cached index is completely reloaded before the next line searches it.
    loadyhzl(QStringLiteral("refresh"), {QStringLiteral("1=1"), {}});
    btnsearchokClick(field, text);
    if (dm_.CdsQrnyhzlindex.recordCount() == 1) DBG_YhzlCellClick();
    view_.focusSearch();
}

// Loads everything the desk shows for the index's current customer. Besides the grid's click, the
// commands call it after their forms close, because they have put other rows into the same sets.
// Only the set of the active tab is queried.
void OrderDesk::DBG_YhzlCellClick() {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) return;
    const QVariant hh = idx.value(QStringLiteral("HH"));
    const int lx = idx.value(QStringLiteral("LX")).toInt();
    const QString mc = idx.text(QStringLiteral("MC"));
    const QString dz = idx.text(QStringLiteral("DZ"));
    // Walk-in customers have no mark of their own; they are recognised by the words 自提 or 散客 in
    // the name or the address.
    const bool walkIn = mc.contains(QStringLiteral("自提")) || mc.contains(QStringLiteral("散客")) ||
                        dz.contains(QStringLiteral("自提")) || dz.contains(QStringLiteral("散客"));
    view_.showWalkIn(walkIn);
    view_.maskAmounts(idx.text(QStringLiteral("VIPBZ")).trimmed() == QStringLiteral("重要客户") &&
                      !isAdminCode(pstr_user.DM));
    const QVariantMap byHh{{QStringLiteral("hh"), hh.toDouble()}};
    const QString tab = view_.activeTab();
    if (tab == QStringLiteral("历史下单")) {
        DeskCondition c{QStringLiteral("HH = :hh AND DJLX = :djlx"), byHh};
        c.params.insert(QStringLiteral("djlx"), curdjlx);
        if (!view_.postedRowsShown()) c = c && DeskCondition{QStringLiteral("RZBZ = 0"), {}};
        // Suppliers are shared by all units, so their documents are limited to those of the user's
        // own unit.
        if (lx == 1)
            c = c && DeskCondition{QStringLiteral("DH = :udh"), {{QStringLiteral("udh"), pstr_user.DH}}};
        // Pages of ten rows; with the newest first in the order below, the first page holds the
        // latest documents.
        dm_.CdsQrnldzl.setPacketRecords(10);
        Openwithsql(dm_.CdsQrnldzl,
                    QStringLiteral("SELECT * FROM QRNLDZL WHERE ") + c.text +
                        QStringLiteral(" ORDER BY JYDATA DESC, DJHM DESC"),
                    c.params);
        const auto& returnqk = formOpeners().returnqk;
        view_.setDebt(returnqk ? returnqk(zeroifempty(hhLiteral(hh)), pstr_user.DH) : QString());
    } else if (tab == QStringLiteral("水票明细")) {
        Openwithsql(dm_.CdsQrnsp, QStringLiteral("SELECT * FROM QRNSP WHERE HH = :hh ORDER BY SPHM"), byHh);
    } else if (tab == QStringLiteral("历史汇总")) {
        dm_.CdsQrnldzlcx1.setPacketRecords(-1);
        // The grouping leaves no plain HH column. As all rows belong to one customer, MAX(HH) is
        // simply his key, and loadSummaryDetail reads it from there.
        Openwithsql(
            dm_.CdsQrnldzlcx1,
            QStringLiteral("SELECT JYLX, MAX(HH) AS MAXHH, SUM(SL) AS SUMSL, SUM(JE) AS SUMJE, SUM(SS) AS "
                           "SUMSS, SUM(TC) AS SUMTC FROM QRNLDZL WHERE HH = :hh GROUP BY JYLX"),
            byHh);
        loadSummaryDetail();
    }
}

// Shows the single rows behind the summary's current line, that is one customer and one JYLX, so
// it has to run again when the summary's cursor moves.
void OrderDesk::loadSummaryDetail() {
    ClientDataSet& sum = dm_.CdsQrnldzlcx1;
    if (!sum.active() || sum.isEmpty()) return;
    // A filter left on the set would hide part of the new rows.
    dm_.CdsQrnldzlcx.setFiltered(false);
    dm_.CdsQrnldzlcx.setPacketRecords(-1);
    Openwithsql(dm_.CdsQrnldzlcx,
                QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND JYLX = :jylx ORDER BY JYDATA DESC"),
                {{QStringLiteral("hh"), sum.value(QStringLiteral("MAXHH")).toDouble()},
                 {QStringLiteral("jylx"), sum.text(QStringLiteral("JYLX"))}});
}

// Answers whether a new document may be entered when the customer already has one today. LX 1 is
// never held up. Otherwise the setting decides between a plain refusal and a question to the user,
// whose answer is returned.
bool OrderDesk::sameDayCheck(const QString& hh, int lx) {
    if (lx == 1) return true;
    ClientDataSet& t = dm_.CdsQrntemp1;
    Openwithsql(t, QStringLiteral("SELECT COUNT(*) AS N FROM QRNLDZL WHERE HH = :hh AND JYDATA = :d"),
                {{QStringLiteral("hh"), hh.toDouble()}, {QStringLiteral("d"), QDate::currentDate()}});
    const bool ordered = t.active() && t.value(QStringLiteral("N")).toInt() > 0;
    t.close();
    if (!ordered) return true;
    if (setting(QStringLiteral("允许重复下单提示")) != QLatin1String("1")) {
        showmsg(kNoRepeatOrder, 2, kMsgCaution);
        return false;
    }
    return askyesno(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")) + kRepeatOrderQuestion,
                    kCaption);
}

// A tool without an entry gets the general caption 单据录入. That includes the dispatch button, whose
// form takes no caption anyway.
QString OrderDesk::newOrderCaption(const QString& tool) {
    static const QMap<QString, QString> captions{
        {QStringLiteral("btnqrnmainjh"), QStringLiteral("进仓单录入")},
        {QStringLiteral("btnqrnmaingc_ckjh"), QStringLiteral("进仓单录入")},
        {QStringLiteral("btnqrnmainxd"), QStringLiteral("出仓单录入")},
        {QStringLiteral("btnqrnmainqt"), QStringLiteral("其他单录入")},
        {QStringLiteral("btnqrnmainxj"), QStringLiteral("洗机单录入")},
        {QStringLiteral("btnqrnmainfy"), QStringLiteral("费用单录入")},
        {QStringLiteral("btnqrnmaingc_ckfy"), QStringLiteral("费用单录入")},
        {QStringLiteral("btnqrnmainyh"), QStringLiteral("银行单录入")},
        {QStringLiteral("btnqrnmaingc_clgl"), QStringLiteral("材料单录入")},
        {QStringLiteral("btnqrnmaingc_cpgl"), QStringLiteral("成品单录入")},
        {QStringLiteral("btnqrnmaingc_ktgl"), QStringLiteral("空调单录入")},
        {QStringLiteral("btnqrnmaingc_qtgl"), QStringLiteral("其它单录入")}};
    return captions.value(tool, QStringLiteral("单据录入"));
}

// Dispatch has a form of its own; the other modes share the document form. A form that is not
// installed is skipped without a message.
void OrderDesk::openDocumentOrDispatch(const QString& caption) {
    const auto& o = formOpeners();
    if (curdjlx == QLatin1String("Q") && curdjlxsm == QStringLiteral("调度")) {
        if (o.openDispatchForm) o.openDispatchForm();
    } else if (o.openDocumentForm) {
        o.openDocumentForm(caption);
    }
}

// Enters a new document for the selected customer, either as a copy of the selected history
// document or as an empty one. The history set serves as the document's set while the form is
// open, and the final click fills it with the customer's history again.
void OrderDesk::btnqrnmainaddxszlClick() {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    ClientDataSet& h = dm_.CdsQrnldzl;
    if (!idx.active()) return;
    if (idx.isEmpty()) return showmsg(kNoCustomers, 2, kMsgCaution);
    if (!h.active()) return showmsg(kNoHistory, 2, kMsgCaution);
    const int lx = idx.value(QStringLiteral("LX")).toInt();
    const QString hh = hhLiteral(idx.value(QStringLiteral("HH")));
    const QString dh = idx.text(QStringLiteral("DH"));
    if (!sameDayCheck(hh, lx)) return;
    // A locked customer is refused outright here; no password lifts it, unlike the lock of a
    // document row in mayTouchRow.
    if (idx.value(QStringLiteral("LOCKED")).toInt() == 1) return showmsg(kCustomerLocked, 2, kMsgCaution);
    const bool selected = !h.isEmpty() && view_.historyRowSelected();
    // The defaults for the new document, quantity 1 and no product unless a history row is
    // selected. They are read now because the history set is reopened further down and its current
    // row is lost.
    newsl = QStringLiteral("1");
    newspcode.clear();
    newspname.clear();
    if (selected) {
        newsl = h.text(QStringLiteral("SL")).trimmed();
        newspcode = h.text(QStringLiteral("SPCODE")).trimmed();
        newspname = h.text(QStringLiteral("SPNAME")).trimmed();
    }
    DeskFlags& f = deskflags();
    f.xszlnew = 1;
    f.xszlopen = 1;
    f.xszlsaved = 0;
    const auto& o = formOpeners();
    // Copying needs the setting, a selected row and both helper functions; if one of them is
    // missing, the document starts empty.
    if (setting(QStringLiteral("自动增加")) == QLatin1String("1") && selected && o.newdjhm && o.copydj) {
        const QString number = o.newdjhm(QStringLiteral("new"));
        const QString rowHh = hhLiteral(h.value(QStringLiteral("HH")));
        o.copydj(rowHh, h.text(QStringLiteral("DJHM")), number, QStringLiteral("手工自动下单"));
        f.xszlfocusss = 1;
        f.xszlnew = 0;
        Openwithsql(h, QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm"),
                    {{QStringLiteral("hh"), rowHh.toDouble()}, {QStringLiteral("djhm"), number}});
    } else {
        Openwithsql(h, QStringLiteral("SELECT * FROM QRNLDZL WHERE 1=2"));
        if (o.newldzl) o.newldzl(hh, dh, curdjlx, curdjlxsm, QStringLiteral("new"));
    }
    if (h.active() && !h.isEmpty()) {
        const QString djhm = h.text(QStringLiteral("DJHM"));
        const double docHh = h.value(QStringLiteral("HH")).toDouble();
        // Reloads by number and customer, so the form gets all lines of the document in product
        // order, whichever branch created it.
        Openwithsql(h,
                    QStringLiteral("SELECT * FROM QRNLDZL WHERE DJHM = :djhm AND HH = :hh ORDER BY SPCODE"),
                    {{QStringLiteral("djhm"), djhm}, {QStringLiteral("hh"), docHh}});
        h.edit();
    }
    openDocumentOrDispatch(newOrderCaption(view_.pressedTool()));
    h.setFiltered(false);
    view_.focusSearch();
    DBG_YhzlCellClick();
    // The flags are shared with the forms, so they return to zero once the form has closed and the
    // desk is reloaded.
    f.xszlnew = f.xszlopen = f.xszlsaved = f.xszlfocusss = 0;
}

// True only when the check exists and answers 1; without an installed check the answer is a
// refusal.
bool OrderDesk::passwordGiven() {
    const auto& check = formOpeners().checkmodipass;
    return check && check() == 1;
}

// Decides whether the current document row may be changed or deleted, with the tests in a fixed
// order. A lock can be lifted by password and a posted row by nothing; a receipt shows its message
// and then asks for the password, so a locked receipt asks twice. Only the last test looks at who
// the user is.
bool OrderDesk::mayTouchRow(ClientDataSet& rows, RowOp op) {
    const bool change = op == RowOp::Change;
    if (rows.value(QStringLiteral("LOCKED")).toInt() == 1 && !passwordGiven()) return false;
    const int rzbz = rows.value(QStringLiteral("RZBZ")).toInt();
    if (rzbz >= 1 && rzbz <= 3) {
        showmsg(change ? kPostedNoChange : kPostedNoDelete, 2, kMsgCaution);
        return false;
    }
    if (rows.text(QStringLiteral("JYLX")).trimmed() == QStringLiteral("收款")) {
        showmsg(change ? kReceiptNoChange : kReceiptNoDelete, 2, kMsgCaution);
        if (!passwordGiven()) return false;
    }
    const QString jsr = rows.text(QStringLiteral("JSR")).trimmed();
    // JSR is compared with both DM and SM of the user: barcodesale, for one, stores SM there, and
    // a test of DM alone would refuse users their own sales.
    if (!isAdminCode(pstr_user.DM) && jsr != pstr_user.DM && jsr != pstr_user.SM &&
        pstr_user.QQ != QStringLiteral("有")) {
        showmsg(change ? kNotYoursChange : kNotYoursDelete, 2, kMsgCaution);
        return false;
    }
    return true;
}

// Narrows the history set to one document and puts it into edit. The callers pass the history set
// itself as row, so every value is copied into the condition before the set is reopened; reading
// row after that would give the new rows.
void OrderDesk::reopenDocument(ClientDataSet& row, bool unpostedOnly, bool withClass) {
    DeskCondition c{QStringLiteral("HH = :hh AND DJHM = :djhm AND DH = :dh"),
                    {{QStringLiteral("hh"), row.value(QStringLiteral("HH")).toDouble()},
                     {QStringLiteral("djhm"), row.text(QStringLiteral("DJHM"))},
                     {QStringLiteral("dh"), row.text(QStringLiteral("DH"))}}};
    if (withClass)
        c = c && DeskCondition{QStringLiteral("DJLX = :djlx"),
                               {{QStringLiteral("djlx"), row.text(QStringLiteral("DJLX"))}}};
    if (unpostedOnly) c = c && DeskCondition{QStringLiteral("RZBZ = 0"), {}};
    ClientDataSet& h = dm_.CdsQrnldzl;
    Openwithsql(h,
                QStringLiteral("SELECT * FROM QRNLDZL WHERE ") + c.text + QStringLiteral(" ORDER BY SPCODE"),
                c.params);
    h.edit();
}

void OrderDesk::btnqrnmainchangexszlClick(bool returnSlip) {
    ClientDataSet& h = dm_.CdsQrnldzl;
    if (!h.active() || h.isEmpty()) return;
    if (!mayTouchRow(h, RowOp::Change)) return;
    // Tells the form that it is opened for a return slip; it is cleared again after the form so
    // that the next document does not open as one.
    if (returnSlip) pstr_bbdm.BBDM = QStringLiteral("ldzlhd");
    DeskFlags& f = deskflags();
    f.xszlnew = 0;
    f.xszlsaved = 0;
    f.xszlopen = 1;
    // Only unposted lines of the same class are loaded, which keeps posted lines of the same
    // number out of the edit.
    reopenDocument(h, true, true);
    openDocumentOrDispatch({});
    DBG_YhzlCellClick();
    f.xszlnew = f.xszlopen = f.xszlsaved = 0;
    if (returnSlip) pstr_bbdm.BBDM.clear();
}

// Opens the document of the selected row without the tests of mayTouchRow: only a lock asks for
// the password, and posted lines are loaded as well. It goes to the document form in every mode,
// dispatch included.
void OrderDesk::btnqrnmainfkfsxszlClick() {
    ClientDataSet& h = dm_.CdsQrnldzl;
    if (!h.active() || h.isEmpty()) return;
    if (h.value(QStringLiteral("LOCKED")).toInt() == 1 && !passwordGiven()) return;
    DeskFlags& f = deskflags();
    f.xszlnew = 0;
    f.xszlsaved = 0;
    f.xszlopen = 1;
    reopenDocument(h, false, false);
    if (formOpeners().openDocumentForm) formOpeners().openDocumentForm({});
    DBG_YhzlCellClick();
}

void OrderDesk::btnqrnmaindeletexszlClick() {
    ClientDataSet& h = dm_.CdsQrnldzl;
    if (!h.active() || h.isEmpty()) return;
    if (!askyesno(kReallyDelete, kCaption)) return;
    if (!mayTouchRow(h, RowOp::Delete)) return;
    // Removes the row under the cursor, not the other lines of its document; savecds then deals
    // with the changed set.
    h.deleteRecord();
    savecds(h);
}

// Opens the customer card on an empty set, with the phone number handed to newyhzl for the new
// row.
void OrderDesk::btnqrnmainaddyhzlClick(const QString& phone) {
    const QString caption = cardCaption(view_.pressedTool());
    DeskFlags& f = deskflags();
    f.yhzlsaved = 0;
    f.yhzlnew = 1;
    f.yhzlopen = 1;
    ClientDataSet& card = dm_.CdsQrnyhzl;
    Openwithsql(card, QStringLiteral("SELECT * FROM QRNYHZL WHERE 1=2"));
    const auto& o = formOpeners();
    if (o.newyhzl) o.newyhzl(phone);
    if (o.openCustomerCard) o.openCustomerCard(caption);
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    // The saved flag is cleared before the form opens, so a 1 here comes from this card. Without
    // it nothing is merged. The -1 says that no existing index row was shown, so none can be
    // replaced or removed.
    if (f.yhzlsaved == 1 && idx.active()) mergeCardRows(card, idx, -1);
    card.close();
    idx.last();
    DBG_YhzlCellClick();
    f.yhzlsaved = f.yhzlnew = f.yhzlopen = 0;
}

void OrderDesk::btnqrnmainchangeyhzlClick() {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) return;
    DeskFlags& f = deskflags();
    f.yhzlsaved = 0;
    f.yhzlnew = 0;
    f.yhzlopen = 1;
    const QString caption = cardCaption(view_.pressedTool());
    ClientDataSet& card = dm_.CdsQrnyhzl;
    Openwithsql(card, QStringLiteral("SELECT * FROM QRNYHZL WHERE DH = :dh AND HH = :hh"),
                {{QStringLiteral("dh"), idx.text(QStringLiteral("DH"))},
                 {QStringLiteral("hh"), idx.value(QStringLiteral("HH")).toDouble()}});
    card.edit();
    if (formOpeners().openCustomerCard) formOpeners().openCustomerCard(caption);
    f.yhzlsaved = f.yhzlnew = f.yhzlopen = 0;
    // Drops an edit the form left open; otherwise the merge would copy unsaved values into the
    // index.
    card.cancel();
    // Runs whether or not something was saved: the card's rows say what became of the customer,
    // and an unchanged row is copied over itself.
    const QVariant hh = mergeCardRows(card, idx, idx.recNo());
    card.close();
    // The merge may have moved the cursor or appended customers, so the one to show is found again
    // by key.
    idx.locate(QStringLiteral("HH"), {hh});
}

// The index row is removed only after the server confirmed the deletion. "No" means that the user
// declined the second question in delyhzl and is passed over in silence; other answers are shown
// as a message.
void OrderDesk::btnqrnmaindeleteyhzlClick() {
    if (!passwordGiven()) return;
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) return;
    if (!askyesno(kReallyDelete, kCaption)) return;
    const QString r = delyhzl(hhLiteral(idx.value(QStringLiteral("HH"))));
    if (r == kResultYes) {
        idx.deleteRecord();
        idx.mergeChangeLog();
    } else if (r != QLatin1String("No")) {
        showmsg(r, 2, kMsgNo);
    }
    DBG_YhzlCellClick();
}

// Deletes a customer together with his documents. Answers kResultYes, "No" when the user declines,
// or the text of the reason.
QString OrderDesk::delyhzl(const QString& hh) {
    ClientDataSet& t = dm_.CdsQrntemp1;
    if (!Openwithsql(t,
                     QStringLiteral("SELECT COUNT(*) AS N, SUM(CASE WHEN RZBZ = 3 THEN 1 ELSE 0 END) AS P "
                                    "FROM QRNLDZL WHERE HH = :hh"),
                     {{QStringLiteral("hh"), hh.toDouble()}}))
        return t.lastError();
    const int rows = t.value(QStringLiteral("N")).toInt();
    // For a customer without documents the SUM is null, which reads as 0 and lets him through to
    // the plain deletion.
    const int posted = t.value(QStringLiteral("P")).toInt();
    t.close();
    const QString where = QStringLiteral(" WHERE HH = ") + hhLiteral(hh);
    // Posted rows are booked in the balances and day books; deleting them would leave the
    // bookings without their rows, so such a customer stays.
    if (posted > 0) return kPostedCustomer;
    if (rows == 0) return callexesql(QStringLiteral("DELETE FROM QRNYHZL") + where);
    if (!askyesno(QStringLiteral("真的删除交易记录吗?"), QStringLiteral("重要提示")))
        return QStringLiteral("No");
    // The documents go first and the customer only if that worked, so a failure does not leave
    // documents without their customer.
    const QString r = callexesql(QStringLiteral("DELETE FROM QRNLDZL") + where);
    if (r != kResultYes) return r;
    return callexesql(QStringLiteral("DELETE FROM QRNYHZL") + where);
}

// Works out the water balance as it stands with the document djhm included. Answers 1 when the
// setting 余水总数 is off or the customer cannot be read.
int OrderDesk::getydsl(const QString& hh, const QString& /*dh*/, const QString& djhm) {
    if (setting(QStringLiteral("余水总数")) != QLatin1String("1")) return 1;
    ClientDataSet& t = dm_.CdsQrntemp1;
    const QVariantMap byHh{{QStringLiteral("hh"), hh.toDouble()}};
    if (!Openwithsql(t, QStringLiteral("SELECT HH, GLHH, BBGLHH, YDSL, FKFS FROM QRNYHZL WHERE HH = :hh"),
                     byHh) ||
        t.isEmpty())
        return 1;
    int balance = t.value(QStringLiteral("YDSL")).toInt();
    // A customer with a group code of two or more characters shares the balance: the group's sum
    // replaces his own and is not added to it.
    const QString group = t.text(QStringLiteral("BBGLHH"));
    if (group.trimmed().length() > 1 &&
        Openwithsql(t, QStringLiteral("SELECT SUM(YDSL) AS S FROM QRNYHZL WHERE BBGLHH = :g"),
                    {{QStringLiteral("g"), group}}))
        balance = t.value(QStringLiteral("S")).toInt();
    // The document's own movement comes on top. With a group balance of 25, 售票 and 预收 lines of 5
    // and 收票 and 送货 lines of 2, the result is 25 + 5 - 2 = 28.
    QVariantMap doc = byHh;
    doc.insert(QStringLiteral("djhm"), djhm);
    if (Openwithsql(t,
                    QStringLiteral("SELECT SUM(CASE WHEN JYLX IN ('售票', '预收') THEN SL ELSE 0 END) AS A, "
                                   "SUM(CASE WHEN JYLX IN ('收票', '送货') THEN SL ELSE 0 END) AS B "
                                   "FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm"),
                    doc))
        balance += t.value(QStringLiteral("A")).toInt() - t.value(QStringLiteral("B")).toInt();
    t.close();
    return balance;
}

// Books a scanned code as a cash sale to the current customer. The first four characters are the
// product code and the next three the amount: "A123025" sells A123 for 25. Answers kResultYes when
// stored, an empty string when the code or the customer does not allow a sale, otherwise the
// error.
QString OrderDesk::barcodesale(const QString& code) {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    bool ok = false;
    const int amount = code.mid(4, 3).toInt(&ok);
    // A code too short to have an amount, or with other characters there, fails the conversion and
    // ends here before anything is written.
    if (!ok || !idx.active() || idx.isEmpty()) return {};
    const QString spcode = code.left(4);
    const auto& o = formOpeners();
    ClientDataSet& t = dm_.CdsQrntemp2;
    // Opened without rows just to get the table's fields for the append.
    if (!Openwithsql(t, QStringLiteral("SELECT * FROM QRNLDZL WHERE 1=2"))) return t.lastError();
    t.append();
    const QVariantMap values{
        {QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh")))},
        {QStringLiteral("DH"), idx.value(QStringLiteral("DH"))},
        {QStringLiteral("VIPBZ"), idx.value(QStringLiteral("VIPBZ"))},
        {QStringLiteral("HH"), idx.value(QStringLiteral("HH"))},
        {QStringLiteral("GLHH"), idx.value(QStringLiteral("GLHH"))},
        {QStringLiteral("MC"), idx.value(QStringLiteral("MC"))},
        {QStringLiteral("SSY"), idx.value(QStringLiteral("SSY"))},
        {QStringLiteral("DHHM"), idx.value(QStringLiteral("HTBH"))},
        {QStringLiteral("SPCODE"), spcode},
        {QStringLiteral("SPNAME"), o.getspname ? o.getspname(spcode) : QString()},
        {QStringLiteral("JYLX"), QStringLiteral("销售")},
        {QStringLiteral("BZ"), QStringLiteral("条码增加")},
        {QStringLiteral("SHFS"), QStringLiteral("自提")},
        {QStringLiteral("FKFS"), QStringLiteral("现金")},
        {QStringLiteral("DJLX"), QStringLiteral("X")},
        {QStringLiteral("DJLXSM"), QStringLiteral("X")},
        {QStringLiteral("SL"), 1.0},
        {QStringLiteral("JE"), double(amount)},
        {QStringLiteral("SS"), double(amount)},
        {QStringLiteral("TC"), 0.0},
        {QStringLiteral("RZBZ"), 0.0},
        {QStringLiteral("JSBZ"), 0.0},
        {QStringLiteral("LOCKED"), 0.0},
        {QStringLiteral("XDHM"), QStringLiteral("0")},
        {QStringLiteral("JYDATA"), pstr_xtcs.JYDATA},
        {QStringLiteral("TIM"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))},
        {QStringLiteral("DJHM"), o.newdjhm ? o.newdjhm(QStringLiteral("new")) : QString()},
        {QStringLiteral("JSR"), pstr_user.SM}};
    for (auto it = values.cbegin(); it != values.cend(); ++it) t.setValue(it.key(), it.value());
    t.post();
    // The outcome is held in a variable of its own, since the set is closed and the history
    // reloaded before it is examined.
    const ApplyOutcome out = t.applyUpdates(0);
    t.close();
    DBG_YhzlCellClick();
    if (out.ok()) return kResultYes;
    return out.error.isEmpty() ? out.messages.value(0) : out.error;
}

// Switches the desk to a shop mode and answers the name of the tool button to press, empty for an
// unknown code. The factory mark changes even then, while the class globals keep their values.
QString OrderDesk::setshopmode(const QString& mode) {
    factoryMode_ = false;
    return applyMode(kShopModes, mode);
}

QString OrderDesk::setfactorymode(const QString& mode) {
    factoryMode_ = true;
    return applyMode(kFactoryModes, mode);
}

// Tells whether the columns for returned barrels are shown, by the setting of the current class.
// 洗机 shares class X with ordinary sales but has no such columns, and class B counts only in
// factory mode. Every other class answers false.
bool OrderDesk::returnColumnsShown() const {
    const auto on = [](const char* key) { return setting(QString::fromUtf8(key)) == QLatin1String("1"); };
    if (curdjlx == QLatin1String("J")) return on("进仓自动回桶");
    if (curdjlx == QLatin1String("X")) return on("出仓自动回桶") && curdjlxsm != QStringLiteral("洗机");
    return factoryMode_ && curdjlx == QLatin1String("B") && on("水厂自动回桶");
}

}  // namespace qrn::client

#pragma once
// The order desk of the main window without its widgets: the customer index in its two loading
// states, the customer search, the selected customer's tabs, and the order and customer commands
// with their checks. The main window calls these and shows what they leave in the datasets.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "deskcondition.h"

class QTimer;

namespace qrn::client {

class ClientDataSet;
class DeskView;
class IndexLoader;
class Tfrmqrndm;

// The seven fields of the search box, in the order of ComboBox1.
const QStringList& searchFields();

// Refusal texts of the desk.
inline const QString kNoCustomers = QStringLiteral("请先增加客户或供应商基本资料");
inline const QString kNoHistory = QStringLiteral("请先选择客户");
inline const QString kNoRepeatOrder = QStringLiteral("本日已下单,不允许重复下单");
inline const QString kRepeatOrderQuestion = QStringLiteral("已下单,是否继续下单!是(Y)/否(N)");
inline const QString kCustomerLocked = QStringLiteral("该用户被锁定，不能增加交易资料");
inline const QString kPostedNoChange = QStringLiteral("已下单、已出单或已回单后不能修改! ");
inline const QString kReceiptNoChange = QStringLiteral("收款纪录不能修改! ");
inline const QString kNotYoursChange = QStringLiteral("不是你下的单,你不能修改,请联系管理员! ");
inline const QString kPostedNoDelete = QStringLiteral("已下单、已出单或已回单后不能删除! ");
inline const QString kReceiptNoDelete = QStringLiteral("收款纪录不能删除! ");
inline const QString kNotYoursDelete = QStringLiteral("不是你下的单,你不能删除,请联系管理员! ");
inline const QString kReallyDelete = QStringLiteral("真的删除吗?");
inline const QString kPostedCustomer = QStringLiteral("该客户有已入账的交易记录,不能删除! ");

class OrderDesk {
  public:
    // Rows of the customer index per answer of the server when it is loaded whole.
    static constexpr int kIndexPageRows = 5000;
    // How often the progress of a load behind the desk is shown (and a waiting take-over tried).
    static constexpr int kIndexTickMs = 200;
    // The customer columns the cached index holds: those the desk's grids, balance panel, call
    // handler and commands read. The customer card reads its full row by key when it opens.
    static const QStringList& indexColumns();

    OrderDesk(Tfrmqrndm& dm, DeskView& view);
    ~OrderDesk();

    // Station role 呼叫中心 and the one-time-load state of the index.
    QString role() const;
    bool serverStation() const;
    // The station's one-time-load setting is "1": the index is cached in the client.
    bool cachedState() const;
    // Searches and calls are answered from the cached rows: the cached state, with the index
    // complete. While it is read behind the desk they are answered by the server, as on demand.
    bool inMemory() const;
    // The cached index is being read behind the desk (or waits to be taken over).
    bool indexLoading() const;
    // Waits for the index being read behind the desk and takes it over now (when the desk lets it).
    void finishIndexLoad();
    // Runs f once the cached index is complete; at once when nothing is being read.
    void whenIndexReady(std::function<void()> f);

    // At login ("init") the cached index is read behind the desk over a second connection, so
    // that the desk is usable at once; "refresh" and "select" read it before they return.
    void loadyhzl(const QString& mode, const DeskCondition& condition);
    // The ORDER BY of the index as loadyhzl last ordered it (" ORDER BY ..."): the server's
    // answers of the desk's searches and of a call come in the same order as the cached rows.
    const QString& indexOrder() const { return indexOrder_; }
    // The party type of the current mode (curdjlx, curdjlxsm, the user's unit).
    DeskCondition partyType() const;
    // The units a station looks callers up in: all on a "服务器" station, else the user's unit.
    // byIndex false: the same test written so that no index of the unit is taken for it (for
    // a statement that selects its rows by key: SQLite without statistics would walk every
    // customer of the unit rather than look up a dozen keys). Not for the cached rows' filter.
    DeskCondition stationUnits(bool byIndex = true) const;
    // Shows the customers of condition and the party type; marker "来电" with a number of more
    // than 5 characters stores the number in HTBH of the rows shown (client set only).
    // rowsAtHand, when given, holds every row of condition within stationUnits() as the server
    // answered them (the call handler's matches): in the on-demand state the index takes its
    // rows from there, in their order, when the party type keeps within those units, instead of
    // asking the server the same again. indexRows, when given, are the keys of the cached
    // index's rows of condition (as copyDataFrom gives them): only those are tested.
    void cxyhzl(const QString& hint, const DeskCondition& condition, const QString& number,
                const QString& marker, const ClientDataSet* rowsAtHand = nullptr,
                const std::vector<qint64>* indexRows = nullptr);
    // The condition of the search box; false when nothing is to be searched.
    static bool searchCondition(const QString& field, const QString& text, DeskCondition* out);
    void btnsearchokClick(const QString& field, const QString& text);
    // Moves the index to the first card number beginning with text (typing in the search box).
    void locateCard(const QString& text);
    // Loads the selected customer's active tab.
    void DBG_YhzlCellClick();
    void loadSummaryDetail();
    void btnqrnmainrefreshyhzlClick(const QString& field, const QString& text);
    // 高级查询: the customers of the filter dialog's condition, or the ordinary search of field
    // and text when the dialog was not confirmed with a condition.
    void btnsearchClick(const QString& field, const QString& text);

    // Orders.
    void btnqrnmainaddxszlClick();
    void btnqrnmainchangexszlClick(bool returnSlip = false);
    void btnqrnmainfkfsxszlClick();
    void btnqrnmaindeletexszlClick();
    // The same-day check of a new order: true when the order may go on.
    bool sameDayCheck(const QString& hh, int lx);
    // The caption of the document form for a new order by the tool button that is down.
    static QString newOrderCaption(const QString& pressedTool);

    // Customers.
    void btnqrnmainaddyhzlClick(const QString& phone);
    void btnqrnmainchangeyhzlClick();
    void btnqrnmaindeleteyhzlClick();
    // "Y" deleted, "No" declined, else the database's text (or the refusal of posted rows).
    QString delyhzl(const QString& hh);

    int getydsl(const QString& hh, const QString& dh, const QString& djhm);
    QString barcodesale(const QString& code);

    // Tool-bar modes; the name of the tool button to press, empty for an unknown code.
    QString setshopmode(const QString& mode);
    QString setfactorymode(const QString& mode);
    // The returned-bucket columns of the history are shown for the current mode.
    bool returnColumnsShown() const;

  private:
    // The index's rows read before loadyhzl returns.
    void loadInForeground(const QString& sql, const QVariantMap& params);
    // The rows read behind the desk become the index, when nothing on the desk is working on
    // the index's rows; false when it must wait.
    bool takeLoadedIndex();
    void indexTick();
    void showSearchResult();
    // The condition as a filter over the cached index.
    QString cachedFilter(const DeskCondition& condition);
    enum class RowOp { Change, Delete };
    bool supplierMode() const;
    bool mayTouchRow(ClientDataSet& rows, RowOp op);
    bool passwordGiven();
    void openDocumentOrDispatch(const QString& caption);
    void reopenDocument(ClientDataSet& row, bool unpostedOnly, bool withClass);

    Tfrmqrndm& dm_;
    DeskView& view_;
    bool factoryMode_ = false;
    QString indexOrder_ = QStringLiteral(" ORDER BY GLHH");
    bool indexReady_ = false;
    std::unique_ptr<IndexLoader> loader_;
    std::unique_ptr<QTimer> indexTimer_;
    bool loaded_ = false;  // the loader's rows are in, waiting to be taken over
    QString loadSql_;      // the index's statement being read behind the desk
    QVariantMap loadParams_;
    // The last search shown while the index was read: shown again from the cached rows.
    struct Search {
        QString hint;
        DeskCondition condition;
        QString number, marker;
    };
    std::optional<Search> lastSearch_;
    std::vector<std::function<void()>> whenReady_;
};

}  // namespace qrn::client

#pragma once
// The web SMS console without its window: the recipient query, the queue of QRNLDZL rows (class
// "Y", type "短信"), the batch sends and the receipt check. Typed values reach the queries only as
// bound parameters.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace qrn::client {

class ClientDataSet;

inline const QString kSmsBadNumber = QStringLiteral("电话好码不对,如果是小灵通,请在短信号码前要加106! ");
inline const QString kSmsChosen = QStringLiteral("已选择! ");
inline const QString kSmsPending = QStringLiteral("待发");
inline const QString kSmsFailed = QStringLiteral("错误");
inline const QString kSmsSent = QStringLiteral("成功");
// A send that the gateway took but never answered: not sent again by a batch.
inline const QString kSmsUnknown = QStringLiteral("未知");

struct SmsQuery {
    QString sql;
    QVariantMap params;
};

enum class SmsChurn { OverdueAtMost, OverdueAtLeast, ValidAtMost };  // "超时<=", "超时>=", "有效<="

// The recipient criteria of the console.
struct SmsCriteria {
    bool unitOn = true;
    QString unit;  // empty: no unit list, no unit condition
    bool all = true;
    bool glhhOn = false, sjhmOn = false, dzOn = false, dyOn = false, srrqOn = false, vipOn = false;
    QString glhh, sjhm, dz, dy, srrq, vip;
    bool churnOn = false;
    SmsChurn churn = SmsChurn::OverdueAtLeast;
    QString churnDays = QStringLiteral("30");
};

// Customers with a mobile number (SMSHM > '0') by the criteria, ordered by GLHH; with churn on it
// also reads SSDATE and SSPD for smschurnfilter.
SmsQuery smscustomerquery(const SmsCriteria& c);
// Keeps the customers of the churn criterion (today is the database's date) and drops the others
// from the list without a change to apply.
void smschurnfilter(ClientDataSet& customers, const SmsCriteria& c, const QDate& today);
// Runs the query into customers (all rows), the churn filter included.
void smsfindcustomers(ClientDataSet& customers, const SmsCriteria& c);

// Empty when an SMS can go to the number (11 characters, or beginning with "106") and the number
// fits the queue's column of width GBK bytes (0: not checked); else kSmsBadNumber or the refusal
// of smsnumberwidth.
QString smsnumbercheck(const QString& smshm, int width = 0);
// The refusal of a number wider than the queue's column.
QString smsnumberwidth(const QString& smshm, int width);
// Appends a pending queue row for the current customer and applies it: empty when added, else
// kSmsBadNumber, the width refusal, kSmsChosen, or kSaveError and the server's reason (the row is
// taken back then, so that nothing refused stays behind to fail the next save).
QString addsmsrow(ClientDataSet& queue, const ClientDataSet& customer, const QDate& day);
// Applies the queue's changes: empty when saved; else the reason, and the changes are undone.
QString savesmsqueue(ClientDataSet& queue);

// The queue of the user's unit between the days, in the ticked send states (待发, 错误, 成功) or
// receive states (成功, 失败); none ticked: no rows. Newest first.
SmsQuery smsqueuequery(const QDate& from, const QDate& to, const QStringList& sendStates,
                       const QStringList& receiveStates);
// The SMS rows of one customer (HH "0" when there is none), newest first.
SmsQuery smshistoryquery(const QString& hh, const QString& dh);

// One batch over the queue from its first row: rows still to send (text: 失败, 错误, 待发; voice:
// also a receive state 失败) go out through send(number, text) and take the reply's state. A row
// is first saved as kSmsUnknown (on its way): one that cannot be saved is not sent, and a send
// whose result cannot be saved stays kSmsUnknown, which no batch sends again. row is told each
// row's position before it is visited; stop, asked before each row, ends the batch there.
struct SmsBatch {
    int sent = 0, failed = 0, unknown = 0;
    int unsaved = 0;       // rows not sent, or whose result was not saved, because a save failed
    QStringList problems;  // "number: reason" of each of them
    bool stopped = false;
};
SmsBatch smsbatch(ClientDataSet& queue, bool voice, const QString& text,
                  const std::function<QString(const QString& number, const QString& text)>& send,
                  const std::function<void(int row)>& row = {}, const std::function<bool()>& stop = {});
// The state a reply gives a row: kSmsSent, kSmsFailed or kSmsUnknown.
QString smsreplystate(const QString& reply);

// The fields of a receipt record (separated by commas, semicolons, bars or tabs).
QStringList smsrecordfields(const QString& record);
// The receipt check over the queue: rows with a message number longer than 8 characters ask
// record(voice, number); a reply other than "NULL" fills SHFS, BZ1 (and for voice VIPBZ) and is
// applied. The last reply, and every field of each record in fields.
QString smsreceipts(ClientDataSet& queue,
                    const std::function<QString(bool voice, const QString& number)>& record,
                    QStringList* fields = nullptr);

// The length of the trimmed text in bytes of the client's code page (a Chinese character is 2).
int smsbytes(const QString& text);

}  // namespace qrn::client

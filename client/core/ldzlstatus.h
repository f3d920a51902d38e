#pragma once
// The changes of state of transaction lines (QRNLDZL): printed, sent to another unit, received,
// dispatched in a batch, posting cancelled, works and SMS states, default returns. Every form
// that moves a line from one state to the next calls one of these, so the statements of the
// table's states stand in one place.
#include <QList>
#include <QString>
#include <QVariant>

namespace qrn::client {

class ClientDataSet;

// PRINTBZ 1 on every line of l, saved; true when saved. The cursor ends on the first line.
bool markprinted(ClientDataSet& l);

// The order's lines with this HH and DJHM moved to unit dh with the mark of a sent order
// (JSBZ 2, "已发单"); the values they had go to restore. One apply, so all lines or none.
bool marksent(const QVariant& hh, const QString& djhm, const QString& dh, QString* error,
              QList<QVariantList>* restore);
// Puts the lines back as they were before marksent.
void restoresent(const QList<QVariantList>& rows);

// The order's lines under where (a WHERE clause) marked received now (JSBZ 3, "已接收"): the
// answer of exesql.
QString markreceived(const QString& where);

// JSBZ of the current line of a works schedule (1 known, 0 not known), saved.
void setworkstate(ClientDataSet& d, int jsbz);

// The current line put into dispatch batch pch for deliverer ssy (DDBZ 9); the caller saves.
void putinbatch(ClientDataSet& b, qint64 pch, const QString& ssy);
// A line of a batch taken out of it, while it still carries that batch: the answer of exesql.
QString releasefrombatch(const QVariant& xh, const QVariant& pch);

// The dispatch state of an order (the station messages' 送出, 无人, 取消 ...): DJLXSM the state
// word, JSBZ its code. On the current line of a list, saved; then on every line of the order
// (hh, djhm) read into t, applied whatever the outcome.
void setlinedispatchstate(ClientDataSet& set, const QString& djlxsm, int code);
void setorderdispatchstate(ClientDataSet& t, const QVariant& hh, const QString& djhm, const QString& djlxsm,
                           int code);

// The order's lines (hh, djhm of unit dh) put on the vehicle run xdhm with car and driver
// (DDBZ 1, "已调度"), or taken off their run (DDBZ 0): "" or the refusal. One apply, so all lines
// or none.
QString putonrun(const QVariant& hh, const QString& djhm, const QString& dh, const QString& xdhm,
                 const QString& car, const QString& driver);
QString takeoffrun(const QVariant& hh, const QString& djhm, const QString& dh);

// The current line's posting flag cleared on the client, after the server cancelled its posting.
void markunposted(ClientDataSet& list);

// The state of an SMS queue line after a send: the state text, RZBZ 3 when sent, the reply's
// first 16 bytes, the kind of message. The caller saves.
void setsmsstate(ClientDataSet& queue, const QString& state, bool sent, const QString& reply, bool voice);

// The current line returns its own product: SPCODEH its SPCODE, HTS its quantity in whole
// buckets (halves to the even neighbour). The caller saves.
void setdefaultreturn(ClientDataSet& l);

}  // namespace qrn::client

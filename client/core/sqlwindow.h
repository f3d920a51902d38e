#pragma once
// The logic of the SQL window and the about box: who may open the window, the statement as typed
// from the memo's lines, its kind by the first key word, comment marks, and the recount of lent
// buckets.
#include <QString>
#include <QStringList>

namespace qrn::client {

// The grant that opens the SQL window for a staff member who is no administrator: the name of its
// menu item.
inline const QString kSqlWindowGrant = QStringLiteral("qrnmain_help10");
inline const QString kSqlWindowRefused = QStringLiteral("没有使用动态SQL的权限!");
// True for administrators and holders of the grant.
bool canOpenSqlWindow();

// The statement of the memo's lines, each joined after a blank, as typed; lines whose first
// characters (after blanks) are "//" are comments and left out.
QString joinSqlText(const QStringList& lines);
// True when the statement's first key word is SELECT (a query that opens in a result window).
bool isQueryText(const QString& sql);
QStringList commentLines(const QStringList& lines);
QStringList uncommentLines(const QStringList& lines);
// Runs a statement that is no query: "OK" when done, else the server's text.
QString runStatement(const QString& sql);

// The about box's lines (readconfig of 关于第一行 .. 关于第十行).
QStringList aboutLines();
// Recounts JPSL of every customer from the posted lendings and returns; the text of the closing
// message ("end:" + the total of lendings of missing customers + "  " + their HH list).
QString recountLentBuckets();

}  // namespace qrn::client

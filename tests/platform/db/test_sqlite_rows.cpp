// A cursor on SQLite reads its values from the statement itself. They must be exactly what Qt's
// driver reads, converted by column as before: CHAR text trimmed, DATE and TIMESTAMP columns from
// their ISO text, NULL as a null QVariant, untyped columns typed by their first value.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "database.h"
#include "testdb.h"

using qrn::db::Engine;

namespace {

struct Col {
    const char* name;
    const char* decl;
};
const Col kCols[] = {{"C", "CHAR(6)"}, {"V", "VARCHAR(10)"},      {"D", "DATE"}, {"T", "TIMESTAMP"},
                     {"I", "INTEGER"}, {"F", "DOUBLE PRECISION"}, {"B", "BLOB"}, {"N", "NUMERIC(9,2)"}};

// Stored values as SQL literals, one row each, in the column order above: every storage class in
// every column kind, and texts that are almost dates.
const char* const kRows[] = {
    "'ab    ', 'x  ', '2026-12-01', '2026-12-01 08:30:05', 5, 1.5, X'00FF', 2.5",
    "'张三  ', '张', '2026-12-01 08:30:00', '2026-12-01T08:30:05', 'abc', 3, X'', '1.25'",
    "12, CAST(X'FF41' AS TEXT), '2026/12/01', '2026-12-01', 2.5, 'x', 'text in a blob', NULL",
    "NULL, '', '2026-13-01', '2026-12-01 08:30:05.123', NULL, NULL, NULL, 7",
    "'  ', 'ok', '', 'garbage', 9223372036854775807, -0.0, NULL, NULL",
    "'x', NULL, 20261201, 5, -1, 1e300, 1, NULL",
    "' a ', CAST(X'E5BCA0FF' AS TEXT), '0000-01-01', '2026-02-30 00:00:00', NULL, NULL, NULL, NULL",
    "NULL, 'e', '2026-12-01x', '2026-12-01T08:30', NULL, NULL, NULL, NULL",
    "'', '', '２０２６-１２-０１', '2026-12-01 24:00:00', NULL, NULL, NULL, NULL",
    "CAST(X'4142FF2020' AS TEXT), ' ', '2026-1-01', '', NULL, NULL, NULL, NULL",
};

// What the cursor gave for a value Qt read in a column declared decl, before it read the statement
// itself.
QVariant converted(const QVariant& v, const QString& decl) {
    if (v.isNull()) return QVariant();
    if (v.metaType().id() != QMetaType::QString) return v;
    QString s = v.toString();
    if (decl.startsWith(QLatin1String("CHAR"))) {
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        return s;
    }
    if (decl == QLatin1String("DATE")) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : v;
    }
    if (decl == QLatin1String("TIMESTAMP")) {
        if (s.size() == 10) s += QStringLiteral(" 00:00:00");
        const QDateTime t = QDateTime::fromString(s.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() ? QVariant(t) : v;
    }
    return v;
}

}  // namespace

TEST(SqliteRows, CursorValuesAreQtsValuesConverted) {
    qrn::test::TestDb t(Engine::SQLite);
    qrn::db::Database* d = t.db();
    ASSERT_TRUE(d);
    QStringList defs;
    for (const Col& c : kCols) defs << QString("%1 %2").arg(c.name, c.decl);
    ASSERT_EQ(d->exec(QString("CREATE TABLE R (K INTEGER, %1)").arg(defs.join(", "))), "");
    for (int k = 0; k < int(std::size(kRows)); ++k)
        ASSERT_EQ(d->exec(QString("INSERT INTO R VALUES (%1, %2)").arg(k).arg(kRows[k])), "") << kRows[k];
    const QString sql = "SELECT C, V, D, T, I, F, B, N, I * 2 AS E, NULL AS Z FROM R ORDER BY K";

    QSqlQuery q(d->handle());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec(sql));
    QVector<QVariantList> expected;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < 10; ++i) row.append(converted(q.value(i), i < 8 ? kCols[i].decl : ""));
        expected.append(row);
    }
    ASSERT_EQ(expected.size(), int(std::size(kRows)));

    for (int packet : {-1, 3}) {
        SCOPED_TRACE(packet);
        QString err;
        auto c = d->openCursor(sql, {}, &err);
        ASSERT_TRUE(c) << err.toStdString();
        QVector<QVariantList> got;
        bool more = true;
        while (more) ASSERT_EQ(c->fetch(packet, &got, &more), "");
        ASSERT_EQ(got.size(), expected.size());
        for (int r = 0; r < got.size(); ++r)
            for (int i = 0; i < 10; ++i) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << i);
                const QVariant &g = got[r][i], &e = expected[r][i];
                EXPECT_EQ(g.metaType(), e.metaType());
                EXPECT_EQ(g, e);
                EXPECT_EQ(g.isNull(), e.isNull());
                if (e.metaType().id() == QMetaType::QString) {
                    EXPECT_EQ(g.toString().isNull(), e.toString().isNull());
                }
            }
        EXPECT_EQ(c->columns()[2].type, "date");
        EXPECT_EQ(c->columns()[8].type, "integer") << "an expression takes the type of its first value";
        EXPECT_EQ(c->columns()[9].type, "text") << "a column of nulls is text";
    }
}

#include "phonenumbers.h"

namespace qrn::schema {

namespace {

// "INSERT ... SELECT" of the numbers of phone list column `list` under key `key`, from `from`
// ("" or a table with a comma after it). The list is cut at "/" and also at "-" and blanks, so
// that a number written after its area code ("0571-13955550000") is a number of its own. SQLite
// splits through its JSON array reader (a trigger may hold no WITH clause), PostgreSQL through an
// array.
QString insertNumbers(SchemaEngine e, const QString& key, const QString& list, const QString& from) {
    const bool lite = e == SchemaEngine::SQLite;
    const QString cut = QStringLiteral("REPLACE(REPLACE(COALESCE(%1, ''), '-', '/'), ' ', '/')").arg(list);
    const QString split =
        lite ? QStringLiteral("json_each('[' || REPLACE(json_quote(%1), '/', '\",\"') || ']') n").arg(cut)
             : QStringLiteral("unnest(string_to_array(%1, '/')) n").arg(cut);
    const QString hm = lite ? QStringLiteral("TRIM(n.value)") : QStringLiteral("TRIM(n)");
    return QStringLiteral("INSERT INTO QRNYHZLHM (XH, HM) SELECT %1, %2 FROM %3%4 WHERE %2 <> ''")
        .arg(key, hm, from, split);
}

QString insertNumbersOfNew(SchemaEngine e) {
    return insertNumbers(e, QStringLiteral("NEW.XH"), QStringLiteral("NEW.DHHM"), {});
}

}  // namespace

TableDef phoneNumberTable() {
    // XH is the customer's row key (not unique here: one row per number).
    return withLookupIndexes(makeTable(QStringLiteral("QRNYHZLHM"), QStringLiteral("XH D, HM V75")),
                             QStringLiteral("HM, XH"));
}

QStringList phoneNumberTriggerNames(SchemaEngine e) {
    if (e == SchemaEngine::SQLite)
        return {QStringLiteral("QRNYHZL_HM_INSERT"), QStringLiteral("QRNYHZL_HM_UPDATE"),
                QStringLiteral("QRNYHZL_HM_DELETE")};
    return {QStringLiteral("QRNYHZL_HM")};
}

QStringList phoneNumberTriggersSql(SchemaEngine e) {
    const QString forget = QStringLiteral("DELETE FROM QRNYHZLHM WHERE XH = OLD.XH");
    if (e == SchemaEngine::SQLite)
        return {QStringLiteral(
                    "CREATE TRIGGER IF NOT EXISTS QRNYHZL_HM_INSERT AFTER INSERT ON QRNYHZL BEGIN %1; END")
                    .arg(insertNumbersOfNew(e)),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS QRNYHZL_HM_UPDATE AFTER UPDATE OF XH, DHHM ON "
                               "QRNYHZL BEGIN %1; %2; END")
                    .arg(forget, insertNumbersOfNew(e)),
                QStringLiteral(
                    "CREATE TRIGGER IF NOT EXISTS QRNYHZL_HM_DELETE AFTER DELETE ON QRNYHZL BEGIN %1; END")
                    .arg(forget)};
    // The function runs with its owner's rights and search path, so that a connection that may
    // write QRNYHZL needs no rights of its own on QRNYHZLHM.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION QRNYHZL_HM() RETURNS trigger LANGUAGE plpgsql SECURITY "
                       "DEFINER SET search_path FROM CURRENT AS $$ BEGIN "
                       "IF TG_OP <> 'INSERT' THEN %1; END IF; "
                       "IF TG_OP <> 'DELETE' THEN %2; END IF; RETURN NULL; END $$")
            .arg(forget, insertNumbersOfNew(e)),
        QStringLiteral(
            "CREATE OR REPLACE TRIGGER QRNYHZL_HM AFTER INSERT OR DELETE OR UPDATE OF XH, DHHM ON QRNYHZL "
            "FOR EACH ROW EXECUTE FUNCTION QRNYHZL_HM()")};
}

QStringList phoneNumberRefillSql(SchemaEngine e) {
    return {
        QStringLiteral("DELETE FROM QRNYHZLHM"),
        insertNumbers(e, QStringLiteral("Y.XH"), QStringLiteral("Y.DHHM"), QStringLiteral("QRNYHZL Y, "))};
}

QString phoneNumberTriggers(SchemaEngine e, const QueryFn& query, QStringList* names) {
    QVector<QStringList> rows;
    const QString err =
        query(e == SchemaEngine::SQLite
                  ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")
                  : QStringLiteral("SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                   "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE NOT t.tgisinternal AND n.nspname = current_schema()"),
              &rows);
    names->clear();
    for (const auto& r : rows)
        if (!r.isEmpty()) names->append(r[0].toUpper());
    return err;
}

}  // namespace qrn::schema

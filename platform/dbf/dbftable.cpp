#include "dbftable.h"

#include <shapefil.h>

#include <QFile>
#include <QFileInfo>

#include "gbktext.h"

namespace qrn::dbf {

bool readDbf(const QString& path, DbfTable* out, QString* error) {
    *out = {};
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h) {
        *error = QStringLiteral("不是dBase文件: %1").arg(path);
        return false;
    }
    const int nf = DBFGetFieldCount(h);
    for (int f = 0; f < nf; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(h, f, name, nullptr, nullptr);
        out->fields << QString::fromLatin1(name).toUpper();
    }
    const int nr = DBFGetRecordCount(h);
    for (int r = 0; r < nr; ++r) {
        if (DBFIsRecordDeleted(h, r)) continue;
        QStringList row;
        for (int f = 0; f < nf; ++f) {
            const char* v = DBFIsAttributeNULL(h, r, f) ? "" : DBFReadStringAttribute(h, r, f);
            row << decodeUtf8OrGbk(QByteArray(v ? v : ""));
        }
        out->rows << row;
    }
    DBFClose(h);
    return true;
}

}  // namespace qrn::dbf

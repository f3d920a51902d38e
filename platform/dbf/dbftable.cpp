/*
 * Turns a dBase file into rows of decoded text. The code page is settled before any record is
 * read: the header byte is mapped to a name, failing that a .cpg file beside the table is asked,
 * and failing that the caller's choice is taken. Shapelib then opens the file and every field
 * passes through that one decoder. Text that will not decode becomes a fault on its cell, so a bad
 * field does not stop the read.
 */
#include "dbftable.h"

#include <shapefil.h>

#include <QFile>
#include <QFileInfo>

#include "codepage.h"

namespace qrn::dbf {

namespace {

// The code page a .cpg file beside the table names (path.cpg or path.CPG); empty without one.
QByteArray cpgBeside(const QString& path) {
    const QFileInfo fi(path);
    // Both spellings are tried for file systems that tell case apart. The first file that opens
    // decides, even if no name comes out of it. For "a.b.dbf" the base name is "a.b", so "a.b.cpg"
    // is looked for.
    for (const char* ext : {".cpg", ".CPG"}) {
        QFile f(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext));
        if (f.open(QIODevice::ReadOnly)) return codePageName(QString::fromLatin1(f.read(64)));
    }
    return {};
}

}  // namespace

QString DbfCodePage::describe() const {
    const QString n = QString::fromLatin1(name);
    switch (source) {
        case CodePageSource::Ldid:
            // Padded to two hex digits: 3 gives "03", 77 gives "4D".
            return n + QStringLiteral(" (LDID 0x%1)").arg(QString::number(ldid, 16).toUpper().rightJustified(2, u'0'));
        case CodePageSource::CpgFile:
            return n + QStringLiteral(" (.cpg)");
        case CodePageSource::Chosen:
            break;
    }
    return n + QStringLiteral(" (文件未注明,按所选)");
}

QByteArray codePageOfLdid(int ldid) {
    switch (ldid) {
        case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
        case 0x19: case 0x1B:
            return "CP437";
        case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
        case 0x1D: case 0x25: case 0x37:
            return "CP850";
        case 0x03: case 0x58: case 0x59:
            return "CP1252";
        case 0x04:
            return "MACINTOSH";
        case 0x08: case 0x17: case 0x66:
            return "CP865";
        case 0x13: case 0x7B:
            return "CP932";
        case 0x1C: case 0x6C:
            return "CP863";
        case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87:
            return "CP852";
        case 0x24:
            return "CP860";
        case 0x26: case 0x65:
            return "CP866";
        case 0x4D: case 0x7A:
            return "CP936";
        case 0x4E: case 0x79:
            return "CP949";
        case 0x4F: case 0x78:
            return "CP950";
        case 0x50: case 0x7C:
            return "CP874";
        case 0x67:
            return "CP861";
        case 0x6A: case 0x86:
            return "CP737";
        case 0x6B: case 0x88:
            return "CP857";
        case 0x7D:
            return "CP1255";
        case 0x7E:
            return "CP1256";
        case 0xC8:
            return "CP1250";
        case 0xC9:
            return "CP1251";
        case 0xCA:
            return "CP1254";
        case 0xCB:
            return "CP1253";
        case 0xCC:
            return "CP1257";
        default:
            return {};
    }
}

// error must not be null, since each failure writes through it. *out is emptied first, so a failed
// read leaves no rows of an earlier table.
bool readDbf(const QString& path, DbfTable* out, QString* error, const QByteArray& chosen, DbfCodePage* used) {
    *out = {};
    out->firstRowNumber = 1;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    // The language driver byte, read from the header itself.
    int ldid = 0;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray head = f.read(32);
            // The cast keeps bytes from 0x80 up positive; as a signed char, 0xC8 would be -56 and
            // match no case. A shorter file leaves 0, which names no code page.
            if (head.size() == 32) ldid = quint8(head[29]);
        }
    }
    DbfCodePage cp;
    cp.ldid = ldid;
    cp.name = codePageOfLdid(ldid);
    cp.source = CodePageSource::Ldid;
    if (cp.name.isEmpty()) {
        cp.name = cpgBeside(path);
        cp.source = CodePageSource::CpgFile;
    }
    if (cp.name.isEmpty()) {
        cp.name = chosen;
        cp.source = CodePageSource::Chosen;
    }
    // Checked before the table is opened, so this return has no handle to close.
    if (!codePageKnown(cp.name)) {
        *error = QStringLiteral("不支持的代码页 %1: %2").arg(QString::fromLatin1(cp.name), path);
        return false;
    }
    if (used) *used = cp;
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
    const QString why = QStringLiteral("不是%1文字,未读入").arg(QString::fromLatin1(cp.name));
    const int nr = DBFGetRecordCount(h);
    out->rows.reserve(nr);
    for (int r = 0; r < nr; ++r) {
        if (DBFIsRecordDeleted(h, r)) continue;
        QStringList row;
        row.reserve(nf);
        for (int f = 0; f < nf; ++f) {
            // Shapelib returns a pointer into its own buffer, which a later read may overwrite, so
            // the bytes are copied before decoding.
            const char* v = DBFIsAttributeNULL(h, r, f) ? "" : DBFReadStringAttribute(h, r, f);
            QString text;
            if (v && *v && !decodeCodePage(QByteArray(v), cp.name, &text)) {
                // The row number counts kept rows, not file records: if record 1 of 0, 1, 2 is
                // deleted, a fault in record 2 is reported at row 1. The current row is appended
                // only after its fields, so the size is already its index.
                out->faults.append({int(out->rows.size()), f, why});
                // The cell stays in place as empty text, which keeps later values under their own
                // field names.
                text.clear();
            }
            row << text;
        }
        out->rows << row;
    }
    DBFClose(h);
    return true;
}

}  // namespace qrn::dbf

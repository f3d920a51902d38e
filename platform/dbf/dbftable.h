#pragma once
// A dBase table read whole through shapelib's DBF functions: its field names (upper case) and
// every record's values as text (trimmed as shapelib gives them). Text is decoded by the code page
// the file names, either by its language driver byte (LDID, byte 29 of the header) or by a .cpg
// file beside it; a file that names none (or only "ANSI", whatever the writer's machine used) is
// decoded by the one code page the caller chose for it. A field whose bytes are no text of that
// code page is a fault of the table, never a guess.
#include "rowtable.h"

namespace qrn::dbf {

using DbfTable = sheet::RowTable;

// How the code page of a table was found.
enum class CodePageSource { Ldid, CpgFile, Chosen };

struct DbfCodePage {
    QByteArray name;  // iconv name ("CP936", "UTF-8", ...)
    CodePageSource source = CodePageSource::Chosen;
    int ldid = 0;  // the header's language driver byte
    // "CP936 (LDID 0x4D)", "CP936 (.cpg)", "CP936 (文件未注明,按所选)".
    QString describe() const;
};

// The iconv name of a language driver id; empty for 0, for 0x57 (the writer's ANSI code page)
// and for ids not known here.
QByteArray codePageOfLdid(int ldid);

// Reads the file, decoding its text by its own code page or, when it names none, by chosen (an
// iconv name). False with *error (naming the file) when it is missing, not a dBase table, or in a
// code page that cannot be decoded here. used, when given, tells the code page taken.
bool readDbf(const QString& path, DbfTable* out, QString* error, const QByteArray& chosen = "CP936",
             DbfCodePage* used = nullptr);

}  // namespace qrn::dbf

#pragma once
// The remote interface Iclass_qrn: identifiers, its nine methods with dispatch ids and
// argument order, and the result texts that every method answers with.
#include <QString>
#include <QStringList>
#include <array>
#include <string_view>

namespace qrn {

inline constexpr std::string_view kLibraryId = "{28802585-8ACB-11D7-8C8D-0080C77BA5A4}";
inline constexpr std::string_view kInterfaceId = "{28802586-8ACB-11D7-8C8D-0080C77BA5A4}";
inline constexpr std::string_view kClassId = "{28802588-8ACB-11D7-8C8D-0080C77BA5A4}";
inline constexpr std::string_view kProgId = "qrnsmain.class_qrn";

// Result texts: "Y" done; "N" a failed client check; "" nothing was done; anything else a message.
inline const QString kResultYes = QStringLiteral("Y");
inline const QString kResultNo = QStringLiteral("N");

struct RemoteMethod {
    std::string_view name;
    int slot;
    int dispid;
    std::array<std::string_view, 21> args;  // in order; unused trailing entries are empty
    int argc;
};

inline constexpr std::array<RemoteMethod, 9> kRemoteMethods{{
    {"exesql", 1, 1, {"as_sql"}, 1},
    {"backupqrn", 2, 2, {"as_path"}, 1},
    {"changekc", 3, 4, {"as_hh", "as_djhm", "as_dh", "as_qxrzbz", "as_ssy", "as_xdhm", "as_where"}, 7},
    {"lockedandunlocked", 4, 3, {"as_dh", "as_pcdata", "as_bz"}, 3},
    {"yjsf", 5, 5, {"as_pch", "as_jydata", "as_hh", "as_dh", "as_xh", "as_djhm", "as_spcode", "as_spname",
                     "as_xddata", "as_jke", "as_xj", "as_ss", "as_ye", "as_delbz", "as_jhxd", "as_wcbz",
                     "as_fkfs", "as_jsr", "as_bz", "as_djlx", "as_jylx"}, 21},
    {"genreport", 6, 6, {"as_dh", "as_from", "as_to", "as_nian", "as_yue", "as_bbdm", "as_bz"}, 7},
    {"loginhost", 7, 8, {"as_dh", "as_userid", "as_username", "as_ip", "as_hostname", "as_dbtype"}, 6},
    {"ifchange", 8, 10, {"as_dh", "as_pcdata"}, 2},
    {"initwzzd", 9, 11, {"as_dh", "as_pcdata"}, 2},
}};

// The method of that name, or nullptr.
inline const RemoteMethod* findRemoteMethod(std::string_view name) {
    for (const auto& m : kRemoteMethods)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace qrn

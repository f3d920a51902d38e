#pragma once
// The decisions of the rights model without widgets: who is an administrator, which grants the
// user holds, which grid columns are denied, the rows of the rights editor, and the check of an
// administrator's password by the server.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "appserver.h"
#include "clientdataset.h"

namespace qrn::client {

// Administrator for control rights: "EDITOR" or "ADMIN" anywhere in the staff code.
bool isControlAdmin(const QString& dm);
// Administrator for column rights: "EDITOR" in the code, or the code exactly "ADMIN".
bool isColumnAdmin(const QString& dm);
// True when the user's rights set is open.
bool rightsSetOpen();
// True when the user is an administrator or his rights set holds a grant of that component name.
bool holdsGrant(const QString& menuid);
// Field names of the grid's columns denied for the function code (to the user; to anyone for a
// column administrator), in the order of the rows; names shorter than two characters are left out.
QStringList deniedFields(const QString& gridName, const QString& code);

// "定义:'" + caption + "'权限"
QString rightsEditorTitle(const QString& caption);
inline const QString kAlreadyDefined = QStringLiteral("已定义!");
inline const QString kWarningCaption = QStringLiteral("警告");

// The rights editor's data: the right being edited, its rows and the staff list.
class DefRight {
  public:
    DefRight();
    // Sets the right and loads its rows; mode "yes" edits a column denial, else a control grant.
    void whichone(const QString& menuid, const QString& gridName, const QString& position,
                  const QString& field, const QString& mode);
    bool columnMode() const { return columnMode_; }
    // Staff of kind 0, neither "ADMIN" nor "EDITOR...": of the user's unit unless this station is
    // a call-centre server. unit set (the unit lookup closed): every staff member of that unit, or
    // all units when unit is empty.
    void loadStaff();
    void loadStaffOfUnit(const QString& unit);
    // ">": grants the right to the current staff member and saves. False when he holds it already
    // ("已定义!") or the list is empty.
    bool grant();
    // ">>": grants it to every listed staff member in order, stopping at the first who holds it.
    void grantAll();
    // "<" and "<<": remove the current row, or every row; stored by save().
    void removeCurrent();
    void removeAll();
    // "保存": stores the changes. True when they were stored.
    bool save();

    ClientDataSet rows;   // USERMENU rows of the right
    ClientDataSet staff;  // staff to grant it to
    QString menuid, gridName, position, field;

  private:
    bool columnMode_ = false;
};

// Checks a typed administrator password: the server's "verifyadmin" routine compares it with the
// stored hashes of the staff codes that begin with "EDITOR" or "ADMIN". The typed text is trimmed
// as the login trims it.
bool verifyAdminPassword(const QString& typed);

}  // namespace qrn::client

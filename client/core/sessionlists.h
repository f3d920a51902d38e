#pragma once
// The session lists: in-memory copies of the code table, staff, products, packages, the
// operator's rights and the units, filled from three master queries by copying data into lists
// that keep their own filters.
#include <QString>
#include <functional>

namespace qrn::client {

// Each fills its lists. loadbzdm, loadwzzd, loadtc and loadxtcs swallow their errors (the lists
// keep their contents); loadygzl and loadusermenu return the failure (empty text on success).
void loadbzdm();
QString loadygzl();
void loadwzzd();
void loadtc();
QString loadusermenu();
void loadxtcs();

// Opens the code-table maintenance form for one category modally, then reloads the code lists.
void showbzdm(const QString& category, const QString& caption);
// The opener of that form (set by the forms library); without one only the reload happens.
void setCodeTableFormOpener(std::function<void(const QString& caption)> open);
// Where a phrase picked in the code table's mode SMSSELECT goes (the SMS console's message box);
// nothing until the console installs it.
void setSmsPhraseTarget(std::function<void(const QString& phrase)> target);
const std::function<void(const QString& phrase)>& smsPhraseTarget();

// The unit codes listed in a GLFW text ("'01','02'").
QStringList glfwUnits(const QString& glfw);

}  // namespace qrn::client

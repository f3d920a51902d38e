#pragma once
// The forms the menu commands open, keyed by the opener key of their command rows: the form's
// class name ("Tfrmxtcs"), or class name and function code ("Tfrmqrnyhzllist/ldzljd") where one
// form serves a function that comes with a later form of its own. A command whose key has no
// opener is hidden; a form that lands later plugs itself in with one registerCommandForm line in
// installCommandForms (commandforms.cpp).
#include <QString>
#include <functional>

namespace qrn::client {

// Shows the form modally and frees it. code: the row's function code (already in pstr_bbdm);
// caption: the caption to set, empty to keep the form's own; width: 0 for the designed width.
using CommandFormOpener = std::function<void(const QString& code, const QString& caption, int width)>;

void registerCommandForm(const QString& key, CommandFormOpener open);
void unregisterCommandForm(const QString& key);
// The opener of key, nullptr when none is installed.
const CommandFormOpener* commandForm(const QString& key);

}  // namespace qrn::client

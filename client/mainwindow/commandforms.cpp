/*
 * Keeps one program-wide hash from opener key to a lambda that shows the matching form or report.
 * The hash fills itself on the first call of forms(), and registration, removal and lookup all go
 * through that function, so the built-in openers are in place before a later registration can
 * replace one. Plain forms share the showSized template; the others call a show or open function
 * of their own and pass on only the arguments it takes.
 */
#include "commandforms.h"

#include <QHash>

#include "customerforms.h"
#include "definevar.h"
#include "frmqrnreportfgs.h"
#include "frmqrnreportgc.h"
#include "frmqrnreportzgs.h"
#include "qrnlp.h"
#include "qrnsmsweb.h"
#include "qrntc.h"
#include "sqlexplorer.h"
#include "wzzd.h"
#include "wzzdgc.h"
#include "wzzdlrpanel.h"
#include "wzzdmodel.h"
#include "xszlsd.h"
#include "xtcs.h"

namespace qrn::client {

namespace {

// Builds the form on the stack: exec blocks until the user closes it, and the form is destroyed on
// return, so nothing may keep a pointer to it.
template <class Form>
void showSized(const QString& caption, int width) {
    Form form;
    if (!caption.isEmpty()) form.setWindowTitle(caption);
    // The height stays as designed; a width of 0 or less leaves the size alone, while 800 widens
    // the form to 800.
    if (width > 0) form.resize(width, form.height());
    form.exec();
}

// The forms of this build. A form of a later issue adds its line here.
QHash<QString, CommandFormOpener> installCommandForms() {
    QHash<QString, CommandFormOpener> f;
    // The code is dropped here, so the rows sharing this form differ for it only by what was
    // stored before the call.
    f.insert(QStringLiteral("Tfrmxtcs"),
             [](const QString&, const QString& c, int w) { showSized<Tfrmxtcs>(c, w); });
    f.insert(QStringLiteral("Tfrmxtcs/dataupgrate"),
             [](const QString&, const QString& c, int w) { showSized<Tfrmxtcs>(c, w); });
    f.insert(QStringLiteral("Tfrmxtcs/dataconvert"),
             [](const QString&, const QString& c, int w) { showSized<Tfrmxtcs>(c, w); });
    f.insert(QStringLiteral("Tfrmwzzdmodel"),
             [](const QString&, const QString& c, int w) { showSized<Tfrmwzzdmodel>(c, w); });
    f.insert(QStringLiteral("Tfrmwzzd"), [](const QString& code, const QString& c, int) {
        // One code has a function of its own; the others sharing this key, such as kccx or pclr,
        // go to showwzzd.
        code == QLatin1String("kccxhzlr") ? showkccxhzlr(c) : showwzzd(code, c);
    });
    f.insert(QStringLiteral("Tfrmwzzdgc"),
             [](const QString& code, const QString& c, int) { showwzzdgc(code, c); });
    f.insert(QStringLiteral("Tfrmqrnyhzllist"),
             [](const QString& code, const QString& c, int) { showqrnyhzllist(code, c); });
    f.insert(QStringLiteral("Tfrmqrnldzllist"),
             [](const QString& code, const QString& c, int) { showqrnldzllist(code, c); });
    f.insert(QStringLiteral("Tfrmjjtx"), [](const QString&, const QString& c, int) { showjjtx(c, false); });
    f.insert(QStringLiteral("Tfrmqrnsdj"), [](const QString&, const QString& c, int) { showqrnsdj(c); });
    // BBMC is read when the opener runs, not when the table is built, so pstr_bbdm must be filled
    // before the call.
    f.insert(QStringLiteral("Tfrmqrnlp"),
             [](const QString& code, const QString& c, int) { showqrnlp(code, pstr_bbdm.BBMC, c); });
    f.insert(QStringLiteral("fgs"),
             [](const QString& code, const QString& c, int) { openreportfgs(code, c); });
    f.insert(QStringLiteral("zgs"),
             [](const QString& code, const QString& c, int) { openreportzgs(code, c); });
    f.insert(QStringLiteral("gc"), [](const QString& code, const QString& c, int) { openreportgc(code, c); });
    f.insert(QStringLiteral("Tfrmabout"),
             [](const QString&, const QString& c, int w) { showSized<Tfrmabout>(c, w); });
    f.insert(QStringLiteral("Tfrmqrnsmsweb"),
             [](const QString&, const QString& c, int) { showqrnsmsweb(c); });
    f.insert(QStringLiteral("Tfrmxszllist"),
             [](const QString& code, const QString& c, int) { showxszllist(code, c); });
    f.insert(QStringLiteral("Tfrmxszlsd"), [](const QString&, const QString& c, int) { showxszlsd(c); });
    f.insert(QStringLiteral("Tfrmqrntc"), [](const QString&, const QString&, int) { showqrntc(); });
    // Same call as the plain key; the separate key lets this function be replaced without touching
    // the customer list.
    f.insert(QStringLiteral("Tfrmqrnyhzllist/ldzljd"),
             [](const QString& code, const QString& c, int) { showqrnyhzllist(code, c); });
    f.insert(QStringLiteral("Tfrmqrnldzllist/ldzldataup"),
             [](const QString& code, const QString& c, int) { showqrnldzllist(code, c); });
    return f;
}

QHash<QString, CommandFormOpener>& forms() {
    // Built on first use, so a registration made during static initialisation also finds a filled
    // table.
    static QHash<QString, CommandFormOpener> f = installCommandForms();
    return f;
}

}  // namespace

// An existing opener under the same key is replaced.
void registerCommandForm(const QString& key, CommandFormOpener open) { forms().insert(key, std::move(open)); }

void unregisterCommandForm(const QString& key) { forms().remove(key); }

const CommandFormOpener* commandForm(const QString& key) {
    const auto it = forms().constFind(key);
    // The pointer leads into the hash itself: use it at once, since registering or removing a form
    // can invalidate it.
    return it == forms().constEnd() ? nullptr : &it.value();
}

}  // namespace qrn::client

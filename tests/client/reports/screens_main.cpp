// Takes the screenshots of the report forms in docs/screens on an X display: the income report,
// the product profit report and a locked cash journal of a fresh system with a day of posted
// lines. SHOTS names the folder the pictures go to.
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>

#include "database.h"
#include "definevar.h"
#include "frmqrnreportfgs.h"
#include "inifile.h"
#include "login.h"
#include "messenger.h"
#include "qrnapplication.h"
#include "qrndm.h"
#include "reportpanel.h"
#include "serverfixture.h"

using namespace qrn::client;

namespace {
// Runs a server fixture on SQLite and the client in one process and saves a picture of each
// generated form. main seeds the lines, points the client at the server through appdir and
// QRN_PORT, installs a messenger that opens no dialogs, and sets up the data module before logging
// in. shoot hands the report's code and title to a new form through the global pstr_bbdm, fills in
// the dates, generates and grabs the window. Waiting here keeps the event loop turning, so layout
// and painting go on until the time is up.
void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Answers every question yes and lets messages pass.
class YesMessenger : public Messenger {
  public:
    // Messages go to the log, since a modal box would halt a run that nobody attends.
    void showmsg(const QString& text, int, const QString&) override { qInfo() << text; }
    // Generating a report asks for confirmation first, and a no would leave the form without rows.
    bool askyesno(const QString&, const QString&) override { return true; }
    void errorbox(const QString& text) override { qWarning() << text; }
    // Reports the input as cancelled and leaves the caller's string untouched.
    bool inputquery(const QString&, const QString&, QString*) override { return false; }
};

const QDate kDay(2024, 3, 1);

void demoLines(qrn::db::Database& db) {
    db.exec(
        "INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB, DJ, JJ) VALUES (8001, '0101', "
        "'纯净水18.9L', '桶', "
        "'产成品', 6, 12), (8002, '0102', '矿泉水11L', '桶', '产成品', 5, 10)");
    struct L {
        const char* jylx;
        const char* spcode;
        const char* spname;
        double sl, je, ss;
        const char* fkfs;
        const char* djlx;
    };
    const L lines[] = {{"销售", "0101", "纯净水18.9L", 10, 120, 120, "现金", "X"},
                       {"送货", "0101", "纯净水18.9L", 6, 72, 72, "现金", "X"},
                       {"销售", "0102", "矿泉水11L", 8, 80, 80, "现金", "X"},
                       {"月结", "0102", "矿泉水11L", 4, 40, 40, "月结", "X"},
                       {"押桶", "0101", "纯净水18.9L", 2, 60, 60, "现金", "Y"},
                       {"售票", "0101", "纯净水18.9L", 20, 200, 200, "现金", "X"},
                       {"费用", "", "房租", 1, 35, 35, "现金", "Y"},
                       {"存行", "", "存行", 1, 150, 150, "现金", "Y"}};
    double xh = 9000;
    // Repeats the eight lines on three days with growing figures: the first line has quantity 10
    // and amount 120 on day 0, and 12 and 140 on day 2. XH is raised before each insert, so it
    // runs from 9001 to 9024 without a repeat.
    for (int day = 0; day < 3; ++day)
        for (const L& l : lines)
            db.exec(
                "INSERT INTO QRNLDZL (XH, DH, JYDATA, JYLX, SPCODE, SPNAME, SL, JE, SS, ZJE, FKFS, DJLX, "
                "RZBZ, "
                "HH, GLHH, MC) VALUES (?, '01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3, 1, 'K0001', '张三')",
                {++xh, kDay.addDays(day), l.jylx, l.spcode, l.spname, l.sl + day, l.je + day * 10,
                 l.ss + day * 10, l.je, l.fkfs, l.djlx});
}

void shoot(const QString& code, const QString& title, const QDate& from, const QDate& to, const QString& path,
           bool lock = false) {
    // Set before the form is constructed, as the constructor gets no argument naming the report.
    pstr_bbdm = {code, title};
    Tfrmqrnreportfgs f;
    f.setWindowTitle(title);
    f.show();
    f.setGeometry(0, 0, 1100, 560);
    ReportPanel* p = f.current();
    p->from->setDate(from);
    // A panel may have no end date, in which case the start date alone is the day.
    if (p->to) p->to->setDate(to);
    f.generate();
    // Locking comes after generating, because a locked day refuses to be generated.
    if (lock) f.btnwzzdlockedClick();
    wait(500);
    f.grab().save(path);
}
}  // namespace

int main(int argc, char** argv) {
    QrnApplication app(argc, argv);
    qrn::test::ServerFixture sys(qrn::db::Engine::SQLite);
    if (!sys.problem().isEmpty()) {
        qWarning() << sys.problem();
        return 1;
    }
    // An unset variable gives an empty string and ends the run before any form is opened.
    const QString out = QString::fromLocal8Bit(qgetenv("SHOTS"));
    if (out.isEmpty()) {
        qWarning("SHOTS must name the folder of the pictures");
        return 1;
    }
    demoLines(*sys.database());
    qrn::test::TempDir dir;
    appdir = dir.path();
    sys.trustIn(appdir);
    // The port is known only once the fixture runs, so it has to reach the environment before
    // connecthost.
    qputenv("QRN_PORT", QByteArray::number(sys.port()));
    YesMessenger yes;
    setMessenger(&yes);
    Tfrmqrndm dm;
    frmqrndm = &dm;
    connecthost("本机");
    loginuser("ADMIN", qrn::test::ServerFixture::kAdminPassword);
    initsession("init");
    shoot("bb_yysrrbb", "营业收入明细表", kDay, kDay.addDays(2), out + "/report-income.png");
    shoot("bb_spxshz", "商品销售利润表", kDay, kDay.addDays(2), out + "/report-profit.png");
    shoot("bb_xjrbb", "现金流水账明细", kDay, kDay, out + "/report-cashjournal.png", true);
    // Both globals point at objects on this stack frame and are cleared before those are
    // destroyed.
    setMessenger(nullptr);
    frmqrndm = nullptr;
    return 0;
}

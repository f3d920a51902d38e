#pragma once
// A desk client logged in as ADMIN on a running system, for the report forms' end-to-end tests:
// it opens a report form on a code, generates its report, and prints to PDF files of its own
// folder whose text it reads back.
#include <QCheckBox>
#include <QDateEdit>
#include <QProcess>

#include "definevar.h"
#include "fakes.h"
#include "frmlogin.h"
#include "frmqrnreportfgs.h"
#include "login.h"
#include "passwordstore.h"
#include "qrndm.h"
#include "reportpanel.h"
#include "reportprint.h"
#include "serverfixture.h"
#include "settings.h"

namespace qrn::client::test {

// A client logged in as ADMIN on the system, printing to PDF files of its own folder.
class ClientRun {
  public:
    // port: the socket server the desk connects to, when not the system's own.
    explicit ClientRun(const qrn::test::ServerFixture& sys, quint16 port = 0) {
        if (!port) port = sys.port();
        resetSession();
        clearSettings();
        appdir = dir.path();
        sys.trustIn(appdir, port);
        qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
        setSecretStoreEnabled(false);
        qputenv("QRN_PORT", QByteArray::number(port));
        dm = std::make_unique<Tfrmqrndm>();
        frmqrndm = dm.get();
        Tfrmlogin d;
        d.ed_ip->setEditText("127.0.0.1");
        d.ed_user->setText("ADMIN");
        d.ed_password->setText(qrn::test::ServerFixture::kAdminPassword);
        d.btnokClick();
        setReportOutput([this](qrn::report::Report& r, const QString&) {
            pdf = dir.path() + QStringLiteral("print%1.pdf").arg(++prints);
            r.printToPdf(pdf);
        });
    }
    ~ClientRun() {
        setReportOutput(nullptr);
        frmqrndm = nullptr;
        dm.reset();
        appdir.clear();
        qunsetenv("QRN_PORT");
        qunsetenv("XDG_CONFIG_HOME");
    }
    template <class Form = Tfrmqrnreportfgs>
    std::unique_ptr<Form> open(const QString& code, const QString& title) {
        pstr_bbdm = {code, title};
        auto f = std::make_unique<Form>();
        f->setWindowTitle(title);
        f->FormShow();
        return f;
    }
    // Generates the form's report for the period (one unit or every unit), answering yes; true
    // when the server answered "Y" (no message shown).
    template <class Form>
    bool generate(Form& f, const QDate& from, const QDate& to, bool oneunit = true) {
        ReportPanel* p = f.current();
        p->from->setDate(from);
        if (p->to) p->to->setDate(to);
        p->unitBox->setChecked(oneunit);
        ui.m.shown.clear();
        ui.m.answers << true;
        f.generate();
        return ui.m.shown.isEmpty();
    }
    QString pdfText() const {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    qrn::test::TempDir dir;
    MessengerScope ui;
    std::unique_ptr<Tfrmqrndm> dm;
    QString pdf;
    int prints = 0;
};

}  // namespace qrn::client::test

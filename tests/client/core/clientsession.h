#pragma once
// A desk-client session against a running system: a program folder, the data module connected
// to the system's socket server, and logins that load the user's rights set as the session
// start does.
#include <gtest/gtest.h>

#include <memory>

#include "definevar.h"
#include "fakes.h"
#include "login.h"
#include "qrndm.h"
#include "serverfixture.h"
#include "sessionlists.h"
#include "settings.h"
#include "testdb.h"

namespace qrn::client::test {

class ClientSession {
  public:
    explicit ClientSession(const qrn::test::ServerFixture& sys) {
        resetSession();
        clearSettings();
        appdir = dir.path();
        sys.trustIn(appdir);
        qputenv("QRN_PORT", QByteArray::number(sys.port()));
        dm = std::make_unique<Tfrmqrndm>();
        frmqrndm = dm.get();
        EXPECT_EQ(connecthost("127.0.0.1"), "Y");
    }
    ~ClientSession() {
        frmqrndm = nullptr;
        dm.reset();
        appdir.clear();
        qunsetenv("QRN_PORT");
    }
    // Logs in afresh as code; true when the login and the rights set succeeded.
    bool login(const QString& code, const QString& password) {
        dm->midas.forgetLogin();
        dm->midas.disconnect();
        dm->CdsUsermenu.close();
        if (loginuser(code, password) != QLatin1String("Y")) return false;
        return loadusermenu().isEmpty();
    }
    qrn::test::TempDir dir;
    MessengerScope ui;
    std::unique_ptr<Tfrmqrndm> dm;
};

}  // namespace qrn::client::test

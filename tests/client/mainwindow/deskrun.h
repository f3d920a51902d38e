#pragma once
// The main window of a logged-in session on a running system: a client program folder, the
// data module connected to the fixture's server as ADMIN, the start-up run offscreen, a fake
// messenger, and direct access to the system's database for setting up rows.
#include <QVariant>
#include <memory>

#include "fakes.h"
#include "qrndm.h"
#include "qrnmain.h"
#include "serverfixture.h"
#include "soundplayer.h"

namespace qrn::client::test {

// Records what the desk plays and stops.
class RecordingPlayer : public SoundPlayer {
  public:
    QStringList played;
    int stops = 0;
    void play(const QString& file) override { played << file; }
    void stop() override { ++stops; }
};

class DeskRun {
  public:
    // Runs the start-up unless started is false (then call start()).
    explicit DeskRun(const qrn::test::ServerFixture& sys, bool started = true);
    ~DeskRun();
    // The start-up; the cached customer index, read behind the desk, is waited for unless told.
    void start(bool waitForIndex = true);
    // Waits for the index read behind the desk and has the desk take it over (no events run).
    bool waitForIndex();
    // A statement on the system's database; fails the test on an error.
    void sql(const QString& statement, const QVariantList& params = {});
    QVariant one(const QString& query, const QVariantList& params = {});
    // A customer of unit 01 (LX 0) with key hh, card glhh and phone numbers dhhm; extra sets
    // further columns ("COL = ?, ...") with extraValues.
    void customer(int hh, const QString& glhh, const QString& dhhm,
                  const QString& mc = QStringLiteral("张三"), const QString& extra = {},
                  const QVariantList& extraValues = {});
    // Selects the customer with card glhh in the index and loads his tabs.
    void select(const QString& glhh);
    // A transaction line of customer hh.
    void line(int xh, int hh, const QString& djhm, const QString& jylx, const QDate& day, int rzbz = 0,
              const QString& jsr = QStringLiteral("管理员"));

    qrn::test::TempDir dir;
    MessengerScope ui;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<Tfrmqrndm> dm;
    std::unique_ptr<Tfrmqrnmain> win;
};

}  // namespace qrn::client::test

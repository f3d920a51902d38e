#pragma once
// A desk client logged in as ADMIN on a running system, with the session lists loaded, a fake
// messenger and direct access to the system's database for setting up and checking rows.
#include <QDate>
#include <QVariant>
#include <memory>

#include "fakes.h"
#include "qrndm.h"
#include "serverfixture.h"

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client::test {

class CustomerRun {
  public:
    explicit CustomerRun(const qrn::test::ServerFixture& sys);
    ~CustomerRun();
    // Empty when the session started; else why not.
    QString problem;

    // A transaction row of unit "01" for customer hh, inserted straight into the database.
    void addRow(double xh, double hh, const QString& djhm, const QString& jylx, double je, const QDate& day,
                int rzbz = 0, const QString& jsr = QStringLiteral("管理员"),
                const QString& dh = QStringLiteral("01"));
    QVariant one(const QString& sql, const QVariantList& params = {});
    // True when the server answers changekc (false: the posting engine is not there yet).

    qrn::test::TempDir dir;
    MessengerScope ui;
    std::unique_ptr<Tfrmqrndm> dm;
    std::unique_ptr<qrn::db::Database> db;
};

// A mouse click on the title of field's column of grid, with modifiers held.
void clickTitle(const qrn::grid::QrnGrid& grid, const QString& field,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// In a TEST_P over engines: a running system sys and a client run logged in on it.
#define QRN_START_CLIENT(sys, run) \
    QRN_START_SERVER(sys);         \
    CustomerRun run(sys);          \
    ASSERT_EQ(run.problem, "")

}  // namespace qrn::client::test

#pragma once
// Waiting for the event loop to bring a condition about, with a GoogleTest failure when it does not.
// (QtTest's QTRY_ macros report to QtTest only: in a GoogleTest body a timeout returned silently.)
#include <gtest/gtest.h>

#include <QTest>

#define QRN_WAIT_FOR_MS(cond, ms) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, ms)) << "timed out waiting for: " #cond "; "
#define QRN_WAIT_FOR(cond) QRN_WAIT_FOR_MS(cond, 5000)

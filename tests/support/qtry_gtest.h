#pragma once
// Qt Test's QTRY_* macros report through Qt Test's own logger, which GoogleTest never reads:
// a wait that times out would pass. Every test that links the support library is built with
// this header first, so the same macros fail the GoogleTest test instead.
#include <QTest>
#include <gtest/gtest.h>

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                      \
    do {                                                                                        \
        EXPECT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(expr); }, timeout)) << "waited for " #expr; \
    } while (false)
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                    \
    do {                                                                                        \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, timeout);       \
        EXPECT_EQ(actual, expected);                                                            \
    } while (false)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

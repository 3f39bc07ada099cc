#pragma once
// Runs a body that must raise a QmError and hands the error back for checks.
#include "frame/core/QmError.h"

#include <gtest/gtest.h>

#include <optional>

namespace qmtest {

template <class Body>
std::optional<qm::QmError> raisedBy(Body&& body) {
    try {
        body();
    } catch (const qm::QmError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace qmtest

// Expects `stmt` to raise QmError number `num`.
#define EXPECT_QM_ERROR(stmt, num)                                                        \
    do {                                                                                  \
        const auto qm_raised_ = ::qmtest::raisedBy([&] { (void)(stmt); });                \
        ASSERT_TRUE(qm_raised_.has_value()) << #stmt " raised nothing";                   \
        EXPECT_EQ(qm_raised_->number(), qint32(num)) << qm_raised_->what();               \
    } while (0)

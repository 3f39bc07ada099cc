#pragma once
// The error being handled right now: what an error handler can still see of the error it caught. The boxes
// read it (nothing is shown while the user's cancel, error 18, is being handled) and CheckResponse puts its
// source behind its own name.
#include "frame/core/QmError.h"

namespace qm {

// Number and source of the error being handled; 0 and empty when none.
qint32 currentErrorNumber();
QString currentErrorSource();

// Makes `error` the current error for the life of the scope; scopes nest.
class HandlingError {
public:
    explicit HandlingError(const QmError& error);
    ~HandlingError();
    HandlingError(const HandlingError&) = delete;
    HandlingError& operator=(const HandlingError&) = delete;

private:
    qint32 previousNumber_;
    QString previousSource_;
};

}  // namespace qm

/*
 * Keeps the error being handled in two globals; each scope saves the pair it finds and puts it
 * back, so scopes must end innermost first.
 */
#include "frame/core/CurrentError.h"

namespace qm {

namespace {
qint32 g_number = 0;
QString g_source;
}  // namespace

qint32 currentErrorNumber() { return g_number; }
QString currentErrorSource() { return g_source; }

HandlingError::HandlingError(const QmError& error) : previousNumber_(g_number), previousSource_(g_source) {
    g_number = error.number();
    g_source = error.source();
}

HandlingError::~HandlingError() {
    g_number = previousNumber_;
    g_source = previousSource_;
}

}  // namespace qm

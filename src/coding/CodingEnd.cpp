/*
 * Runs a coding job and settles its window afterwards. The window first records the outcome, then
 * is released, and only then does one box tell the result; a QmError of the job ends in that box
 * and a false return.
 */
#include "coding/CodingEnd.h"

#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"

namespace qm {

QmError withCodingIndexText(const QmError& error) {
    if (error.number() != err::errCodingIndexUnsupported) return error;
    return QmError(error.number(), LoadResString(10018) + QStringLiteral("\r\n\r\n"), error.source());
}

bool codeDevice(CodingJob& coding, const CodingEnd& end) {
    const std::optional<QmError> error = coding.runCaught();
    if (end.ended) end.ended(coding, error);
    const auto closeProgress = [&] {
        if (end.closeProgress) end.closeProgress();
    };
    if (!end.progressOutlivesBox) closeProgress();
    // `finish` and `owner` are called without a test, so each CodingEnd must set them.
    end.finish();
    if (!error) {
        ShowInfoMsg(end.owner(), end.successText, end.successTitle);
    } else if (coding.refusal()) {
        // The job keeps a refusal only when it came before the first write; a later one is shown
        // as a failure.
        showCodingRefusal(end.owner(), *coding.refusal());
    } else if (const std::optional<CodingFailure>& failure = coding.failure();
               !end.unansweredAfterWrites.isEmpty() && failure && failure->codingVerified() &&
               error->number() == err::errNoResponse) {
        ShowWarningMsg(end.owner(), codingFailureText(*failure) + QStringLiteral("\r\n\r\n") + end.unansweredAfterWrites,
                       end.errorTitle);
    } else {
        reportError(end.owner(), end.handlerName, end.errorTitle, end.boxError(coding, *error));
    }
    if (end.progressOutlivesBox) closeProgress();
    return !error;
}

}  // namespace qm

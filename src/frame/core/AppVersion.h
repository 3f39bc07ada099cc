#pragma once
// The program's version as the build gives it, and the number versions compare by.
#include "Version.h"

#include <QString>

namespace qm {

// major × 10000000 + minor × 10000 + revision: 2.9.183 compares above 2.8.999 and below 2.10.0.
constexpr qint32 VersionNumber(int major, int minor, int revision) {
    return major * 10000000 + minor * 10000 + revision;
}

// The build switch of a beta build (this build is one): ".Beta" after the version, debug tracing on at start.
constexpr bool kBetaBuild = true;

constexpr qint32 kAppVersionNumber =
    VersionNumber(QUILLMAR_VERSION_MAJOR, QUILLMAR_VERSION_MINOR, QUILLMAR_VERSION_PATCH);

// "major.minor.revision" without leading zeros and without the beta suffix.
inline QString BaseVersionText() {
    return QStringLiteral("%1.%2.%3").arg(QUILLMAR_VERSION_MAJOR).arg(QUILLMAR_VERSION_MINOR).arg(QUILLMAR_VERSION_PATCH);
}

}  // namespace qm

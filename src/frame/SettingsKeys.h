#pragma once
// The number settings read in more than one place: each key once, spelled as stored, with its one default.
#include "frame/Settings.h"

#include <QString>

namespace qm::keys {

struct NumberSetting {
    const char16_t* name;
    qint64 defaultValue;

    QString key() const { return QString::fromUtf16(name); }
    qint64 read() const { return GetSettingInt(key(), defaultValue); }
};

inline constexpr NumberSetting ComTimeout{u"ComTimeout", 300};  // the wait for a reply, in milliseconds
inline constexpr NumberSetting ComRetries{u"ComRetries", 2};
inline constexpr NumberSetting ComBufferDisplayHoldTime{u"ComBufferDisplayHoldTime", 200};
inline constexpr NumberSetting ComBufferDisplayDelayBeforeSizeReduction{u"ComBufferDisplayDelayBeforeSizeReduction",
                                                                        3000};
inline constexpr NumberSetting AppMRUmaxEntries{u"AppMRUmaxEntries", 4};
inline constexpr NumberSetting AppExpertMode{u"AppExpertMode", 0};
inline constexpr NumberSetting AppBatteryCheckOn{u"AppBatteryCheckOn", 1};
inline constexpr NumberSetting AppTestMode{u"AppTestMode", 0};

// "ComTimeout" as it is loaded: a stored 0 gives no wait at all, so it becomes the default and is saved.
inline qint64 loadComTimeout() {
    const qint64 timeout = ComTimeout.read();
    if (timeout != 0) return timeout;
    SaveSetting(ComTimeout.key(), ComTimeout.defaultValue);
    return ComTimeout.defaultValue;
}

}  // namespace qm::keys

#pragma once
// Every number the program keeps in the settings store, each key once: its name as stored, the values that make
// sense for it and its one default. A stored number is the leading number of the text, so a text that starts with
// no number (NaN and infinities included) reads as 0. A number that no timer or type of the key can take gives the
// default and one line naming the key (once per key and run; in the start-up log, or the bus log for a key read
// later), so that no hand-edited or damaged value can stop the start, show an error box or make a loop run without
// end.
#include "frame/core/Settings.h"

#include <QString>

#include <array>
#include <limits>
#include <optional>

namespace qm::keys {

// What a stored 0 stands for.
enum class Zero {
    IsValue,       // a value like any other (when the range holds it)
    MeansDefault,  // "not set": the default, without a word
    SavesDefault,  // an interval no timer takes: the default, written over the 0 and named in the start-up log
};

// What a number outside the range (one that 64 bits hold) stands for.
enum class Outside {
    Unusable,  // the default, named in the start-up log
    Below,     // below the range: its minimum (a count below 0 is none); above it: unusable
    Nearest,   // the nearer end of the range
};

// Where an unusable value is named: the start-up log for what start-up reads; the bus log, where the user sees it,
// for a key read while the program runs (the start-up log has ended by then).
enum class Report { StartupLog, BusLog };

// When a switch is on.
enum class On {
    ExactlyOne,  // its number is 1; 2 is off
    NotZero,
};

struct NumberSetting {
    const char16_t* name;
    qint64 defaultValue;
    qint64 minimum;
    qint64 maximum;
    Zero zero = Zero::IsValue;
    Outside outside = Outside::Unusable;
    On on = On::ExactlyOne;

    QString key() const { return QString::fromUtf16(name); }
    // The stored number, read afresh, rounded to a whole number (halves to even); the default when the key is
    // absent or holds a number outside the range.
    qint64 read(Report report = Report::StartupLog) const;
    // For the keys that are switches.
    bool isOn() const { return on == On::NotZero ? read() != 0 : read() == 1; }
};

// Keys named by a prefix and a number ("AppGridWidthCol3") whose value, when none is stored, is the caller's own.
struct NumberSettingFamily {
    const char16_t* prefix;
    qint64 minimum;
    qint64 maximum;

    QString key(int number) const { return QString::fromUtf16(prefix) + QString::number(number); }
    // Nothing when the key is absent or its value unusable (which the start-up log names once).
    std::optional<qint64> read(int number) const;
};

// A text setting with rules of its own, checked by the part that uses it.
struct TextSetting {
    const char16_t* name;
    const char16_t* defaultValue;

    QString key() const { return QString::fromUtf16(name); }
    QString defaultText() const { return QString::fromUtf16(defaultValue); }
    // The stored text when `usable` accepts it; otherwise the default, reported like a number.
    QString read(bool (*usable)(const QString& text)) const;
};

inline constexpr qint64 kLongestTimerInterval = 65535;
inline constexpr qint64 kLargestInt32 = std::numeric_limits<qint32>::max();
inline constexpr qint64 kLargestInt16 = std::numeric_limits<qint16>::max();
inline constexpr qint64 kSmallestInt16 = std::numeric_limits<qint16>::min();

// A switch stored as 0 or 1; any other number of 16 bits is a value too, read by `when`.
constexpr NumberSetting flag(const char16_t* name, bool on, On when = On::ExactlyOne) {
    return {name, on ? 1 : 0, kSmallestInt16, kLargestInt16, Zero::IsValue, Outside::Unusable, when};
}

// ---- The bus link ----
// The wait for a reply, in milliseconds; a stored 0 means "not set" and is replaced by the default.
inline constexpr NumberSetting ComTimeout{u"ComTimeout", 300, 1, kLongestTimerInterval, Zero::SavesDefault};
// Requests sent again when no reply comes (below 0: none): the Options dialog offers 0 to 2, a hand-set value is
// kept.
inline constexpr NumberSetting ComRetries{u"ComRetries", 2, 0, kLargestInt16, Zero::IsValue, Outside::Below};
// The quiet time on the bus before a frame is sent, in milliseconds.
inline constexpr NumberSetting ComIdleTimeBeforeSendms{u"ComIdleTimeBeforeSendms", 20, 1, 10000, Zero::MeansDefault};
inline constexpr NumberSetting ComBufferDisplayHoldTime{u"ComBufferDisplayHoldTime", 200, 1, kLongestTimerInterval};
inline constexpr NumberSetting ComBufferDisplayDelayBeforeSizeReduction{u"ComBufferDisplayDelayBeforeSizeReduction",
                                                                        3000, 1, kLongestTimerInterval};
inline constexpr NumberSetting ComPort{u"ComPort", 0, 0, 16};          // 0: none (the scan entry)
inline constexpr NumberSetting ComBusProtocol{u"ComBusProtocol", 0, 0, 2};  // Auto, I/K-bus, D-Bus
// Baud rate, parity, data bits and stop bits of the serial line.
inline constexpr TextSetting ComSettings{u"ComSettings", u"9600,E,8,1"};
inline constexpr NumberSetting AppTestMode = flag(u"AppTestMode", false);  // simulation mode
// Ticks of the battery timer between two battery requests (a tick is a minute at most).
inline constexpr NumberSetting AppBatteryLowCheckTimerIntervalMIN{u"AppBatteryLowCheckTimerIntervalMIN", 5, 1, 1440};

// ---- The main window ----
inline constexpr NumberSetting AppExpertMode = flag(u"AppExpertMode", false, On::NotZero);
inline constexpr NumberSetting AppDeveloperMode = flag(u"AppDeveloperMode", false);
inline constexpr NumberSetting AppBatteryCheckOn = flag(u"AppBatteryCheckOn", true, On::NotZero);
inline constexpr NumberSetting AppBatteryLowThreshold{u"AppBatteryLowThreshold", 11500, 0, 32767};  // millivolts
inline constexpr NumberSetting AppViewStyle{u"AppViewStyle", 0, 0, 1};  // grid or text box
inline constexpr NumberSetting AppViewToolbarStandard = flag(u"AppViewToolbarStandard", true);
inline constexpr NumberSetting AppViewToolbarBuffer = flag(u"AppViewToolbarBuffer", true);
inline constexpr NumberSetting AppViewStatusBar = flag(u"AppViewStatusBar", true);
inline constexpr NumberSetting AppLogIbusMsgs = flag(u"AppLogIbusMsgs", true);
inline constexpr NumberSetting busTypeE31 = flag(u"busTypeE31", false);
// The length of the recent-files list (below 0: none): the menu shows at most nine.
inline constexpr NumberSetting AppMRUmaxEntries{u"AppMRUmaxEntries", 4, 0, kLargestInt16, Zero::IsValue,
                                                Outside::Below};
inline constexpr NumberSetting AppMRUenabled = flag(u"AppMRUenabled", true);
// The Open dialog's filter, counted from 1; 0: none remembered yet.
inline constexpr NumberSetting AppOpenFileDialogFilterIndex{u"AppOpenFileDialogFilterIndex", 0, 0, 99};
// The version that last dropped the telephone window's bounds; 0: never.
inline constexpr NumberSetting AppWindowBoundsTELoldValueDeletedByVersion{u"AppWindowBoundsTELoldValueDeletedByVersion",
                                                                          0, 0, kLargestInt32};

// ---- Updates ----
inline constexpr NumberSetting AppUseBetaRelease = flag(u"AppUseBetaRelease", false);
// Days between automatic checks (0 or below: at every start, and below 0 without a reminder).
inline constexpr NumberSetting AppUpdateCheckEveryxDays{u"AppUpdateCheckEveryxDays", 14, kSmallestInt16, kLargestInt16};
// The day of the last check as a day number (days since 30 December 1899, up to 31 December 9999); 0: none.
inline constexpr NumberSetting AppLastUpdateCheck{u"AppLastUpdateCheck", 0, 0, 2958465};

// ---- The viewer ----
// The rows the live view keeps: every row is held in memory.
inline constexpr NumberSetting ComMaxLiveDataRecords{u"ComMaxLiveDataRecords", 1000, 1, 1000000};
// Bytes a capture replay hands over at a time.
inline constexpr NumberSetting AppBINfileReadChunkSize{u"AppBINfileReadChunkSize", 128, 1, 1 << 20, Zero::MeansDefault};
inline constexpr NumberSetting DevSelectAll = flag(u"DevSelectAll", false);
// A column width in twips that overrides the saved widths.
inline constexpr NumberSettingFamily AppGridWidthCol{u"AppGridWidthCol", 0, 99999};

// ---- Diagnostics, coding and emulator windows ----
// The pause between two turns of a status readout; 0 or less: none, above 64000: 64000.
inline constexpr NumberSetting AppStatusPollingIntervalms{u"AppStatusPollingIntervalms", 2000, 0, 64000,
                                                          Zero::IsValue, Outside::Nearest};
inline constexpr NumberSetting PDCtestPollInterval{u"PDCtestPollInterval", 200, 1, kLongestTimerInterval,
                                                   Zero::SavesDefault};
inline constexpr NumberSetting RadioPollInterval{u"RadioPollInterval", 200, 1, kLongestTimerInterval,
                                                 Zero::SavesDefault};
inline constexpr NumberSetting LcmDrlHighbeamDimmingValue{u"LcmDrlHighbeamDimmingValue", 18, 0, 50};  // percent
// 0 leaves a shown text standing.
inline constexpr NumberSetting appCCemuClearScreenAfterTime_ms{u"appCCemuClearScreenAfterTime_ms", 10000, 0,
                                                               kLongestTimerInterval};
// The navigation coding window's list positions (-1: no entry selected) and check boxes.
inline constexpr NumberSetting navType{u"navType", 1, -1, 2};
inline constexpr NumberSetting navRegion{u"navRegion", 0, -1, 255};
inline constexpr NumberSetting navSeries{u"navSeries", 1, -1, 15};
inline constexpr NumberSetting navModel{u"navModel", 1, -1, 15};
inline constexpr NumberSetting navBMWAssist = flag(u"navBMWAssist", false);
inline constexpr NumberSetting navAutoEmergencyCall = flag(u"navAutoEmergencyCall", false);
inline constexpr NumberSetting navWidescreen{u"navWidescreen", 1, -1, 4};
inline constexpr NumberSetting navArrivalTime = flag(u"navArrivalTime", true);
inline constexpr std::array<NumberSetting, 3> navLanguage{{
    {u"navLanguage1", 1, -1, 15},
    {u"navLanguage2", 0, -1, 15},
    {u"navLanguage3", 6, -1, 15},
}};
inline constexpr std::array<NumberSetting, 3> navGender{{
    {u"navGender1", 1, -1, 1},
    {u"navGender2", 1, -1, 1},
    {u"navGender3", 1, -1, 1},
}};

// Every number key above, for the checks that must hold for all of them.
inline constexpr auto kNumberSettings = std::to_array<NumberSetting>({
    ComTimeout, ComRetries, ComIdleTimeBeforeSendms, ComBufferDisplayHoldTime,
    ComBufferDisplayDelayBeforeSizeReduction, ComPort, ComBusProtocol, AppTestMode,
    AppBatteryLowCheckTimerIntervalMIN, AppExpertMode, AppDeveloperMode, AppBatteryCheckOn, AppBatteryLowThreshold,
    AppViewStyle, AppViewToolbarStandard, AppViewToolbarBuffer, AppViewStatusBar, AppLogIbusMsgs, busTypeE31,
    AppMRUmaxEntries, AppMRUenabled, AppOpenFileDialogFilterIndex, AppWindowBoundsTELoldValueDeletedByVersion,
    AppUseBetaRelease, AppUpdateCheckEveryxDays, AppLastUpdateCheck, ComMaxLiveDataRecords, AppBINfileReadChunkSize,
    DevSelectAll, AppStatusPollingIntervalms, PDCtestPollInterval, RadioPollInterval, LcmDrlHighbeamDimmingValue,
    appCCemuClearScreenAfterTime_ms, navType, navRegion, navSeries, navModel, navBMWAssist, navAutoEmergencyCall,
    navWidescreen, navArrivalTime, navLanguage[0], navLanguage[1], navLanguage[2], navGender[0], navGender[1],
    navGender[2],
});

// A stored text as a whole number: its leading number, rounded (halves to even). Nothing when the text starts with
// no number (NaN and infinities included) or with one beyond 64 bits. For the values that are no key of their own.
std::optional<qint64> storedWholeNumber(const QString& text);

// Forgets which keys the start-up log has named, so that a fresh store is reported afresh (tests).
void forgetReportedSettings();

}  // namespace qm::keys

#pragma once
// The telephone units the telephone window knows: the unit type told by the part number, the standard Bluetooth
// name, and the hint that spells out the speed-dependent volume steps. No widgets.
#include <QString>

#include <limits>

namespace qm::tel {

// Positions of the unit-type list.
inline constexpr int kUnknownUnit = 0;
inline constexpr int kUlf = 1;
inline constexpr int kTcuEsn = 2;   // a TCU that reports an ESN
inline constexpr int kTcuImei = 3;  // a TCU that reports an IMEI
inline constexpr int kTcuOther = 4; // offered by the list only

// The unit type of a part number: the first table holding its leading number, else 0.
int DetermineTELtype(const QString& partNumber);

// "ULF", "TCU" or "???" for the read and code captions; position 4 counts as a TCU only when the type is chosen.
QString unitName(int position, bool onChoice = true);

// True for the positions that are read and coded as a TCU.
inline bool isCodedTcu(int position) { return position == kTcuEsn || position == kTcuImei; }

// "BMW " (ULF) or "BM" (TCU) and the last five characters of the light module's VIN; empty for other types.
QString standardName(int position, const QString& vinTail);

// The two lists of the speed-dependent volume hint: the speeds at which each step is raised and lowered. Lists of
// more than `shown` steps (3 at least) keep the speeds of their first shown - 1 steps and of their last, "…"
// between them: the speeds rise evenly, so the gap tells what it holds.
struct SdvHint {
    QString up;
    QString down;
};
SdvHint sdvHint(int steps, int speedBetween, int delay, int shown = std::numeric_limits<int>::max());

// The defaults of the three lists: steps, speed between steps and delay.
inline constexpr int kSdvDefaultSteps = 6;
inline constexpr int kSdvDefaultSpeed = 40;
inline constexpr int kSdvDefaultDelay = 10;
inline constexpr int kSdvMaxSteps = 30;
inline constexpr int kSdvMaxSpeed = 63;
inline constexpr int kSdvMaxDelay = 31;

}  // namespace qm::tel

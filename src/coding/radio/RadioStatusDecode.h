#pragma once
// The radio's I/O status reply turned into what the status window shows: two lamps, the speed, three bars and
// the raw line of the first two data bytes. Pure: reply in, values out.
#include <QByteArray>
#include <QString>

#include <optional>

namespace qm {

inline constexpr int kGalMaximum = 6;
inline constexpr int kSignalMaximum = 15;

struct RadioStatusValues {
    bool clear = false;  // a reply without data: the display is cleared and nothing more shown
    bool power = false;
    bool telMute = false;
    std::optional<int> speed;          // with at least 6 data bytes
    int gal = 0;                       // 1 to 6
    std::optional<int> fieldStrength;  // with at least 8 data bytes, 0 to 15
    std::optional<int> rdsQuality;     // with at least 10 data bytes, 0 to 15
    bool rdsAvailable = true;          // false when the RDS characters are both NUL
    QString raw;                       // "Byte 1 = 0x21" CR LF "Byte 2 = 0x00"
};

// Decodes an acknowledged status reply (I/K form, checksum last). Bar values are kept within their bars.
RadioStatusValues decodeRadioStatusReply(const QByteArray& reply);

// The poll interval: `RadioPollInterval` read afresh, any interval a timer takes (1 to 65535 ms); 0 or no number
// gives 200 and "200" is stored, a value no timer takes gives 200, each named once in the bus log. Polling never
// stops by itself.
int radioPollInterval();
// The same at the window's load, which also stores "200" for a missing key.
int radioPollIntervalAtLoad();

}  // namespace qm
